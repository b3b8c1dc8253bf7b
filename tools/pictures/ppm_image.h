#pragma once
// A picture as a PPM file holds it: its size, its maxval and every sample,
// the top row first, each row from the left, each pixel red, green, blue.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ppm_image {
    std::size_t width = 0;
    std::size_t height = 0;
    unsigned maxval = 255;               // 1 to 65535: the value of full intensity
    std::vector<std::uint16_t> samples;  // 3 * width * height, each at most maxval

    std::size_t pixel_count() const { return width * height; }

    // The first of pixel (x, y)'s three samples.
    std::size_t first_sample(std::size_t x, std::size_t y) const { return 3 * (y * width + x); }
};
