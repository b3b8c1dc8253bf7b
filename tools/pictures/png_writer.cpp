/*
 * Encodes a picture as it arrives: begin writes the header, pixel gathers quantized values and
 * hands over each full row, and end closes the image and flushes the stream. The calls must come
 * in that order, with exactly width times height pixels between. libpng calls back into the object
 * to write, and an error there jumps out to call_libpng, whose false result leads to fail, which
 * throws output_error.
 */
#include "pictures/png_writer.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "pictures/libpng_call.h"
#include "render/color.h"
#include "render/output_error.h"

png_writer::png_writer(std::ostream& stream, std::string named)
    : out(stream), destination(std::move(named)) {}

png_writer::~png_writer() {
    // begin can fail between making the two structs, so info may still be null here.
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
}

void png_writer::begin(int width, int height) {
    if (png != nullptr) throw std::logic_error("png_writer::begin called twice");
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    if (png == nullptr) {
        library_message = "libpng could not start";
        fail();
    }
    info = png_create_info_struct(png);
    if (info == nullptr) {
        library_message = "libpng could not start";
        fail();
    }
    png_set_write_fn(png, this, write_bytes, flush_bytes);

    const bool written = call_libpng(png, [&] {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
    });
    if (!written) fail();

    row_bytes = 3 * static_cast<std::size_t>(width);
    row.reserve(row_bytes);
    rows_left = height;
}

void png_writer::pixel(const vec3& average) {
    // rows_left is also 0 before begin, so a pixel that comes too early is refused here too.
    if (rows_left == 0) throw std::logic_error("png_writer: a pixel beyond the picture's last");
    const quantized_color values = quantize(average);
    for (const int value : {values.red, values.green, values.blue})
        row.push_back(static_cast<png_byte>(value));
    // For a width of 2, row_bytes is 6: the first pixel returns here and the second sends the row.
    if (row.size() < row_bytes) return;

    png_bytep const data = row.data();
    if (!call_libpng(png, [&] { png_write_row(png, data); })) fail();
    row.clear();
    --rows_left;
}

void png_writer::end() {
    if (png == nullptr || rows_left != 0 || !row.empty())
        throw std::logic_error("png_writer: the picture ended before its last pixel");
    if (!call_libpng(png, [&] { png_write_end(png, info); })) fail();
    // Cleared so that an errno left by an earlier call is not blamed on this flush.
    errno = 0;
    out.flush();
    if (!out) {
        write_errno = errno;
        fail();
    }
}

void png_writer::write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* const self = static_cast<png_writer*>(png_get_io_ptr(png));
    errno = 0;
    self->out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!self->out) {
        // EIO stands in when the stream set no errno, so write_errno is not 0 after a failed write
        // and fail reports it rather than the text given to png_error.
        self->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void png_writer::flush_bytes(png_structp png) {
    auto* const self = static_cast<png_writer*>(png_get_io_ptr(png));
    errno = 0;
    self->out.flush();
    if (!self->out) {
        self->write_errno = errno != 0 ? errno : EIO;
        png_error(png, "flush failed");
    }
}

void png_writer::on_error(png_structp png, png_const_charp message) {
    auto* const self = static_cast<png_writer*>(png_get_error_ptr(png));
    if (self->library_message.empty()) self->library_message = message;
    // libpng requires that an error handler does not return to it.
    png_longjmp(png, 1);
}

// libpng warns of nothing that this writer's fixed settings can cause.
void png_writer::on_warning(png_structp, png_const_charp) {}

void png_writer::fail() const {
    std::string what = "cannot write the image to " + destination + ": ";
    what += write_errno != 0 ? std::strerror(write_errno) : library_message;
    throw output_error(what);
}
