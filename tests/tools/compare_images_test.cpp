// What compare prints for two pictures: equal values as fractions of their
// maxvals are equal, whatever the maxvals; the first difference is the
// first in the file's order; the largest is measured on the common scale,
// and in per cent of it, and the PSNR from exact integer sums, even where
// they pass 64 bits; the histogram counts each differing channel once, in
// the bucket of its size on the common scale.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/image_compare.h"

namespace {

ppm_image picture(std::size_t width, std::size_t height, unsigned maxval,
                  std::vector<std::uint16_t> samples) {
    ppm_image image;
    image.width = width;
    image.height = height;
    image.maxval = maxval;
    image.samples = std::move(samples);
    return image;
}

// A width x height picture of one value everywhere but in the changes:
// sample index and value.
ppm_image filled(std::size_t width, std::size_t height, unsigned maxval, std::uint16_t value,
                 const std::vector<std::pair<std::size_t, std::uint16_t>>& changes = {}) {
    ppm_image image =
        picture(width, height, maxval, std::vector<std::uint16_t>(3 * width * height, value));
    for (const auto& [k, changed] : changes) image.samples[k] = changed;
    return image;
}

std::string report(const ppm_image& a, const ppm_image& b) {
    std::ostringstream out;
    write_comparison(out, compare_images(a, b), a, b);
    return out.str();
}

// The report up to its histogram.
std::string summary(const ppm_image& a, const ppm_image& b) {
    const std::string whole = report(a, b);
    return whole.substr(0, whole.find("channel differences by size"));
}

struct comparison_case {
    const char* label;
    ppm_image a, b;
    std::string expected;
};

TEST(compare_images, reports_where_and_how_much) {
    const comparison_case cases[] = {
        {"the same picture", filled(3, 2, 255, 7), filled(3, 2, 255, 7), "identical\n"},
        {"maxval 255 and 65535: v and 257 v stand for the same",
         picture(2, 1, 255, {0, 1, 128, 200, 254, 255}),
         picture(2, 1, 65535, {0, 257, 128 * 257, 200 * 257, 254 * 257, 65535}), "identical\n"},
        {"maxval 1 and 255: only 0 and full intensity are the same", picture(1, 1, 1, {0, 1, 1}),
         picture(1, 1, 255, {0, 255, 255}), "identical\n"},
        {"one sample off by one", filled(2, 1, 255, 100, {{5, 101}}), filled(2, 1, 255, 100),
         "different: 1 pixel\n"
         "first difference: x=1 y=0 A=(100 100 101) B=(100 100 100)\n"
         "largest channel difference: 1 of 255 (0.39%), at x=1 y=0 (blue)\n"
         "PSNR: 55.91 dB\n"},
        // 128/255 is a little above 1/2: on the scale 510, 256 against 255.
        {"near fractions of coprime maxvals", picture(1, 1, 255, {128, 0, 255}),
         picture(1, 1, 2, {1, 0, 2}),
         "different: 1 pixel\n"
         "first difference: x=0 y=0 A=(128 0 255) B=(1 0 2)\n"
         "largest channel difference: 1 of 510 (0.20%), at x=0 y=0 (red)\n"
         "PSNR: 58.92 dB\n"},
        {"a sixteen-bit picture one step from an eight-bit one", picture(1, 1, 255, {1, 2, 3}),
         picture(1, 1, 65535, {256, 514, 771}),
         "different: 1 pixel\n"
         "first difference: x=0 y=0 A=(1 2 3) B=(256 514 771)\n"
         "largest channel difference: 1 of 65535 (0.0015%), at x=0 y=0 (red)\n"
         "PSNR: 101.10 dB\n"},
        // The first in the file's order is the top row's, though further
        // right; the largest is the later one, and of two equal the first.
        {"the first difference is the first row's, the largest elsewhere",
         filled(3, 2, 255, 50, {{3 * 2 + 1, 52}, {3 * 3 + 0, 40}, {3 * 5 + 2, 60}}),
         filled(3, 2, 255, 50),
         "different: 3 pixels\n"
         "first difference: x=2 y=0 A=(50 52 50) B=(50 50 50)\n"
         "largest channel difference: 10 of 255 (3.92%), at x=0 y=1 (red)\n"
         "PSNR: 37.59 dB\n"},
        {"every channel of one pixel differs: one pixel",
         filled(1, 2, 255, 9, {{3, 0}, {4, 0}, {5, 0}}), filled(1, 2, 255, 9),
         "different: 1 pixel\n"
         "first difference: x=0 y=1 A=(0 0 0) B=(9 9 9)\n"
         "largest channel difference: 9 of 255 (3.53%), at x=0 y=1 (red)\n"
         "PSNR: 32.06 dB\n"},
        // Black against white in one channel of three: the mean square is
        // a third of the peak's, 10 log10 3 dB.
        {"black and white", picture(1, 1, 255, {0, 7, 7}), picture(1, 1, 255, {255, 7, 7}),
         "different: 1 pixel\n"
         "first difference: x=0 y=0 A=(0 7 7) B=(255 7 7)\n"
         "largest channel difference: 255 of 255 (100.00%), at x=0 y=0 (red)\n"
         "PSNR: 4.77 dB\n"},
        // 65534 and 65535 are coprime: the scale is 4294770690, nearly
        // 2^32, and six squares of it pass 2^64. Every channel is off by
        // the full scale, so the PSNR is 0.
        {"squares whose sum passes 64 bits", filled(2, 1, 65535, 65535), filled(2, 1, 65534, 0),
         "different: 2 pixels\n"
         "first difference: x=0 y=0 A=(65535 65535 65535) B=(0 0 0)\n"
         "largest channel difference: 4294770690 of 4294770690 (100.00%), at x=0 y=0 (red)\n"
         "PSNR: 0.00 dB\n"},
        // As many samples, another shape: the size, not the count, decides.
        {"the same samples in another shape", filled(2, 1, 255, 0), filled(1, 2, 255, 0),
         "different: size 2x1 vs 1x2\n"},
        {"another width", filled(1200, 675, 255, 0), filled(1199, 675, 255, 0),
         "different: size 1200x675 vs 1199x675\n"},
    };
    for (const comparison_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(summary(c.a, c.b), c.expected);
    }
}

TEST(compare_images, gives_the_largest_difference_in_per_cent_of_the_scale) {
    struct share_case {
        std::uint64_t difference, full;
        const char* shown;
    };
    const share_case cases[] = {
        {25, 51000, "0.05%"},
        {1, 255, "0.39%"},
        {0, 255, "0.00%"},
        {255, 255, "100.00%"},
        // Rounded up, 99.998% would read as the full scale, which it is not.
        {65534, 65535, "99.99%"},
        // Exactly 0.005%: half up, in integers.
        {1, 20000, "0.01%"},
        // Below it, two significant digits rather than 0.00%.
        {1, 20001, "0.0050%"},
        {1, 65535, "0.0015%"},
        {1, 4294770690, "0.000000023%"},
    };
    for (const share_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difference) + " of " + std::to_string(c.full));
        EXPECT_EQ(percent_of(c.difference, c.full), c.shown);
    }
}

TEST(compare_images, counts_each_differing_channel_in_the_bucket_of_its_size) {
    // Nine differing channels of three pixels (the fourth matches), their
    // differences 1, 1, 2; 3, 4, 7; 8, 200, 255 on the scale of 255. Their
    // squares sum to 105169: the PSNR is 10 log10(255^2 x 12 / 105169) dB.
    const ppm_image a = picture(4, 1, 255, {1, 1, 2, 3, 4, 7, 8, 200, 255, 9, 9, 9});
    const ppm_image b = filled(4, 1, 255, 0, {{9, 9}, {10, 9}, {11, 9}});
    EXPECT_EQ(report(a, b),
              "different: 3 pixels\n"
              "first difference: x=0 y=0 A=(1 1 2) B=(0 0 0)\n"
              "largest channel difference: 255 of 255 (100.00%), at x=2 y=0 (blue)\n"
              "PSNR: 8.70 dB\n"
              "channel differences by size (of 255):\n"
              "  1        2\n"
              "  2-3      2\n"
              "  4-7      2\n"
              "  8-15     1\n"
              "  16-31    0\n"
              "  32-63    0\n"
              "  64-127   0\n"
              "  128-255  2\n");

    // On other scales: every bucket up to the one that holds the scale, the
    // last cut to it, counts lined up on the right.
    std::vector<std::uint16_t> many(3 * 12, 2);
    many[0] = 1;
    const struct {
        const char* label;
        ppm_image a, b;
        std::string histogram;
    } scales[] = {
        {"maxval 1", picture(1, 1, 1, {1, 0, 1}), picture(1, 1, 1, {0, 0, 0}),
         "channel differences by size (of 1):\n"
         "  1  2\n"},
        {"255 and 2, on 510: differences of 1, 255 and 510", picture(1, 1, 255, {128, 0, 0}),
         picture(1, 1, 2, {1, 1, 2}),
         "channel differences by size (of 510):\n"
         "  1        1\n"
         "  2-3      0\n"
         "  4-7      0\n"
         "  8-15     0\n"
         "  16-31    0\n"
         "  32-63    0\n"
         "  64-127   0\n"
         "  128-255  1\n"
         "  256-510  1\n"},
        {"35 channels of 2 and one of 1 against 0", picture(12, 1, 3, many), filled(12, 1, 3, 0),
         "channel differences by size (of 3):\n"
         "  1     1\n"
         "  2-3  35\n"},
    };
    for (const auto& c : scales) {
        SCOPED_TRACE(c.label);
        const std::string whole = report(c.a, c.b);
        EXPECT_EQ(whole.substr(whole.find("channel differences by size")), c.histogram);
    }

    // One step of an 8-bit picture against 16 bits is 257 on 65535.
    const image_comparison wide =
        compare_images(picture(1, 1, 255, {1, 2, 3}), picture(1, 1, 65535, {0, 514, 771}));
    std::array<std::uint64_t, difference_buckets> expected{};
    expected[8] = 1;
    EXPECT_EQ(wide.by_size, expected);
}

TEST(compare_images, counts_the_pixels_that_differ_among_many) {
    // One pixel in every 7 of a 1200 x 675 picture, one channel each.
    ppm_image a = filled(1200, 675, 255, 128);
    const ppm_image b = a;
    std::uint64_t changed = 0;
    for (std::size_t pixel = 0; pixel < a.pixel_count(); pixel += 7, ++changed)
        a.samples[3 * pixel + pixel % 3] = 129;
    const image_comparison result = compare_images(a, b);
    EXPECT_EQ(result.differing_pixels, changed);
    EXPECT_EQ(result.largest_difference, 1u);
}

}  // namespace
