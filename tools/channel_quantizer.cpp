/*
 * Turns an averaged colour into three bytes by having write_color print it into a small fixed
 * buffer and parsing the line strictly, so that any change in its form throws instead of giving
 * wrong values.
 */
#include "channel_quantizer.h"

#include <stdexcept>

#include "render/color.h"

channel_quantizer::line_buffer::line_buffer() : line{} { clear(); }

channel_quantizer::channel_quantizer() : stream(&buffer) {}

channel_values channel_quantizer::operator()(const vec3& average) {
    buffer.clear();
    // A line too long for the buffer leaves the stream failed; without this reset every later call
    // would throw too.
    stream.clear();
    write_color(stream, average);

    // "R G B\n", each a decimal number from 0 to 255 without padding.
    channel_values values{};
    const char* at = buffer.begin();
    const char* const end = buffer.end();
    for (std::size_t channel = 0; channel < values.size(); ++channel) {
        int value = 0;
        int digits = 0;
        for (; at < end && *at >= '0' && *at <= '9'; ++at, ++digits) value = value * 10 + (*at - '0');
        const char separator = channel + 1 < values.size() ? ' ' : '\n';
        if (!stream || digits == 0 || digits > 3 || value > 255 || at == end || *at != separator)
            throw std::logic_error("write_color wrote a line that is not three channel values");
        ++at;
        values[channel] = static_cast<std::uint8_t>(value);
    }
    if (at != end) throw std::logic_error("write_color wrote more than one line");
    return values;
}
