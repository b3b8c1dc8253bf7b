#include "render/range_guess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The guess of where the chain enters and leaves a pixel ahead of it, from
// the draws of the pixels it has finished, with the errors recorded as the
// chain records them.

namespace {

constexpr std::uint64_t origin = 1000;  // where the chain entered pixel 0

struct chain_so_far {
    std::vector<std::uint64_t> start_of{origin};
    std::vector<double> error_sum{0};
    std::int64_t width;

    chain_so_far(std::int64_t w, const std::vector<std::uint64_t>& draws) : width(w) {
        for (std::size_t k = 0; k < draws.size(); ++k) {
            start_of.push_back(start_of.back() + draws[k]);
            error_sum.push_back(error_sum.back() +
                                guess_error(start_of.data(), width, static_cast<std::int64_t>(k)));
        }
    }
    finished_pixels finished() const {
        return {start_of.data(), error_sum.data(), width,
                static_cast<std::int64_t>(start_of.size()) - 1};
    }
};

TEST(range_guess, guessed_draws_are_the_row_above_or_else_the_last_pixel) {
    const chain_so_far chain(4, {10, 20, 30, 40, 11, 21});
    struct case_of {
        std::int64_t k, done;
        std::uint64_t expected;
        const char* why;
    };
    const case_of cases[] = {
        {6, 6, 30, "the pixel above (2) is finished"},
        {7, 6, 40, "the pixel above (3) is finished, the one before is not"},
        {9, 6, 21, "the pixel above (5) is finished: the chain's last"},
        {10, 6, 21, "the pixel above (6) is not finished: the chain's last pixel"},
        {3, 3, 30, "the first row has no row above: the chain's last pixel"},
    };
    for (const case_of& c : cases)
        EXPECT_EQ(guessed_draws(chain.start_of.data(), chain.width, c.k, c.done), c.expected)
            << c.why;
}

TEST(range_guess, guess_error_is_the_draws_less_their_guess_on_entry) {
    const chain_so_far chain(4, {10, 20, 30, 40, 14, 16});
    const std::vector<double> expected = {0, 10, 10, 10, 4, -4};
    for (std::size_t q = 0; q < expected.size(); ++q)
        EXPECT_EQ(guess_error(chain.start_of.data(), 4, static_cast<std::int64_t>(q)), expected[q])
            << "pixel " << q;
}

TEST(range_guess, follows_the_guessed_draws_shifted_and_widened_by_the_recent_errors) {
    const std::vector<std::uint64_t> even(8, 10);
    const std::vector<std::uint64_t> second_row_more = {10, 10, 10, 10, 14, 14, 14, 14};
    struct case_of {
        std::int64_t width;
        std::vector<std::uint64_t> draws;
        std::int64_t q;
        double spread;
        std::uint64_t from, to;
        const char* why;
    };
    const case_of cases[] = {
        {4, even, 8, 1.5, origin + 80, origin + 90,
         "no guess was ever off: the pixel's guessed draws, exactly"},
        {4, even, 11, 1.5, origin + 110, origin + 120,
         "three pixels on, the draws of those between"},
        // Pixels 4 to 7 took 4 draws more than guessed. Over one pixel, the
        // errors of the last eight were 0, 0, 0, 0, 4, 4, 4, 4: mean 2,
        // deviation 2; over none, all 0.
        {4, second_row_more, 8, 1.0, origin + 96, origin + 96 + 14 + 2 + 2,
         "the exit moves by the mean error and its deviation times the spread"},
        {4, second_row_more, 8, 0.0, origin + 96, origin + 96 + 14 + 2,
         "no spread: the mean alone"},
        // With one finished pixel there are fewer than two errors to measure
        // over one pixel or more: the deviation is the last pixel's 16
        // draws times the square root of the pixels between.
        {4,
         {16},
         1,
         1.5,
         origin + 16,
         origin + 32 + 24,
         "too few errors: the exit widened by 1.5 times 16"},
        {4,
         {16},
         4,
         1.5,
         origin + 22,
         origin + 80 + 48,
         "too few errors: the entry widened by 1.5 times 16 times the root of 3, rounded down"},
        {4, {16}, 4, 100.0, origin + 16, origin + 80 + 3200, "never before where the chain stands"},
    };
    for (const case_of& c : cases) {
        const chain_so_far chain(c.width, c.draws);
        const guessed_range range = guess_range(chain.finished(), c.q, c.spread);
        EXPECT_EQ(range.from, c.from) << c.why;
        EXPECT_EQ(range.to, c.to) << c.why;
    }
}

TEST(range_guess, the_exit_is_never_before_the_entry) {
    // Every guess so far was 30 draws too high, and the spread is negative:
    // the exit would fall before the entry.
    const chain_so_far chain(2, {40, 40, 10, 10, 10, 10});
    const guessed_range range = guess_range(chain.finished(), 6, -1.0);
    EXPECT_EQ(range.to, range.from);
}

}  // namespace
