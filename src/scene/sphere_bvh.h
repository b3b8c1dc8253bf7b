#pragma once
// A bounding volume hierarchy over the spheres of a hittable_list that gives,
// for every query, exactly the record the list itself would give.
//
// The list's answer, restated: each sphere i has its own nearest root t_i in
// (lower, +infinity]; the list returns the sphere with the smallest t_i that
// is <= upper, and among equal t_i the one added last (its range is closed
// above and narrows as it goes). So the search may visit the spheres in any
// order, as long as it keeps the pair (t_i, insertion index) that wins that
// comparison and never skips a sphere that could win it. Roots are found with
// the spheres' own formula, so t_i is the same double bit for bit, and the
// record is filled once, for the winner, by the sphere's own code.
//
// Why no sphere is ever skipped. Boxes are tested in doubles and padded. A
// sphere's computed root t is accepted only if its discriminant came out >= 0;
// in exact arithmetic the point origin + t·direction then lies within
// sqrt(64u)·R of the sphere's centre beyond its radius, where u = 2^-53 and
// R² = |centre − origin|² + radius² (the rounding of a, b, c and of the
// discriminant moves the root by at most that much; the square root turns an
// error of order u·R² into one of order √u·R, largest for a grazing ray).
// Queries take the fast path only for origins with every |component| <= 1024,
// so R <= 1.74·(max|centre component| + 1024) + radius, and the bound is at
// most 1.5e-7·(max|centre component| + 1024 + radius). Each box is padded by
// 2^-20·(4096 + 2·max|centre component| + radius), at least six times that,
// and the rounding of the slab test itself (three roundings of a quantity
// below 2^12 in magnitude) is far below the remaining margin. Every other
// query (origins farther out, a direction component that is zero, tiny, huge
// or not a number, a lower bound below 0 or an upper bound that is NaN) is
// answered by the object list itself, as is every query of a list that holds
// anything but finite spheres.

#include <cstdint>
#include <vector>

#include "scene/hittable_list.h"
#include "scene/sphere.h"

class sphere_bvh final : public hittable {
public:
    // Keeps its own references to the list's members; the list may change or
    // go afterwards without affecting the structure.
    explicit sphere_bvh(const hittable_list& world);
    ~sphere_bvh() override {}

    bool hit(const ray& r, interval ray_t, hit_record& rec) const override;

    // Whether queries can use the hierarchy at all (false when the list holds
    // something other than spheres of finite, moderate size and position).
    bool accelerated() const { return !nodes.empty(); }

    // Whether this query would take the fast path; the others go to the list.
    static bool within_fast_domain(const ray& r, const interval& ray_t);

    // The sphere that wins the query, or -1: for tests and statistics.
    struct nearest {
        int index;  // insertion index in the list, -1 for no hit
        double t;
        const sphere* source;
    };
    nearest find_nearest(const ray& r, const interval& ray_t) const;

private:
    // A sphere as the leaves hold it, copied exactly from its object.
    struct packed_sphere {
        vec3 center;
        double radius;
        const sphere* source;
        int index;  // insertion index in the list: the tie-break
    };

    // Two children per node, their boxes side by side so that both are tested
    // at once: bounds[axis][0 = low, 1 = high][child].
    struct alignas(16) node {
        double bounds[3][2][2];
        std::int32_t child[2];  // node index, or first sphere of a leaf
        std::int32_t count[2];  // 0: child is a node; > 0: spheres in the leaf; -1: no child
    };

    hittable_list reference;  // answers every query outside the fast domain
    std::vector<node> nodes;  // nodes[0] is the root
    std::vector<packed_sphere> spheres;

    friend class sphere_bvh_builder;
};
