#pragma once
// A half-line: origin + t * direction.

#include "math/vec3.h"

class ray {
public:
    ray() = default;
    ray(const vec3& origin, const vec3& direction) : orig(origin), dir(direction) {}

    const vec3& origin() const { return orig; }
    const vec3& direction() const { return dir; }  // as given: never normalised

    vec3 at(double t) const { return orig + t * dir; }

private:
    vec3 orig;
    vec3 dir;
};
