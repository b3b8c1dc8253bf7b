#pragma once
// Random directions and lens points by rejection sampling. Rejected attempts
// still consume their draws, and neither loop has an attempt limit.

#include <cmath>
#include <cstdint>

#include "math/random.h"
#include "math/vec3.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
namespace sampling_detail {

// map_draw(fraction_of(v), min, max) for two values at once, one a lane.
// Dividing by 2^31 and multiplying by 2^-31 give the same double: both are
// exact for every value of the sequence.
inline __m128d map_values(std::uint32_t low_lane, std::uint32_t high_lane, double min,
                          double max) {
    const __m128d fraction = _mm_mul_pd(
        _mm_cvtepi32_pd(_mm_set_epi32(0, 0, static_cast<int>(high_lane), static_cast<int>(low_lane))),
        _mm_set1_pd(0x1p-31));
    return _mm_add_pd(_mm_mul_pd(fraction, _mm_set1_pd(max - min)), _mm_set1_pd(min));
}

// Two attempts of random_unit_vector's loop at once, from the six values
// v[5], v[4], ..., v[0] in the order they are drawn, the first attempt in
// the low lane: the values, their mapping, the squared length and the test
// are the loop's. Gives the number of values that the loop would take up to
// and including the first accepted attempt (3 or 6), with its unit vector,
// or 0 when both attempts are rejected.
inline int unit_vector_from_two_attempts(const std::uint32_t* v, vec3& unit) {
    // draws z, y, x of the first attempt are v[5], v[4], v[3]
    const __m128d z = map_values(v[5], v[2], -1.0, 1.0);
    const __m128d y = map_values(v[4], v[1], -1.0, 1.0);
    const __m128d x = map_values(v[3], v[0], -1.0, 1.0);
    const __m128d s = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const unsigned accepted = static_cast<unsigned>(_mm_movemask_pd(
        _mm_and_pd(_mm_cmplt_pd(_mm_set1_pd(1e-160), s), _mm_cmple_pd(s, _mm_set1_pd(1.0)))));
    if (accepted == 0) return 0;
    const int kept = (accepted & 1u) != 0 ? 0 : 1;
    double xs[2], ys[2], zs[2], ss[2];
    _mm_storeu_pd(xs, x);
    _mm_storeu_pd(ys, y);
    _mm_storeu_pd(zs, z);
    _mm_storeu_pd(ss, s);
    unit = (1.0 / std::sqrt(ss[kept])) * vec3(xs[kept], ys[kept], zs[kept]);
    return 3 + 3 * kept;
}

}  // namespace sampling_detail
#endif

// Accepts 1e-160 < s <= 1: the strict lower bound keeps the division finite,
// the inclusive upper bound admits a candidate of squared length exactly 1.
//
// While the copy of rand holds six values ready, two attempts are made at
// once (see unit_vector_from_two_attempts): that replaces a branch that a
// random attempt sends either way about half the time by one that is taken
// for a quarter of the calls.
inline vec3 random_unit_vector() {
#if defined(__SSE2__)
    while (const std::uint32_t* v = peek_random_values(6)) {
        vec3 unit;
        const int taken = sampling_detail::unit_vector_from_two_attempts(v, unit);
        take_peeked_values(taken != 0 ? taken : 6);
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
