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

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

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

// The histogram's buckets: bucket k holds the channel differences from 2^k
// to 2^(k+1) - 1 on the common scale, which is below 2^32.
constexpr int difference_buckets = 32;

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
    // Differing channels (of every pixel) by the size of their difference.
    std::array<std::uint64_t, difference_buckets> by_size{};
};

image_comparison compare_images(const ppm_image& a, const ppm_image& b);

// The bucket of a difference of 1 or more: the k with 2^k <= difference < 2^(k+1).
int bucket_of(std::uint64_t difference);

// A difference as a share of the full scale, in per cent: "0.05%", to two
// decimals, rounded half up; "100.00%" only for the full scale itself;
// below 0.005%, with two significant digits ("0.0015%").
std::string percent_of(std::uint64_t difference, std::uint64_t full);

// The result as the compare command prints it: "identical"; or
// "different: size WxH vs WxH"; or
//   different: N pixels                      ("1 pixel" for one)
//   first difference: x=X y=Y A=(R G B) B=(R G B)
//   largest channel difference: D of L (P%), at x=X y=Y (green)
//   PSNR: P dB
//   channel differences by size (of L):
//     1          C
//     2-3        C
//     ...
//     2^k-L      C
// the values those of each file, P to two decimals; the histogram gives
// every bucket from 1 up to the one that holds L, its upper bound cut to
// L, each with the count of differing channels in it (0 included), labels
// and counts lined up.
void write_comparison(std::ostream& out, const image_comparison& result, const ppm_image& a,
                      const ppm_image& b);

// The line for pictures of different sizes, A's first.
void write_size_difference(std::ostream& out, std::size_t width_a, std::size_t height_a,
                           std::size_t width_b, std::size_t height_b);
