// The PNG holds, for every pixel, the very values of the PPM, in the same
// order; and a stream that fails stops it with the cause.

#include "pictures/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "random/random.h"
#include "render/output_error.h"
#include "render/ppm_writer.h"

namespace {

// A picture of `width` by `height` pixels; every pixel is its own colour.
std::vector<vec3> picture_of(int width, int height, double (*channel)(int pixel, int component)) {
    std::vector<vec3> pixels;
    for (int p = 0; p < width * height; ++p)
        pixels.emplace_back(channel(p, 0), channel(p, 1), channel(p, 2));
    return pixels;
}

void render_into(pixel_sink& sink, int width, int height, const std::vector<vec3>& pixels) {
    sink.begin(width, height);
    for (const vec3& p : pixels) sink.pixel(p);
    sink.end();
}

// The channel values after the PPM's header, in file order.
std::vector<unsigned char> ppm_values(int width, int height, const std::vector<vec3>& pixels) {
    std::ostringstream text;
    ppm_writer ppm(text);
    render_into(ppm, width, height, pixels);
    std::istringstream in(text.str());
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    std::vector<unsigned char> values;
    for (int v; in >> v;) values.push_back(static_cast<unsigned char>(v));
    EXPECT_EQ(values.size(), 3u * static_cast<std::size_t>(width * height));
    return values;
}

struct decoded_png {
    png_uint_32 width = 0, height = 0, format = 0;
    std::vector<unsigned char> values;
};

decoded_png decode(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    decoded_png result;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return result;
    }
    result.width = image.width;
    result.height = image.height;
    result.format = image.format;  // the file's own, before any conversion
    image.format = PNG_FORMAT_RGB;
    result.values.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.values.data(), 0, nullptr))
        ADD_FAILURE() << "cannot decode: " << image.message;
    return result;
}

// Every path through the quantisation: below 0, NaN, 0, the gamma curve,
// the clamp at 0.999, beyond 1 and infinity, and the steps between values.
double edge_channel(int pixel, int component) {
    static const double edges[] = {-1.0,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   0.0,
                                   1e-300,
                                   std::pow(1.0 / 256, 2),
                                   std::nextafter(std::pow(1.0 / 256, 2), 0.0),
                                   0.25,
                                   0.5,
                                   std::pow(0.999, 2),
                                   std::nextafter(std::pow(0.999, 2), 1.0),
                                   1.0,
                                   7.5,
                                   std::numeric_limits<double>::infinity()};
    constexpr int count = sizeof edges / sizeof edges[0];
    return edges[(pixel * 5 + component * 3) % count];
}

double random_channel(int, int) { return random_double() * 1.2; }

struct picture_case {
    const char* label;
    int width, height;
    double (*channel)(int, int);
};

void PrintTo(const picture_case& c, std::ostream* out) { *out << c.label; }

class png_writer_values : public ::testing::TestWithParam<picture_case> {};

TEST_P(png_writer_values, equal_the_ppm_values) {
    const picture_case c = GetParam();
    const std::vector<vec3> pixels = picture_of(c.width, c.height, c.channel);

    std::ostringstream png_bytes;
    png_writer png(png_bytes, "test.png");
    render_into(png, c.width, c.height, pixels);

    const decoded_png decoded = decode(png_bytes.str());
    EXPECT_EQ(decoded.width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(decoded.height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ(decoded.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));  // 8-bit, colour, no alpha
    EXPECT_EQ(decoded.values, ppm_values(c.width, c.height, pixels));
}

INSTANTIATE_TEST_SUITE_P(pictures, png_writer_values,
                         ::testing::Values(picture_case{"edges_13_by_7", 13, 7, edge_channel},
                                           picture_case{"one_pixel", 1, 1, edge_channel},
                                           picture_case{"one_column", 1, 9, edge_channel},
                                           picture_case{"random_200_by_150", 200, 150,
                                                        random_channel}),
                         [](const auto& test) { return std::string(test.param.label); });

// Takes `room` bytes, then fails every write with ENOSPC, as a full disk does.
class filling_buffer final : public std::streambuf {
public:
    explicit filling_buffer(std::size_t bytes) : room(bytes) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        const auto wanted = static_cast<std::size_t>(count);
        if (wanted > room) {
            room = 0;
            errno = ENOSPC;
            return 0;
        }
        room -= wanted;
        return count;
    }
    int_type overflow(int_type ch) override {
        char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

private:
    std::size_t room;
};

// Noise does not compress, so libpng writes out while the rows come in and
// the failure must stop the picture before its end.
struct failure_case {
    const char* label;
    std::size_t room;
};

void PrintTo(const failure_case& c, std::ostream* out) { *out << c.label; }

class png_writer_failure : public ::testing::TestWithParam<failure_case> {};

TEST_P(png_writer_failure, stops_the_picture_with_the_cause) {
    constexpr int width = 300, height = 200;
    filling_buffer full(GetParam().room);
    std::ostream stream(&full);
    png_writer png(stream, "picture.png");
    int rows_taken = -1;  // -1: begin failed
    std::string message;
    try {
        png.begin(width, height);
        for (rows_taken = 0; rows_taken < height; ++rows_taken)
            for (int i = 0; i < width; ++i)
                png.pixel(vec3(random_double(), random_double(), random_double()));
        png.end();
    } catch (const output_error& error) {
        message = error.what();
    }
    EXPECT_EQ(message,
              std::string("cannot write the image to picture.png: ") + std::strerror(ENOSPC));
    EXPECT_LT(rows_taken, height);
}

INSTANTIATE_TEST_SUITE_P(rooms, png_writer_failure,
                         ::testing::Values(failure_case{"nothing", 0},  // the signature
                                           failure_case{"the_header",
                                                        40},  // within the first chunks
                                           failure_case{"some_rows", 60000}),  // in the image data
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
