#include "render/tile_candidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "accel/candidate_answer.h"
#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "draw_script.h"
#include "random/random.h"
#include "render/camera.h"

// Every primary ray of a pixel, asked against its tile's candidates only,
// must get the list's answer: the tiles' bundles must hold every ray that
// camera::get_ray can make.

namespace {

const double inf = std::numeric_limits<double>::infinity();

// The draws that put the jitter at -0.5 and just under 0.5.
constexpr double lowest = 0.0, highest = 2147483647 / 2147483648.0;

// The draw that random_double(-1, 1) turns into about x.
double draw_for_signed(double x) {
    return static_cast<int>((x + 1) / 2 * 2147483648.0) / 2147483648.0;
}

struct camera_case {
    const char* name;
    void (*adjust)(camera&);
};

// The demonstration camera, and variations on it that widen the bundles.
const camera_case camera_cases[] = {
    {"the demonstration camera", [](camera&) {}},
    {"a wide lens", [](camera& c) { c.defocus_cone_angle = 20; }},
    {"no depth of field", [](camera& c) { c.defocus_cone_angle = 0; }},
    {"close focus, wide view",
     [](camera& c) {
         c.focus_distance = 2;
         c.vertical_fov = 70;
         c.defocus_cone_angle = 30;
     }},
    {"looking down from above", [](camera& c) {
         c.eye = vec3(0.5, 6, 0.3);
         c.target = vec3(0, 0, 0);
         c.up = vec3(0, 0, -1);
         c.focus_distance = 6;
         c.defocus_cone_angle = 5;
     }}};

TEST(tile_candidates, every_primary_ray_gets_the_list_s_answer) {
    hittable_list world;
    restart_random_sequence();
    build_demo_scene(world);
    const sphere_grid grid(world);
    ASSERT_TRUE(grid.accelerated());
    for (const camera_case& c : camera_cases) {
        SCOPED_TRACE(c.name);
        camera cam;
        configure_demo_camera(cam);
        cam.image_width = 64;
        c.adjust(cam);
        cam.initialize();
        tile_candidates tiles(cam.primary_rays(), grid);
        const interval range(0.001, inf);
        std::size_t failures = 0, hits = 0, rays = 0;
        auto check = [&](const bundle_candidates& candidates, const ray& r, int i, int j) {
            ++rays;
            hit_record rec;
            hits += world.hit(r, range, rec);
            const auto verdict = same_answer_among(world, grid, candidates, r, range);
            if (!verdict) {
                ++failures;
                ADD_FAILURE() << "pixel (" << i << ", " << j << "): " << verdict.message();
            }
        };
        for (int j = 0; j < cam.image_height && failures < 10; ++j) {
            for (int i = 0; i < cam.image_width && failures < 10; ++i) {
                const bundle_candidates* candidates = tiles.for_pixel(i, j);
                ASSERT_NE(candidates, nullptr);
                // rays as the renderer draws them
                for (int sample = 0; sample < 6; ++sample)
                    check(*candidates, cam.get_ray(i, j), i, j);
                // the pixel's corners, each from a point on the rim of the lens
                for (int corner = 0; corner < 4; ++corner) {
                    const double angle = 0.7 * (i + 3 * j + corner);
                    const scripted_draws draws{
                        corner % 2 == 0 ? lowest : highest,                 // jitter y
                        corner / 2 == 0 ? lowest : highest,                 // and x
                        draw_for_signed(std::sin(angle) * (1 - 0x1p-24)),   // the lens's y
                        draw_for_signed(std::cos(angle) * (1 - 0x1p-24))};  // and x
                    check(*candidates, cam.get_ray(i, j), i, j);
                }
            }
        }
        EXPECT_GT(hits, rays / 4);
    }
}

// Cameras the tiles cannot serve leave the primary rays to the world: a
// geometry that is not finite, and images so large that a band would hold
// too many tiles (and whose pixel indices, summed, would overflow an int).
TEST(tile_candidates, leave_what_they_cannot_bound_to_the_grid) {
    hittable_list world;
    restart_random_sequence();
    build_demo_scene(world);
    const sphere_grid grid(world);
    const struct {
        const char* name;
        void (*adjust)(camera&);
        int i, j;  // a pixel to ask about
    } cases[] = {
        {"eye on the target", [](camera& c) { c.target = c.eye; }, 0, 0},
        {"defocus angle not a number",
         [](camera& c) { c.defocus_cone_angle = std::numeric_limits<double>::quiet_NaN(); }, 0, 0},
        {"the widest image",
         [](camera& c) {
             c.image_width = std::numeric_limits<int>::max();
             c.aspect_ratio = 1e12;
         },
         std::numeric_limits<int>::max() - 1, 0},
        {"the tallest image",
         [](camera& c) {
             c.image_width = 2;
             c.aspect_ratio = 1e-12;
         },
         1, std::numeric_limits<int>::max() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera cam;
        configure_demo_camera(cam);
        c.adjust(cam);
        cam.initialize();
        tile_candidates tiles(cam.primary_rays(), grid);
        EXPECT_EQ(tiles.for_pixel(c.i, c.j), nullptr);
    }
}

}  // namespace
