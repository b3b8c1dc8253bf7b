#pragma once
// A group of hittables that answers with the nearest hit among them.
//
// This is the plain statement of what a nearest-hit query means: every member
// is asked in insertion order, the upper end of the range narrowing to the
// nearest hit so far. Faster structures are tested against it. As the
// renderer's world it asks every member about every ray (the interface's
// plain answers).

#include <memory>
#include <utility>
#include <vector>

#include "scene/world_interface.h"

class hittable_list final : public world_interface {
public:
    std::vector<std::shared_ptr<hittable>> items;  // in insertion order

    hittable_list() = default;
    ~hittable_list() override {}

    // Appends without any test: an empty pointer or a repeat is appended too.
    void add(std::shared_ptr<hittable> object) { items.push_back(std::move(object)); }

    bool hit(const ray& r, interval ray_t, hit_record& rec) const override;

    // The same query, naming the member hit by its insertion index.
    surface_hit nearest_surface(const ray& r, const interval& ray_t,
                                hit_record& rec) const override;

private:
    // The query itself: the index of the member hit, or -1 on a miss.
    int nearest_member(const ray& r, const interval& ray_t, hit_record& rec) const;
};
