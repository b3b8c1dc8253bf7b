#pragma once
// The next draws of this thread's sequence, made every way the program
// draws: one at a time, two at once, and the samplers that look ahead. A
// source that stands in for the sequence must give the very same values.

#include <iterator>
#include <vector>

#include "math/vec3.h"
#include "random/random.h"
#include "random/sampling.h"

// `rounds` times: one draw, a pair, a unit vector and a point of the disk.
inline std::vector<double> draws_made_every_way(int rounds) {
    std::vector<double> made;
    for (int i = 0; i < rounds; ++i) {
        made.push_back(random_double());
        double pair[2];
        random_doubles(pair);
        made.insert(made.end(), std::begin(pair), std::end(pair));
        const vec3 unit = random_unit_vector();
        const vec3 disk = random_in_unit_disk();
        made.insert(made.end(), {unit.x(), unit.y(), unit.z(), disk.x(), disk.y()});
    }
    return made;
}
