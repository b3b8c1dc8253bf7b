#include "pictures/picture_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/png_reader.h"
#include "pictures/ppm_reader.h"

namespace {

constexpr std::size_t signature_length = 8;

// The first bytes, already taken from the input to tell the format, then
// the rest of it: the PPM reader sees the input whole. The size is the
// whole input's still, as the bytes taken are a part of it.
class rejoined_source final : public byte_source {
public:
    rejoined_source(const unsigned char* first, std::size_t count, byte_source& rest)
        : start(first), left(count), in(rest) {}

    std::size_t read(unsigned char* into, std::size_t most) override {
        if (left == 0) return in.read(into, most);
        const std::size_t count = std::min(most, left);
        std::copy(start, start + count, into);
        start += count;
        left -= count;
        return count;
    }

    std::optional<std::uint64_t> size() const override { return in.size(); }

private:
    const unsigned char* start;
    std::size_t left;
    byte_source& in;
};

// libpng reads from memory: the whole input, as it arrives.
std::vector<unsigned char> read_all(const unsigned char* first, std::size_t count,
                                    byte_source& rest) {
    constexpr std::size_t block = 1 << 16;
    std::vector<unsigned char> bytes(first, first + count);
    // With room for the last, empty read, so that a known size is read into
    // the one allocation.
    if (const std::optional<std::uint64_t> size = rest.size(); size && *size < bytes.max_size() / 2)
        bytes.reserve(static_cast<std::size_t>(*size) + block);
    for (;;) {
        const std::size_t filled = bytes.size();
        bytes.resize(filled + block);
        const std::size_t got = rest.read(bytes.data() + filled, block);
        bytes.resize(filled + got);
        if (got == 0) return bytes;
    }
}

}  // namespace

ppm_image read_picture(byte_source& in) {
    unsigned char first[signature_length];
    std::size_t count = 0;
    while (count < signature_length) {
        const std::size_t got = in.read(first + count, signature_length - count);
        if (got == 0) break;
        count += got;
    }
    if (starts_as_png(first, count)) {
        const std::vector<unsigned char> bytes = read_all(first, count, in);
        return read_png(bytes.data(), bytes.size());
    }
    rejoined_source whole(first, count, in);
    return read_ppm(whole);
}
