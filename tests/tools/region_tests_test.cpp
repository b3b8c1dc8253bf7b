// The region tests: the sizes and regions that cover a picture, each
// region's sums and its Welch test, the share of the significance that each
// test gets, and the regions reported as differing most.

#include "statistics/region_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

channel_evidence no_difference() { return {0, 1, 0}; }

pixel_evidence alike(const channel_evidence& e) { return {e, e, e}; }

region_verdict verdict_of_alike(std::size_t width, std::size_t height, double significance) {
    region_tests tests(width, height);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) tests.add(x, y, alike(no_difference()));
    return tests.verdict(significance);
}

// Regions of 4, 8, 16, ... pixels a side up to one that holds the picture,
// the last row and column of each size cut at the picture's edge; every
// pixel in the region that at() gives for it.
TEST(region_tests, sizes_and_regions_cover_the_picture) {
    struct level_shape {
        std::size_t side, columns, rows;
    };
    struct shape_case {
        std::size_t width, height;
        std::vector<level_shape> levels;
    };
    const shape_case cases[] = {
        {1, 1, {{4, 1, 1}}},
        {4, 4, {{4, 1, 1}}},
        {5, 3, {{4, 2, 1}, {8, 1, 1}}},
        {300,
         168,
         {{4, 75, 42},
          {8, 38, 21},
          {16, 19, 11},
          {32, 10, 6},
          {64, 5, 3},
          {128, 3, 2},
          {256, 2, 1},
          {512, 1, 1}}},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << 'x' << c.height);
        const region_verdict verdict = verdict_of_alike(c.width, c.height, 0.001);
        ASSERT_EQ(verdict.levels.size(), c.levels.size());
        std::size_t tests = 0;
        for (std::size_t k = 0; k < c.levels.size(); ++k) {
            const region_level& level = verdict.levels[k];
            EXPECT_EQ(level.side, c.levels[k].side);
            EXPECT_EQ(level.columns, c.levels[k].columns);
            EXPECT_EQ(level.rows, c.levels[k].rows);
            ASSERT_EQ(level.regions.size(), level.columns * level.rows);
            tests += 3 * level.regions.size();
            for (std::size_t y = 0; y < c.height; ++y) {
                for (std::size_t x = 0; x < c.width; ++x) {
                    const region& r = level.at(x, y);
                    ASSERT_TRUE(r.x_first <= x && x <= r.x_last && r.y_first <= y && y <= r.y_last)
                        << "pixel " << x << ' ' << y << " at side " << level.side;
                }
            }
            const region& last = level.regions.back();
            EXPECT_EQ(last.x_last, c.width - 1);
            EXPECT_EQ(last.y_last, c.height - 1);
            EXPECT_EQ(last.side, level.side);
        }
        EXPECT_EQ(verdict.tests, tests);
        EXPECT_EQ(verdict.whole().x_first, 0u);
        EXPECT_EQ(verdict.whole().x_last, c.width - 1);
        EXPECT_EQ(verdict.whole().y_last, c.height - 1);
        EXPECT_FALSE(verdict.differs());
    }
    // The 5 x 3 picture's second region of four a side is its last column.
    const region_verdict narrow = verdict_of_alike(5, 3, 0.001);
    const region& cut = narrow.levels[0].regions[1];
    EXPECT_EQ(cut.x_first, 4u);
    EXPECT_EQ(cut.x_last, 4u);
    EXPECT_EQ(cut.y_first, 0u);
    EXPECT_EQ(cut.y_last, 2u);
    EXPECT_THROW(region_tests(0, 3), std::logic_error);
    EXPECT_THROW(region_tests(3, 0), std::logic_error);
}

// A 10 x 4 picture: regions of 16 pixels (x 0-3, 4-7) and of 8 (x 8-9) at
// the finest size, of 32 and 8 at the next, 40 in the whole. Each sum holds
// its own pixels only, and the figures are exact: differences of whole
// numbers, variances that add to squares.
TEST(region_tests, a_region_sums_its_own_pixels) {
    region_tests tests(10, 4);
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 10; ++x) {
            pixel_evidence e;
            if (x < 4) {
                e = alike({2, 4, 2});  // red, green, blue the same
            } else if (x < 8) {
                // Red alternates +1 and -1, its variance exact; green and blue as red.
                e = alike({(x + y) % 2 == 0 ? 1.0 : -1.0, 1, 0});
            } else {
                e = alike({-4, 8, 16});
                e[2].difference = 4;  // blue the other way
            }
            tests.add(x, y, e);
        }
    }
    const region_verdict verdict = tests.verdict(0.01);
    struct sums_case {
        std::size_t level, index, channel;
        double mean_difference, deviation, degrees;
        const char* why;
    };
    const sums_case cases[] = {
        {0, 0, 0, 2, 0.5, 128, "16 of (2, 4, 2): sqrt(64) / 16, 64^2 / 32"},
        {0, 1, 0, 0, 0.25, inf, "+1 and -1, exactly known: sqrt(16) / 16"},
        {0, 2, 0, -4, 1, 32, "8 of (-4, 8, 16), cut by the edge: sqrt(64) / 8, 64^2 / 128"},
        {0, 2, 2, 4, 1, 32, "blue the other way"},
        {1, 0, 0, 1, std::sqrt(80.0) / 32, 200, "the first two: 32 pixels, 80, 80^2 / 32"},
        {1, 1, 0, -4, 1, 32, "the last alone"},
        {2, 0, 0, 0, std::sqrt(144.0) / 40, 144.0 * 144.0 / 160, "the whole: 32 - 32 over 40"},
        {2, 0, 2, 64.0 / 40, std::sqrt(144.0) / 40, 144.0 * 144.0 / 160, "blue: 32 + 32"},
    };
    for (const sums_case& c : cases) {
        SCOPED_TRACE(c.why);
        const channel_test& t = verdict.levels[c.level].regions[c.index].channels[c.channel];
        EXPECT_EQ(t.mean_difference, c.mean_difference);
        EXPECT_EQ(t.deviation, c.deviation);
        EXPECT_EQ(t.degrees, c.degrees);
    }
    // Red alternating over the middle region: no difference, p of 1.
    EXPECT_EQ(verdict.levels[0].regions[1].channels[0].p(), 1.0);
}

// Two-sided p from Student's t where it has closed forms, and from the
// normal tail where the degrees are infinite or past ten million. A 1 x 1
// picture has one size and three tests: each adjusted p is 3 p.
TEST(region_tests, p_is_the_two_sided_tail) {
    struct tail_case {
        double t, degrees, p, tolerance;
        const char* why;
    };
    const tail_case cases[] = {
        {1, 1, 0.5, 1e-14, "one degree, Cauchy: P(|T| > 1) = 1/2"},
        {-1, 1, 0.5, 1e-14, "either way"},
        {2, 2, 1 - 2 / std::sqrt(6.0), 1e-14, "two degrees: 1 - t / sqrt(2 + t^2)"},
        {std::sqrt(3.0), 3, 0.5 - 1 / std::acos(-1.0), 1e-14,
         "three degrees at sqrt(3): 1/2 - 1/pi"},
        {1.959963984540054, inf, 0.05, 1e-13, "the normal's 95% point"},
        {3, inf, 0.0026997960632601866, 1e-15, "the normal at 3"},
        {3, 2e7, 0.0026997960632601866, 1e-15, "past 1e7 degrees: the normal"},
        {3, 1e6, 0.0026997960632601866, 1e-7, "a million degrees: nearly the normal"},
        {0, 5, 1, 1e-15, "no difference"},
        {40, inf, 0, 1e-300, "far out"},
    };
    for (const tail_case& c : cases) {
        SCOPED_TRACE(c.why);
        region_tests tests(1, 1);
        const channel_evidence e{c.t, 1, std::isinf(c.degrees) ? 0 : 1 / c.degrees};
        tests.add(0, 0, alike(e));
        const region_verdict verdict = tests.verdict(0.001);
        const channel_test& got = verdict.whole().channels[0];
        if (std::isinf(c.degrees))
            EXPECT_EQ(got.degrees, inf);
        else
            EXPECT_NEAR(got.degrees, c.degrees, c.degrees * 1e-15);
        EXPECT_NEAR(got.p(), c.p, c.tolerance);
        EXPECT_EQ(got.adjusted, std::min(1.0, got.p() * 3));
    }
}

// Each size has the significance over the number of sizes, shared among
// its tests: on a 5 x 3 picture of two sizes, a test among the 6 of the
// finest is multiplied by 12, the whole's among 3 by 6, and none above 1.
TEST(region_tests, adjusted_p_shares_the_significance_among_sizes_and_tests) {
    region_tests tests(5, 3);
    for (std::size_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 5; ++x) {
            // Red: a clear difference; green: a slight one; blue: none.
            tests.add(x, y, {channel_evidence{3, 1, 0}, {0.2, 1, 0}, {0, 1, 0}});
        }
    }
    const region_verdict verdict = tests.verdict(0.001);
    EXPECT_EQ(verdict.tests, 9u);
    for (std::size_t k = 0; k < 2; ++k) {
        for (const region& r : verdict.levels[k].regions) {
            for (std::size_t c = 0; c < 3; ++c) {
                SCOPED_TRACE(testing::Message() << "level " << k << ", channel " << c);
                const channel_test& t = r.channels[c];
                EXPECT_EQ(t.adjusted, std::min(1.0, t.p() * (k == 0 ? 12.0 : 6.0)));
            }
            EXPECT_EQ(r.strongest_channel(), 0u);
            EXPECT_LT(r.channels[0].adjusted, 1.0);
        }
    }
    EXPECT_EQ(verdict.whole().channels[1].adjusted, 1.0) << "capped";
    EXPECT_EQ(verdict.whole().channels[2].p(), 1.0);
    EXPECT_TRUE(verdict.differs());
}

// With no spread at all, a difference is certain and none is no evidence.
TEST(region_tests, without_spread_a_difference_is_certain) {
    region_tests tests(2, 1);
    tests.add(0, 0, {channel_evidence{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}});
    tests.add(1, 0, {channel_evidence{0, 0, 0}, {-0.5, 0, 0}, {0, 0, 0}});
    const region_verdict verdict = tests.verdict(0.001);
    const region& whole = verdict.whole();
    EXPECT_EQ(whole.channels[0].p(), 1.0) << "no difference";
    EXPECT_EQ(whole.channels[1].p(), 1.0) << "differences that cancel";
    EXPECT_EQ(whole.channels[2].p(), 0.0);
    EXPECT_EQ(whole.channels[2].adjusted, 0.0);
    EXPECT_EQ(whole.strongest_channel(), 2u);
    EXPECT_TRUE(verdict.differs());
}

// Where no region differs, the one nearest to differing is the one of the
// least p, which Student's t decides and its normal bound does not: on the
// left, t 1.5 at one degree of freedom (p 0.37, bound 0.13); on the right,
// t 1 exactly known (p 0.32); the whole, p 0.35 at 4 degrees.
TEST(region_tests, the_nearest_is_of_the_least_p_not_of_the_least_bound) {
    region_tests tests(8, 4);
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 8; ++x) {
            const bool left = x < 4;
            tests.add(x, y,
                      {channel_evidence{left ? 0.375 : 0, 1, left ? 16.0 : 0},
                       {left ? 0 : 0.25, 1, 0},
                       {0, 1, 0}});
        }
    }
    const region_verdict verdict = tests.verdict(0.001);
    ASSERT_FALSE(verdict.differs());
    const region& left = verdict.levels[0].regions[0];
    const region& right = verdict.levels[0].regions[1];
    EXPECT_GT(left.farthest(), right.farthest()) << "the left's normal bound is the smaller";
    EXPECT_GT(left.least_p(), right.least_p());
    EXPECT_GT(verdict.whole().least_p(), right.least_p());
    const std::vector<region> nearest = verdict.most_significant(10);
    ASSERT_EQ(nearest.size(), 1u);
    EXPECT_EQ(nearest[0].x_first, 4u);
    EXPECT_EQ(nearest[0].side, 4u);
    EXPECT_EQ(nearest[0].strongest_channel(), 1u);
    ASSERT_TRUE(nearest[0].channels[1].kept_p.has_value());
    EXPECT_EQ(*nearest[0].channels[1].kept_p, right.channels[1].p());
}

// One channel of a finest region at t over its 16 pixels of variance 1, its
// variance exactly known or of one degree of freedom.
struct finest_test {
    std::size_t channel;
    double t;
    bool one_degree;
};

// A row of finest regions, 4 pixels a side, one test each; the other
// channels show no difference.
region_verdict row_of(const std::vector<std::vector<finest_test>>& regions) {
    region_tests tests(4 * regions.size(), 4);
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 4 * regions.size(); ++x) {
            pixel_evidence e{channel_evidence{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
            for (const finest_test& test : regions[x / 4])
                e[test.channel] = {test.t / 4, 1, test.one_degree ? 16.0 : 0};
            tests.add(x, y, e);
        }
    }
    return tests.verdict(0.001);
}

// The nearest is the first region of the least p among all that may be as
// near as the farthest region (of the largest |t|): not that region itself,
// nor the last of equal p, nor one left out by the library's rounding.
TEST(region_tests, the_nearest_is_the_first_of_the_least_p_of_all_that_may_be) {
    struct nearest_case {
        std::vector<std::vector<finest_test>> regions;
        std::size_t x_first;
        const char* why;
    };
    const nearest_case cases[] = {
        {{{{1, 1, false}}, {{2, 0.5, false}}, {{0, 1.5, true}}, {{1, 1.4, false}}},
         12,
         "p 0.32, 0.62, 0.37 (the farthest, bound 0.13) and 0.16: the last"},
        {{{{1, 1, false}}, {}, {{1, 1, false}, {0, 1.5, true}}, {}},
         0,
         "the same least p in the first and the third, the farthest: the first"},
        {{{{0, 7.46449e-9, true}}, {{1, 1e-8, false}}},
         0,
         "at one degree and t near 0 the library's p is a little below the normal's: the first, "
         "whose p is the least, though the second is the farther"},
    };
    for (const nearest_case& c : cases) {
        SCOPED_TRACE(c.why);
        const region_verdict verdict = row_of(c.regions);
        ASSERT_FALSE(verdict.differs());
        const std::vector<region> nearest = verdict.most_significant(10);
        ASSERT_EQ(nearest.size(), 1u);
        EXPECT_EQ(nearest[0].x_first, c.x_first);
        EXPECT_EQ(nearest[0].side, 4u);
    }
}

// A verdict made by hand: each region's strongest channel (red here) with
// its p and adjusted p, the other two at 1.
region make_region(std::size_t x_first, std::size_t x_last, std::size_t side, double p,
                   double adjusted) {
    region r{x_first, x_last, 0, side - 1, side, {}};
    r.channels[0].kept_p = p;
    r.channels[0].adjusted = adjusted;
    return r;
}

// Regions of 4 a side (x 0-3 ... 12-15), of 8, and the whole 16 x 16.
region_verdict make_verdict(const std::vector<double>& finest, const std::vector<double>& middle,
                            double whole, double significance) {
    region_verdict verdict;
    verdict.significance = significance;
    verdict.tests = 3 * (finest.size() + middle.size() + 1);
    const auto level = [](std::size_t side, const std::vector<double>& adjusted) {
        region_level l{side, adjusted.size(), 1, {}};
        for (std::size_t k = 0; k < adjusted.size(); ++k)
            l.regions.push_back(make_region(k * side, (k + 1) * side - 1, side,
                                            std::min(1.0, adjusted[k]) / 10, adjusted[k]));
        return l;
    };
    verdict.levels.push_back(level(4, finest));
    verdict.levels.push_back(level(8, middle));
    verdict.levels.push_back(level(16, {whole}));
    return verdict;
}

std::vector<std::size_t> firsts_of(const std::vector<region>& regions) {
    std::vector<std::size_t> firsts;
    for (const region& r : regions) firsts.push_back(100 * r.side + r.x_first);
    return firsts;
}

// The regions reported: below the significance, the most significant
// first, none overlapping one already chosen, at most as many as asked;
// where none is below it, the one nearest to it alone. Each is named here
// by 100 * its side + its first column.
TEST(region_verdict, most_significant_are_apart_and_strongest_first) {
    struct listing_case {
        std::vector<double> finest, middle;
        double whole;
        std::size_t most;
        std::vector<std::size_t> expected;
        const char* why;
    };
    const listing_case cases[] = {
        {{1e-5, 1, 1e-4, 1}, {1, 1}, 1, 10, {400, 408}, "two apart, the stronger first"},
        {{1e-5, 1, 1e-4, 1},
         {1e-6, 1},
         1,
         10,
         {400, 408},
         "the smaller first, though a larger one holding one is stronger"},
        {{1e-5, 1e-4, 1e-3, 1e-2},
         {1, 1},
         1e-7,
         10,
         {400, 404},
         "the whole, which holds them, is left out"},
        {{1, 1, 1, 1}, {1e-6, 1}, 1e-7, 10, {800}, "a larger one where no smaller one differs"},
        {{1e-5, 2e-5, 3e-5, 4e-5}, {1, 1}, 1, 2, {400, 404}, "at most as many as asked"},
        {{1e-5, 1, 1, 0.5e-3}, {1, 1}, 1, 10, {400}, "at the significance is not below it"},
        {{1, 0.2, 1, 1}, {0.5, 1}, 1, 10, {404}, "none below: the nearest alone"},
        {{1, 1, 1, 1}, {1, 1}, 1, 10, {400}, "all 1: the smallest p, then the finest"},
    };
    for (const listing_case& c : cases) {
        SCOPED_TRACE(c.why);
        const region_verdict verdict = make_verdict(c.finest, c.middle, c.whole, 0.5e-3);
        EXPECT_EQ(firsts_of(verdict.most_significant(c.most)), c.expected);
    }
    // All at 1, p decides: the region of the smallest p, whatever its size.
    region_verdict ties = make_verdict({1, 1, 1, 1}, {1, 1}, 1, 0.001);
    ties.levels[1].regions[1].channels[0].kept_p = 0.01;
    EXPECT_EQ(firsts_of(ties.most_significant(10)), std::vector<std::size_t>{808});
    EXPECT_FALSE(ties.differs());
}

}  // namespace
