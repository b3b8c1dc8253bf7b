#pragma once
// Mirror reflection and refraction of a direction at a surface.

#include <cmath>

#include "math/vec3.h"

// v mirrored about the plane with normal n; n is expected to be unit length.
inline vec3 reflect(const vec3& v, const vec3& n) {
    const double d = dot(v, n);
    const double s = d + d;  // 2 * d, exactly
    return v - s * n;
}

// v (unit length) bent through a surface with unit normal n on v's side, for
// k = incident index / far-side index. The absolute value keeps the square
// root defined for every input; whether refraction is possible at all is the
// caller's decision.
inline vec3 refract(const vec3& v, const vec3& n, double k) {
    const double c = std::fmin(dot(-v, n), 1.0);
    const vec3 perpendicular = k * (v + c * n);
    const double q = perpendicular.length_squared();
    const vec3 parallel = (-std::sqrt(std::fabs(1.0 - q))) * n;
    return perpendicular + parallel;
}
