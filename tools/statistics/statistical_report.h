#pragma once
// What compare --statistical prints: the verdict, the tests that made it,
// the mean difference of each channel with its interval, and the regions
// that differ most.

#include <cstddef>
#include <ostream>

#include "statistics/region_tests.h"

// How theirs were compared with ours.
struct statistical_setting {
    std::size_t their_pictures;
    int samples_per_pixel;
};

void write_statistical_report(std::ostream& out, const region_verdict& verdict,
                              const statistical_setting& setting);

// The interval of a channel's mean difference over the whole picture at
// confidence 1 - significance: its low and high ends.
struct mean_interval {
    double low, high;
};
mean_interval interval_of(const channel_test& test, double significance);
