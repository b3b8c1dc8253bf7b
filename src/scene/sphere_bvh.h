#pragma once
// A bounding volume hierarchy over the spheres of a hittable_list that gives,
// for every query, exactly the record the list itself would give.
//
// The list's answer, restated: each sphere i has its own nearest root t_i in
// (lower, +infinity]; the list returns the sphere with the smallest t_i that
// is <= upper, and among equal t_i the one added last (its range is closed
// above and narrows as it goes). So a search may visit the spheres in any
// order, as long as it keeps the pair (t_i, insertion index) that wins that
// comparison and never skips a sphere that could win it. Roots are found with
// the spheres' own formula, so t_i is the same double bit for bit, and the
// record is filled once, for the winner, by the sphere's own code.
//
// Why no sphere is ever skipped. A sphere's computed root t is accepted only
// when its discriminant came out >= 0. In exact arithmetic the point
// origin + t·direction then lies within B = sqrt(64u)·R of the sphere's centre
// beyond its radius, where u = 2^-53 and R² = |centre − origin|² + radius²:
// the rounding of a, b, c and of the discriminant perturbs the discriminant by
// a few u·a·R², and the square root turns that into a shift of the root by up
// to √(few·u)·R/|direction| along the ray, largest for a grazing ray. Queries
// take the fast path only for origins with every |component| <= 1024 and
// direction components of magnitude in [2^-100, 2^100]; then
// B <= 1.5e-7·(m + 1024 + radius), with m the largest |centre component|.
// Each sphere's box is padded by 2^-20·(4096 + 2m + radius) and rounded
// outwards to floats. The slab test runs in floats: the origin rounded to
// float, the reciprocal direction rounded twice, a difference and a product,
// which together move each slab parameter by at most 2^-24·(1024 + 3.01·|bound
// − origin|) / |direction component|. Pad minus B exceeds that by a factor of
// three or more for every sphere, so the parameter of any accepted root lies
// inside every slab as computed, and the box that holds it is never culled.
//
// Every other query (origins farther out, a direction component that is zero,
// tiny, huge or not a number, a lower bound below 0 or an upper bound that is
// NaN) is answered by the object list itself, as is every query of a list
// that holds anything but spheres of moderate size and position, or whose
// tree would be too deep for the traversal stack.
//
// Shape: a binary tree built by the surface area heuristic, collapsed into
// nodes of four children whose float boxes are tested at once; the leaves are
// groups of up to four spheres tested two lanes at a time (sphere_group.h).
// The nearer children go first, and a child whose box starts beyond the
// nearest hit so far is dropped.

#include <cstdint>
#include <vector>

#include "scene/hittable_list.h"
#include "scene/sphere.h"
#include "scene/sphere_group.h"

class sphere_bvh final : public hittable {
public:
    // Keeps its own references to the list's members; the list may change or
    // go afterwards without affecting the structure.
    explicit sphere_bvh(const hittable_list& world);
    ~sphere_bvh() override {}

    bool hit(const ray& r, interval ray_t, hit_record& rec) const override;

    // The same query for a caller that needs the material only to call it:
    // fills every field of the record but surface_material and returns the
    // material of the hit (nullptr for none), so that no reference is counted
    // per ray. The renderer's inner loop uses this; the world outlives it.
    const material* hit_surface(const ray& r, const interval& ray_t, hit_record& rec) const {
        if (!accelerated() || !within_fast_domain(r, ray_t)) {
            if (!reference.hit(r, ray_t, rec)) return nullptr;
            return rec.surface_material.get();
        }
        const nearest found = find_nearest(r, ray_t);
        if (found.index < 0) return nullptr;
        found.source->fill_geometry(r, found.t, rec);
        return found.source->surface_material.get();
    }

    // Whether queries can use the hierarchy at all (false when the list holds
    // something other than spheres of finite, moderate size and position).
    bool accelerated() const { return !nodes.empty(); }

    // Whether this query may take the fast path; the others go to the list.
    static bool within_fast_domain(const ray& r, const interval& ray_t);

    // The sphere that wins a query in the fast domain.
    struct nearest {
        int index;  // insertion index in the list, -1 for no hit
        double t;
        const sphere* source;
    };
    nearest find_nearest(const ray& r, const interval& ray_t) const;

private:
    // A sphere as the builder sees it, copied exactly from its object.
    struct packed_sphere {
        vec3 center;
        double radius;
        const sphere* source;
        int index;  // insertion index in the list: the tie-break
    };

    // Four children per node, their boxes side by side so that all four are
    // tested at once: bounds[axis][0 = low, 1 = high][child]. An unused slot
    // has an inverted box, which no ray enters.
    struct alignas(16) node {
        float bounds[3][2][4];
        std::int32_t child[4];     // index of a node, or of a sphere group for a leaf
        std::uint32_t leaf_mask;   // bit c: child c is a sphere group
        std::uint32_t inner_mask;  // bit c: child c is a node
    };

    hittable_list reference;  // answers every query outside the fast domain
    std::vector<node> nodes;  // nodes[0] is the root
    std::vector<sphere_group> groups;

    friend class sphere_bvh_builder;
};
