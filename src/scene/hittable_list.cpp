#include "scene/hittable_list.h"

// The range is closed above, so a later member hit at exactly the nearest
// parameter so far replaces the earlier record: among equally near hits the
// member added last wins. Every member is asked; there is no early exit. The
// working record is not reset between members, which is sound because a
// member that misses writes nothing.
bool hittable_list::hit(const ray& r, interval ray_t, hit_record& rec) const {
    hit_record working;
    bool hit_anything = false;
    double closest_so_far = ray_t.upper;

    for (const auto& object : items) {
        if (object->hit(r, interval(ray_t.lower, closest_so_far), working)) {
            hit_anything = true;
            closest_so_far = working.t;
            rec = working;
        }
    }
    return hit_anything;
}
