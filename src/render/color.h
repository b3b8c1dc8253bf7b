#pragma once
// Turning a linear pixel colour into one line of a plain-text PPM image.

#include <ostream>

#include "math/vec3.h"

// Gamma 2: the square root of a positive component; zero, negative values and
// NaN all become 0.
double linear_to_gamma(double linear_component);

// Writes "r g b\n", each channel gamma-encoded, clamped to [0, 0.999] and
// truncated from 256 × value to an integer in 0..255.
void write_color(std::ostream& out, const vec3& pixel_color);
