#include "render/parallel_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/every_way_of_drawing.h"
#include "random/random.h"
#include "random/sampling.h"
#include "random/shared_random_stream.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "render/pixel_sink.h"
#include "scene/hittable_list.h"

namespace {

// Every pixel's average, as bits, and the order in which they came.
class averages final : public pixel_sink {
public:
    void begin(int w, int h) override {
        width = w;
        height = h;
    }
    void pixel(const vec3& average) override {
        for (int c = 0; c < 3; ++c) {
            std::uint64_t bits;
            const double value = average[c];
            std::memcpy(&bits, &value, sizeof bits);
            values.push_back(bits);
        }
    }
    void end() override { ended = true; }

    int width = 0, height = 0;
    bool ended = false;
    std::vector<std::uint64_t> values;
};

// A sink that fails at one pixel, as a full disk would.
class failing_sink final : public pixel_sink {
public:
    explicit failing_sink(int at) : fail_at(at) {}
    void begin(int, int) override {}
    void pixel(const vec3&) override {
        if (++pixels == fail_at)
            throw output_error("cannot write the image: No space left on device");
    }
    void end() override { ended = true; }

    int pixels = 0;  // handed on, the failed one included
    bool ended = false;

private:
    int fail_at;
};

struct render_result {
    averages pixels;
    std::string log;
    parallel_stats stats;
};

// The demonstration, reduced, from the sequence's first value: the scene
// takes the first draws, as in the program, then the render.
struct reduced_demonstration {
    explicit reduced_demonstration(int width = 48, int samples = 6) {
        restart_random_sequence();
        build_demo_scene(world);
        configure_demo_camera(cam);
        cam.image_width = width;
        cam.samples_per_pixel = samples;
        cam.max_bounces = 8;
        grid = std::make_unique<sphere_grid>(world);
    }

    render_result serial() {
        render_result r;
        std::ostringstream log;
        cam.render(*grid, r.pixels, log);
        r.log = log.str();
        return r;
    }

    render_result parallel(const parallel_settings& settings) {
        render_result r;
        std::ostringstream log;
        r.stats = render_in_parallel(cam, *grid, r.pixels, log, settings);
        r.log = log.str();
        return r;
    }

    hittable_list world;
    camera cam;
    std::unique_ptr<sphere_grid> grid;
};

parallel_settings on(int threads, std::function<void()> pause = {}) {
    parallel_settings settings;
    settings.threads = threads;
    settings.helper_pause = std::move(pause);
    return settings;
}

// One picture with the copy of rand and one with rand itself (which the
// stream's maker then calls): every thread count gives the serial bits and
// the same progress text. With the copy of rand, the sequence ends where the
// serial render leaves it.
TEST(render_in_parallel, every_thread_count_gives_the_serial_pixels) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "copy of rand" : "rand itself");
        allow_fast_random(fast);
        const render_result expected = reduced_demonstration().serial();
        const std::uint64_t serial_end = random_values_taken();
        ASSERT_TRUE(expected.pixels.ended);
        for (const int threads : {1, 2, 3, 4, 7, 16, 64}) {
            SCOPED_TRACE(threads);
            reduced_demonstration demo;
            const render_result got = demo.parallel(on(threads));
            EXPECT_EQ(got.pixels.values, expected.pixels.values);
            EXPECT_EQ(got.pixels.width, expected.pixels.width);
            EXPECT_EQ(got.pixels.height, expected.pixels.height);
            EXPECT_TRUE(got.pixels.ended);
            EXPECT_EQ(got.log, expected.log);
            EXPECT_EQ(got.stats.samples, expected.pixels.values.size() / 3 * 6);
            EXPECT_LE(got.stats.reused, got.stats.samples);
            if (fast) {
                EXPECT_EQ(random_values_taken(), serial_end);
            }
        }
    }
    allow_fast_random(true);
}

// Helpers that stall at random moments, for random times, in every place
// where they may wait or trace, under several schedules, with the copy of
// rand and with rand itself, on a picture of more pixels than the render has
// slots and with a ring of the stream that wraps many times: the helpers'
// work then arrives late, early or not at all, slots and blocks are taken
// over while stalled helpers still hold on to them, and the picture stays
// the serial one.
TEST(render_in_parallel, shaken_schedules_give_the_serial_pixels) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "copy of rand" : "rand itself");
        allow_fast_random(fast);
        const render_result expected = reduced_demonstration(64, 4).serial();
        for (unsigned schedule = 1; schedule <= 6; ++schedule) {
            SCOPED_TRACE(schedule);
            std::atomic<unsigned> seeds{schedule * 7919u};
            auto pause = [&seeds] {
                thread_local std::minstd_rand pick(seeds.fetch_add(1));
                const auto roll = pick() % 1000;
                if (roll < 3) {
                    std::this_thread::sleep_for(std::chrono::microseconds(pick() % 4000));
                } else if (roll < 60) {
                    std::this_thread::yield();
                }
            };
            reduced_demonstration demo(64, 4);
            parallel_settings settings = on(2 + static_cast<int>(schedule % 3) * 7, pause);
            settings.stream_blocks = 24;
            const render_result got = demo.parallel(settings);
            EXPECT_EQ(got.pixels.values, expected.pixels.values);
        }
    }
    allow_fast_random(true);
}

// The helpers do take part: on a picture large enough to get ahead, some
// samples are taken ready-made, and none beyond what the helpers traced.
TEST(render_in_parallel, helpers_do_take_part) {
    reduced_demonstration demo(120, 10);
    const render_result got = demo.parallel(on(4));
    EXPECT_GT(got.stats.reused, 0u);
    EXPECT_LE(got.stats.reused, got.stats.helper_samples);
    EXPECT_EQ(got.stats.chain_seconds, 0.0) << "not timed";
    EXPECT_EQ(got.stats.helper_seconds, 0.0) << "not timed";
}

// Timed, the figures hold the main thread's stretches of its own samples
// and every helper's time once the render returns (how long any took is
// not the test's to say).
TEST(render_in_parallel, timed_figures_cover_the_chain_and_every_helper) {
    const render_result expected = reduced_demonstration(120, 10).serial();
    reduced_demonstration demo(120, 10);
    parallel_settings settings = on(4);
    settings.timed = true;
    const render_result got = demo.parallel(settings);
    EXPECT_EQ(got.pixels.values, expected.pixels.values);
    EXPECT_GT(got.stats.chain_tracing_seconds, 0.0) << "the chain traces pixel 0 itself";
    ASSERT_GT(got.stats.helper_samples, 0u);
    EXPECT_GT(got.stats.helper_seconds, 0.0);
}

// ---- Slots taken over while read; degenerate widths and samples ---------

// With a few slots, a slot is taken over for a later pixel as soon as the
// chain is a few pixels past the first, and helpers that stall for long
// while tracing a piece find the chain far past their pixel: the next
// piece's slot, which a helper reads to see where its chain runs into the
// next one, is then rewritten for a later pixel while it is read. On two
// and three pieces a pixel, and under ThreadSanitizer, that is no data race,
// and the picture stays the serial one.
TEST(render_in_parallel, slots_taken_over_while_read_give_the_serial_pixels) {
    const render_result expected = reduced_demonstration(32, 12).serial();
    for (const int threads : {7, 11}) {
        for (unsigned schedule = 1; schedule <= 3; ++schedule) {
            SCOPED_TRACE(testing::Message() << threads << " threads, schedule " << schedule);
            std::atomic<unsigned> seeds{schedule * 104729u};
            auto pause = [&seeds] {
                thread_local std::minstd_rand pick(seeds.fetch_add(1));
                const auto roll = pick() % 1000;
                if (roll < 20) {
                    std::this_thread::sleep_for(std::chrono::microseconds(pick() % 3000));
                } else if (roll < 200) {
                    std::this_thread::yield();
                }
            };
            reduced_demonstration demo(32, 12);
            parallel_settings settings = on(threads, pause);
            settings.pixel_slots = 4;
            const render_result got = demo.parallel(settings);
            EXPECT_EQ(got.pixels.values, expected.pixels.values);
        }
    }
}

// Widths and samples a pixel that leave nothing, or next to nothing, to
// trace: on any thread count, the sink gets the serial loop's size, pixels
// and end, the progress text is its text, and the figures count the samples
// that the picture has (none for a width or samples of 0 or less).
TEST(render_in_parallel, degenerate_widths_and_samples_render_as_the_serial_loop) {
    for (const int width : {-5, 0, 1, 7}) {
        for (const int samples : {-3, 0, 1}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", samples " << samples);
            const render_result expected = reduced_demonstration(width, samples).serial();
            ASSERT_TRUE(expected.pixels.ended);
            const std::uint64_t picture_samples =
                static_cast<std::uint64_t>(std::max(width, 0)) *
                static_cast<std::uint64_t>(expected.pixels.height) *
                static_cast<std::uint64_t>(std::max(samples, 0));
            for (const int threads : {1, 2, 4}) {
                SCOPED_TRACE(threads);
                reduced_demonstration demo(width, samples);
                const render_result got = demo.parallel(on(threads));
                EXPECT_EQ(got.pixels.width, expected.pixels.width);
                EXPECT_EQ(got.pixels.height, expected.pixels.height);
                EXPECT_EQ(got.pixels.values, expected.pixels.values);
                EXPECT_TRUE(got.pixels.ended);
                EXPECT_EQ(got.log, expected.log);
                EXPECT_EQ(got.stats.samples, picture_samples);
                EXPECT_LE(got.stats.reused, got.stats.samples);
            }
        }
    }
}

// ---- end of the block on slots taken over and degenerate settings --------

// A failure to write, from the calling thread's sink, and an exception in a
// helper both end the render: the first is thrown here once every thread is
// joined. The chain hands on no pixel after the failed one, and no helper
// traces anything once the throw has reached the caller.
TEST(render_in_parallel, a_failure_in_any_thread_ends_every_thread) {
    {
        std::atomic<bool> returned{false};
        std::atomic<int> traced_after{0};
        auto pause = [&] {
            if (returned.load()) traced_after.fetch_add(1);
        };
        reduced_demonstration demo(120, 10);
        failing_sink out(300);
        std::ostringstream log;
        EXPECT_THROW(render_in_parallel(demo.cam, *demo.grid, out, log, on(8, pause)),
                     output_error);
        returned.store(true);
        EXPECT_EQ(out.pixels, 300);
        EXPECT_FALSE(out.ended);
        // A helper left running would pause again within a sample's time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(traced_after.load(), 0);
    }
    {
        struct helper_failure : std::runtime_error {
            using std::runtime_error::runtime_error;
        };
        std::atomic<int> pauses{0};
        auto pause = [&pauses] {
            if (pauses.fetch_add(1) == 1000) throw helper_failure("a helper failed");
        };
        // The main thread waits at pixel 100 until the helper has failed
        // (its thousandth pause), so that the failure comes before the
        // picture ends however the threads are scheduled, then gives it
        // time to stop the render.
        class waiting_sink final : public pixel_sink {
        public:
            explicit waiting_sink(const std::atomic<int>& p) : pauses(p) {}
            void begin(int, int) override {}
            void pixel(const vec3&) override {
                if (++pixels != 100) return;
                while (pauses.load() <= 1000) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            void end() override { ended = true; }
            bool ended = false;

        private:
            const std::atomic<int>& pauses;
            int pixels = 0;
        };
        reduced_demonstration demo(120, 10);
        waiting_sink out(pauses);
        std::ostringstream log;
        EXPECT_THROW(render_in_parallel(demo.cam, *demo.grid, out, log, on(3, pause)),
                     helper_failure);
        EXPECT_FALSE(out.ended);
    }
}

// The next draws of the sequence, made every way the program draws (one at
// a time, two at once, and the samplers that look ahead), as bits.
std::vector<std::uint64_t> next_draws() {
    const std::vector<double> made = draws_made_every_way(200);
    std::vector<std::uint64_t> bits(made.size());
    std::memcpy(bits.data(), made.data(), made.size() * sizeof made[0]);
    return bits;
}

// With the copy of rand, a render on many threads leaves the sequence
// exactly where the serial render does: the same count of values taken and
// the same draws after it, bit for bit. From starts on a block's boundary
// and inside one, with the stream's ring small (so that it wraps and the
// maker runs close behind the chain's end) and at its default size (so that
// the maker may be far ahead). On many threads the last samples are often
// the helpers', which the chain takes without drawing.
TEST(render_in_parallel, the_copy_of_rand_ends_where_the_serial_render_leaves_it) {
    allow_fast_random(true);
    if (!random_uses_fast_path()) GTEST_SKIP() << "no copy of rand on this C library";
    for (const int extra : {0, 1, 255, 700}) {
        SCOPED_TRACE(testing::Message() << extra << " values drawn before the render");
        reduced_demonstration serial(40, 5);
        for (int k = 0; k < extra; ++k) (void)next_random_value();
        const std::uint64_t start = random_values_taken();
        const render_result expected = serial.serial();
        const std::uint64_t serial_end = random_values_taken();
        ASSERT_GT(serial_end, start);
        const std::vector<std::uint64_t> expected_draws = next_draws();
        for (const int threads : {2, 4, 8, 16}) {
            for (const std::size_t blocks : {std::size_t{3}, std::size_t{0}}) {
                SCOPED_TRACE(testing::Message()
                             << threads << " threads, " << blocks << " stream blocks");
                reduced_demonstration demo(40, 5);
                for (int k = 0; k < extra; ++k) (void)next_random_value();
                ASSERT_EQ(random_values_taken(), start);
                parallel_settings settings = on(threads);
                settings.stream_blocks = blocks;
                const render_result got = demo.parallel(settings);
                EXPECT_EQ(got.pixels.values, expected.pixels.values);
                EXPECT_EQ(random_values_taken(), serial_end);
                EXPECT_EQ(next_draws(), expected_draws);
            }
        }
    }
}

// rand itself cannot be put back: after a render on many threads it stands
// where the stream's maker stopped, a whole number of blocks from the
// render's start, not before the serial render's end and not more than the
// stream's capacity beyond it; random_values_taken() says where, and the
// next draws are rand's values from there on.
TEST(render_in_parallel, rand_itself_ends_within_the_stream_capacity_of_the_serial_end) {
    allow_fast_random(false);
    reduced_demonstration serial(40, 5);
    const std::uint64_t start = random_values_taken();
    (void)serial.serial();
    const std::uint64_t serial_end = random_values_taken();
    ASSERT_GT(serial_end, start);
    for (const int threads : {2, 4, 8}) {
        for (const std::size_t blocks : {std::size_t{3}, std::size_t{0}}) {
            SCOPED_TRACE(testing::Message()
                         << threads << " threads, " << blocks << " stream blocks");
            const std::uint64_t capacity =
                (blocks != 0 ? blocks : shared_random_stream::default_capacity) *
                block_source::size;
            reduced_demonstration demo(40, 5);
            ASSERT_EQ(random_values_taken(), start);
            parallel_settings settings = on(threads);
            settings.stream_blocks = blocks;
            (void)demo.parallel(settings);
            const std::uint64_t end = random_values_taken();
            EXPECT_GE(end, serial_end);
            EXPECT_LE(end, serial_end + capacity);
            EXPECT_EQ((end - start) % block_source::size, 0u);
            std::vector<int> drawn(1000);
            for (int& value : drawn) value = next_random_value();
            std::srand(1);
            for (std::uint64_t k = 0; k < end; ++k) (void)std::rand();
            for (std::size_t k = 0; k < drawn.size(); ++k)
                ASSERT_EQ(drawn[k], std::rand()) << "value " << k << " after the render";
        }
    }
    allow_fast_random(true);
}

}  // namespace
