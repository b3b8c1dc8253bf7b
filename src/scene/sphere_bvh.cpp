#include "scene/sphere_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double fast_origin_limit = 1024.0;
constexpr double fast_direction_min = 0x1p-100;  // keeps the float reciprocal finite
constexpr double fast_direction_max = 0x1p+100;  // and normal
constexpr double position_limit = 0x1p+20;       // larger scenes go to the list
constexpr int max_leaf_size = 4;                 // one sphere group

// A node visit leaves at most three children on the traversal stack (four
// children, one taken next), so a tree of at most max_levels levels of nodes
// never needs more than 3 · max_levels entries. The builder splits at the
// median from depth 24 on, which keeps any realistic scene far below the
// limit; a tree that would still exceed it is not used (the list answers).
constexpr int max_levels = 64;
constexpr int max_stack = 3 * max_levels;
constexpr int median_split_depth = 24;

constexpr double inf = std::numeric_limits<double>::infinity();

struct box {
    double low[3] = {inf, inf, inf};
    double high[3] = {-inf, -inf, -inf};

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

// The padded box of a sphere; see the header for why this pad suffices.
box padded_box(const vec3& center, double radius) {
    double largest = 0;
    for (int k = 0; k < 3; ++k) largest = std::max(largest, std::fabs(center[k]));
    const double pad = 0x1p-20 * (4096 + 2 * largest + radius);
    box b;
    for (int k = 0; k < 3; ++k) {
        b.low[k] = center[k] - radius - pad;
        b.high[k] = center[k] + radius + pad;
    }
    return b;
}

bool moderate(const sphere& s) {
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(s.center[k]) + s.radius <= position_limit)) return false;
    return true;
}

}  // namespace

// Builds a binary tree by the surface area heuristic with a full sweep along
// each axis, then pulls grandchildren up into four-way nodes. With a few
// hundred spheres this takes well under a millisecond.
class sphere_bvh_builder {
public:
    struct item {
        box bounds;
        double centroid[3];
        int sphere;  // index into the source array
    };

    sphere_bvh_builder(sphere_bvh& target, std::vector<item> all)
        : bvh(target), items(std::move(all)) {}

    void build(const std::vector<sphere_bvh::packed_sphere>& source) {
        binary.reserve(2 * items.size());
        const int root = make_binary(0, items.size(), 0);
        for (const item& it : items) ordered.push_back(source[static_cast<std::size_t>(it.sphere)]);
        bvh.nodes.emplace_back();
        if (binary[static_cast<std::size_t>(root)].count > 0) {
            // a single leaf: the root node holds it as its only child
            set_child(0, 0, root);
            for (int c = 1; c < 4; ++c) clear_child(0, c);
        } else {
            fill_wide(0, root);
        }
    }

private:
    struct binary_node {
        box bounds;
        int left = -1, right = -1;  // children of an inner node
        std::size_t first = 0;      // spheres of a leaf, in items order
        int count = 0;              // > 0 for a leaf
    };

    sphere_bvh& bvh;
    std::vector<item> items;
    std::vector<binary_node> binary;

public:
    int deepest = 0;  // levels of nodes in the tree built

private:
    std::vector<sphere_bvh::packed_sphere> ordered;  // the spheres in items order

    box bounds_of(std::size_t begin, std::size_t end) const {
        box b;
        for (std::size_t i = begin; i < end; ++i) b.grow(items[i].bounds);
        return b;
    }

    void sort_along(int axis, std::size_t begin, std::size_t end) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
                  items.begin() + static_cast<std::ptrdiff_t>(end),
                  [axis](const item& a, const item& b) {
                      if (a.centroid[axis] != b.centroid[axis])
                          return a.centroid[axis] < b.centroid[axis];
                      return a.sphere < b.sphere;
                  });
    }

    // Returns `end` when items[begin, end) fit one sphere group; otherwise
    // sorts them along the best axis and returns where to split them.
    std::size_t split_point(std::size_t begin, std::size_t end, int depth) {
        const std::size_t n = end - begin;
        if (n <= max_leaf_size) return end;
        if (depth >= median_split_depth) {
            sort_along(depth % 3, begin, end);
            return begin + n / 2;
        }
        const double parent_area = bounds_of(begin, end).half_area();
        double best_cost = inf;
        int best_axis = 0;
        std::size_t best_split = end;
        std::vector<double> right_area(n);
        for (int axis = 0; axis < 3; ++axis) {
            sort_along(axis, begin, end);
            box right;
            for (std::size_t i = n; i-- > 1;) {
                right.grow(items[begin + i].bounds);
                right_area[i] = right.half_area();
            }
            box left;
            for (std::size_t i = 1; i < n; ++i) {
                left.grow(items[begin + i - 1].bounds);
                // a box test costs about half a sphere test
                const double cost = 0.5 + (left.half_area() * static_cast<double>(i) +
                                           right_area[i] * static_cast<double>(n - i)) /
                                              parent_area;
                if (cost < best_cost) {
                    best_cost = cost;
                    best_axis = axis;
                    best_split = begin + i;
                }
            }
        }
        sort_along(best_axis, begin, end);
        return best_split;
    }

    int make_binary(std::size_t begin, std::size_t end, int depth) {
        const std::size_t split = split_point(begin, end, depth);
        const int index = static_cast<int>(binary.size());
        binary.emplace_back();
        binary[static_cast<std::size_t>(index)].bounds = bounds_of(begin, end);
        if (split == end) {
            binary[static_cast<std::size_t>(index)].first = begin;
            binary[static_cast<std::size_t>(index)].count = static_cast<int>(end - begin);
            return index;
        }
        const int left = make_binary(begin, split, depth + 1);
        const int right = make_binary(split, end, depth + 1);
        binary[static_cast<std::size_t>(index)].left = left;
        binary[static_cast<std::size_t>(index)].right = right;
        return index;
    }

    void clear_child(std::size_t wide, int slot) {
        sphere_bvh::node& n = bvh.nodes[wide];
        for (int k = 0; k < 3; ++k) {
            n.bounds[k][0][slot] = std::numeric_limits<float>::infinity();
            n.bounds[k][1][slot] = -std::numeric_limits<float>::infinity();
        }
        n.child[slot] = 0;
    }

    std::int32_t make_group(const binary_node& leaf) {
        sphere_group g;
        for (int lane = 0; lane < 4; ++lane) {
            if (lane < leaf.count) {
                const sphere_bvh::packed_sphere& s =
                    ordered[leaf.first + static_cast<std::size_t>(lane)];
                for (int k = 0; k < 3; ++k) g.center[k][lane] = s.center[k];
                g.radius_squared[lane] = s.radius * s.radius;
                g.index[lane] = s.index;
                g.source[lane] = s.source;
            } else {
                for (int k = 0; k < 3; ++k)
                    g.center[k][lane] = std::numeric_limits<double>::quiet_NaN();
                g.radius_squared[lane] = 0;
                g.index[lane] = -1;
                g.source[lane] = nullptr;
            }
        }
        g.lanes = leaf.count;
        bvh.groups.push_back(g);
        return static_cast<std::int32_t>(bvh.groups.size() - 1);
    }

    void set_child(std::size_t wide, int slot, int binary_index) {
        const binary_node& b = binary[static_cast<std::size_t>(binary_index)];
        sphere_bvh::node& n = bvh.nodes[wide];
        for (int k = 0; k < 3; ++k) {
            n.bounds[k][0][slot] = float_below(b.bounds.low[k]);
            n.bounds[k][1][slot] = float_above(b.bounds.high[k]);
        }
        if (b.count > 0) {
            n.child[slot] = make_group(b);
            n.leaf_mask |= 1u << slot;
        }
    }

    // The wide node `wide` takes the children of binary node `inner`, opened
    // up (largest first) until it has four or only leaves.
    void fill_wide(std::size_t wide, int inner, int level = 1) {
        deepest = std::max(deepest, level);
        std::vector<int> children = {binary[static_cast<std::size_t>(inner)].left,
                                     binary[static_cast<std::size_t>(inner)].right};
        while (children.size() < 4) {
            int widest = -1;
            double widest_area = -1;
            for (std::size_t i = 0; i < children.size(); ++i) {
                const binary_node& c = binary[static_cast<std::size_t>(children[i])];
                if (c.count == 0 && c.bounds.half_area() > widest_area) {
                    widest = static_cast<int>(i);
                    widest_area = c.bounds.half_area();
                }
            }
            if (widest < 0) break;
            const binary_node& opened =
                binary[static_cast<std::size_t>(children[static_cast<std::size_t>(widest)])];
            const int left = opened.left, right = opened.right;
            children[static_cast<std::size_t>(widest)] = left;
            children.push_back(right);
        }
        for (int slot = 0; slot < 4; ++slot) {
            if (static_cast<std::size_t>(slot) >= children.size()) {
                clear_child(wide, slot);
                continue;
            }
            const int c = children[static_cast<std::size_t>(slot)];
            set_child(wide, slot, c);
            if (binary[static_cast<std::size_t>(c)].count == 0) {
                const std::size_t below = bvh.nodes.size();
                bvh.nodes.emplace_back();
                bvh.nodes[wide].child[slot] = static_cast<std::int32_t>(below);
                bvh.nodes[wide].inner_mask |= 1u << slot;
                fill_wide(below, c, level + 1);
            }
        }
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
    sphere_bvh_builder builder(*this, std::move(items));
    builder.build(source);
    if (builder.deepest > max_levels) {
        nodes.clear();
        groups.clear();
    }
}

// Every test is made and combined with & rather than &&: one branch for the
// caller instead of nine that a random ray sends either way. Each comparison
// is false for NaN, so a NaN anywhere leaves the fast path.
bool sphere_bvh::within_fast_domain(const ray& r, const interval& ray_t) {
    bool inside = (ray_t.lower >= 0) & (ray_t.upper == ray_t.upper);
#if defined(__SSE2__)
    // x and y in one register, z twice in another
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d o_xy = _mm_and_pd(_mm_loadu_pd(&r.origin().e[0]), magnitude);
    const __m128d o_z = _mm_and_pd(_mm_load1_pd(&r.origin().e[2]), magnitude);
    const __m128d d_xy = _mm_and_pd(_mm_loadu_pd(&r.direction().e[0]), magnitude);
    const __m128d d_z = _mm_and_pd(_mm_load1_pd(&r.direction().e[2]), magnitude);
    const __m128d o_limit = _mm_set1_pd(fast_origin_limit);
    const __m128d d_min = _mm_set1_pd(fast_direction_min), d_max = _mm_set1_pd(fast_direction_max);
    const __m128d ok =
        _mm_and_pd(_mm_and_pd(_mm_and_pd(_mm_cmple_pd(o_xy, o_limit), _mm_cmple_pd(o_z, o_limit)),
                              _mm_and_pd(_mm_cmpge_pd(d_xy, d_min), _mm_cmple_pd(d_xy, d_max))),
                   _mm_and_pd(_mm_cmpge_pd(d_z, d_min), _mm_cmple_pd(d_z, d_max)));
    inside = inside & (_mm_movemask_pd(ok) == 3);
#else
    for (int k = 0; k < 3; ++k) {
        const double d = std::fabs(r.direction()[k]);
        inside = inside & (std::fabs(r.origin()[k]) <= fast_origin_limit) &
                 (d >= fast_direction_min) & (d <= fast_direction_max);
    }
#endif
    return inside;
}

sphere_bvh::nearest sphere_bvh::find_nearest(const ray& r, const interval& ray_t) const {
    // Multiplied, not divided: these factors only need to lie within a few
    // units in the last place of lower / 2.5 and lower / (10u), well inside
    // the margins of the outward-miss test.
    const bool outward_test = ray_t.lower >= 0x1p-64;
    sphere_search found{ray_t.lower,
                        outward_test ? ray_t.lower * 0.4 : 0.0,
                        outward_test ? ray_t.lower * (0.1 * 0x1p+53) : 0.0,
                        ray_t.upper,
                        float_above(ray_t.upper),
                        -1,
                        nullptr};

    // Per axis: the origin and the reciprocal direction in floats for the
    // boxes, and which side of every box the ray enters by (the low side when
    // the direction is positive).
    float origin_f[3], inverse_f[3];
    int enter[3];
    for (int k = 0; k < 3; ++k) {
        origin_f[k] = static_cast<float>(r.origin()[k]);
        inverse_f[k] = static_cast<float>(1.0 / r.direction()[k]);
        enter[k] = r.direction()[k] < 0 ? 1 : 0;
    }
    // The first coefficient of the sphere formula depends on the ray alone.
    const double a = r.direction().length_squared();

    std::int32_t stack_node[max_stack];
    float stack_entry[max_stack];
    int depth = 0;
    std::int32_t current = 0;

#if defined(__SSE2__)
    const __m128 ox = _mm_set1_ps(origin_f[0]), oy = _mm_set1_ps(origin_f[1]),
                 oz = _mm_set1_ps(origin_f[2]);
    const __m128 ix = _mm_set1_ps(inverse_f[0]), iy = _mm_set1_ps(inverse_f[1]),
                 iz = _mm_set1_ps(inverse_f[2]);
    const int in_x = enter[0], in_y = enter[1], in_z = enter[2];
#endif

    const node* const node_at = nodes.data();
    const sphere_group* const group_at = groups.data();
    for (;;) {
        const node& n = node_at[current];
        alignas(16) float entry[4];
        unsigned hit_mask;
#if defined(__SSE2__)
        __m128 near_t;
        {
            const __m128 x_in = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[0][in_x]), ox), ix);
            const __m128 x_out = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[0][1 - in_x]), ox), ix);
            const __m128 y_in = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[1][in_y]), oy), iy);
            const __m128 y_out = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[1][1 - in_y]), oy), iy);
            const __m128 z_in = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[2][in_z]), oz), iz);
            const __m128 z_out = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[2][1 - in_z]), oz), iz);
            near_t = _mm_max_ps(_mm_max_ps(x_in, y_in), _mm_max_ps(z_in, _mm_setzero_ps()));
            const __m128 far_t = _mm_min_ps(_mm_min_ps(x_out, y_out),
                                            _mm_min_ps(z_out, _mm_set1_ps(found.best_t_above)));
            hit_mask = static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(near_t, far_t)));
        }
#else
        hit_mask = 0;
        for (int c = 0; c < 4; ++c) {
            float near_c = 0, far_c = found.best_t_above;
            for (int k = 0; k < 3; ++k) {
                const float t_in = (n.bounds[k][enter[k]][c] - origin_f[k]) * inverse_f[k];
                const float t_out = (n.bounds[k][1 - enter[k]][c] - origin_f[k]) * inverse_f[k];
                near_c = std::max(near_c, t_in);
                far_c = std::min(far_c, t_out);
            }
            entry[c] = near_c;
            if (near_c <= far_c) hit_mask |= 1u << c;
        }
#endif
        // Leaves are searched at once, and then only the inner children that
        // a hit found there has not put out of reach are kept.
        unsigned leaves = hit_mask & n.leaf_mask;
        unsigned inner = hit_mask & n.inner_mask;
        if (leaves != 0) {
            do {
                const int c = __builtin_ctz(leaves);
                leaves &= leaves - 1;
                test_group(group_at[n.child[c]], r, a, found);
            } while (leaves != 0);
#if defined(__SSE2__)
            inner &= static_cast<unsigned>(
                _mm_movemask_ps(_mm_cmple_ps(near_t, _mm_set1_ps(found.best_t_above))));
#endif
        }
#if defined(__SSE2__)
        _mm_store_ps(entry, near_t);
#endif
        if (inner != 0) {
            // Go on with the nearest inner child; the others wait on the stack.
            int closest = __builtin_ctz(inner);
            for (unsigned rest = inner & (inner - 1); rest != 0; rest &= rest - 1) {
                const int c = __builtin_ctz(rest);
                if (entry[c] < entry[closest]) closest = c;
            }
            for (unsigned rest = inner & ~(1u << closest); rest != 0; rest &= rest - 1) {
                const int c = __builtin_ctz(rest);
                stack_node[depth] = n.child[c];
                stack_entry[depth] = entry[c];
                ++depth;
            }
            current = n.child[closest];
            continue;
        }
        for (;;) {
            if (depth == 0) return {found.best_index, found.best_t, found.best_source};
            --depth;
            if (stack_entry[depth] <= found.best_t_above) break;
        }
        current = stack_node[depth];
    }
}

bool sphere_bvh::hit(const ray& r, interval ray_t, hit_record& rec) const {
    if (!accelerated() || !within_fast_domain(r, ray_t)) return reference.hit(r, ray_t, rec);
    const nearest found = find_nearest(r, ray_t);
    if (found.index < 0) return false;
    found.source->fill_record(r, found.t, rec);
    return true;
}
