#pragma once
// Random points and directions for the scene tests, from a seeded generator
// of the standard library, so that a failure can be replayed.

#include <cmath>
#include <random>

#include "math/vec3.h"

using generator = std::mt19937_64;

inline double uniform(generator& rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// A direction of length 1, uniform over the sphere.
inline vec3 random_unit(generator& rng) {
    for (;;) {
        const vec3 p(uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, -1, 1));
        const double s = p.length_squared();
        if (s > 1e-6 && s <= 1) return p / std::sqrt(s);
    }
}
