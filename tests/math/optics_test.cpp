#include "math/optics.h"

#include <gtest/gtest.h>

#include "math/constants.h"

namespace {

TEST(reflect, mirrors_about_the_normal) {
    const vec3 r = reflect(vec3(1, -1, 0), vec3(0, 1, 0));
    EXPECT_EQ(r.x(), 1.0);
    EXPECT_EQ(r.y(), 1.0);
    EXPECT_EQ(r.z(), 0.0);
}

// A ray that meets the surface head-on passes straight through, whatever the ratio.
TEST(refract, head_on_passes_straight_through) {
    for (double k : {1.0 / 1.5, 1.0, 1.5, 0.0, 100.0}) {
        const vec3 r = refract(vec3(0, 0, -1), vec3(0, 0, 1), k);
        EXPECT_EQ(r.x(), 0.0) << k;
        EXPECT_EQ(r.y(), 0.0) << k;
        EXPECT_EQ(r.z(), -1.0) << k;
    }
}

// Snell's law at 45 degrees into glass: sin θt = sin 45° / 1.5.
TEST(refract, bends_towards_the_normal_entering_glass) {
    const double h = std::sqrt(0.5);
    const vec3 r = refract(vec3(h, -h, 0), vec3(0, 1, 0), 1 / 1.5);
    EXPECT_NEAR(r.x(), h / 1.5, 1e-15);
    EXPECT_NEAR(r.length(), 1.0, 1e-15);
    EXPECT_LT(r.y(), 0.0);
}

// Rounding can push -u · n just above 1: the cap makes c exactly 1, which
// leaves a perpendicular part of -2^-51 in z. Without the cap the two parts
// would cancel and give exactly -1.
TEST(refract, caps_the_cosine_at_one) {
    const vec3 r = refract(vec3(0, 0, -(1 + 0x1p-52)), vec3(0, 0, 1), 2.0);
    EXPECT_EQ(r.x(), 0.0);
    EXPECT_EQ(r.z(), -(1 + 0x1p-51));
}

TEST(degrees_to_radians, multiplies_before_dividing) {
    EXPECT_EQ(degrees_to_radians(180.0), pi);
    EXPECT_EQ(degrees_to_radians(1.5), (pi * 1.5) / 180.0);
    EXPECT_NE(degrees_to_radians(1.5), 1.5 * (pi / 180.0));
}

}  // namespace
