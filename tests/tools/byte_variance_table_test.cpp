// The table of byte variances against byte_moments_of, whose variance it
// stands for: exactly its value where the table is not read, within 0.15% of
// it (or of a twelfth of a step squared) where it is, from the entries that
// the build made, each byte_moments_of's at its place to the bit.

#include "statistics/byte_variance_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "statistics/byte_spread.h"
#include "statistics/byte_variance_grid.h"

namespace {

struct channel {
    double mean, variance_of_mean;
};

// Means over the whole scale and past the clamp, off the table's columns,
// with spreads from far below a step to far over the picture's range.
std::vector<channel> sweep() {
    std::vector<channel> channels;
    for (double root = 0; root <= 1.2; root += 1.0 / 777.0)
        for (double octave = -22; octave <= 3.5; octave += 0.173)
            channels.push_back({root * root, std::exp2(2 * octave)});
    // Finer where the clamp and black cut the spread.
    for (double mean = 0.95; mean <= 1.05; mean += 1.0 / 5111.0)
        for (double octave = -9; octave <= -4; octave += 0.0611)
            channels.push_back({mean, std::exp2(2 * octave)});
    for (double mean = 0; mean <= 0.01; mean += 1.0 / 99991.0)
        for (double octave = -14; octave <= -4; octave += 0.0611)
            channels.push_back({mean, std::exp2(2 * octave)});
    return channels;
}

TEST(byte_variance_table, stands_for_byte_moments_of) {
    double worst = 0;
    for (const channel& c : sweep()) {
        const double exact = byte_moments_of(c.mean, c.variance_of_mean).variance;
        const double read = table_byte_variance(c.mean, c.variance_of_mean);
        const double error = std::fabs(read - exact) / std::max(exact, 1.0 / 12.0);
        ASSERT_LE(error, 1.5e-3) << "mean " << c.mean << ", variance " << c.variance_of_mean;
        worst = std::max(worst, error);
    }
    // The sweep reaches the table, not only the sums that it falls back on.
    EXPECT_GT(worst, 0.0);
}

// Where there is no spread to speak of, or none at all, or no number, the
// value is byte_moments_of's own, to the bit.
TEST(byte_variance_table, elsewhere_is_byte_moments_of_exactly) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const channel cases[] = {
        {0.25, 0.0},
        {0.25, -1.0},
        {0.25, nan},
        {0.25, inf},
        {nan, 1e-4},
        {inf, 1e-4},
        {-0.5, 1e-4},
        {0.25, 1e-12},
        {0.5, 1e-8},
        {1e-6, 1e-14},
        {0.999, 1e-9},
        // Past the clamp; a spread past the table's last rows; one of a
        // step and a half where the clamp is in reach; and a spread of a
        // step below the first edge, where no edge is in reach.
        {1.2, 1e-4},
        {0.5, 60.0},
        {0.99, 1.5 * 1.5 * (255.0 / 32768) * (255.0 / 32768)},
        {7.319e-6, 1.28641e-12},
    };
    for (const channel& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mean " << c.mean << ", variance " << c.variance_of_mean);
        const double exact = byte_moments_of(c.mean, c.variance_of_mean).variance;
        EXPECT_EQ(table_byte_variance(c.mean, c.variance_of_mean), exact);
    }
}

// The build wrote every entry in full: each is the one that the grid's place
// gives, bit for bit.
TEST(byte_variance_table, holds_the_entries_that_the_grid_gives) {
    namespace grid = byte_variance_grid;
    for (std::size_t row = 0; row < grid::rows; ++row)
        for (std::size_t column = 0; column < grid::columns; ++column)
            ASSERT_EQ(grid::entries[row * grid::columns + column], grid::entry(column, row))
                << "column " << column << ", row " << row;
}

}  // namespace
