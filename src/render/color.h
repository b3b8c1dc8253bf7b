#pragma once
// Turning a linear pixel colour into one line of a plain-text PPM image.

#include <ostream>

#include "math/vec3.h"

// Gamma 2: the square root of a positive component; zero, negative values and
// NaN all become 0.
double linear_to_gamma(double linear_component);

// A pixel's three channel values, each gamma-encoded, clamped to
// [0, 0.999] and truncated from 256 × value to an integer in 0..255: the
// values of the image.
struct quantized_color {
    int red, green, blue;
};
quantized_color quantize(const vec3& pixel_color);

// Writes "r g b\n", the values quantize gives.
void write_color(std::ostream& out, const vec3& pixel_color);
