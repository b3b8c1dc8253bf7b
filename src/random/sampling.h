#pragma once
// Random directions and lens points by rejection sampling. Rejected attempts
// still consume their draws, and neither loop has an attempt limit.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "math/vec3.h"
#include "random/random.h"
#include "random/random_vectors.h"
#include "random/ready_values.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
namespace sampling_detail {

// map_draw(fraction_of(v), min, max) for two values at once, one a lane.
// Dividing by 2^31 and multiplying by 2^-31 give the same double: both are
// exact for every value of the sequence.
inline __m128d map_values(std::uint32_t low_lane, std::uint32_t high_lane, double min, double max) {
    const __m128d fraction =
        _mm_mul_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, static_cast<int>(high_lane),
                                                 static_cast<int>(low_lane))),
                   _mm_set1_pd(0x1p-31));
    return _mm_add_pd(_mm_mul_pd(fraction, _mm_set1_pd(max - min)), _mm_set1_pd(min));
}

// Four attempts of random_unit_vector's loop at once, from the twelve values
// v[11], v[10], ..., v[0] in the order they are drawn: attempt k takes its z,
// y and x from v[11 - 3k], v[10 - 3k] and v[9 - 3k]; attempts 0 and 1 share
// the lanes of one register (the first in the low lane), 2 and 3 another.
// The values, their mapping, the squared length, the test and the unit
// vector are the loop's, one lane each; the unit vectors are made for every
// lane, so that the square roots and divisions do not wait for the test. (A
// rejected lane may divide by zero or multiply zero by infinity: its result
// is never used, and only the floating-point status flags, which nothing
// here reads, can tell.)
// Gives the number of values that the loop would take up to and including
// the first accepted attempt (3, 6, 9 or 12), with its unit vector, or 0
// when all four are rejected.
inline int unit_vector_from_four_attempts(const std::uint32_t* v, vec3& unit) {
    alignas(16) double xs[4], ys[4], zs[4];
    unsigned accepted = 0;
    for (std::ptrdiff_t pair = 0; pair < 2; ++pair) {
        const std::uint32_t* w = v + 6 - 6 * pair;  // the pair's six values, w[5] first
        const __m128d z = map_values(w[5], w[2], -1.0, 1.0);
        const __m128d y = map_values(w[4], w[1], -1.0, 1.0);
        const __m128d x = map_values(w[3], w[0], -1.0, 1.0);
        const __m128d s =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
        const __m128d in_range =
            _mm_and_pd(_mm_cmplt_pd(_mm_set1_pd(1e-160), s), _mm_cmple_pd(s, _mm_set1_pd(1.0)));
        accepted |= static_cast<unsigned>(_mm_movemask_pd(in_range)) << (2 * pair);
        const __m128d scale = _mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(s));
        _mm_store_pd(xs + 2 * pair, _mm_mul_pd(scale, x));
        _mm_store_pd(ys + 2 * pair, _mm_mul_pd(scale, y));
        _mm_store_pd(zs + 2 * pair, _mm_mul_pd(scale, z));
    }
    if (accepted == 0) return 0;
    const int kept = __builtin_ctz(accepted);
    unit = vec3(xs[kept], ys[kept], zs[kept]);
    return 3 * (kept + 1);
}
}  // namespace sampling_detail
#endif

// Accepts 1e-160 < s <= 1: the strict lower bound keeps the division finite,
// the inclusive upper bound admits a candidate of squared length exactly 1.
//
// While draws come from the copy of rand, four attempts are made at once
// from twelve values looked at ahead (see unit_vector_from_four_attempts):
// that replaces a branch that a random attempt sends either way about half
// the time by one that is taken for about one call in nineteen (an attempt
// is rejected with probability 1 - π/6 ≈ 0.476, and 0.476^4 ≈ 0.051).
inline vec3 random_unit_vector() {
#if defined(__SSE2__)
    static_assert(12 <= ready_values::max_look_ahead,
                  "the copy of rand must be able to look twelve values ahead");
    while (const std::uint32_t* v = peek_random_values(12)) {
        vec3 unit;
        const int taken = sampling_detail::unit_vector_from_four_attempts(v, unit);
        take_peeked_values(taken != 0 ? taken : 12);
        if (taken != 0) return unit;
    }
#endif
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
