// Camera settings that make no sense still give a complete image: the header,
// one progress line per row, one well-formed pixel line per pixel and the
// closing line. Run under the sanitizers, these renders also show that no
// setting leads to undefined behaviour, such as converting a double outside
// the range of int. Each case is rendered through the plain object list and
// through the sphere grid built over it, which must agree byte for byte:
// these are the rays (NaN, zero, enormous) that the grid hands back to the
// list or has to bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "accel/sphere_grid.h"
#include "draw_script.h"
#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "render/camera.h"
#include "render/captured_render.h"
#include "scene/hittable_list.h"
#include "scene/sphere.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// A ground, a mirror and a glass ball, all off the line of sight (0, 0, -1):
// a ray straight ahead from the origin sees the horizon.
hittable_list small_world() {
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, -100.5, -1), 100,
                                       std::make_shared<lambertian>(vec3(0.5, 0.5, 0.5))));
    world.add(std::make_shared<sphere>(vec3(1, 0, -2), 0.5,
                                       std::make_shared<metal>(vec3(0.8, 0.6, 0.2), 0.3)));
    world.add(std::make_shared<sphere>(vec3(-1, 0, -2), 0.5, std::make_shared<dielectric>(1.5)));
    return world;
}

// 3 × 2 pixels, 2 samples, 3 bounces, looking down -z from the origin.
camera small_camera() {
    camera cam;
    cam.image_width = 3;
    cam.aspect_ratio = 1.5;
    cam.samples_per_pixel = 2;
    cam.max_bounces = 3;
    return cam;
}

std::string expected_log(int height) {
    std::string log;
    for (int remaining = height; remaining >= 1; --remaining)
        log += "\rScanlines remaining: " + std::to_string(remaining) + " ";
    return log + "\rDone.                  \n";
}

// Checks the whole image: the exact header, then exactly width × height pixel
// lines of three plain decimals in 0..255 (none for a width of 0 or less), and
// nothing after them. Returns the pixel lines.
std::vector<std::string> pixel_lines(const std::string& image, int width, int height) {
    const std::string header =
        "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n 255\n";
    EXPECT_EQ(image.substr(0, header.size()), header);

    const std::string body = image.substr(std::min(header.size(), image.size()));
    EXPECT_TRUE(body.empty() || body.back() == '\n') << "the last pixel line is cut short";
    std::vector<std::string> lines;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const std::size_t expected =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(height);
    EXPECT_EQ(lines.size(), expected);

    static const std::regex channel_line(
        "(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5]) "
        "(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5]) "
        "(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, channel_line)) << "pixel line '" << line << "'";
    return lines;
}

using adjustment = void (*)(camera&);

struct degenerate_case {
    const char* why;
    adjustment adjust;
    int width;                // in the header
    int height;               // in the header, as derived (saturated, at least 1)
    const char* every_pixel;  // the line that every pixel must be, or nullptr if not fixed
    long draws;               // random draws of the whole render, or -1 if they depend on paths
};

// Not here: aspect 0 with a positive width, whose infinite quotient saturates
// to INT_MAX rows (camera_test checks the derived height); that picture is
// defined too, but far too large to render in a test.

// Every sample draws its two jitter values, whatever the settings make of them.
constexpr long jitter_only = 3 * 2 * 2 * 2;

// The view straight ahead is horizontal: sky blend 0.5 gives (0.75, 0.85, 1.0),
// whose square roots 0.866 and 0.922 give 221 and 236, and 1 clamps to 255.
constexpr const char* horizon = "221 236 255";

TEST(degenerate_settings, still_give_a_complete_image) {
    // One case a row: the formatter would spread each over several lines.
    // clang-format off
    const degenerate_case cases[] = {
        {"aspect 0 with width 0: the quotient 0 / 0 is NaN, one row of nothing",
         [](camera& c) { c.image_width = 0; c.aspect_ratio = 0.0; }, 0, 1, nullptr, 0},
        {"aspect 0 with a negative width: -infinity, one row of nothing",
         [](camera& c) { c.image_width = -3; c.aspect_ratio = 0.0; }, -3, 1, nullptr, 0},
        {"aspect -0: -infinity, one row",
         [](camera& c) { c.aspect_ratio = -0.0; }, 3, 1, nullptr, -1},
        {"aspect NaN: one row",
         [](camera& c) { c.aspect_ratio = nan; }, 3, 1, nullptr, -1},
        {"aspect +infinity: quotient 0, one row",
         [](camera& c) { c.aspect_ratio = inf; }, 3, 1, nullptr, -1},
        {"negative aspect: negative quotient, one row",
         [](camera& c) { c.aspect_ratio = -1.5; }, 3, 1, nullptr, -1},
        {"width 0: one row of no pixels, no draws",
         [](camera& c) { c.image_width = 0; }, 0, 1, nullptr, 0},
        {"negative width: written as it is, one row of no pixels",
         [](camera& c) { c.image_width = -4; }, -4, 1, nullptr, 0},
        {"no samples: 0 times an infinite weight is NaN, written as 0",
         [](camera& c) { c.samples_per_pixel = 0; }, 3, 2, "0 0 0", 0},
        {"negative samples: no sample is taken",
         [](camera& c) { c.samples_per_pixel = -5; }, 3, 2, "0 0 0", 0},
        {"no bounces: black, but the primary rays are still drawn",
         [](camera& c) { c.max_bounces = 0; }, 3, 2, "0 0 0", jitter_only},
        {"negative bounces: as none",
         [](camera& c) { c.max_bounces = -2; }, 3, 2, "0 0 0", jitter_only},
        {"eye at the target: the basis is NaN, every ray misses and its sky is NaN",
         [](camera& c) { c.eye = vec3(1, 2, 3); c.target = vec3(1, 2, 3); }, 3, 2, "0 0 0",
         jitter_only},
        {"up along the view direction: the cross product is zero, the basis NaN",
         [](camera& c) { c.up = vec3(0, 0, 1); }, 3, 2, "0 0 0", jitter_only},
        {"up against the view direction",
         [](camera& c) { c.up = vec3(0, 0, -3); }, 3, 2, "0 0 0", jitter_only},
        {"up of zero length",
         [](camera& c) { c.up = vec3(0, 0, 0); }, 3, 2, "0 0 0", jitter_only},
        {"NaN eye: every ray starts nowhere",
         [](camera& c) { c.eye = vec3(nan, 0, 0); }, 3, 2, "0 0 0", jitter_only},
        {"NaN target",
         [](camera& c) { c.target = vec3(0, nan, -1); }, 3, 2, "0 0 0", jitter_only},
        {"field of view 0: every ray goes straight ahead and sees the horizon",
         [](camera& c) { c.vertical_fov = 0.0; }, 3, 2, horizon, jitter_only},
        {"field of view 180: tan(pi / 2) is huge but finite",
         [](camera& c) { c.vertical_fov = 180.0; }, 3, 2, nullptr, -1},
        {"focus distance 0: every direction is the zero vector, whose sky is NaN",
         [](camera& c) { c.focus_distance = 0.0; }, 3, 2, "0 0 0", jitter_only},
        {"focus distance 0 with depth of field: the disk has radius 0",
         [](camera& c) { c.focus_distance = 0.0; c.defocus_cone_angle = 2.0; }, 3, 2, "0 0 0",
         -1},
        {"NaN defocus angle: depth of field is on, from a disk of NaN radius",
         [](camera& c) { c.defocus_cone_angle = nan; }, 3, 2, "0 0 0", -1},
    };
    // clang-format on
    const hittable_list list = small_world();
    const sphere_grid grid(list);
    ASSERT_TRUE(grid.accelerated());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        camera cam = small_camera();
        c.adjust(cam);
        const captured_render result = render_captured(cam, list);

        const std::vector<std::string> lines = pixel_lines(result.image, c.width, c.height);
        EXPECT_EQ(result.log, expected_log(c.height));
        if (c.every_pixel != nullptr) {
            for (const std::string& line : lines) EXPECT_EQ(line, c.every_pixel);
        }
        if (c.draws >= 0) {
            EXPECT_EQ(result.draws, static_cast<std::size_t>(c.draws));
        }

        const captured_render through_grid = render_captured(cam, grid);
        EXPECT_EQ(through_grid.image, result.image);
        EXPECT_EQ(through_grid.log, result.log);
        EXPECT_EQ(through_grid.draws, result.draws);
    }
}

// The viewport's width follows the integer image size, not the aspect ratio,
// so every aspect that leaves one row gives the very same picture as an
// ordinary one that does.
TEST(degenerate_settings, every_aspect_that_leaves_one_row_gives_the_same_picture) {
    const hittable_list world = small_world();
    camera ordinary = small_camera();
    ordinary.aspect_ratio = 100.0;  // 3 / 100 truncates to 0: one row
    const captured_render reference = render_captured(ordinary, world);
    ASSERT_EQ(pixel_lines(reference.image, 3, 1).size(), 3u);
    EXPECT_NE(reference.image, "P3\n3 1\n 255\n0 0 0\n0 0 0\n0 0 0\n") << "a picture to compare";

    for (const double aspect : {nan, inf, -inf, -1.5, -0.0}) {
        SCOPED_TRACE(aspect);
        camera cam = small_camera();
        cam.aspect_ratio = aspect;
        const captured_render result = render_captured(cam, world);
        EXPECT_EQ(result.image, reference.image);
        EXPECT_EQ(result.draws, reference.draws);
    }
}

}  // namespace
