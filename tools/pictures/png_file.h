#pragma once
// An 8-bit RGB picture held whole in memory, written as a PNG file whole or
// not at all (files/output_file.h). png_writer serves the render, which hands over
// linear colours a pixel at a time; this serves pictures that exist already.

#include <string>

#include "pictures/difference_picture.h"

// Throws output_error naming `path` and the cause.
void write_png_file(const rgb_picture& picture, const std::string& path);
