#include "statistics/byte_variance_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "statistics/byte_spread.h"
#include "statistics/byte_variance_grid.h"

namespace {

namespace grid = byte_variance_grid;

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

double table_byte_variance(double mean, double variance_of_mean) {
    const auto exact = [&] { return byte_moments_of(mean, variance_of_mean).variance; };
    if (!(variance_of_mean > 0) || !(mean >= 0) || !std::isfinite(variance_of_mean) ||
        !std::isfinite(mean))
        return exact();
    const double deviation = std::sqrt(variance_of_mean);
    // The widest step in reach is the last edge's (the first, where none is
    // in reach): the steps that the spread covers there.
    const double top = std::min(1.0, mean + reach * deviation);
    const double last = std::clamp(std::floor(256 * std::sqrt(top)), 1.0, 255.0);
    const double x = 256.0 * std::sqrt(mean) * grid::columns_a_step;
    const double y = (std::log2(deviation) - grid::lowest_octave) * grid::rows_an_octave;
    const double from_steps = last == 255.0 ? table_at_the_clamp_from_steps : table_from_steps;
    if (!(deviation * 32768.0 >= from_steps * last) || !(x >= 1) || !(y >= 1) ||
        x > static_cast<double>(grid::clamp_column) || y >= static_cast<double>(grid::rows - 2))
        return exact();
    const auto column = static_cast<std::size_t>(x);
    const auto row = static_cast<std::size_t>(y);
    double across[4];
    double down[4];
    cubic_weights(x - static_cast<double>(column), across);
    cubic_weights(y - static_cast<double>(row), down);
    // The sixteen entries around the point.
    double value = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        const double* line = &grid::entries[(row - 1 + j) * grid::columns + column - 1];
        value += down[j] * (across[0] * line[0] + across[1] * line[1] + across[2] * line[2] +
                            across[3] * line[3]);
    }
    return std::max(0.0, std::exp(value) - grid::twelfth);
}
