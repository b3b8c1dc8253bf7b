#pragma once
// A picture of where two pictures of one size differ, for a person to look
// at, amplified so that a single wrong pixel shows even in a picture seen
// scaled down: every differing pixel takes a bright colour from a scale of
// the size of its difference (the largest of its three channels' as a
// fraction of full scale), from blue for a step of an 8-bit picture to red
// for more than half the scale; the pixels whose nearest differing pixel is
// 4 to 6 away (counted along rows and columns, the larger way) are yellow,
// a square ring around a lone one and an outline around a group; every
// other pixel is a dimmed grey copy of the picture, dark enough that the
// colours stand out. Pixels nearer a difference than the ring stay grey, so
// that the ring never hides what lies between differences.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/ppm_image.h"

struct rgb_picture {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> values;  // red, green, blue for each pixel, in rows from the top
};

// One colour of the scale: the differences up to `upto_128ths` / 128 of
// full scale that are above the step before's bound. On the scale of 255
// the steps hold 1; 2 to 7; 8 to 31; 32 to 127; 128 to 255.
struct difference_step {
    unsigned upto_128ths;
    std::uint8_t colour[3];
};
constexpr difference_step difference_scale[] = {
    {1, {0, 128, 255}},   // blue
    {4, {0, 255, 255}},   // cyan
    {16, {0, 255, 0}},    // green
    {64, {255, 128, 0}},  // orange
    {128, {255, 0, 0}},   // red
};
constexpr std::size_t difference_steps = sizeof difference_scale / sizeof difference_scale[0];

// The step of a difference from 1 to `full` on the scale of `full`.
const difference_step& step_of(std::uint64_t difference, std::uint64_t full);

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
