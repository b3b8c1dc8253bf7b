#include "accel/sphere_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double position_limit = 0x1p+20;  // larger scenes go to the list
constexpr int max_columns = 1024;           // per axis; bounds the grid's memory
// A sphere within one cell lies in (w + 1)(d + 1) of the windows of each kind
// w, d below three, 36 lists in all, and more where it reaches into a
// neighbour; grids of more cells keep single cells only, which bounds their
// memory.
constexpr int max_windowed_cells = 4096;

// The walk's stopping test allows the far edge's parameter this much
// relative rounding (a few units in the last place would do).
constexpr double edge_rounding = 0x1p-40;

bool moderate(const sphere& s) {
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(s.center[k]) + s.radius <= position_limit)) return false;
    return true;
}

// Four spheres to a group, in the order given; the last group's unused lanes
// hold a centre that is not a number.
void pack(std::vector<sphere_group>& out, const std::vector<indexed_sphere>& members) {
    for (std::size_t first = 0; first < members.size(); first += 4) {
        sphere_group g;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            if (first + lane < members.size()) {
                const sphere& s = *members[first + lane].source;
                for (int k = 0; k < 3; ++k) g.center[k][lane] = s.center[k];
                g.radius_squared[lane] = s.radius * s.radius;
                g.index[lane] = members[first + lane].index;
                g.source[lane] = &s;
            } else {
                for (int k = 0; k < 3; ++k)
                    g.center[k][lane] = std::numeric_limits<double>::quiet_NaN();
                g.radius_squared[lane] = 0;
                g.index[lane] = -1;
                g.source[lane] = nullptr;
            }
        }
        out.push_back(g);
    }
}

// Four-lane groups wherever the processor has AVX and nothing asks for two.
bool choose_four_wide(group_lanes lanes) {
#if MINIPATH_FOUR_WIDE_LANES
    // Reported only where the operating system also keeps the wider
    // registers across task switches.
    return lanes != group_lanes::two_wide && __builtin_cpu_supports("avx");
#else
    (void)lanes;
    return false;
#endif
}

}  // namespace

sphere_grid::sphere_grid(const hittable_list& world, group_lanes lanes)
    : reference(world), four_wide_lanes(choose_four_wide(lanes)) {
    std::vector<indexed_sphere> all;
    for (std::size_t i = 0; i < world.items.size(); ++i) {
        const auto* s = dynamic_cast<const sphere*>(world.items[i].get());
        if (s == nullptr || !moderate(*s)) return;  // the list answers everything
        double largest = 0;
        for (int k = 0; k < 3; ++k) largest = std::max(largest, std::fabs(s->center[k]));
        all.push_back({s, static_cast<int>(i), s->radius + reach_pad(largest, s->radius)});
    }
    if (all.empty()) return;  // nothing to find: the list answers at once
    enabled = true;
    all_spheres_in_order = all;

    std::vector<double> radii;
    radii.reserve(all.size());
    for (const indexed_sphere& m : all) radii.push_back(m.source->radius);
    const auto middle = radii.begin() + static_cast<std::ptrdiff_t>(radii.size() / 2);
    std::nth_element(radii.begin(), middle, radii.end());
    const double median = *middle;

    std::vector<indexed_sphere> out_of_layer, layer;
    for (const indexed_sphere& m : all)
        (m.source->radius > 2 * median ? out_of_layer : layer).push_back(m);
    pack(standing, out_of_layer);
    standing_spheres = static_cast<int>(out_of_layer.size());
    if (layer.empty()) return;

    // The layer's box, and the slack that covers the walk's rounding. Queries
    // clip their rays to its height only: the cell indices are clamped to the
    // grid, which can only add cells to those asked.
    double low[3], high[3], extent = fast_origin_limit;
    double widest_reach = 0;
    for (int k = 0; k < 3; ++k) {
        low[k] = layer[0].source->center[k] - layer[0].reach;
        high[k] = layer[0].source->center[k] + layer[0].reach;
    }
    for (const indexed_sphere& m : layer) {
        widest_reach = std::max(widest_reach, m.reach);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], m.source->center[k] - m.reach);
            high[k] = std::max(high[k], m.source->center[k] + m.reach);
        }
    }
    for (int k = 0; k < 3; ++k) extent = std::max({extent, std::fabs(low[k]), std::fabs(high[k])});
    slack = 0x1p-30 * (fast_origin_limit + extent);
    layer_bottom = low[1] - slack;
    layer_top = high[1] + slack;

    // About one sphere per cell, but no cell narrower than the layer's widest
    // sphere and no more than max_columns along an axis.
    const double width = high[0] - low[0], depth = high[2] - low[2];
    double side = std::sqrt(width * depth / static_cast<double>(layer.size()));
    side = std::max({side, widest_reach, width / max_columns, depth / max_columns});
    inverse_size = 1 / side;
    for (int k : {0, 2}) {
        const int count = std::max(1, static_cast<int>(std::ceil((high[k] - low[k]) / side)));
        for (int i = 0; i <= count; ++i) edges[k].push_back(low[k] + i * side);
        edges[k].back() = std::max(edges[k].back(), high[k]);
    }

    // Each window, grown by the slack, lists every sphere whose box it meets.
    const int nx = columns(0), nz = columns(2);
    row_length = static_cast<std::size_t>(nx);
    first_edge_xz[0] = edges[0][0];
    first_edge_xz[1] = edges[2][0];
    last_index_xz[0] = nx - 1;
    last_index_xz[1] = nz - 1;
    auto overlapping = [&](int axis, double from, double to) {
        const std::vector<double>& e = edges[axis];
        int first = 0, last = static_cast<int>(e.size()) - 2;
        while (first <= last && e[static_cast<std::size_t>(first) + 1] + slack < from) ++first;
        while (last >= first && e[static_cast<std::size_t>(last)] - slack > to) --last;
        return std::make_pair(first, last);
    };
    // The columns and rows of cells that each sphere's box meets.
    struct cell_span {
        std::pair<int, int> x, z;  // first and last
    };
    std::vector<cell_span> spans;
    spans.reserve(layer.size());
    for (const indexed_sphere& m : layer)
        spans.push_back(
            {overlapping(0, m.source->center[0] - m.reach, m.source->center[0] + m.reach),
             overlapping(2, m.source->center[2] - m.reach, m.source->center[2] + m.reach)});
    window_span = nx * nz <= max_windowed_cells ? max_window_span : 1;
    window_kinds = window_span * window_span;
    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz);
    // Built as offsets into groups, which grows as it goes; turned into
    // addresses once it is complete.
    std::vector<std::pair<std::size_t, std::size_t>> ranges(cells *
                                                            static_cast<std::size_t>(window_kinds));
    for (int kind = 0; kind < window_kinds; ++kind) {
        const int wide = kind % window_span, deep = kind / window_span;
        std::vector<std::vector<indexed_sphere>> in_window(cells);
        for (std::size_t each = 0; each < layer.size(); ++each) {
            const auto [x_first, x_last] = spans[each].x;
            const auto [z_first, z_last] = spans[each].z;
            for (int k = std::max(0, z_first - deep); k <= std::min(z_last, nz - 1 - deep); ++k) {
                const std::size_t row = static_cast<std::size_t>(k) * static_cast<std::size_t>(nx);
                for (int i = std::max(0, x_first - wide); i <= std::min(x_last, nx - 1 - wide); ++i)
                    in_window[row + static_cast<std::size_t>(i)].push_back(layer[each]);
            }
        }
        // Windows that would reach past the grid's last row or column stay
        // empty; no query asks them.
        for (std::size_t cell = 0; cell < cells; ++cell) {
            const std::size_t first = groups.size();
            pack(groups, in_window[cell]);
            ranges[window_index(cell, kind)] = {first, groups.size()};
        }
    }
    for (const auto& [first, last] : ranges)
        windows.push_back({groups.data() + first, groups.data() + last});
}

// The standing spheres need nothing but the ray, so when they fill one
// group, as the demonstration's do, its coefficients are formed before the
// layer is asked, with no branch, and its roots are taken after the layer:
// a branch in the layer that the processor guesses wrong then throws none of
// that work away. The layer's clip comes first of all, since its division
// starts the longest chain of the query (clip, cells, window, groups).
template <bool four_wide>
[[gnu::always_inline]] inline sphere_grid::nearest sphere_grid::search_with(
    const ray& r, const interval& ray_t) const {
    const segment in_layer = clip_to_layer(r, ray_t);
    sphere_search found(r, ray_t);
    if (standing.size() == 1) {
        sphere_search::group_coefficients ahead;
        found.form_coefficients<four_wide>(standing[0], ahead);
        if (!windows.empty()) walk<four_wide>(r, in_layer, found);
        found.take_roots(standing[0], ahead);
    } else {
        if (!windows.empty()) walk<four_wide>(r, in_layer, found);
        for (const sphere_group& g : standing) found.test<four_wide>(g);
    }
    return {found.best_index, found.best_t};
}

sphere_grid::nearest sphere_grid::search_two_wide(const ray& r, const interval& ray_t) const {
    return search_with<false>(r, ray_t);
}

sphere_grid::nearest sphere_grid::search_candidates_two_wide(
    const std::vector<sphere_group>& candidates, const ray& r, const interval& ray_t) {
    return search_candidates_with<false>(candidates, r, ray_t);
}

// Compiled for AVX with everything they call inlined, so that the groups'
// four-lane form runs in their body; called only where the processor has it.
#if MINIPATH_FOUR_WIDE_LANES
[[gnu::target("avx"), gnu::flatten]] sphere_grid::nearest sphere_grid::search_four_wide(
    const ray& r, const interval& ray_t) const {
    return search_with<true>(r, ray_t);
}

[[gnu::target("avx"), gnu::flatten]] sphere_grid::nearest sphere_grid::search_candidates_four_wide(
    const std::vector<sphere_group>& candidates, const ray& r, const interval& ray_t) {
    return search_candidates_with<true>(candidates, r, ray_t);
}
#else
sphere_grid::nearest sphere_grid::search_four_wide(const ray& r, const interval& ray_t) const {
    return search_two_wide(r, ray_t);
}

sphere_grid::nearest sphere_grid::search_candidates_four_wide(
    const std::vector<sphere_group>& candidates, const ray& r, const interval& ray_t) {
    return search_candidates_two_wide(candidates, r, ray_t);
}
#endif

// Minima and maxima rather than tests: the sign of a random direction is
// anyone's guess.
[[gnu::always_inline]] inline sphere_grid::segment sphere_grid::clip_to_layer(
    const ray& r, const interval& ray_t) const {
    const double inverse = 1 / r.direction()[1];
    const double t_a = (layer_bottom - r.origin()[1]) * inverse;
    const double t_b = (layer_top - r.origin()[1]) * inverse;
    return {std::max(ray_t.lower, std::min(t_a, t_b)), std::min(ray_t.upper, std::max(t_a, t_b))};
}

template <bool four_wide>
[[gnu::always_inline]] inline void sphere_grid::walk(const ray& r, const segment& in_layer,
                                                     sphere_search& found) const {
    const vec3& origin = r.origin();
    const vec3& direction = r.direction();

    double t_low = in_layer.t_low, t_high = in_layer.t_high;
    if (!(t_low <= t_high)) return;

    // Asks the groups of one cell or window.
    auto ask = [&](const group_range& c) {
        for (const sphere_group* g = c.begin; g != c.end; ++g) found.test<four_wide>(*g);
    };

    // The cell index of a position along an axis, clamped to the grid.
    auto index_of = [this](double position, double first_edge, double top) {
        return static_cast<int>(
            std::min(std::max((position - first_edge) * inverse_size, 0.0), top));
    };

    // Most rays cross the layer within a few cells: then the one window that
    // covers the cells under the segment's box is asked, its spheres in any
    // order.
    {
        int x_first, x_last, z_first, z_last;
#if defined(__SSE2__)
        // x in the low lane, z in the high one: the sums and products of the
        // lines below. The minima and maxima may differ from std::min and
        // std::max in the sign of a zero only, which neither the slack nor
        // the conversion to a cell index can tell; so the cells are the same.
        const __m128d o = _mm_set_pd(origin[2], origin[0]);
        const __m128d d = _mm_set_pd(direction[2], direction[0]);
        const __m128d p_a = _mm_add_pd(o, _mm_mul_pd(_mm_set1_pd(t_low), d));
        const __m128d p_b = _mm_add_pd(o, _mm_mul_pd(_mm_set1_pd(t_high), d));
        const __m128d grown = _mm_set1_pd(slack);
        auto index_pair = [this](__m128d position) {
            const __m128d cells = _mm_mul_pd(_mm_sub_pd(position, _mm_load_pd(first_edge_xz)),
                                             _mm_set1_pd(inverse_size));
            const __m128d clamped =
                _mm_min_pd(_mm_max_pd(cells, _mm_setzero_pd()), _mm_load_pd(last_index_xz));
            return _mm_cvttpd_epi32(clamped);
        };
        const __m128i first = index_pair(_mm_sub_pd(_mm_min_pd(p_a, p_b), grown));
        const __m128i last = index_pair(_mm_add_pd(_mm_max_pd(p_a, p_b), grown));
        x_first = _mm_cvtsi128_si32(first);
        z_first = _mm_cvtsi128_si32(_mm_shuffle_epi32(first, 1));
        x_last = _mm_cvtsi128_si32(last);
        z_last = _mm_cvtsi128_si32(_mm_shuffle_epi32(last, 1));
#else
        const double x_top = last_index_xz[0], z_top = last_index_xz[1];
        const double x_a = origin[0] + t_low * direction[0],
                     x_b = origin[0] + t_high * direction[0];
        const double z_a = origin[2] + t_low * direction[2],
                     z_b = origin[2] + t_high * direction[2];
        x_first = index_of(std::min(x_a, x_b) - slack, edges[0][0], x_top);
        x_last = index_of(std::max(x_a, x_b) + slack, edges[0][0], x_top);
        z_first = index_of(std::min(z_a, z_b) - slack, edges[2][0], z_top);
        z_last = index_of(std::max(z_a, z_b) + slack, edges[2][0], z_top);
#endif
        const int wide = x_last - x_first, deep = z_last - z_first;
        if ((wide < window_span) & (deep < window_span)) {
            const std::size_t cell =
                static_cast<std::size_t>(x_first) + static_cast<std::size_t>(z_first) * row_length;
            ask(windows[window_index(cell, wide + window_span * deep)]);
            return;
        }
    }

    // Longer segments walk the single cells. Columns run across the major
    // horizontal axis m, rows along the minor n.
    const int m = std::fabs(direction[0]) >= std::fabs(direction[2]) ? 0 : 2;
    const int n = 2 - m;
    const double* const column_edges = edges[m].data();
    const double column_top = last_index_xz[m / 2];
    const double row_origin = edges[n][0];
    const double row_top = last_index_xz[n / 2];
    const std::size_t column_stride = m == 0 ? 1 : row_length;
    const std::size_t row_stride = m == 0 ? row_length : 1;

    const double inverse_m = 1 / direction[m];
    const int step = direction[m] > 0 ? 1 : -1;
    const int exit_side = direction[m] > 0 ? 1 : 0;  // the far edge of a column
    int column = index_of(origin[m] + t_low * direction[m], column_edges[0], column_top);
    double t_in = t_low;
    for (;;) {
        const double t_exit = (column_edges[column + exit_side] - origin[m]) * inverse_m;
        const double t_out = std::min(t_exit, t_high);
        const double n_in = origin[n] + t_in * direction[n];
        const double n_out = origin[n] + t_out * direction[n];
        const int first_row = index_of(std::min(n_in, n_out) - slack, row_origin, row_top);
        const int last_row = index_of(std::max(n_in, n_out) + slack, row_origin, row_top);
        for (int row = first_row; row <= last_row; ++row)
            ask(windows[window_index(static_cast<std::size_t>(column) * column_stride +
                                         static_cast<std::size_t>(row) * row_stride,
                                     0)]);
        t_high = std::min(t_high, found.best_t);
        if (t_exit * (1 - edge_rounding) > t_high) return;
        column += step;
        if (static_cast<unsigned>(column) > static_cast<unsigned>(column_top)) return;
        t_in = t_exit;
    }
}

// Whether some ray of the bundle may come within `reach` of `center`: false
// only where the central line passes farther from the centre than the reach
// and the bundle's spread together allow, over the range of parameters where
// a ray can come near at all (docs/design.md, section 4.5). A bundle wider
// than it is long, or anything not a number, rules nothing out.
namespace {

bool bundle_may_reach(const ray_bundle& b, const vec3& center, double reach) {
    const vec3 e = center - b.origin_center;
    const vec3 d = b.target_center - b.origin_center;
    const double dd = d.length_squared();
    const double length = std::sqrt(dd);
    const double widening = b.origin_radius + b.target_radius;
    if (!(widening < length)) return true;
    const double t0 = dot(e, d) / dd;
    const double h = (e - t0 * d).length();
    const double margin = 0x1p-30 * (e.length() + length + reach + 1);
    const double reach_near = reach + b.origin_radius + margin;
    const double t_max = (t0 + reach_near / length) / (1 - widening / length);
    const double t_min = std::max(0.0, (t0 - reach_near / length) / (1 + widening / length));
    if (t_max < 0) return false;
    const double spread = b.origin_radius * std::max(std::fabs(1 - t_min), std::fabs(1 - t_max)) +
                          b.target_radius * t_max;
    return !(h > reach + spread + margin);
}

}  // namespace

std::vector<indexed_sphere> sphere_grid::reachable(const ray_bundle& bundle,
                                                   const std::vector<indexed_sphere>& from) {
    std::vector<indexed_sphere> kept;
    for (const indexed_sphere& s : from)
        if (bundle_may_reach(bundle, s.source->center, s.reach)) kept.push_back(s);
    return kept;
}

std::vector<sphere_group> sphere_grid::grouped(const std::vector<indexed_sphere>& spheres) {
    std::vector<sphere_group> out;
    pack(out, spheres);
    return out;
}

sphere_candidates::sphere_candidates(const sphere_grid& grid, std::vector<indexed_sphere> chosen)
    : bundle_candidates(grid), spheres(std::move(chosen)), groups(sphere_grid::grouped(spheres)) {}

bool sphere_grid::hit(const ray& r, interval ray_t, hit_record& rec) const {
    if (!accelerated() || !within_fast_domain(r, ray_t)) return reference.hit(r, ray_t, rec);
    const nearest found = search(r, ray_t);
    if (found.index < 0) return false;
    all_spheres_in_order[static_cast<std::size_t>(found.index)].source->fill_record(r, found.t,
                                                                                    rec);
    return true;
}

surface_hit sphere_grid::nearest_surface(const ray& r, const interval& ray_t,
                                         hit_record& rec) const {
    if (!accelerated() || !within_fast_domain(r, ray_t))
        return reference.nearest_surface(r, ray_t, rec);
    return fill_nearest(search(r, ray_t), r, rec);
}

std::unique_ptr<bundle_candidates> sphere_grid::candidates(const ray_bundle& bundle,
                                                           const bundle_candidates* within) const {
    if (!accelerated()) return nullptr;
    const std::vector<indexed_sphere>& from =
        within != nullptr && within->made_by(*this)
            ? static_cast<const sphere_candidates*>(within)->spheres
            : all_spheres_in_order;
    return std::make_unique<sphere_candidates>(*this, reachable(bundle, from));
}

// This grid makes candidates of one kind only, and only when it is
// accelerated. Those of another world say nothing of its spheres: the whole
// grid answers then.
surface_hit sphere_grid::nearest_candidate_surface(const bundle_candidates& candidates,
                                                   const ray& r, const interval& ray_t,
                                                   hit_record& rec) const {
    if (!candidates.made_by(*this)) return nearest_surface(r, ray_t, rec);
    if (!within_fast_domain(r, ray_t)) return reference.nearest_surface(r, ray_t, rec);
    const auto& mine = static_cast<const sphere_candidates&>(candidates);
    return fill_nearest(search_candidates(mine.groups, r, ray_t), r, rec);
}
