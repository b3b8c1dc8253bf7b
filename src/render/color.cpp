#include "render/color.h"

#include <cmath>

#include "math/interval.h"

namespace {

// Appends a channel value (0..255) in decimal, as operator<< writes an int
// to a stream with the default format: no padding, no sign.
char* put_channel(char* at, int value) {
    if (value >= 100) *at++ = static_cast<char>('0' + value / 100);
    if (value >= 10) *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

}  // namespace

double linear_to_gamma(double linear_component) {
    if (linear_component > 0) return std::sqrt(linear_component);
    return 0;
}

quantized_color quantize(const vec3& pixel_color) {
    const double r = linear_to_gamma(pixel_color.x());
    const double g = linear_to_gamma(pixel_color.y());
    const double b = linear_to_gamma(pixel_color.z());

    // NaN was mapped to 0 above, so the clamped values are finite and the
    // conversions below stay within 0..255 for every input.
    static const interval intensity(0.000, 0.999);
    const int rbyte = static_cast<int>(256 * intensity.clamp(r));
    const int gbyte = static_cast<int>(256 * intensity.clamp(g));
    const int bbyte = static_cast<int>(256 * intensity.clamp(b));
    return {rbyte, gbyte, bbyte};
}

void write_color(std::ostream& out, const vec3& pixel_color) {
    const quantized_color values = quantize(pixel_color);

    // One write of the whole line, formatted here rather than through the
    // stream's locale machinery, the costliest part of a pixel's output.
    char line[12];  // "255 255 255\n"
    char* end = put_channel(line, values.red);
    *end++ = ' ';
    end = put_channel(end, values.green);
    *end++ = ' ';
    end = put_channel(end, values.blue);
    *end++ = '\n';
    out.write(line, end - line);
}
