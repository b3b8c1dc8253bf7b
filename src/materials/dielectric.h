#pragma once
// Clear glass: reflects or refracts, never absorbs or tints.

#include <cmath>

#include "math/optics.h"
#include "random/random.h"
#include "scene/material.h"

class dielectric final : public material {
public:
    explicit dielectric(double index) : refractive_index(index) {}
    ~dielectric() override {}

    // Reflects under total internal reflection without drawing; otherwise
    // draws once and reflects with the probability of Schlick's approximation.
    bool scatter(const ray& r_in, const hit_record& rec, vec3& attenuation,
                 ray& scattered) const override {
        attenuation = vec3(1.0, 1.0, 1.0);
        const double ratio = rec.from_outside ? (1.0 / refractive_index) : refractive_index;

        const vec3 u = unit_vector(r_in.direction());
        const double cos_theta = std::fmin(dot(-u, rec.normal), 1.0);
        const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);

        // At exactly 1.0 refraction still counts as possible.
        const bool cannot_refract = ratio * sin_theta > 1.0;
        vec3 direction;
        if (cannot_refract) {
            direction = reflect(u, rec.normal);
        } else {
            const double reflect_probability = reflectance(cos_theta, ratio);
            const double draw = random_double();
            direction =
                reflect_probability > draw ? reflect(u, rec.normal) : refract(u, rec.normal, ratio);
        }
        scattered = ray(rec.hit_point, direction);
        return true;
    }

    // Schlick: r0 + (1 − r0)(1 − cos)⁵, evaluated as ((1 − cos)⁵ · (1 − r0)) + r0
    // with the fifth power from the C library's pow, not repeated products.
    static double reflectance(double cosine, double ratio) {
        double r0 = (1 - ratio) / (1 + ratio);
        r0 = r0 * r0;
        return std::pow(1 - cosine, 5.0) * (1 - r0) + r0;
    }

    const double refractive_index;  // relative to the surrounding medium, unvalidated
};
