#pragma once
// The radiance estimate: the colour that one sample of a pixel brings back
// from the world, written once. The serial loop, the parallel render's chain
// and helpers, and the trace of one pixel all take their colours from here.

#include "materials/scatter_by_kind.h"
#include "math/constants.h"
#include "math/interval.h"
#include "math/ray.h"
#include "math/vec3.h"
#include "render/camera.h"
#include "scene/hit_record.h"
#include "scene/world_interface.h"

// What an observer of the estimate is told, in the order it happens along a
// path. This one listens to nothing: every call is empty and inline, so the
// estimate that the render runs compiles as if the hook were not there.
struct unobserved_path {
    void depth_used_up() const {}                   // no query left: black
    void asked(const ray&, int /*depth*/) const {}  // about to ask the world about this ray
    void missed(const vec3& /*sky*/) const {}       // nothing hit: the sky's colour
    void hit(const hit_record&, const surface_hit&) const {}  // the nearest hit, before scattering
    void scattered(const vec3& /*attenuation*/, const ray&) const {}  // the material's new ray
    void absorbed() const {}                                          // the material ends the path
};

// The estimate through a world's queries, told to `observer` as it goes.
template <class path_observer = unobserved_path>
class radiance_estimate {
public:
    explicit radiance_estimate(const world_interface& asked, path_observer told = {})
        : world(asked), observer(told) {}

    // One sample of pixel (i, j) of an initialised camera: its primary ray,
    // and the colour that ray brings back. `candidates` are those of the
    // pixel's tile (tile_candidates::for_pixel), or nullptr.
    vec3 sample(const camera& cam, int i, int j, const bundle_candidates* candidates) const {
        const ray r = cam.get_ray(i, j);
        return along(r, cam.max_bounces, candidates);
    }

    // Colour brought back along r, following scattered rays for at most
    // `depth` intersection queries; linear, not limited to [0, 1]. The query
    // of r itself asks only `candidates`, when given: r is then a primary ray
    // of the bundle that they are the candidates of.
    //
    // Recursive on purpose: a path's colour is its first attenuation times
    // the colour of the rest of the path, which is the order in which the
    // products round. A running product, formed from the camera outwards,
    // would round differently.
    vec3 along(const ray& r, int depth, const bundle_candidates* candidates) const {
        if (depth <= 0) {
            observer.depth_used_up();
            return vec3(0, 0, 0);
        }
        observer.asked(r, depth);

        hit_record rec;
        const interval range(0.001, infinity);
        const surface_hit found = candidates != nullptr
                                      ? world.nearest_candidate_surface(*candidates, r, range, rec)
                                      : world.nearest_surface(r, range, rec);
        if (found) {
            observer.hit(rec, found);
            ray scattered;
            vec3 attenuation(0, 0, 0);
            if (scatter_by_kind(*found.surface, r, rec, attenuation, scattered)) {
                observer.scattered(attenuation, scattered);
                return attenuation * along(scattered, depth - 1, nullptr);
            }
            observer.absorbed();
            return vec3(0, 0, 0);
        }
        const vec3 color = sky(r);
        observer.missed(color);
        return color;
    }

    // The sky: white looking down, light blue looking up, linear in y between.
    static vec3 sky(const ray& r) {
        const vec3 unit_direction = unit_vector(r.direction());
        const double blend = 0.5 * (unit_direction.y() + 1.0);
        return (1.0 - blend) * vec3(1.0, 1.0, 1.0) + blend * vec3(0.5, 0.7, 1.0);
    }

private:
    const world_interface& world;
    path_observer observer;
};
