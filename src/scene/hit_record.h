#pragma once
// The record of one ray-surface intersection, filled by a hittable.

#include <memory>

#include "math/ray.h"
#include "math/vec3.h"

class material;

struct hit_record {
    vec3 hit_point;  // the ray's at(t)
    vec3 normal;     // turned against the incoming ray; as long as the outward normal given
    double t = 0;    // ray parameter of the hit
    bool from_outside = false;  // the ray met the side the outward normal points to
    std::shared_ptr<material> surface_material;  // keeps the material alive with the record

    // d < 0 is strict: a grazing ray (d = 0), or a d that is not a number,
    // counts as coming from inside and gets the negated normal.
    void set_face_normal(const ray& r, const vec3& outward_normal) {
        const double d = dot(r.direction(), outward_normal);
        from_outside = d < 0;
        normal = from_outside ? outward_normal : -outward_normal;
    }
};
