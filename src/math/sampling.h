#pragma once
// Random directions and lens points by rejection sampling. Rejected attempts
// still consume their draws, and neither loop has an attempt limit.

#include <cmath>

#include "math/vec3.h"

// Accepts 1e-160 < s <= 1: the strict lower bound keeps the division finite,
// the inclusive upper bound admits a candidate of squared length exactly 1.
inline vec3 random_unit_vector() {
    for (;;) {
        const vec3 p = vec3::random(-1.0, 1.0);
        const double s = p.length_squared();
        if (1e-160 < s && s <= 1.0) return (1.0 / std::sqrt(s)) * p;
    }
}

// A point strictly inside the unit disk in z = 0; the first draw becomes y.
inline vec3 random_in_unit_disk() {
    for (;;) {
        double draws[2];
        random_doubles(draws);
        const double a = map_draw(draws[0], -1.0, 1.0);
        const double b = map_draw(draws[1], -1.0, 1.0);
        const vec3 p(b, a, 0.0);
        if (p.length_squared() < 1.0) return p;
    }
}
