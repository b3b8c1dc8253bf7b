#pragma once
// What the renderer asks of the world it renders.
//
// A hittable answers one question, the nearest hit of a ray, with a record
// that holds its own reference to the material. The renderer asks that
// question for every ray it follows, and two things make it cheaper without
// changing any answer: a record that names the material without counting a
// reference, and, for the primary rays, whose bundles the camera can
// describe, the few objects that a bundle's rays may hit. A world answers
// both in whatever way it is built to; the object list answers the second
// with "every object". The renderer never learns which world it has.

#include <memory>

#include "math/interval.h"
#include "math/ray.h"
#include "math/vec3.h"
#include "scene/hit_record.h"
#include "scene/hittable.h"

class material;

// A set of rays that all start within origin_radius of origin_center and
// pass, at parameter 1, within target_radius of target_center: the primary
// rays through one tile of pixels, for instance, from anywhere on the lens
// to anywhere in the tile's pixels on the plane of focus. Both balls are
// closed.
struct ray_bundle {
    vec3 origin_center;
    double origin_radius;
    vec3 target_center;
    double target_radius;
};

// What a world's nearest-hit query gives beside the record: the material of
// the surface hit, and which object the surface belongs to.
struct surface_hit {
    const material* surface = nullptr;  // lives as long as the world; nullptr: nothing was hit
    // The object's insertion index in the world's list, from 0 (what breaks
    // ties between equally near hits); -1 on a miss, and from a world that
    // does not number its objects.
    int object = -1;

    explicit operator bool() const { return surface != nullptr; }
};

class world_interface;

// The objects that the rays of one bundle may hit, in the form that the
// world which made them uses: the renderer only hands them back to that
// world with the bundle's rays. They know their maker, so that a world
// handed another's candidates can tell.
class bundle_candidates {
public:
    virtual ~bundle_candidates() = default;
    bool made_by(const world_interface& world) const { return maker == &world; }

protected:
    explicit bundle_candidates(const world_interface& world) : maker(&world) {}

private:
    const world_interface* maker;
};

class world_interface : public hittable {
public:
    ~world_interface() override = default;

    // The nearest hit of r that ray_t surrounds, as hit finds it. On a hit,
    // fills every field of the record but surface_material (which it may
    // leave as it was) and returns the material and the object; on a miss,
    // returns an empty answer and leaves the record as it was. The plain
    // answer goes through hit, which counts a reference to the material and
    // numbers no object; a world may answer without the count (the grid
    // does, on its fast path), and a list numbers its members.
    virtual surface_hit nearest_surface(const ray& r, const interval& ray_t, hit_record& rec) const;

    // What the rays of `bundle` may hit: nullptr means every object, which is
    // always a right answer. `within`, when given, holds the candidates that
    // this world made for a bundle holding all of these rays, and may be
    // narrowed further.
    virtual std::unique_ptr<bundle_candidates> candidates(const ray_bundle& bundle,
                                                          const bundle_candidates* within) const;

    // nearest_surface for a ray of the bundle whose candidates, made by this
    // world, are `among`: the same answer, asking only them.
    virtual surface_hit nearest_candidate_surface(const bundle_candidates& candidates, const ray& r,
                                                  const interval& ray_t, hit_record& rec) const;
};
