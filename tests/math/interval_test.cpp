/*
 * Pins down how an interval of doubles treats its own bounds, infinities, NaN and signed zero,
 * first when asked whether it surrounds a value and then when clamping one. Both tests walk a
 * table of rows, and a failing row prints its reason while the later rows still run.
 */
#include "math/interval.h"

#include <gtest/gtest.h>

#include <limits>

#include "same_bits.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct surrounds_case {
    interval range;
    double x;
    bool expected;
    const char* why;
};

// The two bounds need different comparisons: 0.001 must fail a strict test against the lower
// bound, while 5.0 must pass a non-strict one against the upper. NaN compares false with
// everything, so it is refused only while membership is the conjunction of two true comparisons.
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

struct clamp_case {
    double x;
    double expected;
    const char* why;
};

TEST(interval, clamp_limits_to_the_bounds_and_passes_nan) {
    const interval unit(0.0, 0.999);
    const clamp_case cases[] = {
        {-1.0, 0.0, "below: the lower bound"},
        {2.0, 0.999, "above: the upper bound"},
        {0.999, 0.999, "the upper bound itself"},
        {0.0, 0.0, "the lower bound itself"},
        {0.5, 0.5, "inside: unchanged"},
        {inf, 0.999, "+infinity: the upper bound"},
        {-inf, 0.0, "-infinity: the lower bound"},
        {-0.0, -0.0, "-0.0 is not below 0.0, so it passes with its sign"},
        {nan, nan, "NaN compares false both ways and passes"},
    };
    // Bits are compared because == would take 0.0 for -0.0 and would reject NaN even against
    // itself.
    for (const auto& c : cases) EXPECT_TRUE(same_bits(unit.clamp(c.x), c.expected)) << c.why;
}

}  // namespace
