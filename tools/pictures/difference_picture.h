#pragma once
// A picture of where two pictures of one size differ, for a person to look
// at, amplified so that a single wrong pixel shows even in a picture seen
// scaled down: every differing pixel is bright red, whatever the size of
// its difference; the pixels whose nearest differing pixel is 4 to 6 away
// (counted along rows and columns, the larger way) are yellow, a square
// ring around a lone one and an outline around a group; every other pixel
// is a dimmed grey copy of the picture, dark enough that red and yellow
// stand out. Pixels nearer a difference than the ring stay grey, so that
// the ring never hides what lies between differences.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/ppm_image.h"

struct rgb_picture {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> values;  // red, green, blue for each pixel, in rows from the top
};

constexpr std::uint8_t difference_red[3] = {255, 0, 0};
constexpr std::uint8_t difference_ring[3] = {255, 255, 0};
constexpr std::size_t ring_inner =
    4;  // the ring's distance from the nearest difference, from and to
constexpr std::size_t ring_outer = 6;

// The grey of a pixel that matches: its brightness on 0 to 255, the mean
// of its three values as fractions of maxval rounded down, is brought to
// 16 + brightness / 3, within 16 to 101.
std::uint8_t dimmed_grey(std::uint64_t red, std::uint64_t green, std::uint64_t blue,
                         unsigned maxval);

// a and b must be of one size. A matching pixel's grey is a's (b's is the
// same, as the two stand for the same fractions).
rgb_picture make_difference_picture(const ppm_image& a, const ppm_image& b);
