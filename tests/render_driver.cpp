// Renders the demonstration scene through the demonstration camera at a
// reduced size, for builds too slow for the full picture (sanitizers,
// emulation). The code path is the program's own; only the size, the sample
// count and the bounce limit differ.
//
//   render_driver [--raw] [width [samples [bounces]]]     defaults: 120 4 8
//
// With --raw it writes, instead of the image, every pixel's averaged colour
// before gamma and quantisation as three hexadecimal floats, so that two
// builds can be compared to the last bit rather than to the 8 bits that a
// pixel keeps.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "demo_scene.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "scene/sphere_grid.h"

#ifndef MINIPATH_PLAIN_LIST
#define MINIPATH_PLAIN_LIST 0
#endif

namespace {

// The render loop's arithmetic, written out so that the averages can be
// printed: the same draws in the same order as camera::render.
void write_raw(camera& cam, const hittable& scene) {
    cam.initialize();
    for (int j = 0; j < cam.image_height; ++j) {
        for (int i = 0; i < cam.image_width; ++i) {
            vec3 color_sum(0, 0, 0);
            for (int sample = 0; sample < cam.samples_per_pixel; ++sample) {
                const ray r = cam.get_ray(i, j);
                color_sum += cam.ray_color(r, cam.max_bounces, scene);
            }
            const vec3 average = cam.sample_weight * color_sum;
            std::printf("%a %a %a\n", average.x(), average.y(), average.z());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool raw = argc > 1 && std::strcmp(argv[1], "--raw") == 0;
    if (raw) {
        --argc;
        ++argv;
    }
    const int width = argc > 1 ? std::atoi(argv[1]) : 120;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 4;
    const int bounces = argc > 3 ? std::atoi(argv[3]) : 8;

    hittable_list world;
    const demo_materials materials = build_demo_scene(world);

    camera cam;
    configure_demo_camera(cam);
    cam.image_width = width;
    cam.samples_per_pixel = samples;
    cam.max_bounces = bounces;

#if MINIPATH_PLAIN_LIST
    const hittable& scene = world;
#else
    const sphere_grid accelerated(world);
    const hittable& scene = accelerated;
#endif

    if (raw) {
        write_raw(cam, scene);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    try {
        cam.render(scene);
    } catch (const output_error& error) {
        std::clog << "\nrender_driver: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
