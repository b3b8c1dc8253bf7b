#include "scene/sphere_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double fast_origin_limit = 1024.0;
constexpr double fast_direction_min = 0x1p-500;  // keeps 1 / component finite
constexpr double fast_direction_max = 0x1p+500;
constexpr double position_limit = 0x1p+20;       // larger scenes go to the list
constexpr int max_leaf_size = 4;
// The traversal stack holds at most one entry per level. Below depth 32 the
// builder splits at the median, so even 2^32 spheres stay within 64 levels.
constexpr int max_depth = 64;
constexpr int median_split_depth = 32;

struct box {
    double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};

    void grow(const box& b) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], b.low[k]);
            high[k] = std::max(high[k], b.high[k]);
        }
    }
    double half_area() const {
        const double x = high[0] - low[0], y = high[1] - low[1], z = high[2] - low[2];
        return x * y + y * z + z * x;
    }
};

// The padded box of a sphere (see the header for why this pad suffices),
// rounded outwards.
box padded_box(const vec3& center, double radius) {
    double largest = 0;
    for (int k = 0; k < 3; ++k) largest = std::max(largest, std::fabs(center[k]));
    const double pad = 0x1p-20 * (4096 + 2 * largest + radius);
    box b;
    for (int k = 0; k < 3; ++k) {
        b.low[k] = std::nextafter(center[k] - radius - pad, -std::numeric_limits<double>::infinity());
        b.high[k] = std::nextafter(center[k] + radius + pad, std::numeric_limits<double>::infinity());
    }
    return b;
}

bool moderate(const sphere& s) {
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(s.center[k]) + s.radius <= position_limit)) return false;
    return true;
}

}  // namespace

// Builds by the surface area heuristic with a full sweep along each axis; with
// a few hundred spheres this takes well under a millisecond.
class sphere_bvh_builder {
public:
    struct item {
        box bounds;
        double centroid[3];
        int sphere;  // index into sphere_bvh::spheres
    };

    sphere_bvh_builder(sphere_bvh& target, std::vector<item> all) : bvh(target), items(std::move(all)) {}

private:
    sphere_bvh& bvh;
    std::vector<item> items;

    box bounds_of(std::size_t begin, std::size_t end) const {
        box b;
        for (std::size_t i = begin; i < end; ++i) b.grow(items[i].bounds);
        return b;
    }

    // Sorts items[begin, end) along the best axis and returns where to split,
    // or `end` when one leaf is cheaper than any split.
    std::size_t split_point(std::size_t begin, std::size_t end, int depth) {
        const std::size_t n = end - begin;
        if (n <= 1) return end;
        const auto by_axis = [this, begin, end](int axis) {
            std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
                      items.begin() + static_cast<std::ptrdiff_t>(end),
                      [axis](const item& a, const item& b) {
                          if (a.centroid[axis] != b.centroid[axis])
                              return a.centroid[axis] < b.centroid[axis];
                          return a.sphere < b.sphere;
                      });
        };
        if (depth >= median_split_depth) {
            by_axis(0);
            return begin + n / 2;
        }
        const double parent_area = bounds_of(begin, end).half_area();
        double best_cost = std::numeric_limits<double>::infinity();
        int best_axis = -1;
        std::size_t best_split = end;
        std::vector<double> right_area(n);
        for (int axis = 0; axis < 3; ++axis) {
            by_axis(axis);
            box right;
            for (std::size_t i = n; i-- > 1;) {
                right.grow(items[begin + i].bounds);
                right_area[i] = right.half_area();
            }
            box left;
            for (std::size_t i = 1; i < n; ++i) {
                left.grow(items[begin + i - 1].bounds);
                // one box test for the node, one sphere test per sphere below
                const double cost = 1.0 + (left.half_area() * static_cast<double>(i) +
                                           right_area[i] * static_cast<double>(n - i)) /
                                              parent_area * 2.0;
                if (cost < best_cost) {
                    best_cost = cost;
                    best_axis = axis;
                    best_split = begin + i;
                }
            }
        }
        const double leaf_cost = 2.0 * static_cast<double>(n);
        if (n <= max_leaf_size && leaf_cost <= best_cost) return end;
        by_axis(best_axis);
        return best_split;
    }

    struct child_ref {
        std::int32_t child;
        std::int32_t count;
    };

    child_ref make_leaf(std::size_t begin, std::size_t end, std::vector<sphere_bvh::packed_sphere>& ordered,
                        const std::vector<sphere_bvh::packed_sphere>& source) {
        const auto first = static_cast<std::int32_t>(ordered.size());
        for (std::size_t i = begin; i < end; ++i) ordered.push_back(source[static_cast<std::size_t>(items[i].sphere)]);
        return {first, static_cast<std::int32_t>(end - begin)};
    }

    // items[begin, split) and items[split, end) become the two children of node `index`.
    void fill_node(std::size_t index, std::size_t begin, std::size_t split, std::size_t end, int depth,
                   std::vector<sphere_bvh::packed_sphere>& ordered,
                   const std::vector<sphere_bvh::packed_sphere>& source) {
        const child_ref left = make_child(begin, split, depth + 1, ordered, source);
        const child_ref right = make_child(split, end, depth + 1, ordered, source);
        const box boxes[2] = {bounds_of(begin, split), bounds_of(split, end)};
        const child_ref refs[2] = {left, right};
        sphere_bvh::node& n = bvh.nodes[index];
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 3; ++k) {
                n.bounds[k][0][c] = boxes[c].low[k];
                n.bounds[k][1][c] = boxes[c].high[k];
            }
            n.child[c] = refs[c].child;
            n.count[c] = refs[c].count;
        }
    }

    child_ref make_child(std::size_t begin, std::size_t end, int depth,
                         std::vector<sphere_bvh::packed_sphere>& ordered,
                         const std::vector<sphere_bvh::packed_sphere>& source) {
        if (begin == end) return {0, -1};
        const std::size_t split = split_point(begin, end, depth);
        if (split == end) return make_leaf(begin, end, ordered, source);
        const std::size_t index = bvh.nodes.size();
        bvh.nodes.emplace_back();
        fill_node(index, begin, split, end, depth, ordered, source);
        return {static_cast<std::int32_t>(index), 0};
    }

public:
    void build(const std::vector<sphere_bvh::packed_sphere>& source) {
        bvh.nodes.reserve(items.size() + 1);
        bvh.nodes.emplace_back();  // the root, always a node
        std::vector<sphere_bvh::packed_sphere> ordered;
        ordered.reserve(items.size());
        std::size_t split = split_point(0, items.size(), 0);
        fill_node(0, 0, split, items.size(), 0, ordered, source);
        bvh.spheres = std::move(ordered);
    }
};

sphere_bvh::sphere_bvh(const hittable_list& world) : reference(world) {
    std::vector<packed_sphere> source;
    std::vector<sphere_bvh_builder::item> items;
    for (std::size_t i = 0; i < world.items.size(); ++i) {
        const auto* s = dynamic_cast<const sphere*>(world.items[i].get());
        if (s == nullptr || !moderate(*s)) return;  // the list answers everything
        source.push_back({s->center, s->radius, s, static_cast<int>(i)});
        sphere_bvh_builder::item it;
        it.bounds = padded_box(s->center, s->radius);
        for (int k = 0; k < 3; ++k) it.centroid[k] = s->center[k];
        it.sphere = static_cast<int>(i);
        items.push_back(it);
    }
    if (items.empty()) return;
    sphere_bvh_builder(*this, std::move(items)).build(source);
}

bool sphere_bvh::within_fast_domain(const ray& r, const interval& ray_t) {
    if (!(ray_t.lower >= 0) || std::isnan(ray_t.upper)) return false;
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(r.origin()[k]) <= fast_origin_limit)) return false;
        const double d = std::fabs(r.direction()[k]);
        if (!(d >= fast_direction_min && d <= fast_direction_max)) return false;
    }
    return true;
}

sphere_bvh::nearest sphere_bvh::find_nearest(const ray& r, const interval& ray_t) const {
    // Per axis: the origin, the reciprocal direction, and which side of every
    // box the ray enters by (the low side when the direction is positive).
    double origin[3], inverse[3];
    int enter[3];
    for (int k = 0; k < 3; ++k) {
        origin[k] = r.origin()[k];
        inverse[k] = 1.0 / r.direction()[k];
        enter[k] = r.direction()[k] < 0 ? 1 : 0;
    }

    double best_t = ray_t.upper;
    int best_index = -1;
    const sphere* best_source = nullptr;

    std::int32_t stack_node[max_depth];
    double stack_entry[max_depth];
    int depth = 0;
    std::int32_t current = 0;

    for (;;) {
        const node& n = nodes[static_cast<std::size_t>(current)];
        double entry[2];
        int hit_mask;
#if defined(__SSE2__)
        {
            __m128d near_t = _mm_setzero_pd();
            __m128d far_t = _mm_set1_pd(best_t);
            for (int k = 0; k < 3; ++k) {
                const __m128d o = _mm_set1_pd(origin[k]);
                const __m128d inv = _mm_set1_pd(inverse[k]);
                const __m128d t_in = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(n.bounds[k][enter[k]]), o), inv);
                const __m128d t_out = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(n.bounds[k][1 - enter[k]]), o), inv);
                near_t = _mm_max_pd(near_t, t_in);
                far_t = _mm_min_pd(far_t, t_out);
            }
            _mm_storeu_pd(entry, near_t);
            hit_mask = _mm_movemask_pd(_mm_cmple_pd(near_t, far_t));
        }
#else
        hit_mask = 0;
        for (int c = 0; c < 2; ++c) {
            double near_t = 0, far_t = best_t;
            for (int k = 0; k < 3; ++k) {
                const double t_in = (n.bounds[k][enter[k]][c] - origin[k]) * inverse[k];
                const double t_out = (n.bounds[k][1 - enter[k]][c] - origin[k]) * inverse[k];
                near_t = std::max(near_t, t_in);
                far_t = std::min(far_t, t_out);
            }
            entry[c] = near_t;
            if (near_t <= far_t) hit_mask |= 1 << c;
        }
#endif
        // Leaves first, the nearer one first, so that the inner children are
        // culled against the nearest hit found so far.
        const int first = entry[1] < entry[0] ? 1 : 0;
        const int order[2] = {first, 1 - first};
        for (int c : order) {
            if (!(hit_mask & (1 << c)) || n.count[c] <= 0) continue;
            const auto begin = static_cast<std::size_t>(n.child[c]);
            const auto end = begin + static_cast<std::size_t>(n.count[c]);
            for (std::size_t i = begin; i < end; ++i) {
                const packed_sphere& s = spheres[i];
                double t;
                if (sphere_nearest_root(s.center, s.radius, r, interval(ray_t.lower, best_t), t) &&
                    (t < best_t || s.index > best_index)) {
                    best_t = t;
                    best_index = s.index;
                    best_source = s.source;
                }
            }
        }
        std::int32_t next = -1;
        for (int c : order) {
            if (!(hit_mask & (1 << c)) || n.count[c] != 0 || !(entry[c] <= best_t)) continue;
            if (next < 0) {
                next = n.child[c];
            } else {
                stack_node[depth] = n.child[c];
                stack_entry[depth] = entry[c];
                ++depth;
            }
        }
        while (next < 0) {
            if (depth == 0) return {best_index, best_t, best_source};
            --depth;
            if (stack_entry[depth] <= best_t) next = stack_node[depth];
        }
        current = next;
    }
}

bool sphere_bvh::hit(const ray& r, interval ray_t, hit_record& rec) const {
    if (!accelerated() || !within_fast_domain(r, ray_t)) return reference.hit(r, ray_t, rec);
    const nearest found = find_nearest(r, ray_t);
    if (found.index < 0) return false;
    found.source->fill_record(r, found.t, rec);
    return true;
}
