// Renders the demonstration scene through the demonstration camera and the
// program's own render loop, at a size of one's choosing: for builds too slow
// for the full picture (sanitizers, emulation), and for comparing builds.
//
//   render_driver [--raw] [--grid | --straightforward | --two-wide] [--threads N]
//                 [--seed K] [width [samples [bounces]]]
//                                                   defaults: 120 4 8
//
// With --raw it writes, instead of the image, every pixel's averaged colour
// before gamma and quantisation as three hexadecimal floats, so that two
// builds can be compared to the last bit rather than to the 8 bits that a
// pixel keeps. --grid, the default, renders as the program does. With
// --straightforward every query asks the object list
// itself and every draw calls the C library's rand: the plain form
// of the program, which must give the same bytes. With --two-wide the grid
// asks its sphere groups two lanes a register even where the processor could
// take four. --threads N renders on N threads (render_in_parallel), which
// must give the same bytes, and reports its figures on standard error.
// --seed K (1 to 4294967295) draws the samples from the sequence that
// srand(K) starts, once the scene is built, as render --seed does.
// 1200 50 50 is the full demonstration picture.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/random.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "render/parallel_render.h"
#include "render/pixel_sink.h"
#include "render/ppm_writer.h"

namespace {

// Each pixel's average as three C99 hexadecimal floats, one pixel a line.
class raw_averages final : public pixel_sink {
public:
    void begin(int, int) override {}
    void pixel(const vec3& average) override {
        if (std::printf("%a %a %a\n", average.x(), average.y(), average.z()) < 0) fail();
    }
    void end() override {
        if (std::fflush(stdout) != 0) fail();
    }

private:
    [[noreturn]] static void fail() {
        throw output_error("cannot write the averages to standard output");
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool raw = false, straightforward = false, two_wide = false;
    int threads = 0;
    std::uint32_t seed = 0;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--raw") == 0) {
            raw = true;
        } else if (std::strcmp(argv[first], "--grid") == 0) {
            straightforward = false;
        } else if (std::strcmp(argv[first], "--straightforward") == 0) {
            straightforward = true;
        } else if (std::strcmp(argv[first], "--two-wide") == 0) {
            two_wide = true;
        } else if (std::strcmp(argv[first], "--threads") == 0 && first + 1 < argc) {
            threads = std::atoi(argv[++first]);
        } else if (std::strcmp(argv[first], "--seed") == 0 && first + 1 < argc) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++first], nullptr, 10));
        } else {
            std::fprintf(stderr, "render_driver: unknown option %s\n", argv[first]);
            return 2;
        }
    }
    const int width = first < argc ? std::atoi(argv[first]) : 120;
    const int samples = first + 1 < argc ? std::atoi(argv[first + 1]) : 4;
    const int bounces = first + 2 < argc ? std::atoi(argv[first + 2]) : 8;

    // Before the scene's draws, the first of the run.
    allow_fast_random(!straightforward);

    hittable_list world;
    const demo_materials materials = build_demo_scene(world);
    if (seed != 0) start_seeded_sequence(seed);

    camera cam;
    configure_demo_camera(cam);
    cam.image_width = width;
    cam.samples_per_pixel = samples;
    cam.max_bounces = bounces;

    const sphere_grid accelerated(world, two_wide ? group_lanes::two_wide : group_lanes::fastest);

    try {
        raw_averages averages;
        ppm_writer image(std::cout);
        pixel_sink& out = raw ? static_cast<pixel_sink&>(averages) : image;
        const world_interface& asked =
            straightforward ? static_cast<const world_interface&>(world) : accelerated;
        if (threads > 0) {
            parallel_settings settings;
            settings.threads = threads;
            settings.timed = true;
            const parallel_stats stats = render_in_parallel(cam, asked, out, std::clog, settings);
            std::fprintf(
                stderr, "reused %.4f, helper samples per sample %.3f, %.1f ns per reused sample\n",
                static_cast<double>(stats.reused) / static_cast<double>(stats.samples),
                static_cast<double>(stats.helper_samples) / static_cast<double>(stats.samples),
                stats.whole_pixels == 0
                    ? 0.0
                    : 1e9 * stats.whole_pixel_seconds /
                          static_cast<double>(stats.whole_pixels *
                                              static_cast<std::uint64_t>(samples)));
        } else {
            cam.render(asked, out, std::clog);
        }
    } catch (const output_error& error) {
        std::clog << "\nrender_driver: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
