/*
 * Scripted draws pin the order in which the random vectors consume them: z takes the first, x the
 * last.
 */
#include "random/random_vectors.h"

#include <gtest/gtest.h>

#include "draw_script.h"

namespace {

TEST(vec3, random_fills_z_first) {
    scripted_draws draws{0.25, 0.5, 0.75};
    const vec3 v = vec3::random();
    EXPECT_EQ(v.x(), 0.75);
    EXPECT_EQ(v.y(), 0.5);
    EXPECT_EQ(v.z(), 0.25);
}

TEST(vec3, random_in_range_maps_each_draw_and_fills_z_first) {
    scripted_draws draws{0.0, 0.5, 0.75};
    const vec3 v = vec3::random(0.5, 1.0);
    // A draw d becomes 0.5 + 0.5 * d, so the last one, 0.75, gives 0.875, exact in binary.
    EXPECT_EQ(v.x(), 0.875);
    EXPECT_EQ(v.y(), 0.75);
    EXPECT_EQ(v.z(), 0.5);
    EXPECT_EQ(draws.used, 3u);
}

}  // namespace
