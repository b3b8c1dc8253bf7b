#pragma once
// Spheres four at a time: the sphere formula's coefficients for four spheres
// at once, in SSE2 lanes (two registers of two, on every x86-64 processor)
// or AVX lanes (one register of four), and the search state that keeps the
// nearest root.
//
// Invariant: each lane computes b, c and the discriminant of its sphere with
// the very operations of sphere_coefficients_from and sphere_discriminant, in
// the same order, on the same doubles, so every value is the one the object
// list computes; only lanes that the formula would refuse are dropped before
// the square root (docs/design.md, section 4.4).

#include <cmath>
#include <limits>

#include "scene/sphere.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where four lanes of doubles fit one register (AVX), which not every x86-64
// processor has: the grid asks the processor once and compiles its search a
// second time for it (see sphere_grid::search).
#if defined(__x86_64__) && defined(__GNUC__)
#define MINIPATH_FOUR_WIDE_LANES 1
#include <immintrin.h>
#else
#define MINIPATH_FOUR_WIDE_LANES 0
#endif

// The pad that a sphere's reach adds to its radius, for a sphere whose centre
// components are at most `largest` in magnitude: the structures that sort
// spheres by where they are (cells, bundles) use the radius grown by it. For
// a query in the fast domain, the exact point of an accepted root lies
// within sqrt(64u)·R of the surface, which this pad exceeds many times over
// (docs/design.md, section 4.3; sphere_grid_test measures the distance).
inline double reach_pad(double largest, double radius) {
    return 0x1p-20 * (1024 + largest + radius);
}

// Up to four spheres, one lane each. An unused lane has a centre that is not
// a number: its discriminant is not a number either, and it never hits.
struct alignas(16) sphere_group {
    double center[3][4];       // [axis][lane]
    double radius_squared[4];  // radius * radius, as the formula forms it
    int index[4];              // insertion index in the list, -1 when unused
    const sphere* source[4];   // the sphere itself, for the record
};

// The search state of one query: the nearest root so far and its sphere.
// Each sphere's root is its nearest one above `lower`, whatever the upper
// bound (the near root never exceeds the far one: s >= 0, a > 0, and
// rounding keeps that order), and the list reports it exactly when it is
// <= upper. So the spheres may be asked in any order: the smaller root wins,
// and on a tie the later insertion index, as in the list.
struct sphere_search {
    sphere_search(const ray& query, const interval& ray_t)
        : r(query),
          a(query.direction().length_squared()),
          lower(ray_t.lower),
          best_t(ray_t.upper),
          outward_k1(lower >= 0x1p-64 ? lower * 0.4 : 0.0),
          outward_k2(lower >= 0x1p-64 ? lower * (0.1 * 0x1p+53) : 0.0),
          beta_limit(a * outward_k2) {
#if defined(__SSE2__)
        for (int k = 0; k < 3; ++k) {
            origin[k] = _mm_set1_pd(r.origin()[k]);
            direction[k] = _mm_set1_pd(r.direction()[k]);
        }
        a_lanes = _mm_set1_pd(a);
        beta_limit_lanes = _mm_set1_pd(beta_limit);
        k1_lanes = _mm_set1_pd(outward_k1);
#endif
    }

    const ray& r;
    double a;  // |direction|², formed once for the query
    double lower;
    double best_t;  // the upper bound: as given, or the nearest root so far
    int best_index = -1;
    const sphere* best_source = nullptr;

    // The factors of the outward test below, for a lower bound of at least
    // 2^-64. Below that they are zero, and the test then skips only lanes
    // with b = 0 and c >= 0, whose roots are 0 or not real: refused too, as
    // every query here has lower >= 0 (the fast domain requires it).
    // Multiplied, not divided: they only need to lie within a few units in
    // the last place of lower / 2.5 and lower / (10u), well inside the
    // test's margins.
    double outward_k1;
    double outward_k2;
    double beta_limit;  // a · outward_k2

    // The outward test: whether the ray moves away from the sphere of
    // coefficients k from a point on or outside it, so that the formula
    // refuses both roots. Most spheres whose line the ray meets are the
    // sphere that the ray leaves, or one that it moves away from; this spots
    // them before the square root. It holds for β = −b >= 0,
    // c >= −β·lower/2.5 and β <= a·lower/(10u): then the near root is <= 0
    // and the far one at most about 0.4·lower (docs/design.md, section 4.4).
    bool moves_away(const sphere_coefficients& k) const {
        const double beta = -k.b;
        return (beta >= 0) & (beta <= k.a * outward_k2) & (k.c >= -beta * outward_k1);
    }

#if defined(__SSE2__)
    // The outward test for two lanes of coefficients of this query (whose a
    // is the query's own): all bits set in a lane where it holds. −β is b
    // itself.
    __m128d moves_away(__m128d b, __m128d c) const {
        const __m128d beta = _mm_xor_pd(b, _mm_set1_pd(-0.0));
        return _mm_and_pd(
            _mm_and_pd(_mm_cmpge_pd(beta, _mm_setzero_pd()), _mm_cmple_pd(beta, beta_limit_lanes)),
            _mm_cmpge_pd(c, _mm_mul_pd(b, k1_lanes)));
    }
#endif

#if MINIPATH_FOUR_WIDE_LANES
    // The same for four lanes in one AVX register. The comparisons are the
    // ordered ones that SSE2's cmpge and cmple make: false where either side
    // is not a number.
    [[gnu::target("avx")]] __m256d moves_away(__m256d b, __m256d c) const {
        const __m256d beta = _mm256_xor_pd(b, _mm256_set1_pd(-0.0));
        return _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(beta, _mm256_setzero_pd(), _CMP_GE_OS),
                          _mm256_cmp_pd(beta, _mm256_broadcast_sd(&beta_limit), _CMP_LE_OS)),
            _mm256_cmp_pd(c, _mm256_mul_pd(b, _mm256_broadcast_sd(&outward_k1)), _CMP_GE_OS));
    }
#endif

    // A group's coefficients, group_coefficients ahead of the branches that use them (see
    // sphere_grid::search).
    struct group_coefficients {
        unsigned lanes;  // the lanes that may hit, as lanes_that_may_hit gives them
        double b[4], discriminant[4];
    };
    // four_wide: the groups' lanes in one AVX register rather than two SSE2
    // ones, only on a processor with AVX, and best where the caller is
    // compiled for AVX too, so that the four-lane form is inlined.
    template <bool four_wide = false>
    void form_coefficients(const sphere_group& g, group_coefficients& f) const {
        f.lanes = lanes_that_may_hit<four_wide>(g, f.b, f.discriminant);
    }

    // The roots of the lanes that f keeps, the nearest one kept.
    void take_roots(const sphere_group& g, const group_coefficients& f) {
        for (unsigned lanes = f.lanes; lanes != 0; lanes &= lanes - 1) {
            const int lane = __builtin_ctz(lanes);
            double t;
            if (sphere_root_from(a, f.b[lane], f.discriminant[lane], interval(lower, best_t), t) &&
                (t < best_t || g.index[lane] > best_index)) {
                best_t = t;
                best_index = g.index[lane];
                best_source = g.source[lane];
            }
        }
    }

    // All four lanes of a group.
    template <bool four_wide = false>
    void test(const sphere_group& g) {
        group_coefficients f;
        form_coefficients<four_wide>(g, f);
        take_roots(g, f);
    }

    // Each lane's b and discriminant, and the lanes (bit k for lane k) whose
    // discriminant is not negative and which the outward test keeps: the
    // only ones whose root the formula may accept. Every lane's values are
    // written, kept or not, so that no branch waits on the lanes here.
    template <bool four_wide = false>
    unsigned lanes_that_may_hit(const sphere_group& g, double (&b)[4],
                                double (&discriminant)[4]) const {
#if MINIPATH_FOUR_WIDE_LANES
        if constexpr (four_wide) return lanes_that_may_hit_four_wide(g, b, discriminant);
#endif
#if defined(__SSE2__)
        __m128d b_half[2], discriminant_half[2];
        const unsigned lanes = pair_that_may_hit(g, 0, b_half[0], discriminant_half[0]) |
                               pair_that_may_hit(g, 2, b_half[1], discriminant_half[1]) << 2;
        _mm_storeu_pd(&b[0], b_half[0]);
        _mm_storeu_pd(&b[2], b_half[1]);
        _mm_storeu_pd(&discriminant[0], discriminant_half[0]);
        _mm_storeu_pd(&discriminant[2], discriminant_half[1]);
        return lanes;
#else
        return lanes_that_may_hit_one_by_one(g, b, discriminant);
#endif
    }

    // The same, with the formula's own code one lane at a time: the form for
    // processors without SSE2, compiled everywhere so that the tests can
    // hold the vector forms against it.
    unsigned lanes_that_may_hit_one_by_one(const sphere_group& g, double (&b)[4],
                                           double (&discriminant)[4]) const {
        unsigned lanes = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const vec3 center(g.center[0][lane], g.center[1][lane], g.center[2][lane]);
            const sphere_coefficients k =
                sphere_coefficients_from(center, g.radius_squared[lane], r, a);
            b[lane] = k.b;
            discriminant[lane] = sphere_discriminant(k);
            if (!moves_away(k) && discriminant[lane] >= 0) lanes |= 1u << lane;
        }
        return lanes;
    }

#if MINIPATH_FOUR_WIDE_LANES
    // The same in AVX lanes, four to a register. The query's values are
    // broadcast from the ray and the search as they are used.
    [[gnu::target("avx")]] unsigned lanes_that_may_hit_four_wide(const sphere_group& g,
                                                                 double (&b)[4],
                                                                 double (&discriminant)[4]) const {
        const double* const o = r.origin().e;
        const double* const d = r.direction().e;
        const __m256d tx = _mm256_sub_pd(_mm256_loadu_pd(g.center[0]), _mm256_broadcast_sd(&o[0]));
        const __m256d ty = _mm256_sub_pd(_mm256_loadu_pd(g.center[1]), _mm256_broadcast_sd(&o[1]));
        const __m256d tz = _mm256_sub_pd(_mm256_loadu_pd(g.center[2]), _mm256_broadcast_sd(&o[2]));
        const __m256d b_lanes =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(&d[0]), tx),
                                        _mm256_mul_pd(_mm256_broadcast_sd(&d[1]), ty)),
                          _mm256_mul_pd(_mm256_broadcast_sd(&d[2]), tz));
        const __m256d to_center_squared = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(tx, tx), _mm256_mul_pd(ty, ty)), _mm256_mul_pd(tz, tz));
        const __m256d c = _mm256_sub_pd(to_center_squared, _mm256_loadu_pd(g.radius_squared));
        const __m256d discriminant_lanes = _mm256_sub_pd(_mm256_mul_pd(b_lanes, b_lanes),
                                                         _mm256_mul_pd(_mm256_broadcast_sd(&a), c));
        const __m256d away = moves_away(b_lanes, c);
        const __m256d real = _mm256_cmp_pd(discriminant_lanes, _mm256_setzero_pd(), _CMP_GE_OS);
        _mm256_storeu_pd(b, b_lanes);
        _mm256_storeu_pd(discriminant, discriminant_lanes);
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_andnot_pd(away, real)));
    }
#endif

private:
#if defined(__SSE2__)
    // Lanes `first` and `first + 1`, as bits 0 and 1.
    unsigned pair_that_may_hit(const sphere_group& g, int first, __m128d& b,
                               __m128d& discriminant) const {
        const __m128d zero = _mm_setzero_pd();
        const __m128d tx = _mm_sub_pd(_mm_load_pd(&g.center[0][first]), origin[0]);
        const __m128d ty = _mm_sub_pd(_mm_load_pd(&g.center[1][first]), origin[1]);
        const __m128d tz = _mm_sub_pd(_mm_load_pd(&g.center[2][first]), origin[2]);
        b = _mm_add_pd(_mm_add_pd(_mm_mul_pd(direction[0], tx), _mm_mul_pd(direction[1], ty)),
                       _mm_mul_pd(direction[2], tz));
        const __m128d to_center_squared =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)), _mm_mul_pd(tz, tz));
        const __m128d c = _mm_sub_pd(to_center_squared, _mm_load_pd(&g.radius_squared[first]));
        discriminant = _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(a_lanes, c));
        return static_cast<unsigned>(
            _mm_movemask_pd(_mm_andnot_pd(moves_away(b, c), _mm_cmpge_pd(discriminant, zero))));
    }

    __m128d origin[3], direction[3];              // each value in both lanes
    __m128d a_lanes, beta_limit_lanes, k1_lanes;  // a, beta_limit, outward_k1
#endif
};
