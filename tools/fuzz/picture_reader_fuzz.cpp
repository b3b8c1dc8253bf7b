// The picture readers, PPM and PNG, under libFuzzer, as compare reads a
// file: the format told by the first bytes. Every input is read three
// ways, which must agree: with its size known, and with it unknown,
// arriving whole or in pieces of a size the input chooses. A picture read
// must hold together (its size, its samples within maxval) and read back
// the same from independent P6 and P3 encodings; a refusal must be one line
// of text. The sanitizers catch any overrun or undefined behaviour in the
// readers (libpng itself is not instrumented), and the run's
// -malloc_limit_mb any allocation beyond what the input can fill.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/byte_source.h"
#include "pictures/picture_error.h"
#include "pictures/picture_reader.h"

namespace {

struct outcome {
    std::optional<ppm_image> image;
    std::string message;
};

outcome read_way(const unsigned char* data, std::size_t size, bool size_known, std::size_t chunk) {
    memory_source source(data, size, size_known, chunk);
    outcome result;
    try {
        result.image = read_picture(source);
    } catch (const picture_error& error) {
        result.message = error.what();
    }
    return result;
}

void require(bool holds) {
    if (!holds) __builtin_trap();
}

bool same(const ppm_image& a, const ppm_image& b) {
    return a.width == b.width && a.height == b.height && a.maxval == b.maxval &&
           a.samples == b.samples;
}

void check_refusal(const outcome& refused) {
    require(!refused.message.empty());
    for (const char c : refused.message) require(c >= ' ' && c < 0x7f);
}

std::string header(const char* magic, const ppm_image& image) {
    return std::string(magic) + "\n" + std::to_string(image.width) + " " +
           std::to_string(image.height) + "\n" + std::to_string(image.maxval) + "\n";
}

void check_reads_back(const ppm_image& image, std::string bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const outcome again = read_way(data, bytes.size(), true, SIZE_MAX);
    require(again.image && same(*again.image, image));
}

void check_picture(const ppm_image& image) {
    require(image.width >= 1 && image.height >= 1);
    require(image.maxval >= 1 && image.maxval <= 65535);
    require(image.samples.size() == 3 * image.width * image.height);
    for (const std::uint16_t sample : image.samples) require(sample <= image.maxval);

    std::string raw = header("P6", image);
    for (const std::uint16_t sample : image.samples) {
        if (image.maxval > 255) raw += static_cast<char>(sample >> 8);
        raw += static_cast<char>(sample & 0xff);
    }
    check_reads_back(image, raw);

    std::string plain = header("P3", image);
    for (const std::uint16_t sample : image.samples) plain += std::to_string(sample) + "\n";
    check_reads_back(image, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const outcome known = read_way(data, size, true, SIZE_MAX);
    const outcome streamed = read_way(data, size, false, SIZE_MAX);
    const std::size_t chunk = size == 0 ? 1 : 1 + data[size - 1] % 13;
    const outcome pieces = read_way(data, size, false, chunk);

    // Only the message of a truncation may differ: the known size tells it
    // before the samples are read.
    require(known.image.has_value() == streamed.image.has_value());
    require(streamed.image.has_value() == pieces.image.has_value());
    if (known.image) {
        require(same(*known.image, *streamed.image) && same(*streamed.image, *pieces.image));
        check_picture(*known.image);
    } else {
        check_refusal(known);
        check_refusal(streamed);
        require(streamed.message == pieces.message);
    }
    return 0;
}
