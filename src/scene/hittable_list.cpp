#include "scene/hittable_list.h"

#include <cstddef>
#include <utility>

// The range is closed above, so a later member hit at exactly the nearest
// parameter so far replaces the earlier record: among equally near hits the
// member added last wins. Every member is asked; there is no early exit. The
// working record is not reset between members, which is sound because a
// member that misses writes nothing.
int hittable_list::nearest_member(const ray& r, const interval& ray_t, hit_record& rec) const {
    hit_record working;
    int nearest = -1;
    double closest_so_far = ray_t.upper;

    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->hit(r, interval(ray_t.lower, closest_so_far), working)) {
            nearest = static_cast<int>(i);
            closest_so_far = working.t;
            rec = working;
        }
    }
    return nearest;
}

bool hittable_list::hit(const ray& r, interval ray_t, hit_record& rec) const {
    return nearest_member(r, ray_t, rec) >= 0;
}

// Into a copy of the caller's record, as the interface's plain answer does.
surface_hit hittable_list::nearest_surface(const ray& r, const interval& ray_t,
                                           hit_record& rec) const {
    hit_record answer = rec;
    const int nearest = nearest_member(r, ray_t, answer);
    if (nearest < 0) return {};
    rec = std::move(answer);
    return {rec.surface_material.get(), nearest};
}
