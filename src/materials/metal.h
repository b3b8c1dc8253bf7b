#pragma once
// The reflective material: a mirror blurred by a random perturbation.

#include "math/optics.h"
#include "random/sampling.h"
#include "scene/material.h"

class metal final : public material {
public:
    // The strict test against 1.0 also turns NaN into 1.0; there is no lower
    // bound, so 0 and negative values are kept.
    metal(const vec3& color, double given_roughness)
        : albedo(color), roughness(given_roughness < 1.0 ? given_roughness : 1.0) {}
    ~metal() override {}

    // The random unit vector is drawn on every call, also for a perfect mirror,
    // so the sequence does not depend on the roughness. Both outputs are written
    // before the test; a direction that does not point strictly to the normal's
    // side is absorbed.
    // Always inlined where it is called directly (see scatter_by_kind.h).
    [[gnu::always_inline]] bool scatter(const ray& r_in, const hit_record& rec, vec3& attenuation,
                                        ray& scattered) const override {
        const vec3 reflected = reflect(r_in.direction(), rec.normal);
        const vec3 perturbation = roughness * random_unit_vector();
        const vec3 direction = unit_vector(reflected) + perturbation;
        scattered = ray(rec.hit_point, direction);
        attenuation = albedo;
        return dot(scattered.direction(), rec.normal) > 0;
    }

    const vec3 albedo;       // per-channel attenuation, stored unclamped
    const double roughness;  // length of the perturbation; at most 1, may be 0 or negative
};
