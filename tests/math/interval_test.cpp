/*
 * Pins down the edges of interval: which bounds surrounds accepts, how clamp treats values outside
 * the range, and what both do with infinities and NaN.
 */
#include "math/interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct surrounds_case {
    interval range;
    double x;
    bool expected;
    const char* why;
};

// The rule is min < x and x <= max. With (0.001, 5.0), 0.001 < 0.001 fails and 5.0 <= 5.0 holds;
// the universe loses -infinity in the same way, and NaN fails both comparisons.
TEST(interval, surrounds_is_open_below_and_closed_above) {
    const surrounds_case cases[] = {
        {interval(0.001, 5.0), 5.0, true, "the upper bound is included"},
        {interval(0.001, 5.0), 0.001, false, "the lower bound is excluded"},
        {interval(0.001, 5.0), 2.0, true, "inside"},
        {interval(0.001, 5.0), nan, false, "NaN is never surrounded"},
        {interval::universe, nan, false, "not even by the universe"},
        {interval::universe, inf, true, "the universe includes +infinity"},
        {interval::universe, -inf, false, "but not -infinity"},
        {interval::universe, -1e308, true, "and every finite value"},
        {interval::empty, 0.0, false, "empty surrounds nothing"},
        {interval::empty, inf, false, "not even +infinity"},
        {interval(0.001, inf), inf, true, "the renderer's range includes +infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.surrounds(c.x), c.expected) << c.why;
}

TEST(interval, clamp_limits_to_the_bounds_and_passes_nan) {
    const interval unit(0.0, 0.999);
    EXPECT_EQ(unit.clamp(-1.0), 0.0);
    EXPECT_EQ(unit.clamp(2.0), 0.999);
    EXPECT_EQ(unit.clamp(0.999), 0.999);
    EXPECT_EQ(unit.clamp(0.0), 0.0);
    EXPECT_EQ(unit.clamp(0.5), 0.5);
    EXPECT_EQ(unit.clamp(inf), 0.999);
    // NaN is neither below the minimum nor above the maximum, so it comes back unchanged. It is
    // unequal even to itself, hence isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(unit.clamp(nan)));
}

}  // namespace
