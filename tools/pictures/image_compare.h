#pragma once
// Whether two pictures are the same, and where and by how much they differ.
//
// A sample stands for v / maxval of full intensity, so pictures of different
// maxvals compare exactly as fractions: a (of maxval ma) equals b (of maxval
// mb) when a * mb == b * ma, in 64-bit integers. Differences are measured on
// the common scale L = lcm(ma, mb), on which a stands as a * (L / ma), so
// that every difference is a whole number; with equal maxvals L is that
// maxval and a difference is one of the samples themselves. The PSNR's peak
// is L, full intensity on that scale: 10 log10(L^2 / MSE), the mean taken
// over every channel of every pixel.

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "pictures/ppm_image.h"

struct common_scale {
    common_scale(unsigned maxval_a, unsigned maxval_b);

    std::uint64_t full;      // L
    std::uint64_t factor_a;  // L / ma
    std::uint64_t factor_b;  // L / mb
};

// |a - b| of one sample of each, on the common scale; 0 exactly when equal.
inline std::uint64_t scaled_difference(const common_scale& scale, std::uint16_t a,
                                       std::uint16_t b) {
    const std::uint64_t on_a = a * scale.factor_a;
    const std::uint64_t on_b = b * scale.factor_b;
    return on_a > on_b ? on_a - on_b : on_b - on_a;
}

// Whether pixel `pixel` (y * width + x) of two pictures of one size differs.
bool pixel_differs(const ppm_image& a, const ppm_image& b, const common_scale& scale,
                   std::size_t pixel);

struct image_comparison {
    bool same_size = true;
    std::uint64_t differing_pixels = 0;
    // The rest only where pixels differ.
    std::size_t first_x = 0, first_y = 0;  // the first that differs, in the file's order
    std::uint64_t scale = 0;               // L
    std::uint64_t largest_difference = 0;  // on the common scale
    std::size_t largest_x = 0, largest_y = 0;
    int largest_channel =
        0;  // 0 red, 1 green, 2 blue; the first in the file's order where it is largest
    double psnr_db = 0;
};

image_comparison compare_images(const ppm_image& a, const ppm_image& b);

// The result as the compare command prints it: "identical"; or
// "different: size WxH vs WxH"; or
//   different: N pixels
//   first difference: x=X y=Y A=(R G B) B=(R G B)
//   largest channel difference: D of L, at x=X y=Y (green)
//   PSNR: P dB
// the values those of each file, P to two decimals.
void write_comparison(std::ostream& out, const image_comparison& result, const ppm_image& a,
                      const ppm_image& b);
