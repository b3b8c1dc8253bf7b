/*
 * Encodes the whole picture into memory with libpng's simplified interface, then writes the
 * finished bytes out through output_file. A picture too large or an encoding that libpng refuses
 * ends in fail, which throws output_error.
 */
#include "pictures/png_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "files/output_file.h"
#include "render/output_error.h"

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& cause) {
    throw output_error("cannot write the image to " + path + ": " + cause);
}

}  // namespace

void write_png_file(const rgb_picture& picture, const std::string& path) {
    // libpng's simplified interface takes 32-bit sizes, and its row stride
    // is a signed int: larger pictures are refused rather than cut.
    if (picture.width > 0x7fffffff / 3 || picture.height > 0x7fffffff)
        fail(path, "the picture is too large for PNG");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;

    // With no buffer given, libpng only works out how many bytes the encoding takes; the second
    // call fills a buffer of that size.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.values.data(), 0, nullptr))
        fail(path, image.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.values.data(), 0,
                                   nullptr))
        fail(path, image.message);

    // Opened only after the encoding has succeeded, so a libpng failure throws before the output
    // file is touched.
    output_file file(path);
    file.stream().write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(size));
    file.commit();
}
