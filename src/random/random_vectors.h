#pragma once
// vec3::random: three draws of the random sequence as a vector. Inline, as
// every draw is, so that the three take one test of the ready values.

#include "math/vec3.h"
#include "random/random.h"

inline vec3 vec3::random() {
    double draws[3];
    random_doubles(draws);
    return vec3(draws[2], draws[1], draws[0]);
}

inline vec3 vec3::random(double min, double max) {
    double draws[3];
    random_doubles(draws);
    return vec3(map_draw(draws[2], min, max), map_draw(draws[1], min, max),
                map_draw(draws[0], min, max));
}
