#include "math/sampling.h"

#include <gtest/gtest.h>

#include "draw_script.h"

namespace {

// random_double(-1, 1) of a draw d is 2d - 1, so d = 0 gives -1 and d = 0.5 gives 0.

TEST(random_unit_vector, consumes_rejected_attempts_and_fills_z_first) {
    scripted_draws draws{
        0.9,  0.9, 0.9,  // (0.8, 0.8, 0.8): squared length 1.92, rejected
        0.5,  0.5, 0.5,  // the zero vector: below the strict lower bound, rejected
        0.75, 0.5, 0.5,  // z = 0.5, y = 0, x = 0: accepted
    };
    const vec3 v = random_unit_vector();
    EXPECT_EQ(draws.used, 9u);
    EXPECT_EQ(v.x(), 0.0);
    EXPECT_EQ(v.y(), 0.0);
    EXPECT_EQ(v.z(), 1.0);
}

TEST(random_unit_vector, accepts_squared_length_exactly_one) {
    scripted_draws draws{0.5, 0.5, 0.0};  // (-1, 0, 0)
    const vec3 v = random_unit_vector();
    EXPECT_EQ(draws.used, 3u);
    EXPECT_EQ(v.x(), -1.0);
}

TEST(random_unit_vector, normalises_by_the_reciprocal_of_the_root) {
    // (-0.5, 0.5, 0): s = 0.5, and (1 / sqrt(0.5)) · 0.5 is 0.7071067811865475,
    // one unit in the last place below the double nearest to sqrt(2) / 2.
    scripted_draws draws{0.5, 0.75, 0.25};
    const vec3 v = random_unit_vector();
    EXPECT_EQ(v.x(), -0.7071067811865475);
    EXPECT_EQ(v.y(), 0.7071067811865475);
    EXPECT_EQ(v.z(), 0.0);
}

TEST(random_in_unit_disk, first_draw_is_y_and_length_one_is_rejected) {
    scripted_draws draws{
        0.5, 0.0,    // y = 0, x = -1: squared length exactly 1, rejected
        0.75, 0.25,  // y = 0.5, x = -0.5: accepted
    };
    const vec3 p = random_in_unit_disk();
    EXPECT_EQ(draws.used, 4u);
    EXPECT_EQ(p.x(), -0.5);
    EXPECT_EQ(p.y(), 0.5);
    EXPECT_EQ(p.z(), 0.0);
}

TEST(random_in_unit_disk, accepts_the_centre) {
    scripted_draws draws{0.5, 0.5};
    const vec3 p = random_in_unit_disk();
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
}

}  // namespace
