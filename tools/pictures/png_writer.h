#pragma once
// The picture as a PNG image on a stream: 8-bit RGB, not interlaced, each
// pixel's values those of the PPM (quantize, render/color.h). Each row is
// handed to libpng as soon as its last pixel arrives, so a stream that fails
// stops the render there, as ppm_writer does.

#include <png.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "render/pixel_sink.h"

// Throws output_error, naming `destination` and the cause (the failed write's
// errno, or libpng's own message), at the first failure.
class png_writer final : public pixel_sink {
public:
    explicit png_writer(std::ostream& stream, std::string named = "standard output");
    ~png_writer() override;

    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;

    void begin(int width, int height) override;
    void pixel(const vec3& average) override;
    void end() override;

private:
    // libpng's callbacks; the io pointer is the png_writer.
    static void write_bytes(png_structp png, png_bytep data, png_size_t length);
    static void flush_bytes(png_structp png);
    static void on_error(png_structp png, png_const_charp message);
    static void on_warning(png_structp png, png_const_charp message);

    [[noreturn]] void fail() const;

    std::ostream& out;
    std::string destination;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;  // the pixels of the current row so far
    std::size_t row_bytes = 0;
    int rows_left = 0;

    // What went wrong, for the message: a failed write's errno, else libpng's text.
    int write_errno = 0;
    std::string library_message;
};
