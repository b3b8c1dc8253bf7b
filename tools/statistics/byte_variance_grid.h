#pragma once
// Where the entries of the table of byte variances (byte_variance_table.h)
// lie and what each holds. The entries are made once, when the program is
// built (make_byte_variance_table.cpp writes them as a source file), so that
// no comparison pays for them; each is byte_moments_of at its place.

#include <cstddef>

namespace byte_variance_grid {

// The smooth byte, 256 sqrt(mean), in half steps from 0 past the clamp,
// 256, where the table is read up to, by two columns (its interpolation's
// reach); and log2 of the mean's spread in quarters from -20 to 3.
inline constexpr double columns_a_step = 2;
inline constexpr auto clamp_column = static_cast<std::size_t>(256 * columns_a_step);
inline constexpr std::size_t columns = clamp_column + 3;
inline constexpr double rows_an_octave = 4;
inline constexpr double lowest_octave = -20;
inline constexpr double highest_octave = 3;
inline constexpr auto rows =
    static_cast<std::size_t>((highest_octave - lowest_octave) * rows_an_octave) + 1;
inline constexpr std::size_t entry_count = columns * rows;

// An entry holds the logarithm of the byte's variance plus a twelfth, which
// is smooth where the variance itself falls to 0 at the clamp.
inline constexpr double twelfth = 1.0 / 12.0;

// The entry at this place, from byte_moments_of: always finite.
double entry(std::size_t column, std::size_t row);

// Every entry, row by row, as the build made them.
extern const double entries[entry_count];

}  // namespace byte_variance_grid
