#pragma once
// A picture of where theirs differ from ours by more than chance, for a
// person to look at: the regions that differ, as the report chooses them
// (the smallest first, and a larger one only where it holds none of those),
// each in the colour of its significance, shaded by the picture's
// brightness there; every other pixel is a dimmed grey copy of their first
// picture.

#include <cstdint>

#include "pictures/difference_picture.h"
#include "pictures/ppm_image.h"
#include "statistics/region_tests.h"

// A region's colour by its adjusted p, in steps of a thousand below the
// significance: yellow below it, orange a thousand times below, red a
// million times below.
struct significance_step {
    double below;  // times the significance
    std::uint8_t colour[3];
};
constexpr significance_step significance_scale[] = {
    {1e-6, {255, 0, 0}},    // red
    {1e-3, {255, 128, 0}},  // orange
    {1.0, {255, 255, 0}},   // yellow
};

// `theirs` must be of the verdict's picture's size.
rgb_picture make_significance_picture(const region_verdict& verdict, const ppm_image& theirs);
