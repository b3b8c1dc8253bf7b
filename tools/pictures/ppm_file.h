#pragma once
// An 8-bit RGB picture held whole in memory, written as a raw PPM file (P6,
// maxval 255) whole or not at all (files/output_file.h), as png_file.h
// writes a PNG.

#include <string>

#include "pictures/difference_picture.h"

// Throws output_error naming `path` and the cause.
void write_ppm_file(const rgb_picture& picture, const std::string& path);
