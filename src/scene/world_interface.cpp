#include "scene/world_interface.h"

#include <utility>

// The plain query, into a copy of the caller's record that goes back on a
// hit: the caller's record stays out of the virtual call, so that a caller
// with everything else inlined can keep it in registers.
surface_hit world_interface::nearest_surface(const ray& r, const interval& ray_t,
                                             hit_record& rec) const {
    hit_record answer = rec;
    if (!hit(r, ray_t, answer)) return {};
    rec = std::move(answer);
    return {rec.surface_material.get(), -1};
}

std::unique_ptr<bundle_candidates> world_interface::candidates(const ray_bundle&,
                                                               const bundle_candidates*) const {
    return nullptr;
}

surface_hit world_interface::nearest_candidate_surface(const bundle_candidates&, const ray& r,
                                                       const interval& ray_t,
                                                       hit_record& rec) const {
    return nearest_surface(r, ray_t, rec);
}
