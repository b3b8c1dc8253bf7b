#pragma once
// The bytes of a named file, or of standard input for "-", read with
// read(2). A regular file's size is known from the start; a pipe's, a
// terminal's or a device's is not.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/byte_source.h"

class file_source final : public byte_source {
public:
    // Throws picture_error ("cannot open: <cause>") when the file cannot be opened.
    explicit file_source(const std::string& path);
    ~file_source() override;

    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    std::size_t read(unsigned char* into, std::size_t most) override;
    std::optional<std::uint64_t> size() const override { return known_size; }

private:
    int fd = -1;
    bool owned = false;  // standard input stays open
    std::optional<std::uint64_t> known_size;
};
