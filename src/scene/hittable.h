#pragma once
// The interface of everything a ray can hit.

#include "math/interval.h"
#include "math/ray.h"
#include "scene/hit_record.h"

class hittable {
public:
    virtual ~hittable() {}

    // True when the ray meets the object at a parameter that ray_t surrounds;
    // the record is then filled for the nearest such parameter. False writes
    // nothing: the record keeps what it held.
    virtual bool hit(const ray& r, interval ray_t, hit_record& rec) const = 0;
};
