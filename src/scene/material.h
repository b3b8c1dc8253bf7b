#pragma once
// The interface of everything that scatters light at a hit.

#include "math/ray.h"
#include "math/vec3.h"
#include "scene/hit_record.h"

class material {
public:
    virtual ~material() {}

    // True: the light goes on along `scattered`, tinted channel by channel by
    // `attenuation`. False: the path is absorbed. The base absorbs everything
    // and writes neither output.
    virtual bool scatter(const ray& r_in, const hit_record& rec, vec3& attenuation,
                         ray& scattered) const {
        (void)r_in;
        (void)rec;
        (void)attenuation;
        (void)scattered;
        return false;
    }
};
