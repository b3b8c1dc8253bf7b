#pragma once
// A pixel's three 8-bit channel values, exactly those that the PPM holds.
//
// The library quantises in one place only, write_color, which prints the
// values instead of returning them. Rather than copy its steps (gamma,
// clamp, truncation), which could drift from it unseen, this asks it for the
// line and reads the three numbers back. A function in render/color.h that
// returns the bytes, used by write_color too, would make this a plain call.

#include <array>
#include <cstdint>
#include <ostream>
#include <streambuf>

#include "math/vec3.h"

using channel_values = std::array<std::uint8_t, 3>;

class channel_quantizer {
public:
    channel_quantizer();
    channel_quantizer(const channel_quantizer&) = delete;
    channel_quantizer& operator=(const channel_quantizer&) = delete;

    // The red, green and blue values that write_color prints for `average`.
    channel_values operator()(const vec3& average);

private:
    // Holds one line of write_color's output, which is never longer than
    // "255 255 255\n"; a longer one makes the stream fail.
    class line_buffer final : public std::streambuf {
    public:
        line_buffer();
        void clear() { setp(line, line + sizeof line); }
        const char* begin() const { return pbase(); }
        const char* end() const { return pptr(); }

    private:
        char line[16];
    };

    line_buffer buffer;
    std::ostream stream;
};
