#pragma once
// The forms of the sphere groups' lanes that this processor runs: two to a
// register always, four where it has AVX. The grid's differential tests run
// in each, since each is compiled code of its own.

#include <vector>

#include "accel/sphere_grid.h"
#include "scene/hittable_list.h"

struct lane_form {
    const char* name;
    group_lanes lanes;
};

inline std::vector<lane_form> lane_forms_here() {
    std::vector<lane_form> forms{{"two lanes a register", group_lanes::two_wide}};
    if (sphere_grid(hittable_list(), group_lanes::four_wide).four_wide())
        forms.push_back({"four lanes a register", group_lanes::four_wide});
    return forms;
}
