/*
 * Pins the vector operations to exact doubles, down to the sign of a zero and the order in which
 * rounding happens, so a rewrite that is equal only in algebra fails here. The tests share no
 * state; they use == where the value decides and same_bits or isnan where == cannot tell.
 */
#include "math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "same_bits.h"

namespace {

TEST(vec3, default_is_positive_zero_and_index_writes_through) {
    vec3 v;
    EXPECT_TRUE(same_bits(v.x(), 0.0) && same_bits(v.y(), 0.0) && same_bits(v.z(), 0.0));
    v[1] = 7.0;
    EXPECT_EQ(v.y(), 7.0);
}

TEST(vec3, negation_flips_sign_bits_only) {
    // Subtracting from zero would not do: 0.0 - 0.0 is 0.0, not -0.0. For NaN only its survival is
    // checked, not its sign.
    const vec3 n = -vec3(0.0, -0.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(same_bits(n.x(), -0.0));
    EXPECT_TRUE(same_bits(n.y(), 0.0));
    EXPECT_TRUE(std::isnan(n.z()));
}

// Division multiplies by the rounded reciprocal, which is one unit in the last
// place below the directly divided 5 / 3.
TEST(vec3, division_multiplies_by_the_reciprocal) {
    const vec3 v = vec3(5, 0, 0) / 3;
    EXPECT_EQ(v.x(), 5 * (1.0 / 3));
    EXPECT_EQ(v.x(), std::nextafter(5.0 / 3, 0.0));
}

TEST(vec3, division_by_zero_follows_ieee) {
    // The reciprocal is infinity, so the components become 1 · inf, 0 · inf and -2 · inf:
    // infinity, NaN and -infinity.
    const vec3 v = vec3(1, 0, -2) / 0.0;
    EXPECT_EQ(v.x(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(v.y()));
    EXPECT_EQ(v.z(), -std::numeric_limits<double>::infinity());
    const vec3 u = unit_vector(vec3(0, 0, 0));
    EXPECT_TRUE(std::isnan(u.x()) && std::isnan(u.y()) && std::isnan(u.z()));
}

// With y² = z² = 0.5625 ulp(1), adding left to right rounds up twice, while
// y² + z² first would round once: the association is visible in the result.
TEST(vec3, sums_of_products_associate_left_to_right) {
    const double small = 3 * 0x1p-28;
    const vec3 v(1, small, small);
    EXPECT_EQ(v.length_squared(), 1 + 0x1p-51);
    EXPECT_EQ(dot(v, v), 1 + 0x1p-51);
    // Each small product is just over half an ulp of 1, so adding them one by one rounds up twice,
    // to 1 + 2^-51; added together first they would give only 1 + 2^-52.
    EXPECT_EQ(dot(vec3(1, 1, 1), vec3(1, 0x1p-53 + 0x1p-60, 0x1p-53 + 0x1p-60)), 1 + 0x1p-51);
}

TEST(vec3, compound_add_and_products) {
    vec3 v(1, 2, 3);
    v += vec3(0.5, -2, 1);
    EXPECT_EQ(v.x(), 1.5);
    EXPECT_EQ(v.y(), 0.0);
    EXPECT_EQ(v.z(), 4.0);
    const vec3 p = vec3(1, 2, 3) * vec3(4, 5, 6);
    EXPECT_EQ(p.x(), 4.0);
    EXPECT_EQ(p.y(), 10.0);
    EXPECT_EQ(p.z(), 18.0);
    // The order of the operands matters: swapped, they would give z = -1.
    const vec3 c = cross(vec3(1, 0, 0), vec3(0, 1, 0));
    EXPECT_EQ(c.x(), 0.0);
    EXPECT_EQ(c.y(), 0.0);
    EXPECT_EQ(c.z(), 1.0);
}

struct near_zero_case {
    vec3 v;
    bool expected;
    const char* why;
};

// A NaN component fails the "below" comparison; testing instead that no component reaches the
// threshold would let it through.
TEST(vec3, near_zero_needs_every_component_strictly_below_threshold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const near_zero_case cases[] = {
        {vec3(1e-9, -1e-9, 0), true, "tiny components either sign"},
        {vec3(-1, -1, -1), false, "magnitude, not signed value, is tested"},
        {vec3(1e-8, 0, 0), false, "the threshold itself is not below"},
        {vec3(0, 0, -1e-8), false, "the threshold applies to z as well"},
        {vec3(0, nan, 0), false, "NaN is not small"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.near_zero(), c.expected) << c.why;
}

}  // namespace
