// A render whose output fails ends at the failed write: not one pixel more
// reaches the writer, on one thread or on eight. The chain alone computes
// the picture's pixels and hands each to the sink as soon as it is done, so
// a pixel handed after the failure is one computed after it.
//
// The render is the demonstration's through the sinks that render stacks
// (watched_sink over the PPM or PNG writer, onto a stream or an
// output_file), with two samples a pixel instead of fifty, for speed: the
// pixels' order and the writers' buffering are the same.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <iostream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "command_line/demonstration.h"
#include "command_line/progress_meter.h"
#include "files/output_file.h"
#include "files/watched_sink.h"
#include "pictures/png_writer.h"
#include "render/output_error.h"
#include "render/parallel_render.h"
#include "render/ppm_writer.h"

namespace {

// Takes `capacity` bytes, then fails every write, as a disk that fills up.
class filling_buffer final : public std::streambuf {
public:
    explicit filling_buffer(std::size_t capacity) : left(capacity) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        if (left == 0) {
            errno = ENOSPC;
            return traits_type::eof();
        }
        --left;
        return ch;
    }

private:
    std::size_t left;
};

// Outermost, where render puts its own pass-through sink: counts the pixels
// handed on, and those handed on once the stream had a failed write.
class counting_sink final : public pixel_sink {
public:
    counting_sink(pixel_sink& writer, const std::ostream& stream) : inner(writer), out(stream) {}

    void begin(int width, int height) override { inner.begin(width, height); }
    void pixel(const vec3& average) override {
        if (out.fail()) ++handed_after_failure;
        ++handed;
        inner.pixel(average);
    }
    void end() override {
        ended = true;
        inner.end();
    }

    long long handed = 0;
    long long handed_after_failure = 0;
    bool ended = false;

private:
    pixel_sink& inner;
    const std::ostream& out;
};

enum class destination { first_write_fails, fills_after_200_kb, full_device };

struct failed_write_case {
    const char* label;
    bool png;
    destination where;
    int threads;
};

void PrintTo(const failed_write_case& c, std::ostream* out) { *out << c.label; }

class render_failed_write : public ::testing::TestWithParam<failed_write_case> {};

TEST_P(render_failed_write, hands_no_pixel_on_after_the_failed_write) {
    const failed_write_case& c = GetParam();
    demonstration demo;
    demo.cam.samples_per_pixel = 2;

    filling_buffer filling(c.where == destination::first_write_fails ? 0 : 200000);
    std::ostream filling_stream(&filling);
    std::optional<output_file> device;
    if (c.where == destination::full_device) device.emplace("/dev/full");
    std::ostream& stream = device ? device->stream() : filling_stream;

    progress_meter meter(progress_style::none, std::cerr, demo.cam.samples_per_pixel);
    ppm_writer ppm(stream, "the test's stream");
    png_writer png(stream, "the test's stream");
    watched_sink watched(c.png ? static_cast<pixel_sink&>(png) : ppm, meter);
    counting_sink counted(watched, stream);
    std::ostream discarded(nullptr);
    parallel_settings settings;
    settings.threads = c.threads;

    std::string failure;
    try {
        render_in_parallel(demo.cam, demo.accelerated, counted, discarded, settings);
    } catch (const output_error& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "cannot write the image to the test's stream: No space left on device");
    EXPECT_TRUE(stream.fail());
    // On eight threads too: the sink's throw leaves the chain's loop at
    // once, and the helpers are stopped and joined before it reaches here;
    // what they had traced ahead is dropped, never handed on.
    EXPECT_EQ(counted.handed_after_failure, 0) << "of " << counted.handed << " pixels handed";
    EXPECT_FALSE(counted.ended);

    const long long pixels = static_cast<long long>(demo.cam.image_width) * demo.cam.image_height;
    if (c.where == destination::first_write_fails) {
        // The header is the first write of either format.
        EXPECT_EQ(counted.handed, 0);
    } else {
        // The failure came among the pixels, not at the end: the test
        // would show pixels handed on after it.
        EXPECT_GT(counted.handed, 0);
        EXPECT_LT(counted.handed, pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, render_failed_write,
    ::testing::Values(
        failed_write_case{"ppm_first_write_fails_1_thread", false, destination::first_write_fails,
                          1},
        failed_write_case{"ppm_first_write_fails_8_threads", false, destination::first_write_fails,
                          8},
        failed_write_case{"png_first_write_fails_1_thread", true, destination::first_write_fails,
                          1},
        failed_write_case{"png_first_write_fails_8_threads", true, destination::first_write_fails,
                          8},
        failed_write_case{"ppm_fills_1_thread", false, destination::fills_after_200_kb, 1},
        failed_write_case{"ppm_fills_8_threads", false, destination::fills_after_200_kb, 8},
        // zlib holds some rows before libpng's first write of the pixels.
        failed_write_case{"png_fills_1_thread", true, destination::fills_after_200_kb, 1},
        failed_write_case{"png_fills_8_threads", true, destination::fills_after_200_kb, 8},
        // The file as render opens it, with its 64 KiB buffer.
        failed_write_case{"ppm_dev_full_1_thread", false, destination::full_device, 1},
        failed_write_case{"ppm_dev_full_8_threads", false, destination::full_device, 8},
        failed_write_case{"png_dev_full_1_thread", true, destination::full_device, 1},
        failed_write_case{"png_dev_full_8_threads", true, destination::full_device, 8}),
    [](const ::testing::TestParamInfo<failed_write_case>& param_info) {
        return std::string(param_info.param.label);
    });

}  // namespace
