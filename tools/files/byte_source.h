#pragma once
// Where a picture reader's bytes come from: a file, standard input, or bytes
// already in memory (the tests and the fuzz target). The readers ask for
// them a buffer at a time, so that nothing but what arrives is held.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

class byte_source {
public:
    virtual ~byte_source() = default;

    // Up to `most` bytes into `into`; 0 only at the end of the input. Throws
    // picture_error (pictures/picture_error.h) when the input cannot be read.
    virtual std::size_t read(unsigned char* into, std::size_t most) = 0;

    // How many bytes the whole input holds, where that is known before it is
    // read (a regular file); the reader then refuses a header that asks for
    // more samples than there are bytes left, before it allocates any.
    virtual std::optional<std::uint64_t> size() const = 0;
};

// Bytes in memory, handed out at most `chunk` at a time, so that a test can
// make the reader cross its buffer's edges anywhere. The size is told or
// withheld, to take either of the reader's ways.
class memory_source final : public byte_source {
public:
    memory_source(const unsigned char* bytes, std::size_t length, bool size_known,
                  std::size_t chunk = SIZE_MAX)
        : data(bytes),
          left(length),
          total(length),
          known(size_known),
          most_at_once(std::max<std::size_t>(chunk, 1)) {}

    std::size_t read(unsigned char* into, std::size_t most) override {
        const std::size_t count = std::min({most, left, most_at_once});
        if (count != 0) std::memcpy(into, data, count);
        data += count;
        left -= count;
        return count;
    }

    std::optional<std::uint64_t> size() const override {
        if (!known) return std::nullopt;
        return total;
    }

private:
    const unsigned char* data;
    std::size_t left;
    std::size_t total;
    bool known;
    std::size_t most_at_once;
};
