#include "render/color.h"

#include <cmath>

#include "math/interval.h"

double linear_to_gamma(double linear_component) {
    if (linear_component > 0) return std::sqrt(linear_component);
    return 0;
}

void write_color(std::ostream& out, const vec3& pixel_color) {
    const double r = linear_to_gamma(pixel_color.x());
    const double g = linear_to_gamma(pixel_color.y());
    const double b = linear_to_gamma(pixel_color.z());

    // NaN was mapped to 0 above, so the clamped values are finite and the
    // conversions below stay within 0..255 for every input.
    static const interval intensity(0.000, 0.999);
    const int rbyte = static_cast<int>(256 * intensity.clamp(r));
    const int gbyte = static_cast<int>(256 * intensity.clamp(g));
    const int bbyte = static_cast<int>(256 * intensity.clamp(b));

    out << rbyte << ' ' << gbyte << ' ' << bbyte << '\n';
}
