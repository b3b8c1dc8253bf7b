#pragma once
// Fixtures for the culling tests: the grid's own packing of a whole list, and
// an answer through a set of candidates compared with the list's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "accel/sphere_grid.h"
#include "scene/hittable_list.h"
#include "scene/test_world.h"

// The groups of a grid's candidates.
inline const std::vector<sphere_group>& groups_of(const std::unique_ptr<bundle_candidates>& c) {
    return static_cast<const sphere_candidates&>(*c).groups;
}

// A bundle whose balls are wider than they are far apart rules nothing out,
// so its candidates are every sphere of the list, in list order, packed four
// to a group by the grid's own code: sphere i sits in group i / 4, lane i % 4.
inline std::vector<sphere_group> every_sphere_packed(const sphere_grid& grid) {
    return groups_of(grid.candidates(ray_bundle{vec3(0, 0, 0), 1.0, vec3(0, 0, 0), 1.0}, nullptr));
}

// The query of r through `among` must give the list's record bit for bit,
// material and insertion index included, and leave the record alone on a
// miss.
inline ::testing::AssertionResult same_answer_among(const hittable_list& list,
                                                    const sphere_grid& grid,
                                                    const bundle_candidates& candidates,
                                                    const ray& r, const interval& range) {
    hit_record expected, actual;
    expected.t = actual.t = -7;
    const surface_hit listed = list.nearest_surface(r, range, expected);
    const surface_hit found = grid.nearest_candidate_surface(candidates, r, range, actual);
    if (bool(listed) != bool(found))
        return ::testing::AssertionFailure()
               << "list " << bool(listed) << ", candidates " << bool(found);
    if (listed) {
        if (found.surface != listed.surface)
            return ::testing::AssertionFailure() << "a different sphere (material)";
        if (found.object != listed.object)
            return ::testing::AssertionFailure()
                   << "object " << found.object << ", the list's " << listed.object;
        actual.surface_material = expected.surface_material;
    }
    return same_record(expected, actual);
}
