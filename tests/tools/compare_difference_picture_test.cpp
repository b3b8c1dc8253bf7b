// The difference picture shows a single wrong pixel: in a bright colour
// from the scale of its largest channel difference, in a yellow ring 4 to
// 6 pixels out, over a dimmed grey copy of the picture; values equal as
// fractions are not marked, and a ring at the picture's edge is cut there.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/difference_picture.h"

namespace {

ppm_image filled(std::size_t width, std::size_t height, unsigned maxval, std::uint16_t value) {
    ppm_image image;
    image.width = width;
    image.height = height;
    image.maxval = maxval;
    image.samples.assign(3 * width * height, value);
    return image;
}

using rgb = std::array<std::uint8_t, 3>;

rgb at(const rgb_picture& picture, std::size_t x, std::size_t y) {
    const std::size_t k = 3 * (y * picture.width + x);
    return {picture.values[k], picture.values[k + 1], picture.values[k + 2]};
}

// The scale's colour for a difference of one step of 255, as in most cases
// here.
const rgb one_step{0, 128, 255};
const rgb yellow{255, 255, 0};

TEST(compare_difference_picture, grey_is_the_dimmed_mean_of_the_fractions) {
    struct grey_case {
        std::uint64_t red, green, blue;
        unsigned maxval;
        std::uint8_t grey;
    };
    const grey_case cases[] = {
        {0, 0, 0, 255, 16},   {255, 255, 255, 255, 101}, {65535, 65535, 65535, 65535, 101},
        {1, 1, 1, 1, 101},    {1, 0, 0, 1, 44},          {128, 128, 128, 255, 58},
        {255, 0, 0, 255, 44}, {2, 2, 2, 255, 16},        {9, 9, 9, 255, 19},
    };
    for (const grey_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                     std::to_string(c.blue) + " of " + std::to_string(c.maxval));
        EXPECT_EQ(dimmed_grey(c.red, c.green, c.blue, c.maxval), c.grey);
    }
}

TEST(compare_difference_picture, colours_a_difference_by_its_share_of_the_scale) {
    const rgb blue{0, 128, 255}, cyan{0, 255, 255}, green{0, 255, 0}, orange{255, 128, 0},
        red{255, 0, 0};
    struct scale_case {
        const char* label;
        unsigned maxval_a, maxval_b;
        std::vector<std::uint16_t> a, b;  // one pixel each
        rgb colour;
    };
    const scale_case cases[] = {
        // On 255, the steps' bounds: 1; 2 to 7; 8 to 31; 32 to 127; 128 to 255.
        {"1 of 255", 255, 255, {1, 0, 0}, {0, 0, 0}, blue},
        {"2 of 255", 255, 255, {0, 2, 0}, {0, 0, 0}, cyan},
        {"7 of 255", 255, 255, {0, 0, 7}, {0, 0, 0}, cyan},
        {"8 of 255", 255, 255, {8, 0, 0}, {0, 0, 0}, green},
        {"31 of 255", 255, 255, {0, 31, 0}, {0, 0, 0}, green},
        {"32 of 255", 255, 255, {32, 0, 0}, {0, 0, 0}, orange},
        {"127 of 255", 255, 255, {127, 0, 0}, {0, 0, 0}, orange},
        {"128 of 255", 255, 255, {128, 0, 0}, {0, 0, 0}, red},
        {"255 of 255", 255, 255, {0, 0, 0}, {255, 0, 0}, red},
        // The largest of the three channels decides.
        {"1, 200 and 3 of 255", 255, 255, {1, 200, 3}, {0, 0, 0}, red},
        // On 65535 the bounds are fractions of the scale: 1/128 is 511.98.
        {"1 of 65535", 65535, 65535, {1, 0, 0}, {0, 0, 0}, blue},
        {"511 of 65535", 65535, 65535, {511, 0, 0}, {0, 0, 0}, blue},
        {"512 of 65535", 65535, 65535, {512, 0, 0}, {0, 0, 0}, cyan},
        {"one step of 255 against 65535", 255, 65535, {1, 0, 0}, {0, 0, 0}, blue},
        {"the whole of maxval 1", 1, 1, {1, 1, 1}, {0, 1, 1}, red},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.label);
        ppm_image a = filled(1, 1, c.maxval_a, 0);
        a.samples = c.a;
        ppm_image b = filled(1, 1, c.maxval_b, 0);
        b.samples = c.b;
        EXPECT_EQ(at(make_difference_picture(a, b), 0, 0), c.colour);
    }
}

TEST(compare_difference_picture, marks_one_wrong_pixel_in_a_ring) {
    // White everywhere; pixel (7, 7) of 15 x 15 one step darker in green.
    const ppm_image a = filled(15, 15, 255, 255);
    ppm_image b = a;
    b.samples[3 * (7 * 15 + 7) + 1] = 254;
    const rgb_picture picture = make_difference_picture(a, b);
    ASSERT_EQ(picture.width, 15u);
    ASSERT_EQ(picture.height, 15u);

    const rgb white_dimmed{101, 101, 101};
    struct spot {
        std::size_t x, y;
        rgb colour;
    };
    const spot spots[] = {
        {7, 7, one_step},
        // Inside the ring, 1 to 3 away: the picture, so that the pixel stands alone.
        {8, 7, white_dimmed},
        {7, 4, white_dimmed},
        {10, 10, white_dimmed},
        {4, 6, white_dimmed},
        // The ring, 4 to 6 away along rows, columns or both.
        {11, 7, yellow},
        {13, 7, yellow},
        {7, 3, yellow},
        {7, 1, yellow},
        {3, 3, yellow},
        {1, 1, yellow},
        {13, 13, yellow},
        {1, 10, yellow},
        {12, 5, yellow},
        // Beyond it.
        {14, 7, white_dimmed},
        {7, 0, white_dimmed},
        {0, 0, white_dimmed},
        {14, 14, white_dimmed},
    };
    for (const spot& s : spots) {
        SCOPED_TRACE("x=" + std::to_string(s.x) + " y=" + std::to_string(s.y));
        EXPECT_EQ(at(picture, s.x, s.y), s.colour);
    }
    // The ring is 13 x 13 less the 7 x 7 within: 120 pixels, all else grey
    // or the one difference.
    int yellows = 0, marked = 0;
    for (std::size_t y = 0; y < 15; ++y)
        for (std::size_t x = 0; x < 15; ++x) {
            yellows += at(picture, x, y) == yellow;
            marked += at(picture, x, y) == one_step;
        }
    EXPECT_EQ(yellows, 13 * 13 - 7 * 7);
    EXPECT_EQ(marked, 1);
}

TEST(compare_difference_picture, rings_a_group_by_its_outline_and_never_covers_its_inside) {
    // Wrong pixels at (6, 8) and (11, 8) of 24 x 17, and a 5 x 3 block from
    // (14, 2): a pixel 4 from one difference but nearer another stays grey.
    const ppm_image a = filled(24, 17, 255, 0);
    ppm_image b = a;
    const auto set_wrong = [&](std::size_t x, std::size_t y) {
        b.samples[3 * (y * 24 + x) + 2] = 1;
    };
    set_wrong(6, 8);
    set_wrong(11, 8);
    for (std::size_t y = 2; y < 5; ++y)
        for (std::size_t x = 14; x < 19; ++x) set_wrong(x, y);
    const rgb_picture picture = make_difference_picture(a, b);

    const rgb black_dimmed{16, 16, 16};
    struct spot {
        std::size_t x, y;
        rgb colour;
    };
    const spot spots[] = {
        {6, 8, one_step},
        {11, 8, one_step},
        {10, 8, black_dimmed},  // 4 from (6, 8), 1 from (11, 8)
        {7, 8, black_dimmed},   // 1 from (6, 8), 4 from (11, 8)
        {8, 11, black_dimmed},  // 3 from both
        {2, 8, yellow},
        {15, 8, yellow},
        {8, 2, yellow},
        {9, 14, yellow},
        {0, 8, yellow},
        {17, 14, yellow},
        // The block: red through, outlined 4 to 6 beyond its edges.
        {14, 2, one_step},
        {16, 3, one_step},
        {18, 4, one_step},
        {16, 1, black_dimmed},
        {19, 3, black_dimmed},
        {21, 4, black_dimmed},
        {22, 3, yellow},
        {23, 0, yellow},
        {16, 8, yellow},
        {10, 2, yellow},
        {20, 12, black_dimmed},  // 8 below the block, 9 from (11, 8)
    };
    for (const spot& s : spots) {
        SCOPED_TRACE("x=" + std::to_string(s.x) + " y=" + std::to_string(s.y));
        EXPECT_EQ(at(picture, s.x, s.y), s.colour);
    }
}

TEST(compare_difference_picture, cuts_the_ring_at_the_edges) {
    // A wrong pixel in each corner of a 3 x 2 picture: the rings would all
    // fall outside it, and nothing beyond its pixels is touched.
    const ppm_image a = filled(3, 2, 255, 0);
    ppm_image b = a;
    for (const std::size_t pixel : {0u, 2u, 3u, 5u}) b.samples[3 * pixel] = 1;
    const rgb_picture picture = make_difference_picture(a, b);
    ASSERT_EQ(picture.values.size(), 3u * 6u);
    EXPECT_EQ(at(picture, 0, 0), one_step);
    EXPECT_EQ(at(picture, 1, 0), (rgb{16, 16, 16}));
    EXPECT_EQ(at(picture, 2, 1), one_step);

    // A wrong pixel in a corner of a larger one: its ring runs on inside.
    const ppm_image c = filled(9, 8, 255, 0);
    ppm_image d = c;
    d.samples[d.first_sample(8, 7)] = 1;
    const rgb_picture cornered = make_difference_picture(c, d);
    EXPECT_EQ(at(cornered, 8, 7), one_step);
    EXPECT_EQ(at(cornered, 4, 7), yellow);
    EXPECT_EQ(at(cornered, 8, 1), yellow);
    EXPECT_EQ(at(cornered, 2, 1), yellow);
    EXPECT_EQ(at(cornered, 1, 7), (rgb{16, 16, 16}));
    EXPECT_EQ(at(cornered, 5, 4), (rgb{16, 16, 16}));
}

TEST(compare_difference_picture, marks_nothing_where_the_fractions_are_equal) {
    ppm_image a = filled(2, 1, 255, 0);
    a.samples = {0, 1, 128, 200, 254, 255};
    ppm_image b = filled(2, 1, 65535, 0);
    b.samples = {0, 257, 128 * 257, 200 * 257, 254 * 257, 65535};
    const rgb_picture picture = make_difference_picture(a, b);
    EXPECT_EQ(at(picture, 0, 0), (rgb{30, 30, 30}));  // (0 + 1 + 128) / 3 is 43 on 255: 16 + 14
    EXPECT_EQ(at(picture, 1, 0), (rgb{94, 94, 94}));  // 236: 16 + 78
}

}  // namespace
