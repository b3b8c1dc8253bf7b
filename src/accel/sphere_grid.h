#pragma once
// The accelerated world: a grid over the spheres of a hittable_list that
// gives, for every query, exactly the record the list itself would give.
//
// Invariant: a search may ask the spheres in any order, as long as it keeps
// the pair (root, insertion index) that wins the list's comparison (smaller
// root; on a tie, the later index) and never skips a sphere that could win
// it. Most spheres lie in a thin layer over the ground and are sorted into
// square cells; each cell and each window of up to three by three cells
// lists every sphere whose padded box meets it grown by a slack larger than
// any rounding of the walk, so the cells a ray's segment within the layer
// passes over hold every sphere it can hit. The few spheres that stand out
// of the layer are asked by every query. Queries outside the fast domain go
// to the list. The argument in full: docs/design.md, section 4.

#include <cmath>
#include <memory>
#include <vector>

#include "accel/sphere_group.h"
#include "scene/hittable_list.h"
#include "scene/sphere.h"
#include "scene/world_interface.h"

// A sphere of the list with its insertion index and padded reach.
struct indexed_sphere {
    const sphere* source;
    int index;     // insertion index in the list
    double reach;  // radius plus the pad of sphere_group.h
};

class sphere_grid;

// The spheres that the rays of one bundle may reach: the list they were
// chosen from, which a bundle within this one may narrow further, and the
// same spheres four to a group, as a query asks them.
class sphere_candidates final : public bundle_candidates {
public:
    sphere_candidates(const sphere_grid& grid, std::vector<indexed_sphere> chosen);

    const std::vector<indexed_sphere> spheres;
    const std::vector<sphere_group> groups;
};

// How a search asks the sphere groups: four lanes in one AVX register where
// the processor has AVX (the default), or two SSE2 registers of two, which
// every x86-64 processor has. Both give the same answers; the choice is for
// tests and benchmarks, and four_wide falls back to two where AVX is missing.
enum class group_lanes { fastest, two_wide, four_wide };

class sphere_grid final : public world_interface {
public:
    // Keeps its own references to the list's members; the list may change or
    // go afterwards without affecting the structure.
    explicit sphere_grid(const hittable_list& world, group_lanes lanes = group_lanes::fastest);
    ~sphere_grid() override {}
    // The windows point into the grid's own groups, so a copy would point
    // into the original's.
    sphere_grid(const sphere_grid&) = delete;
    sphere_grid& operator=(const sphere_grid&) = delete;

    bool hit(const ray& r, interval ray_t, hit_record& rec) const override;

    // The world's queries. A query outside the fast domain, or of a grid that
    // is not accelerated, goes to the list, which fills the material too.
    surface_hit nearest_surface(const ray& r, const interval& ray_t,
                                hit_record& rec) const override;
    std::unique_ptr<bundle_candidates> candidates(const ray_bundle& bundle,
                                                  const bundle_candidates* within) const override;
    surface_hit nearest_candidate_surface(const bundle_candidates& candidates, const ray& r,
                                          const interval& ray_t, hit_record& rec) const override;

    // The spheres four to a group, in the order given.
    static std::vector<sphere_group> grouped(const std::vector<indexed_sphere>& spheres);

    // Whether queries can use the grid at all (false when the list holds no
    // spheres, or something other than spheres of finite, moderate size and
    // position).
    bool accelerated() const { return enabled; }

    // Whether this query may take the fast path; the others go to the list.
    static bool within_fast_domain(const ray& r, const interval& ray_t);
    static constexpr double fast_origin_limit = 1024.0;
    static constexpr double fast_direction_min = 0x1p-40;  // the formula's products stay
    static constexpr double fast_direction_max = 0x1p+40;  // far from the subnormals and overflow

    // The shape chosen for the scene, for tests and benchmarks.
    int standing_count() const { return standing_spheres; }
    int columns(int axis) const { return static_cast<int>(edges[axis].size()) - 1; }
    int window_width() const { return window_span; }    // cells along a side of the widest window
    bool four_wide() const { return four_wide_lanes; }  // the lanes chosen

private:
    // The spheres, among `from`, that some ray of the bundle may hit. A
    // sphere is left out only when no ray of the bundle comes within its
    // padded reach (see sphere_grid.cpp); one that cannot be ruled out is
    // kept, in the order of `from`.
    static std::vector<indexed_sphere> reachable(const ray_bundle& bundle,
                                                 const std::vector<indexed_sphere>& from);

    // The groups of one cell or one window, [begin, end) within groups.
    struct group_range {
        const sphere_group* begin;
        const sphere_group* end;
    };

    // What a search gives: the winner's insertion index and its root, or -1
    // and the upper bound. Only these leave it, not the search state with
    // the query's lanes; two values, so that they leave it in registers. The
    // winner itself is all_spheres_in_order[index]: a grid that searches
    // holds nothing but spheres, in the list's order.
    struct nearest {
        int index;
        double t;
    };

    // The search of a query in the fast domain, through the grid or through
    // a bundle's candidates. Each is written once and compiled twice, for
    // two lanes a register and, inlined whole, for AVX's four; this is the
    // one place that chooses.
    nearest search(const ray& r, const interval& ray_t) const {
        return four_wide_lanes ? search_four_wide(r, ray_t) : search_two_wide(r, ray_t);
    }
    nearest search_candidates(const std::vector<sphere_group>& candidates, const ray& r,
                              const interval& ray_t) const {
        return four_wide_lanes ? search_candidates_four_wide(candidates, r, ray_t)
                               : search_candidates_two_wide(candidates, r, ray_t);
    }
    template <bool four_wide>
    nearest search_with(const ray& r, const interval& ray_t) const;
    nearest search_two_wide(const ray& r, const interval& ray_t) const;
    nearest search_four_wide(const ray& r, const interval& ray_t) const;
    template <bool four_wide>
    static nearest search_candidates_with(const std::vector<sphere_group>& candidates, const ray& r,
                                          const interval& ray_t) {
        sphere_search found(r, ray_t);
        for (const sphere_group& g : candidates) found.test<four_wide>(g);
        return {found.best_index, found.best_t};
    }
    static nearest search_candidates_two_wide(const std::vector<sphere_group>& candidates,
                                              const ray& r, const interval& ray_t);
    static nearest search_candidates_four_wide(const std::vector<sphere_group>& candidates,
                                               const ray& r, const interval& ray_t);

    // The record of a search's winner, without the material, which it gives
    // with the winner's index.
    surface_hit fill_nearest(const nearest& found, const ray& r, hit_record& rec) const {
        if (found.index < 0) return {};
        const sphere& winner = *all_spheres_in_order[static_cast<std::size_t>(found.index)].source;
        winner.fill_geometry(r, found.t, rec);
        return {winner.surface_material.get(), found.index};
    }

    // The part of a ray within the layer's height, beyond the query's lower
    // bound and not beyond its upper one: empty when t_low > t_high.
    struct segment {
        double t_low, t_high;
    };
    segment clip_to_layer(const ray& r, const interval& ray_t) const;

    // Asks the one window under a short segment of the ray within the layer,
    // or walks the cells along a long one, nearest column first.
    template <bool four_wide>
    void walk(const ray& r, const segment& in_layer, sphere_search& found) const;

    hittable_list reference;  // answers every query outside the fast domain
    bool enabled = false;
    bool four_wide_lanes = false;

    std::vector<indexed_sphere> all_spheres_in_order;

    std::vector<sphere_group> standing;  // asked by every query
    int standing_spheres = 0;

    // The layer: cell (i, k) spans [edges[0][i], edges[0][i + 1]] in x and
    // [edges[2][k], edges[2][k + 1]] in z.
    std::vector<double> edges[3];  // x and z only; edges[1] stays empty
    std::size_t row_length = 0;    // columns(0), the cells of a row
    double inverse_size = 0;       // 1 / the cells' side
    // For x and z, side by side so that the window's two axes load at once:
    // edges[0][0] and edges[2][0], and columns(0) - 1 and columns(2) - 1 as
    // doubles, for clamping. Axis k (0 or 2) is element k / 2.
    alignas(16) double first_edge_xz[2] = {0, 0};
    alignas(16) double last_index_xz[2] = {0, 0};
    double layer_bottom = 0, layer_top = 0;  // the layer's height, grown by slack
    double slack = 0;                        // δ

    // Window (i, k) of kind w + d * window_span lists the spheres of cells
    // i to i + w and k to k + d, for w and d below window_span: the single
    // cells are kind 0, a block of three by three cells is the largest. The
    // windows of cell (i, k) lie together, at window_kinds * (i + k * row_length)
    // plus the kind, and name their groups by address: a query reads one
    // entry to go from its window's indices to its groups.
    static constexpr int max_window_span = 3;
    int window_span = 1;
    int window_kinds = 1;  // window_span squared
    std::vector<group_range> windows;
    std::vector<sphere_group> groups;

    // Where the window of a kind that starts at cell i + k * row_length lies.
    std::size_t window_index(std::size_t cell, int kind) const {
        return cell * static_cast<std::size_t>(window_kinds) + static_cast<std::size_t>(kind);
    }
};

// Every test is made and combined with & rather than &&: one branch for the
// caller instead of nine that a random ray sends either way. Each comparison
// is false for NaN, so a NaN anywhere leaves the fast path.
inline bool sphere_grid::within_fast_domain(const ray& r, const interval& ray_t) {
    bool inside = (ray_t.lower >= 0) & (ray_t.upper == ray_t.upper);
#if defined(__SSE2__)
    // x and y in one register, z twice in another
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d o_xy = _mm_and_pd(_mm_loadu_pd(&r.origin().e[0]), magnitude);
    const __m128d o_z = _mm_and_pd(_mm_load1_pd(&r.origin().e[2]), magnitude);
    const __m128d d_xy = _mm_and_pd(_mm_loadu_pd(&r.direction().e[0]), magnitude);
    const __m128d d_z = _mm_and_pd(_mm_load1_pd(&r.direction().e[2]), magnitude);
    const __m128d o_limit = _mm_set1_pd(sphere_grid::fast_origin_limit);
    const __m128d d_min = _mm_set1_pd(sphere_grid::fast_direction_min),
                  d_max = _mm_set1_pd(sphere_grid::fast_direction_max);
    const __m128d ok =
        _mm_and_pd(_mm_and_pd(_mm_and_pd(_mm_cmple_pd(o_xy, o_limit), _mm_cmple_pd(o_z, o_limit)),
                              _mm_and_pd(_mm_cmpge_pd(d_xy, d_min), _mm_cmple_pd(d_xy, d_max))),
                   _mm_and_pd(_mm_cmpge_pd(d_z, d_min), _mm_cmple_pd(d_z, d_max)));
    inside = inside & (_mm_movemask_pd(ok) == 3);
#else
    for (int k = 0; k < 3; ++k) {
        const double d = std::fabs(r.direction()[k]);
        inside = inside & (std::fabs(r.origin()[k]) <= sphere_grid::fast_origin_limit) &
                 (d >= sphere_grid::fast_direction_min) & (d <= sphere_grid::fast_direction_max);
    }
#endif
    return inside;
}
