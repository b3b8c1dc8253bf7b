#pragma once
// Spheres four at a time: the leaves of the acceleration structures, and the
// search state that keeps the nearest root of a query.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scene/sphere.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The float at or below x, and at or above x: boxes only ever grow, and the
// culling bound never drops below the nearest hit so far.
inline float float_below(double x) {
    float f = static_cast<float>(x);
    if (static_cast<double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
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

// A leaf: up to four spheres, one lane each, laid out so that two lanes at
// a time go through the sphere formula together. Each lane repeats the
// scalar operations in the same order, so its roots are the same doubles.
// An unused lane has a centre that is not a number, which never hits.
struct alignas(16) sphere_group {
    double center[3][4];       // [axis][lane]
    double radius_squared[4];  // radius · radius, as the formula forms it
    int index[4];              // insertion index in the list, -1 when unused
    const sphere* source[4];
    int lanes;  // lanes in use, 1 to 4
};

// The search state of one query: the nearest root so far and its sphere.
struct sphere_search {
    double lower;
    // For a lower bound of at least 2^-64, the factors of the outward-miss
    // test in test_group (zero below that, which turns the test off).
    double outward_k1, outward_k2;
    double best_t;
    float best_t_above;  // best_t rounded up to a float: a box that ties stays in
    int best_index;
    const sphere* best_source;

    // The smaller root wins, and on a tie the later insertion index. Roots
    // found in one group were all tested against the bound before the group,
    // so a root may arrive here that an earlier lane has already beaten.
    void offer(double t, int index, const sphere* source) {
        if (t < best_t || (t == best_t && index > best_index)) {
            best_t = t;
            best_t_above = float_above(t);
            best_index = index;
            best_source = source;
        }
    }
};

// The roots of the four spheres of a group, each by the formula of
// sphere_nearest_root over (lower, best_t]. Both roots are formed for every
// lane and the right one chosen after; a negative discriminant gives a square
// root that is not a number, which every range test refuses, just as the
// scalar formula returns early. So each lane's result is the scalar one.
//
// The outward-miss test skips the roots where the formula is sure to refuse
// both. With β = −b >= 0 (the ray does not move towards the centre) and
// c >= −β·lower/2.5, the near root (b − s)/a is <= 0, and the far one is
// (s − β)/a, where the rounded s exceeds β by at most 2u·β + a·|c|/(2β), each
// grown by a few u; with β <= a·lower/(10u) as well, the far root is at most
// about 0.4·lower, and so refused too. This is the case of every ray that
// leaves a surface outwards, whose own sphere is always in a visited leaf.
inline void test_group(const sphere_group& g, const ray& r, double a, sphere_search& found) {
#if defined(__SSE2__)
    const __m128d dx = _mm_set1_pd(r.direction().x());
    const __m128d dy = _mm_set1_pd(r.direction().y());
    const __m128d dz = _mm_set1_pd(r.direction().z());
    const __m128d ox = _mm_set1_pd(r.origin().x());
    const __m128d oy = _mm_set1_pd(r.origin().y());
    const __m128d oz = _mm_set1_pd(r.origin().z());
    const __m128d a2 = _mm_set1_pd(a);
    const __m128d lower = _mm_set1_pd(found.lower);
    const __m128d upper = _mm_set1_pd(found.best_t);
    const __m128d k1 = _mm_set1_pd(found.outward_k1);
    const __m128d k2 = _mm_set1_pd(found.outward_k2);
    for (int half = 0; half < g.lanes; half += 2) {
        const __m128d tx = _mm_sub_pd(_mm_load_pd(&g.center[0][half]), ox);
        const __m128d ty = _mm_sub_pd(_mm_load_pd(&g.center[1][half]), oy);
        const __m128d tz = _mm_sub_pd(_mm_load_pd(&g.center[2][half]), oz);
        const __m128d b =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, tx), _mm_mul_pd(dy, ty)), _mm_mul_pd(dz, tz));
        const __m128d c = _mm_sub_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)), _mm_mul_pd(tz, tz)),
            _mm_load_pd(&g.radius_squared[half]));
        const __m128d discriminant = _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(a2, c));
        // Most lanes miss by the sign alone, and a discriminant that is not a
        // number misses too. So does a ray that leaves the sphere's surface
        // outwards, or starts outside and moves away: the roots are formed only
        // when some lane may hit.
        const __m128d beta = _mm_sub_pd(_mm_setzero_pd(), b);
        const __m128d outward =
            _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(beta, _mm_setzero_pd()),
                                  _mm_cmple_pd(beta, _mm_mul_pd(a2, k2))),
                       _mm_cmpge_pd(c, _mm_sub_pd(_mm_setzero_pd(), _mm_mul_pd(beta, k1))));
        if (_mm_movemask_pd(_mm_andnot_pd(outward, _mm_cmpge_pd(discriminant, _mm_setzero_pd()))) ==
            0)
            continue;
        const __m128d s = _mm_sqrt_pd(discriminant);
        const __m128d near_root = _mm_div_pd(_mm_sub_pd(b, s), a2);
        const __m128d far_root = _mm_div_pd(_mm_add_pd(b, s), a2);
        const __m128d near_ok =
            _mm_and_pd(_mm_cmplt_pd(lower, near_root), _mm_cmple_pd(near_root, upper));
        const __m128d far_ok =
            _mm_and_pd(_mm_cmplt_pd(lower, far_root), _mm_cmple_pd(far_root, upper));
        const int ok = _mm_movemask_pd(_mm_or_pd(near_ok, far_ok));
        if (ok == 0) continue;
        alignas(16) double roots[2];
        _mm_store_pd(roots,
                     _mm_or_pd(_mm_and_pd(near_ok, near_root), _mm_andnot_pd(near_ok, far_root)));
        for (int lane = 0; lane < 2; ++lane)
            if (ok & (1 << lane))
                found.offer(roots[lane], g.index[half + lane], g.source[half + lane]);
    }
#else
    (void)a;  // the scalar formula forms it itself
    for (int lane = 0; lane < 4; ++lane) {
        double t;
        const vec3 center(g.center[0][lane], g.center[1][lane], g.center[2][lane]);
        if (g.index[lane] >= 0 && sphere_nearest_root(center, g.source[lane]->radius, r,
                                                      interval(found.lower, found.best_t), t))
            found.offer(t, g.index[lane], g.source[lane]);
    }
#endif
}
