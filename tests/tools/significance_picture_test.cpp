// The significance picture: the regions that differ, the smallest first and
// a larger one only where it holds none of those, each in the colour of its
// significance, yellow, orange or red, shaded by the grey beneath; every
// other pixel the dimmed grey of theirs.

#include "statistics/significance_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pictures/difference_picture.h"

namespace {

using rgb = std::array<std::uint8_t, 3>;

region region_at(std::size_t x, std::size_t y, std::size_t side, double adjusted) {
    region r{x * side, (x + 1) * side - 1, y * side, (y + 1) * side - 1, side, {}};
    for (channel_test& t : r.channels) t.kept_p = t.adjusted = 1;
    r.channels[1].kept_p = r.channels[1].adjusted = adjusted;
    return r;
}

// A 16 x 8 picture at significance 0.01. Regions of 4 a side, top row:
// yellow (just below the significance), orange (at a thousandth of it,
// which is not below it: yellow), orange, red; bottom row none. Of 8 a
// side: the left one red, but it holds differing regions of 4, and is left
// out; the right none. The whole: none.
region_verdict crafted_verdict() {
    region_verdict verdict;
    verdict.significance = 0.01;
    verdict.tests = 3 * (8 + 2 + 1);
    const double finest_top[4] = {0.0099, 1e-3 * 0.01, 0.9e-5, 0.9e-8};
    region_level finest{4, 4, 2, {}};
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 4; ++x)
            finest.regions.push_back(region_at(x, y, 4, y == 0 ? finest_top[x] : 1.0));
    region_level middle{8, 2, 1, {region_at(0, 0, 8, 1e-12), region_at(1, 0, 8, 0.02)}};
    region_level whole{16, 1, 1, {region_at(0, 0, 16, 0.5)}};
    whole.regions[0].y_last = 7;  // cut at the picture's edge
    verdict.levels = {finest, middle, whole};
    return verdict;
}

TEST(significance_picture, colours_each_band_over_the_dimmed_grey) {
    ppm_image theirs;
    theirs.width = 16;
    theirs.height = 8;
    theirs.samples.resize(3 * 16 * 8);
    for (std::size_t y = 0; y < 8; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            std::uint16_t* const s = &theirs.samples[theirs.first_sample(x, y)];
            s[0] = static_cast<std::uint16_t>(16 * x);
            s[1] = static_cast<std::uint16_t>(30 * y);
            s[2] = static_cast<std::uint16_t>(255 - 7 * x);
        }
    }
    const rgb_picture picture = make_significance_picture(crafted_verdict(), theirs);
    ASSERT_EQ(picture.width, 16u);
    ASSERT_EQ(picture.height, 8u);
    ASSERT_EQ(picture.values.size(), 3u * 16 * 8);

    const rgb yellow{255, 255, 0}, orange{255, 128, 0}, red{255, 0, 0};
    for (std::size_t y = 0; y < 8; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ' ' << y);
            const std::uint16_t* const s = &theirs.samples[theirs.first_sample(x, y)];
            const unsigned grey = 16 + (0u + s[0] + s[1] + s[2]) * 255 / (3 * 255) / 3;
            ASSERT_EQ(grey, dimmed_grey(s[0], s[1], s[2], 255));
            const rgb* colour = nullptr;
            if (y < 4 && x < 8) colour = &yellow;
            if (y < 4 && x >= 8 && x < 12) colour = &orange;
            if (y < 4 && x >= 12) colour = &red;
            rgb expected{};
            for (std::size_t c = 0; c < 3; ++c)
                expected[c] =
                    static_cast<std::uint8_t>(colour ? (*colour)[c] * (101 + grey) / 202 : grey);
            const std::size_t k = 3 * (y * 16 + x);
            EXPECT_EQ((rgb{picture.values[k], picture.values[k + 1], picture.values[k + 2]}),
                      expected);
        }
    }
}

TEST(significance_picture, refuses_a_picture_of_another_size) {
    ppm_image theirs;
    theirs.width = 15;
    theirs.height = 8;
    theirs.samples.assign(3 * 15 * 8, 0);
    EXPECT_THROW(make_significance_picture(crafted_verdict(), theirs), std::logic_error);
}

}  // namespace
