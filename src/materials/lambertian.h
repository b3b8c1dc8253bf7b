#pragma once
// The matte material: scatters every ray around the surface normal.

#include "random/sampling.h"
#include "scene/material.h"

class lambertian final : public material {
public:
    explicit lambertian(const vec3& color) : albedo(color) {}
    ~lambertian() override {}

    // Normal plus a uniform random unit vector gives directions with a density
    // proportional to the cosine to the normal. The incoming ray plays no part.
    // The origin is the hit point itself; the camera's lower bound of 0.001 on
    // the next query keeps the ray from finding its own surface again.
    // Always inlined where it is called directly (see scatter_by_kind.h).
    [[gnu::always_inline]] bool scatter(const ray& r_in, const hit_record& rec, vec3& attenuation,
                                        ray& scattered) const override {
        (void)r_in;
        vec3 direction = rec.normal + random_unit_vector();
        // A random vector opposite the normal would leave no direction at all.
        if (direction.near_zero()) direction = rec.normal;
        scattered = ray(rec.hit_point, direction);
        attenuation = albedo;
        return true;
    }

    const vec3 albedo;  // per-channel attenuation, stored unclamped
};
