// The byte's moments from a pixel mean's spread: the quantised byte itself
// where there is no spread, a half step at an edge, and, against a Monte
// Carlo of the quantisation over normal means, the same mean and variance,
// the clamps at 0 and 255 included; and the same moments as the sum over
// every edge where integrals take its place.

#include "statistics/byte_spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "render/color.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

double edge(int b) { return (b / 256.0) * (b / 256.0); }

double quantized(double mean) { return quantize(vec3(mean, 0, 0)).red; }

// Without a spread, or with one that is not a number, the byte is the one
// the mean writes, exactly, and has no variance.
TEST(byte_moments_of, without_a_spread_is_the_byte_the_mean_writes) {
    const std::vector<double> means = {
        -1.0, 0.0,       1e-300,   edge(1), std::nextafter(edge(1), 0.0),
        0.25, edge(200), 0.998001, 0.999,   1.0,
        7.5,  nan,       inf,      -inf};
    const std::vector<double> variances = {0.0, -0.0, -1.0, nan, inf, -inf};
    for (const double mean : means) {
        for (const double variance : variances) {
            SCOPED_TRACE(testing::Message() << "mean " << mean << ", variance " << variance);
            const byte_moments got = byte_moments_of(mean, variance);
            EXPECT_EQ(got.mean, quantized(mean));
            EXPECT_EQ(got.variance, 0.0);
        }
    }
    // A finite, positive variance with a mean that is not a number.
    for (const double mean : {nan, inf, -inf}) {
        const byte_moments got = byte_moments_of(mean, 1e-4);
        EXPECT_EQ(got.mean, quantized(mean)) << mean;
        EXPECT_EQ(got.variance, 0.0) << mean;
    }
}

// Halfway between two edges, a spread far smaller than the gap leaves the
// byte certain: no tail of an edge within reach counts.
TEST(byte_moments_of, far_from_every_edge_a_tiny_spread_leaves_the_byte_certain) {
    for (const int b : {0, 1, 17, 128, 254}) {
        const double middle = ((b + 0.5) / 256.0) * ((b + 0.5) / 256.0);
        SCOPED_TRACE(b);
        const byte_moments got = byte_moments_of(middle, 1e-16);
        EXPECT_EQ(got.mean, b);
        EXPECT_EQ(got.variance, 0.0);
    }
    // Beyond the clamp, and far beyond 1, the byte is 255 whatever the spread there.
    for (const double mean : {0.9995, 1.5, 100.0}) {
        const byte_moments got = byte_moments_of(mean, 1e-12);
        EXPECT_EQ(got.mean, 255.0) << mean;
        EXPECT_EQ(got.variance, 0.0) << mean;
    }
    // Far below 0, the byte is 0.
    const byte_moments below = byte_moments_of(-0.5, 1e-6);
    EXPECT_EQ(below.mean, 0.0);
    EXPECT_EQ(below.variance, 0.0);
}

// On an edge, the byte is b or b - 1 with even chances: a mean of b - 1/2
// and a variance of 1/4.
TEST(byte_moments_of, on_an_edge_a_tiny_spread_gives_a_coin_toss) {
    for (const int b : {1, 2, 17, 128, 254, 255}) {
        SCOPED_TRACE(b);
        const double deviation = edge(b) * 1e-9;
        const byte_moments got = byte_moments_of(edge(b), deviation * deviation);
        EXPECT_NEAR(got.mean, b - 0.5, 1e-9);
        EXPECT_NEAR(got.variance, 0.25, 1e-9);
    }
}

// The model's moments are those of the quantised byte of a normal mean.
// Each case draws its means from its own seed; the tolerance is five
// standard errors of the Monte Carlo's own estimates.
TEST(byte_moments_of, matches_a_monte_carlo_of_quantize_over_normal_means) {
    struct spread_case {
        double mean, variance;
        const char* why;
    };
    const spread_case cases[] = {
        {0.25, 1e-4, "about 2.6 bytes of spread, mid-scale"},
        {0.04, 1e-6, "a fraction of a step more than one edge away"},
        {edge(77) + 2e-6, 4e-6, "a byte straddling an edge, a step or two each way"},
        {0.993, 1e-5, "against the clamp at 255: most means give 255"},
        {0.9, 1e-3, "reaching over the clamp and past 1"},
        {0.0, 1e-8, "half the means below 0, the rest steep in the gamma"},
        {1e-5, 1e-9, "near 0, the square root steepest"},
    };
    constexpr int draws = 400000;
    std::uint64_t seed = 20240601;
    for (const spread_case& c : cases) {
        SCOPED_TRACE(c.why);
        std::mt19937_64 generator(seed++);
        std::normal_distribution<double> normal(c.mean, std::sqrt(c.variance));
        double sum = 0, square = 0, fourth = 0;
        std::vector<double> bytes(draws);
        for (double& byte : bytes) {
            byte = quantized(normal(generator));
            sum += byte;
        }
        const double mean = sum / draws;
        for (const double byte : bytes) {
            const double d = byte - mean;
            square += d * d;
            fourth += d * d * d * d;
        }
        const double variance = square / (draws - 1);
        const double mean_error = std::sqrt(variance / draws);
        const double variance_error =
            std::sqrt(std::max(0.0, fourth / draws - variance * variance) / draws);

        const byte_moments got = byte_moments_of(c.mean, c.variance);
        EXPECT_NEAR(got.mean, mean, 5 * mean_error + 1e-9);
        EXPECT_NEAR(got.variance, variance, 5 * variance_error + 1e-9);
        EXPECT_GT(variance, 0.05) << "a case with a spread to test";
    }
}

// The byte's moments as their definition gives them: the count of the edges
// (b / 256)^2 that a normal mean reaches, each edge's chance a normal tail.
byte_moments summed_over_every_edge(double mean, double deviation) {
    const boost::math::normal_distribution<double> normal(mean, deviation);
    double count = 0;
    double square = 0;
    for (int b = 1; b <= 255; ++b) {
        const double edge = (b / 256.0) * (b / 256.0);
        const double holds = boost::math::cdf(boost::math::complement(normal, edge));
        count += holds;
        square += (2.0 * b - 1) * holds;
    }
    return {count, square - count * count};
}

// Spreads over many steps take integrals in place of the sum over the
// edges; near black, in the middle, at the clamp and past it, and across
// the line between the two ways, both agree with the sum.
TEST(byte_moments_of, agrees_with_the_sum_over_every_edge) {
    for (const double mean :
         {0.0, 1e-5, 3e-4, 0.002, 0.01, 0.05, 0.2, 0.5, 0.8, 0.95, 0.99, 1.0, 1.3}) {
        for (const double deviation :
             {1e-5, 3e-5, 1e-4, 3e-4, 1e-3, 3e-3, 0.01, 0.03, 0.1, 0.3, 1.0}) {
            SCOPED_TRACE(testing::Message() << "mean " << mean << ", deviation " << deviation);
            const byte_moments got = byte_moments_of(mean, deviation * deviation);
            const byte_moments summed = summed_over_every_edge(mean, deviation);
            EXPECT_NEAR(got.mean, summed.mean, 1e-3);  // of a step
            EXPECT_NEAR(got.variance, summed.variance, 1e-4 * std::max(summed.variance, 1e-2));
        }
    }
}

}  // namespace
