#include "statistics/byte_variance_table.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "statistics/byte_spread.h"

namespace {

// The table's grid: the smooth byte in half steps from 0 past the clamp,
// 256, where it is read up to, by two columns (its interpolation's reach),
// and log2 of the spread in quarters from -20 to 3. An entry holds the
// logarithm of the variance plus a twelfth, which is smooth where the
// variance itself falls to 0 at the clamp.
constexpr double columns_a_step = 2;
constexpr auto clamp_column = static_cast<std::size_t>(256 * columns_a_step);
constexpr std::size_t columns = clamp_column + 3;
constexpr double rows_an_octave = 4;
constexpr double lowest_octave = -20;
constexpr double highest_octave = 3;
constexpr auto rows =
    static_cast<std::size_t>((highest_octave - lowest_octave) * rows_an_octave) + 1;
static_assert(std::atomic<double>::is_always_lock_free);
constexpr double twelfth = 1.0 / 12.0;

// The spread, in steps where they are widest in its reach (the last edge
// within 7 deviations above the mean), from which the table is read. Its
// interpolation reaches one row below, a spread of 2^(-1/4) less, 0.50
// steps, where the variance's dependence on the mean's place between two
// edges, of the order of exp(-2 pi^2 w^2) at w steps, is still small enough
// for the table to hold within 0.12% over the test's sweep. Where the last
// edge, 255, is in reach, the variance changes with the mean's distance to
// it in spreads, which the table's columns cover only from two steps.
constexpr double table_from_steps = 0.6;
constexpr double table_at_the_clamp_from_steps = 2.0;
constexpr double reach = 7.0;

// Catmull-Rom's weights for the four entries around a point a fraction t of
// the way from the second to the third.
void cubic_weights(double t, double (&weights)[4]) {
    weights[0] = ((-t + 2) * t - 1) * t / 2;
    weights[1] = ((3 * t - 5) * t * t + 2) / 2;
    weights[2] = ((-3 * t + 4) * t + 1) * t / 2;
    weights[3] = (t - 1) * t * t / 2;
}

}  // namespace

byte_variance_table::byte_variance_table()
    : entries(std::make_unique<std::atomic<double>[]>(columns * rows)) {
    for (std::size_t k = 0; k < columns * rows; ++k)
        entries[k].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
}

double byte_variance_table::make(std::size_t column, std::size_t row) const {
    const double root = static_cast<double>(column) / columns_a_step / 256.0;
    const double deviation = std::exp2(lowest_octave + static_cast<double>(row) / rows_an_octave);
    const double value =
        std::log(byte_moments_of(root * root, deviation * deviation).variance + twelfth);
    entries[row * columns + column].store(value, std::memory_order_relaxed);
    return value;
}

double byte_variance_table::variance(double mean, double variance_of_mean) const {
    const auto exact = [&] { return byte_moments_of(mean, variance_of_mean).variance; };
    if (!(variance_of_mean > 0) || !(mean >= 0) || !std::isfinite(variance_of_mean) ||
        !std::isfinite(mean))
        return exact();
    const double deviation = std::sqrt(variance_of_mean);
    // The widest step in reach is the last edge's (the first, where none is
    // in reach): the steps that the spread covers there.
    const double top = std::min(1.0, mean + reach * deviation);
    const double last = std::clamp(std::floor(256 * std::sqrt(top)), 1.0, 255.0);
    const double x = 256.0 * std::sqrt(mean) * columns_a_step;
    const double y = (std::log2(deviation) - lowest_octave) * rows_an_octave;
    const double from_steps = last == 255.0 ? table_at_the_clamp_from_steps : table_from_steps;
    if (!(deviation * 32768.0 >= from_steps * last) || !(x >= 1) || !(y >= 1) ||
        x > static_cast<double>(clamp_column) || y >= static_cast<double>(rows - 2))
        return exact();
    const auto column = static_cast<std::size_t>(x);
    const auto row = static_cast<std::size_t>(y);
    double across[4];
    double down[4];
    cubic_weights(x - static_cast<double>(column), across);
    cubic_weights(y - static_cast<double>(row), down);
    // The sixteen entries around the point, made where they are not yet.
    double around[4][4];
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t i = 0; i < 4; ++i)
            around[j][i] =
                entries[(row - 1 + j) * columns + column - 1 + i].load(std::memory_order_relaxed);
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t i = 0; i < 4; ++i)
            if (std::isnan(around[j][i])) around[j][i] = make(column - 1 + i, row - 1 + j);
    double value = 0;
    for (std::size_t j = 0; j < 4; ++j)
        value += down[j] * (across[0] * around[j][0] + across[1] * around[j][1] +
                            across[2] * around[j][2] + across[3] * around[j][3]);
    return std::max(0.0, std::exp(value) - twelfth);
}
