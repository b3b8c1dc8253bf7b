// A sink that keeps each pixel's spread is given the very averages that a
// sink without it gets, bit for bit, and beside them the sums of the
// samples' squared colours, added in sample order: on one thread through
// camera::render's loop, and through the parallel render's chain, whose
// samples may come from the helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/random.h"
#include "render/camera.h"
#include "render/parallel_render.h"
#include "render/pixel_sink.h"
#include "render/render_loop.h"
#include "scene/hittable_list.h"

namespace {

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void append_bits(std::vector<std::uint64_t>& to, const vec3& v) {
    for (int c = 0; c < 3; ++c) to.push_back(bits_of(v[c]));
}

// Each pixel's average, as bits; and with the spread kept, its sum of
// squares too.
class recorded_pixels final : public pixel_sink {
public:
    explicit recorded_pixels(bool keep) : keep_spread(keep) {}
    void begin(int, int) override {}
    bool keeps_spread() const override { return keep_spread; }
    void pixel(const vec3& average) override {
        ++plain_pixels;
        append_bits(averages, average);
    }
    void pixel_with_spread(const vec3& average, const vec3& sum_of_squares) override {
        append_bits(averages, average);
        append_bits(squares, sum_of_squares);
    }
    void end() override { ended = true; }

    const bool keep_spread;
    std::vector<std::uint64_t> averages, squares;
    int plain_pixels = 0;
    bool ended = false;
};

// The demonstration, reduced, from the sequence's first value, as the
// program builds it: the scene takes the first draws, then the render.
struct reduced_scene {
    reduced_scene() {
        restart_random_sequence();
        build_demo_scene(world);
        configure_demo_camera(cam);
        cam.image_width = 24;
        cam.samples_per_pixel = 5;
        cam.max_bounces = 6;
        grid = std::make_unique<sphere_grid>(world);
    }
    hittable_list world;
    camera cam;
    std::unique_ptr<sphere_grid> grid;
};

// Every sample's colour, taken from the plain source in the loop's order,
// and each pixel's sums formed here: the colours one by one, and their
// squares one by one.
struct expected_pixels {
    std::vector<std::uint64_t> averages, squares;
};
expected_pixels replayed() {
    reduced_scene scene;
    scene.cam.initialize();
    estimated_samples<> source(scene.cam, *scene.grid);
    expected_pixels expected;
    for (int j = 0; j < scene.cam.image_height; ++j) {
        for (int i = 0; i < scene.cam.image_width; ++i) {
            source.enter_pixel(i, j);
            vec3 sum(0, 0, 0), squares(0, 0, 0);
            for (int s = 0; s < scene.cam.samples_per_pixel; ++s) {
                const vec3 color = source.sample(s);
                sum += color;
                squares += color * color;
            }
            source.leave_pixel();
            append_bits(expected.averages, scene.cam.sample_weight * sum);
            append_bits(expected.squares, squares);
        }
    }
    return expected;
}

TEST(pixel_spread, keeps_the_averages_and_adds_the_squares_in_order) {
    const expected_pixels expected = replayed();
    ASSERT_EQ(expected.averages.size(), 3u * 24 * 13);

    reduced_scene plain_scene;
    recorded_pixels plain(false);
    std::ostringstream plain_log;
    plain_scene.cam.render(*plain_scene.grid, plain, plain_log);
    ASSERT_EQ(plain.averages, expected.averages) << "the replay is the render's own";
    EXPECT_EQ(plain.squares.size(), 0u);

    // 0: camera::render's loop; otherwise render_in_parallel on that many threads.
    for (const int threads : {0, 1, 4}) {
        SCOPED_TRACE(threads == 0 ? "camera::render" : "render_in_parallel");
        SCOPED_TRACE(threads);
        reduced_scene scene;
        recorded_pixels kept(true);
        std::ostringstream log;
        if (threads == 0) {
            scene.cam.render(*scene.grid, kept, log);
        } else {
            parallel_settings settings;
            settings.threads = threads;
            render_in_parallel(scene.cam, *scene.grid, kept, log, settings);
        }
        EXPECT_TRUE(kept.ended);
        EXPECT_EQ(kept.plain_pixels, 0) << "every pixel with its spread";
        EXPECT_EQ(kept.averages, plain.averages);
        EXPECT_EQ(kept.squares, expected.squares);
        EXPECT_EQ(log.str(), plain_log.str());
    }
}

}  // namespace
