// A stop signal ends the render at the next pixel: none is written after
// it, on one thread or many, whatever the machine's load. (The scripts'
// wall-clock bounds only guard against a render that would not stop.)

#include "files/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "command_line/demonstration.h"
#include "command_line/progress_meter.h"
#include "files/watched_sink.h"
#include "render/parallel_render.h"
#include "render/pixel_sink.h"

namespace {

// Counts the pixels that reach the picture's writer.
class counting_sink final : public pixel_sink {
public:
    void begin(int, int) override {}
    void pixel(const vec3&) override { ++pixels; }
    void end() override { ended = true; }

    long long pixels = 0;
    bool ended = false;
};

// Raises `signal_number` in the render's own thread as it hands on pixel
// `at` (counted from 0), as a Ctrl-C would arrive between two pixels, and
// counts every pixel that the render computes from then on.
class signalling_sink final : public pixel_sink {
public:
    signalling_sink(pixel_sink& writer, long long at, int signal_number)
        : inner(writer), signal_at(at), signal(signal_number) {}
    void begin(int width, int height) override { inner.begin(width, height); }
    void pixel(const vec3& average) override {
        if (pixels == signal_at) std::raise(signal);
        if (pixels >= signal_at) ++computed_after;
        ++pixels;
        inner.pixel(average);
    }
    void end() override { inner.end(); }

    long long computed_after = 0;

private:
    pixel_sink& inner;
    long long pixels = 0;
    const long long signal_at;
    const int signal;
};

// The pixel at which the signal comes, the signal, and the threads. Each
// case runs in a child process, since a noted signal stays noted.
struct stop_case {
    const char* label;
    long long at;
    int signal_number;
    int threads;
};

void PrintTo(const stop_case& c, std::ostream* out) { *out << c.label; }

class a_stop_signal : public testing::TestWithParam<stop_case> {};

// Exits with 0 when the render stopped at the pixel of the signal, having
// computed that pixel alone after it and written none from it on; with 1,
// saying what happened, otherwise.
[[noreturn]] void render_until_stopped(const stop_case& c) {
    install_stop_signals();
    demonstration demo;
    demo.cam.image_width = 40;
    demo.cam.samples_per_pixel = 4;
    demo.cam.max_bounces = 6;
    std::ostringstream meter_text, log;
    progress_meter meter(progress_style::none, meter_text, demo.cam.samples_per_pixel);
    counting_sink written;
    watched_sink watched(written, meter);
    signalling_sink sink(watched, c.at, c.signal_number);
    parallel_settings settings;
    settings.threads = c.threads;
    bool stopped = false;
    try {
        render_in_parallel(demo.cam, demo.accelerated, sink, log, settings);
    } catch (const render_stopped&) {
        stopped = true;
    }
    const bool as_expected = stopped && pending_stop_signal() == c.signal_number &&
                             sink.computed_after == 1 && written.pixels == c.at && !written.ended;
    if (!as_expected)
        std::cerr << "stopped " << stopped << ", signal " << pending_stop_signal()
                  << ", pixels computed from the signal on " << sink.computed_after << ", written "
                  << written.pixels << ", ended " << written.ended << '\n';
    std::exit(as_expected ? 0 : 1);
}

TEST_P(a_stop_signal, ends_the_render_at_the_next_pixel) {
    EXPECT_EXIT(render_until_stopped(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    cases, a_stop_signal,
    testing::Values(stop_case{"SIGINT before the first pixel, one thread", 0, SIGINT, 1},
                    stop_case{"SIGINT midway, one thread", 300, SIGINT, 1},
                    stop_case{"SIGTERM midway, eight threads", 300, SIGTERM, 8},
                    stop_case{"SIGPIPE at the last pixel, eight threads", 40 * 22 - 1, SIGPIPE, 8},
                    stop_case{"SIGINT midway, eight threads", 517, SIGINT, 8}));

}  // namespace
