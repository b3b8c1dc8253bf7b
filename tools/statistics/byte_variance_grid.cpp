/*
 * Computes one table entry from its grid place.
 */
#include "statistics/byte_variance_grid.h"

#include <cmath>

#include "statistics/byte_spread.h"

double byte_variance_grid::entry(std::size_t column, std::size_t row) {
    // Column 256 gives root 0.5, a mean of 0.25.
    const double root = static_cast<double>(column) / columns_a_step / 256.0;
    const double deviation = std::exp2(lowest_octave + static_cast<double>(row) / rows_an_octave);
    // A variance of 0 still has a finite logarithm, log(1/12).
    return std::log(byte_moments_of(root * root, deviation * deviation).variance + twelfth);
}
