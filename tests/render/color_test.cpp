/*
 * Checks how a linear colour becomes a line of text: each channel is gamma-encoded by a square
 * root, clamped, scaled by 256 and truncated to an integer. The tests cover chosen edge values,
 * then every output value, then the gamma step alone.
 */
#include "render/color.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(write_color, gamma_clamp_and_truncate) {
    // For example, sqrt(0.5) × 256 is about 181.02 and gives 181, while the clamped 0.999 × 256 =
    // 255.744 gives 255.
    const struct {
        vec3 color;
        const char* line;
        const char* why;
    } cases[] = {
        {vec3(0.5, 0.7, 1.0), "181 214 255\n", "square roots, truncated; 1 clamps to 0.999"},
        {vec3(0.25, 0.25, 0.25), "128 128 128\n", "sqrt(0.25) = 0.5 exactly"},
        {vec3(1, 1, 1), "255 255 255\n", "256 × 0.999 stays below 256"},
        {vec3(7, 1e300, inf), "255 255 255\n", "larger values and infinity clamp"},
        {vec3(0, -0.5, nan), "0 0 0\n", "zero, negative and NaN all become 0"},
        {vec3(-0.0, -inf, 1e-300), "0 0 0\n", "tiny positive values truncate to 0"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        write_color(out, c.color);
        EXPECT_EQ(out.str(), c.line) << c.why;
    }
}

// Every channel value, with one, two and three digits, written as the
// standard library writes an int: a colour whose gamma-encoded channel is
// the middle of value v's step gives v.
TEST(write_color, writes_every_channel_value_in_decimal) {
    auto linear_for = [](int v) {
        // Aiming at the middle leaves half a step of room for rounding in the square and the root.
        // Even v = 255 encodes to about 0.998, below the clamp.
        const double encoded = (v + 0.5) / 256;
        return encoded * encoded;
    };
    for (int v = 0; v < 256; ++v) {
        // As 7 is odd, g also takes each of the 256 values once. The channels mostly differ, so
        // swapped ones would show.
        const int g = (v * 7) % 256, b = 255 - v;
        std::ostringstream out;
        write_color(out, vec3(linear_for(v), linear_for(g), linear_for(b)));
        EXPECT_EQ(out.str(),
                  std::to_string(v) + ' ' + std::to_string(g) + ' ' + std::to_string(b) + '\n');
    }
}

TEST(linear_to_gamma, square_root_of_positive_values_only) {
    EXPECT_EQ(linear_to_gamma(0.25), 0.5);
    EXPECT_EQ(linear_to_gamma(0.0), 0.0);
    EXPECT_EQ(linear_to_gamma(-4.0), 0.0);
    // NaN fails a test for being positive, so it takes the same path as negative input.
    EXPECT_EQ(linear_to_gamma(nan), 0.0);
    // Infinity passes through here; the upper clamp belongs to write_color.
    EXPECT_EQ(linear_to_gamma(inf), inf);
}

}  // namespace
