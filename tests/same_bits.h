#pragma once
// Exact comparison for tests: alike to the last bit, so 0.0 and -0.0 differ
// and a NaN matches a NaN of the same pattern, where == says otherwise.

#include <cstring>

#include "math/vec3.h"

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool same_bits(const vec3& a, const vec3& b) {
    return same_bits(a.x(), b.x()) && same_bits(a.y(), b.y()) && same_bits(a.z(), b.z());
}
