// The difference picture's PNG holds its very values, 8-bit RGB, and is
// written whole or not at all: no temporary file is left either way.

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "pictures/png_file.h"
#include "render/output_error.h"
#include "scratch_folder.h"

namespace {

using compare_png_file = scratch_folder;

// The values are fixed by the sizes alone. As 7919 is 239 modulo 256, a row starts 0, 239, 222,
// 205, 188, and k / 5 then adds one more, giving 172 at k = 5. Neighbouring samples differ, so
// swapped channels or shifted rows would show.
rgb_picture noise(std::size_t width, std::size_t height) {
    rgb_picture picture;
    picture.width = width;
    picture.height = height;
    for (std::size_t k = 0; k < 3 * width * height; ++k)
        picture.values.push_back(static_cast<std::uint8_t>((k * 7919 + k / 5) % 256));
    return picture;
}

TEST_F(compare_png_file, holds_the_values) {
    // At 13 x 7 a row is 39 bytes, no multiple of 4, so row padding would show. Every size goes to
    // the same name, so the later ones replace a file.
    for (const auto& [width, height] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {13, 7}, {1200, 675}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const rgb_picture picture = noise(width, height);
        const std::string file = path("difference.png");
        write_png_file(picture, file);

        // libpng wants the structure zeroed and its version set before the read begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        // Checked before decoding, while the format is still the file's own; PNG_IMAGE_SIZE
        // depends on it too.
        EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        std::vector<std::uint8_t> values(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means packed rows from the top, the layout of picture.values.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, values.data(), 0, nullptr))
            << image.message;
        EXPECT_TRUE(values == picture.values);
        EXPECT_EQ(names(), std::set<std::string>{"difference.png"});
    }
}

TEST_F(compare_png_file, replaces_a_file_or_leaves_nothing) {
    const std::string file = path("difference.png");
    write_file(file, "old");
    write_png_file(noise(4, 4), file);
    // A PNG's signature has a non-ASCII byte before these three letters.
    EXPECT_EQ(contents(file).substr(1, 3), "PNG");
    EXPECT_EQ(names(), std::set<std::string>{"difference.png"});

    const std::string missing = path("no such folder/difference.png");
    // Stays empty if nothing is thrown, which fails the comparison below.
    std::string message;
    try {
        write_png_file(noise(4, 4), missing);
    } catch (const output_error& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "cannot write the image to " + missing + ": " + std::strerror(ENOENT));
    EXPECT_EQ(names(), std::set<std::string>{"difference.png"});
}

}  // namespace
