#pragma once
// Numeric constants and the angle conversion that the camera uses.

#include <limits>

inline constexpr double infinity = std::numeric_limits<double>::infinity();
inline constexpr double pi = 3.141592653589793;

// The product is formed before the division: (pi * degrees) / 180 rounds
// differently from degrees * (pi / 180) for some inputs (1.5 degrees, for one).
inline double degrees_to_radians(double degrees) { return (pi * degrees) / 180.0; }
