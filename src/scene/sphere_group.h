#pragma once
// Spheres four at a time: a quick test in floats that rules out the spheres a
// ray cannot hit, and the search state that keeps the nearest exact root.
//
// The quick test is the sphere formula itself, evaluated in single precision
// on rounded copies of the centre and the ray, against a radius grown by a
// pad, with a margin for every rounding. It never rules out a sphere that the
// exact formula would accept (see may_hit); the spheres it lets through are
// asked again with the exact formula of sphere_nearest_root, so every root
// that reaches the search is the very double that the object list computes.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scene/sphere.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The float at or above x: a grown radius must never shrink in rounding.
inline float float_above(double x) {
    float f = static_cast<float>(x);
    if (static_cast<double>(f) < x) {
        // one step up: f is finite here (x > f), and so not the largest float
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        if (f > 0) {
            ++bits;
        } else if (f < 0) {
            --bits;
        } else {
            bits = 1;  // the smallest positive float, from either zero
        }
        std::memcpy(&f, &bits, sizeof f);
    }
    return f;
}

// The pad that a sphere's reach adds to its radius, for a sphere whose centre
// components are at most `largest` in magnitude; see may_hit for why it is
// enough. Queries whose origin lies farther out than 1024 on any axis do not
// use the quick test at all.
inline double reach_pad(double largest, double radius) {
    return 0x1p-20 * (1024 + largest + radius);
}

// Up to four spheres, one lane each, laid out so that the four go through
// the quick test together. An unused lane has a centre that is not a number,
// which the quick test never lets through.
struct alignas(16) sphere_group {
    float center[3][4];       // [axis][lane], each the float nearest the centre
    float reach_squared[4];   // (radius + pad)², rounded up
    int index[4];             // insertion index in the list, -1 when unused
    const sphere* source[4];  // the sphere itself, for the exact formula
};

// One query's ray in floats, as the quick test reads it.
struct group_query {
#if defined(__SSE2__)
    __m128 origin[3], direction[3], a;  // each value in all four lanes
#else
    float origin[3], direction[3], a;
#endif
    double length_squared;  // |direction|², for the exact formula
    explicit group_query(const ray& r) : length_squared(r.direction().length_squared()) {
#if defined(__SSE2__)
        // Two components at a time: the same floats as one conversion each.
        const __m128 o_xy = _mm_cvtpd_ps(_mm_loadu_pd(&r.origin().e[0]));
        const __m128 d_xy = _mm_cvtpd_ps(_mm_loadu_pd(&r.direction().e[0]));
        const __m128 z_a = _mm_cvtpd_ps(_mm_set_pd(length_squared, r.origin()[2]));
        const __m128 d_z = _mm_cvtpd_ps(_mm_load_sd(&r.direction().e[2]));
        origin[0] = _mm_shuffle_ps(o_xy, o_xy, _MM_SHUFFLE(0, 0, 0, 0));
        origin[1] = _mm_shuffle_ps(o_xy, o_xy, _MM_SHUFFLE(1, 1, 1, 1));
        origin[2] = _mm_shuffle_ps(z_a, z_a, _MM_SHUFFLE(0, 0, 0, 0));
        direction[0] = _mm_shuffle_ps(d_xy, d_xy, _MM_SHUFFLE(0, 0, 0, 0));
        direction[1] = _mm_shuffle_ps(d_xy, d_xy, _MM_SHUFFLE(1, 1, 1, 1));
        direction[2] = _mm_shuffle_ps(d_z, d_z, _MM_SHUFFLE(0, 0, 0, 0));
        a = _mm_shuffle_ps(z_a, z_a, _MM_SHUFFLE(1, 1, 1, 1));
#else
        for (int k = 0; k < 3; ++k) {
            origin[k] = static_cast<float>(r.origin()[k]);
            direction[k] = static_cast<float>(r.direction()[k]);
        }
        a = static_cast<float>(length_squared);
#endif
    }
};

// The lanes (bit k for lane k) whose sphere the ray may hit.
//
// With t = centre − origin, b = direction · t, q = |t|² and ρ² the reach
// squared, the line meets the ball of radius ρ exactly when
//   b² − a·(q − ρ²) >= 0,
// which is what the exact formula's discriminant tests for the radius itself.
// Why an accepted sphere always passes, for queries whose origin components
// are at most 1024 and whose direction components lie in [2^-40, 2^40] in
// magnitude, and centres at most m = 2^20 (the structures enforce all three):
//  - A root the exact formula accepts puts the point origin + t·direction
//    within sqrt(64u)·R of the sphere's surface (u = 2^-53,
//    R² = |t|² + radius²): the rounding of b, c and the discriminant shifts
//    it by a few u·a·R², and the square root turns that into at most that
//    distance along a grazing ray. So the line passes within
//    radius + 2^-23.5·(|t| + radius) of the centre.
//  - Rounding the centre, the origin and the direction to floats moves that
//    distance by at most 2^-24·√3·(m + 1024) + 2^-23·|t|, and |t| is at most
//    √3·(m + 1024). Both together stay below the pad, 2^-20·(1024 + m +
//    radius), so the float line meets the ball of radius ρ.
//  - The float evaluation of b² − a·(q − ρ²) errs by at most about
//    18·2^-24·(b² + a·(q + ρ²)): t's components carry one rounding and b
//    three more, so |b|'s error is within 4·2^-24·|direction|·|t|, and a·q
//    bounds b². Taking a as |direction|² rounded once more, rather than the
//    float direction's own, adds at most 4·2^-24·a·(q + ρ²). The margin,
//    2^-19·(b² + a·(q + ρ²)) as computed, is 32 of those units.
//    Products may underflow when t is nearly 0, but their absolute error,
//    at most 2^-149 each, is far below the smallest margin: ρ² >= 2^-20
//    (the pad alone is at least 2^-10) and a >= 2^-80 make it at least
//    2^-119. With a <= 2^82 and q <= 2^44 nothing overflows.
// A lane whose centre is not a number compares false and is never let
// through.
inline unsigned may_hit(const sphere_group& g, const group_query& q) {
#if defined(__SSE2__)
    const __m128 tx = _mm_sub_ps(_mm_load_ps(g.center[0]), q.origin[0]);
    const __m128 ty = _mm_sub_ps(_mm_load_ps(g.center[1]), q.origin[1]);
    const __m128 tz = _mm_sub_ps(_mm_load_ps(g.center[2]), q.origin[2]);
    const __m128 b =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(q.direction[0], tx), _mm_mul_ps(q.direction[1], ty)),
                   _mm_mul_ps(q.direction[2], tz));
    const __m128 to_center_squared =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, tx), _mm_mul_ps(ty, ty)), _mm_mul_ps(tz, tz));
    const __m128 reach_squared = _mm_load_ps(g.reach_squared);
    const __m128 b_squared = _mm_mul_ps(b, b);
    const __m128 discriminant =
        _mm_sub_ps(b_squared, _mm_mul_ps(q.a, _mm_sub_ps(to_center_squared, reach_squared)));
    const __m128 margin = _mm_mul_ps(
        _mm_set1_ps(0x1p-19f),
        _mm_add_ps(b_squared, _mm_mul_ps(q.a, _mm_add_ps(to_center_squared, reach_squared))));
    return static_cast<unsigned>(
        _mm_movemask_ps(_mm_cmpge_ps(_mm_add_ps(discriminant, margin), _mm_setzero_ps())));
#else
    // The same operations in the same order, one lane at a time: the same floats.
    unsigned lanes = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const float tx = g.center[0][lane] - q.origin[0];
        const float ty = g.center[1][lane] - q.origin[1];
        const float tz = g.center[2][lane] - q.origin[2];
        const float b = (q.direction[0] * tx + q.direction[1] * ty) + q.direction[2] * tz;
        const float to_center_squared = (tx * tx + ty * ty) + tz * tz;
        const float b_squared = b * b;
        const float discriminant = b_squared - q.a * (to_center_squared - g.reach_squared[lane]);
        const float margin =
            0x1p-19f * (b_squared + q.a * (to_center_squared + g.reach_squared[lane]));
        if (discriminant + margin >= 0.0f) lanes |= 1u << lane;
    }
    return lanes;
#endif
}

// The search state of one query: the nearest root so far and its sphere.
// Each sphere's root is its nearest one above `lower`, whatever the upper
// bound (the near root never exceeds the far one: s >= 0, a > 0, and
// rounding keeps that order), and the list reports it exactly when it is
// <= upper. So the spheres may be asked in any order: the smaller root wins,
// and on a tie the later insertion index, as in the list.
struct sphere_search {
    double lower;
    double best_t;  // the upper bound: +infinity or the nearest root so far
    int best_index = -1;
    const sphere* best_source = nullptr;

    // The factors of the outward test below, for a lower bound of at least
    // 2^-64. Below that they are zero, and the test then skips only lanes
    // with b = 0 and c >= 0, whose roots are 0 or not real: refused too, as
    // every query here has lower >= 0 (the fast domain requires it).
    // Multiplied, not divided: they only need to lie within a few units in
    // the last place of lower / 2.5 and lower / (10u), well inside the
    // test's margins.
    double outward_k1 = lower >= 0x1p-64 ? lower * 0.4 : 0.0;
    double outward_k2 = lower >= 0x1p-64 ? lower * (0.1 * 0x1p+53) : 0.0;

    // The outward test: whether the ray moves away from the sphere of
    // coefficients k from a point on or outside it, so that the formula
    // refuses both roots. Most lanes that the quick test lets through are
    // the sphere that the ray leaves, or one that it moves away from, whose
    // line it meets behind its origin; this spots them before the square
    // root. With β = −b >= 0 (the ray does not move towards the centre) and
    // c >= −β·lower/2.5, the near root (b − s)/a is <= 0, and the far one is
    // (s − β)/a, where the rounded s exceeds β by at most 2u·β + a·|c|/(2β),
    // each grown by a few u (u = 2^-53); with β <= a·lower/(10u) as well,
    // the far root is at most about 0.4·lower. The formula refuses both.
    bool moves_away(const sphere_coefficients& k) const {
        const double beta = -k.b;
        return (beta >= 0) & (beta <= k.a * outward_k2) & (k.c >= -beta * outward_k1);
    }

    // The exact formula for each lane the quick test lets through, after the
    // outward test; `a` is |r.direction()|², formed once for the query.
    void test(const sphere_group& g, const ray& r, double a, unsigned lanes) {
        do {
            const int lane = __builtin_ctz(lanes);
            lanes &= lanes - 1;
            const sphere& s = *g.source[lane];
            const sphere_coefficients k = sphere_coefficients_of(s.center, s.radius, r, a);
            if (moves_away(k)) continue;
            double t;
            if (sphere_root_of(k, interval(lower, best_t), t) &&
                (t < best_t || g.index[lane] > best_index)) {
                best_t = t;
                best_index = g.index[lane];
                best_source = &s;
            }
        } while (lanes != 0);
    }

    void test(const sphere_group& g, const ray& r, const group_query& q) {
        const unsigned lanes = may_hit(g, q);
        if (lanes != 0) test(g, r, q.length_squared, lanes);
    }
};
