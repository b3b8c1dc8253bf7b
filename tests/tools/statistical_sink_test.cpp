// One channel's evidence, ours against theirs: the variance that the
// difference would have if both came from one renderer, and the degrees of
// freedom of that estimate, in each way the spread can be known; and the
// sink that feeds the region tests from a render, and what it refuses.

#include "statistics/statistical_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "render/color.h"
#include "statistics/byte_variance_table.h"
#include "statistics/region_tests.h"

namespace {

// Every value here is a small fraction or a whole number, so that the
// expected figures are exact.
TEST(weigh_channel, gives_the_difference_its_variance_and_its_error) {
    struct weigh_case {
        our_channel ours;
        std::vector<double> theirs;
        channel_evidence expected;
        const char* why;
    };
    const weigh_case cases[] = {
        {{100, 2.0, 7}, {101}, {1, 4.0, 16.0 / 7}, "one of theirs: ours stands for theirs, twice"},
        {{100, 2.0, 7},
         {98},
         {-2, 4.0, 16.0 / 7},
         "theirs below: a negative difference, well within the spread"},
        {{100, 2.0, 7},
         {106},
         {6, 4.0, 16.0 / 7},
         "three standard deviations exactly: the estimate stands"},
        {{100, 2.0, 7},
         {107},
         {7, 49.0 / 9, (49.0 / 9) * (49.0 / 9)},
         "past three: a ninth of its own square, of one degree"},
        {{100, 2.0, 7},
         {98, 100, 105},
         {1, 2.0 + 13.0 / 3, 4.0 / 7 + (13.0 / 3) * (13.0 / 3) / 2},
         "several of theirs: ours and their mean's, Welch's sum"},
        {{100, std::nullopt, 0},
         {98, 100, 105},
         {1, 13.0 + 13.0 / 3, (13.0 + 13.0 / 3) * (13.0 + 13.0 / 3) / 2},
         "one sample a pixel: one of theirs stands for ours"},
        {{100, 0.01, 3},
         {100},
         {0, 2.0 / 12, (2.0 / 12) * (2.0 / 12) / 3},
         "a spread below a twelfth of a step is taken as a twelfth"},
        {{50, 0.0, 3},
         {50, 50},
         {0, 1.0 / 12 + 1.0 / 24, (1.0 / 12) * (1.0 / 12) / 3 + (1.0 / 24) * (1.0 / 24)},
         "their values all alike: their variance a twelfth too"},
        {{50, std::nullopt, 0},
         {50, 50, 50, 50},
         {0, 1.0 / 12 + 1.0 / 48, (1.0 / 12 + 1.0 / 48) * (1.0 / 12 + 1.0 / 48) / 3},
         "the same with theirs for ours"},
        {{130, std::nullopt, 0},
         {120, 140},
         {0, 200.0 + 100.0, 300.0 * 300.0},
         "theirs for ours, of the degrees of their two values"},
        {{100, 2.0, 7},
         {110},
         {10, 100.0 / 9, (100.0 / 9) * (100.0 / 9)},
         "far beyond the spread: a ninth of its own square, of one degree"},
        {{100, std::nullopt, 0},
         {120, 140},
         {30, 300.0, 300.0 * 300.0},
         "theirs for ours: within three standard deviations"},
        {{100, std::nullopt, 0},
         {160, 180},
         {70, 4900.0 / 9, (4900.0 / 9) * (4900.0 / 9)},
         "theirs for ours: beyond them, a ninth of its own square"},
    };
    for (const weigh_case& c : cases) {
        SCOPED_TRACE(c.why);
        const channel_evidence got = weigh_channel(c.ours, their_channel_of(c.theirs));
        EXPECT_EQ(got.difference, c.expected.difference);
        EXPECT_EQ(got.variance, c.expected.variance);
        EXPECT_EQ(got.variance_error, c.expected.variance_error);
    }
}

TEST(weigh_channel, refuses_one_of_theirs_without_our_variance) {
    EXPECT_THROW(weigh_channel({100, std::nullopt, 0}, their_channel_of({100})), std::logic_error);
}

ppm_image filled(std::size_t width, std::size_t height, std::uint16_t value,
                 unsigned maxval = 255) {
    ppm_image image;
    image.width = width;
    image.height = height;
    image.maxval = maxval;
    image.samples.assign(3 * width * height, value);
    return image;
}

TEST(statistical_sink, refuses_what_it_cannot_test) {
    region_tests tests(5, 1);
    const std::vector<ppm_image> none;
    const std::vector<ppm_image> one{filled(5, 1, 100)};
    const std::vector<ppm_image> two{filled(5, 1, 100), filled(5, 1, 101)};
    EXPECT_THROW(statistical_sink(none, 4, tests), std::logic_error);
    EXPECT_THROW(statistical_sink(one, 1, tests), std::logic_error) << "no variance to test by";
    EXPECT_NO_THROW(statistical_sink(two, 1, tests)) << "their own spread";
    EXPECT_TRUE(statistical_sink(one, 2, tests).keeps_spread());

    struct picture_case {
        std::vector<ppm_image> theirs;
        const char* why;
    };
    const picture_case wrong[] = {
        {{filled(4, 1, 100)}, "narrower"},
        {{filled(5, 2, 100)}, "taller"},
        {{filled(5, 1, 100, 65535)}, "16 bits"},
        {{filled(5, 1, 100), filled(6, 1, 100)}, "the second of another size"},
    };
    for (const picture_case& c : wrong) {
        SCOPED_TRACE(c.why);
        statistical_sink sink(c.theirs, 4, tests);
        EXPECT_THROW(sink.begin(5, 1), std::logic_error);
    }

    const vec3 grey(0.25, 0.25, 0.25);
    const vec3 squares = 4 * grey * grey;
    {
        statistical_sink sink(one, 4, tests);
        sink.begin(5, 1);
        EXPECT_THROW(sink.pixel(grey), std::logic_error) << "a pixel without its spread";
    }
    {
        statistical_sink sink(one, 4, tests);
        sink.begin(5, 1);
        for (int p = 0; p < 4; ++p) sink.pixel_with_spread(grey, squares);
        EXPECT_THROW(sink.end(), std::logic_error) << "ended at the fourth pixel of five";
        sink.pixel_with_spread(grey, squares);
        EXPECT_NO_THROW(sink.end());
        EXPECT_THROW(sink.pixel_with_spread(grey, squares), std::logic_error) << "a sixth";
    }
}

// Each pixel's evidence lands in its own place, channel by channel: a
// picture of theirs that differs from ours in the fifth pixel's green alone
// differs there, in the second region of four pixels a side, and nowhere
// else; ours has the variance of its byte from its samples' spread.
TEST(statistical_sink, puts_each_channel_of_each_pixel_in_its_region) {
    const int samples = 4;
    const vec3 average(0.25, 0.36, 0.5);
    const double sample_variance = 0.01;  // each channel's, near enough
    const vec3 squares =
        samples * average * average + vec3(1, 1, 1) * (samples - 1) * sample_variance;
    const quantized_color ours = quantize(average);
    ppm_image theirs = filled(5, 1, 0);
    for (std::size_t p = 0; p < 5; ++p) {
        theirs.samples[3 * p] = static_cast<std::uint16_t>(ours.red);
        theirs.samples[3 * p + 1] = static_cast<std::uint16_t>(ours.green + (p == 4 ? 3 : 0));
        theirs.samples[3 * p + 2] = static_cast<std::uint16_t>(ours.blue);
    }
    const std::vector<ppm_image> pictures{theirs};
    region_tests tests(5, 1);
    statistical_sink sink(pictures, samples, tests);
    sink.begin(5, 1);
    for (int p = 0; p < 5; ++p) sink.pixel_with_spread(average, squares);
    sink.end();

    const region_verdict verdict = tests.verdict(0.001);
    const region_level& finest = verdict.levels.front();
    ASSERT_EQ(finest.regions.size(), 2u);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(finest.regions[0].channels[c].mean_difference, 0.0);
        EXPECT_EQ(finest.regions[1].channels[c].mean_difference, c == 1 ? 3.0 : 0.0);
        // One pixel: the deviation is that of its one difference. The sink
        // keeps each channel's mean and the variance of that mean in single
        // precision, and reads the byte's variance from the table.
        const int k = static_cast<int>(c);
        const double n = samples;
        const auto mean_variance = static_cast<float>(
            std::max(0.0, (squares[k] - n * average[k] * average[k]) / (n - 1)) / n);
        const double byte_variance =
            table_byte_variance(static_cast<float>(average[k]), mean_variance);
        const double variance = 2 * std::max(byte_variance, 1.0 / 12);
        EXPECT_NEAR(finest.regions[1].channels[c].deviation, std::sqrt(variance), 1e-12);
        EXPECT_NEAR(finest.regions[1].channels[c].degrees, samples - 1.0, 1e-9)
            << "ours stands for theirs: ours's degrees";
    }
}

// The pixels are weighed after the render on as many threads as asked, in
// bands that no two share: every count of them gives the same verdict, to
// the bit, on a picture of mixed spreads, some of them outlying.
region_verdict weighed_on(int threads) {
    const std::size_t width = 37, height = 23;  // bands and regions cut at the edges
    const int samples = 5;
    std::mt19937_64 numbers(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<vec3> averages, squares;
    ppm_image theirs = filled(width, height, 0);
    for (std::size_t p = 0; p < width * height; ++p) {
        const vec3 average(unit(numbers), unit(numbers) * 0.1, 1.2 * unit(numbers));
        const vec3 spread(unit(numbers) * 0.05, unit(numbers) * 0.001, unit(numbers) * 0.2);
        averages.push_back(average);
        squares.push_back(samples * average * average + (samples - 1) * spread);
        const quantized_color ours = quantize(average);
        const int moved = static_cast<int>(unit(numbers) * 9) - 4;
        theirs.samples[3 * p] = static_cast<std::uint16_t>(std::clamp(ours.red + moved, 0, 255));
        theirs.samples[3 * p + 1] = static_cast<std::uint16_t>(ours.green);
        theirs.samples[3 * p + 2] =
            static_cast<std::uint16_t>(std::clamp(ours.blue - moved, 0, 255));
    }
    const std::vector<ppm_image> pictures{theirs};
    region_tests tests(width, height);
    statistical_sink sink(pictures, samples, tests, threads);
    sink.begin(static_cast<int>(width), static_cast<int>(height));
    for (std::size_t p = 0; p < width * height; ++p)
        sink.pixel_with_spread(averages[p], squares[p]);
    sink.end();
    return tests.verdict(0.001);
}

TEST(statistical_sink, weighs_alike_on_every_count_of_threads) {
    const region_verdict one = weighed_on(1);
    for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const region_verdict many = weighed_on(threads);
        ASSERT_EQ(many.levels.size(), one.levels.size());
        for (std::size_t k = 0; k < one.levels.size(); ++k) {
            ASSERT_EQ(many.levels[k].regions.size(), one.levels[k].regions.size());
            for (std::size_t r = 0; r < one.levels[k].regions.size(); ++r) {
                for (std::size_t c = 0; c < 3; ++c) {
                    const channel_test& a = one.levels[k].regions[r].channels[c];
                    const channel_test& b = many.levels[k].regions[r].channels[c];
                    EXPECT_EQ(a.mean_difference, b.mean_difference);
                    EXPECT_EQ(a.deviation, b.deviation);
                    EXPECT_EQ(a.degrees, b.degrees);
                    EXPECT_EQ(a.p(), b.p());
                }
            }
        }
    }
}

}  // namespace
