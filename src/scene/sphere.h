#pragma once
// A sphere: the only geometric primitive of the scene.

#include <cmath>
#include <memory>
#include <utility>

#include "scene/hittable.h"
#include "scene/material.h"

class sphere final : public hittable {
public:
    // A negative radius, or one that is not a number, becomes 0.
    sphere(const vec3& at, double given_radius, std::shared_ptr<material> surface)
        : center(at), radius(std::fmax(given_radius, 0.0)), surface_material(std::move(surface)) {}
    ~sphere() override {}

    bool hit(const ray& r, interval ray_t, hit_record& rec) const override;

    const vec3 center;
    const double radius;  // never negative
    const std::shared_ptr<material> surface_material;
};
