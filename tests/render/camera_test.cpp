#include "render/camera.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "draw_script.h"
#include "render/captured_render.h"
#include "render/output_error.h"
#include "same_bits.h"
#include "scene/hittable_list.h"
#include "scene/sphere.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::size_t count_lines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// A material that always scatters straight up with a fixed tint, so a path's
// colour and its number of queries are easy to predict.
class upward_scatter final : public material {
public:
    bool scatter(const ray&, const hit_record& rec, vec3& attenuation,
                 ray& scattered) const override {
        attenuation = vec3(0.5, 0.5, 0.5);
        scattered = ray(rec.hit_point, vec3(0, 1, 0));
        return true;
    }
};

// Writes an attenuation but absorbs: the camera must ignore what it wrote.
class absorbing_but_tinting final : public material {
public:
    bool scatter(const ray&, const hit_record&, vec3& attenuation, ray&) const override {
        attenuation = vec3(1, 1, 1);
        return false;
    }
};

TEST(camera, defaults_give_a_square_view_down_negative_z) {
    camera cam;
    cam.initialize();
    EXPECT_EQ(cam.image_height, 100);
    EXPECT_EQ(cam.sample_weight, 1.0 / 10);
    EXPECT_EQ(cam.basis_u.x(), 1.0);
    EXPECT_EQ(cam.basis_v.y(), 1.0);
    EXPECT_EQ(cam.basis_w.z(), 1.0);
    EXPECT_EQ(cam.basis_u.y(), 0.0);
    EXPECT_EQ(cam.basis_w.x(), 0.0);
    EXPECT_NEAR(cam.pixel_step_u.x(), 0.2, 1e-15);
    EXPECT_NEAR(cam.pixel_step_v.y(), -0.2, 1e-15);
    EXPECT_NEAR(cam.first_pixel_center.x(), -9.9, 1e-13);
    EXPECT_NEAR(cam.first_pixel_center.y(), 9.9, 1e-13);
    EXPECT_EQ(cam.first_pixel_center.z(), -10.0);
    EXPECT_EQ(cam.disk_u.length_squared(), 0.0);
    EXPECT_EQ(cam.disk_v.length_squared(), 0.0);
}

TEST(camera, image_height_is_the_truncated_quotient_and_at_least_one) {
    const struct {
        int width;
        double aspect;
        int height;
        const char* why;
    } cases[] = {
        {1200, 16.0 / 9.0, 675, "the demonstration quotient is exactly 675"},
        {400, 16.0 / 9.0, 225, "400 / 1.777... = 225.00000000000003 truncates"},
        {100, 3.0, 33, "truncated, not rounded"},
        {1, 2.0, 1, "below 1 becomes 1"},
        {0, 1.0, 1, "a width of 0 still has one row"},
        {-5, 1.0, 1, "a negative width too"},
        {100, 0.0, INT_MAX, "an infinite quotient saturates"},
        {0, 0.0, 1, "0 / 0 is not a number: one row"},
        {100, nan, 1, "a NaN aspect: one row"},
        {100, inf, 1, "an infinite aspect: quotient 0, one row"},
        {100, -1.0, 1, "a negative quotient: one row"},
        {INT_MAX, 0.5, INT_MAX, "beyond the range of int saturates"},
    };
    for (const auto& c : cases) {
        camera cam;
        cam.image_width = c.width;
        cam.aspect_ratio = c.aspect;
        cam.initialize();
        EXPECT_EQ(cam.image_height, c.height) << c.why;
    }
}

struct sky_case {
    vec3 direction;
    vec3 expected;
    const char* why;
};

TEST(camera, sky_blends_white_below_to_blue_above) {
    const camera cam;
    const hittable_list empty;
    const sky_case cases[] = {
        {vec3(0, 3, 0), vec3(0.5, 0.7, 1.0), "straight up, of any length: blue"},
        {vec3(0, -1, 0), vec3(1.0, 1.0, 1.0), "straight down: white"},
        // 0.5 + 0.5 · 0.7 rounds to the double nearest 0.85
        {vec3(1, 0, 0), vec3(0.75, 0.85, 1.0), "level: halfway"},
    };
    for (const auto& c : cases) {
        const vec3 sky = cam.ray_color(ray(vec3(), c.direction), 5, empty);
        EXPECT_TRUE(same_bits(sky, c.expected))
            << c.why << ": " << sky.x() << ' ' << sky.y() << ' ' << sky.z();
    }
}

// Each query uses up one unit of depth; a path still scattering when the depth
// runs out is black. Below the floor sphere, the upward scatter meets the floor
// again from inside after its bounce, so every level has one more hit.
TEST(camera, ray_color_follows_scatters_until_the_depth_is_used_up) {
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, -2, 0), 1, std::make_shared<upward_scatter>()));
    const camera cam;
    scripted_draws none{};  // the test material draws nothing
    const ray down(vec3(0, 0, 0), vec3(0, -1, 0));
    EXPECT_EQ(cam.ray_color(down, 0, world).x(), 0.0) << "no depth: black, no query";
    EXPECT_EQ(cam.ray_color(down, 1, world).x(), 0.0) << "one query hits: black";
    // top of the sphere at y = -1, scatter up into the sky: 0.5 × (0.5, 0.7, 1)
    const vec3 two = cam.ray_color(down, 2, world);
    EXPECT_EQ(two.x(), 0.25);
    EXPECT_EQ(two.z(), 0.5);
    EXPECT_EQ(cam.ray_color(down, -3, world).x(), 0.0);

    hittable_list absorbing;
    absorbing.add(
        std::make_shared<sphere>(vec3(0, -2, 0), 1, std::make_shared<absorbing_but_tinting>()));
    EXPECT_EQ(cam.ray_color(down, 5, absorbing).y(), 0.0) << "absorption ignores the attenuation";
}

TEST(camera, jitter_draws_vertical_first) {
    camera cam;
    cam.initialize();
    scripted_draws draws{0.75, 0.25};  // jitter y = +0.25, x = -0.25
    const ray r = cam.get_ray(0, 0);
    EXPECT_EQ(draws.used, 2u);
    EXPECT_NEAR(r.direction().x(), -9.9 - 0.25 * 0.2, 1e-12);
    EXPECT_NEAR(r.direction().y(), 9.9 - 0.25 * 0.2, 1e-12);
    EXPECT_EQ(r.origin().length_squared(), 0.0) << "no depth of field: from the eye exactly";
}

// An oblique view, where both pixel steps have parts along every axis, so
// that the order of the additions shows in the bits: the sample point is
// (first centre + column part) + row part, and the lens point is
// (position + x part) + y part.
TEST(camera, primary_rays_add_left_to_right) {
    camera cam;
    cam.image_width = 64;
    cam.aspect_ratio = 16.0 / 9.0;
    cam.vertical_fov = 20.0;
    cam.eye = vec3(13, 2, 3);
    cam.target = vec3(0, 0, 0);
    cam.defocus_cone_angle = 0.6;
    cam.initialize();
    scripted_draws draws{0.75, 0.125, 0.875, 0.375};  // jitter y, x; then disk y, x
    const ray r = cam.get_ray(37, 21);
    const double jx = 0.125 - 0.5, jy = 0.75 - 0.5;
    const vec3 column = (37 + jx) * cam.pixel_step_u, row = (21 + jy) * cam.pixel_step_v;
    const vec3 sample_point = (cam.first_pixel_center + column) + row;
    const double px = 0.375 * 2.0 + -1.0, py = 0.875 * 2.0 + -1.0;
    const vec3 lens = (cam.position + px * cam.disk_u) + py * cam.disk_v;
    const vec3 direction = sample_point - lens;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.origin()[k], lens[k]) << k;
        EXPECT_EQ(r.direction()[k], direction[k]) << k;
    }
    // the other order would round differently here, so the test can tell
    const vec3 other = cam.first_pixel_center + (column + row);
    EXPECT_FALSE(other.x() == sample_point.x() && other.y() == sample_point.y() &&
                 other.z() == sample_point.z());
}

// With depth of field, the disk's two draws follow the two jitter draws; the
// first disk draw is its y.
TEST(camera, defocus_draws_follow_the_jitter) {
    camera cam;
    cam.defocus_cone_angle = 10.0;
    cam.initialize();
    scripted_draws draws{0.5, 0.5, 0.75, 0.25};  // no jitter, then disk y = 0.5, x = -0.5
    const ray r = cam.get_ray(3, 4);
    EXPECT_EQ(draws.used, 4u);
    EXPECT_EQ(r.origin().x(), -0.5 * cam.disk_u.x());
    EXPECT_EQ(r.origin().y(), 0.5 * cam.disk_v.y());
    EXPECT_EQ(r.origin().z(), 0.0);
    // the radius: the focus distance times the tangent of half the cone angle
    EXPECT_EQ(cam.disk_u.x(), 10.0 * std::tan((3.141592653589793 * 5.0) / 180.0));
}

TEST(camera, render_writes_header_rows_top_first_and_progress) {
    camera cam;
    cam.image_width = 4;
    cam.aspect_ratio = 4.0 / 3.0;
    cam.samples_per_pixel = 2;
    const hittable_list empty;
    const captured_render result = render_captured(cam, empty);
    EXPECT_EQ(result.image.substr(0, 12), "P3\n4 3\n 255\n");
    EXPECT_EQ(count_lines(result.image), 3 + 4 * 3u);
    EXPECT_EQ(result.log,
              "\rScanlines remaining: 3 \rScanlines remaining: 2 \rScanlines remaining: 1 "
              "\rDone.                  \n");
    EXPECT_EQ(result.draws, 4 * 3 * 2 * 2u) << "an empty world draws only the jitter";
    // Rows go downwards: the top-left pixel looks up (bluer, less red) than the bottom-right.
    const std::size_t first = result.image.find('\n', 8) + 1;
    const std::string top_left = result.image.substr(first, result.image.find('\n', first) - first);
    const std::size_t last = result.image.rfind('\n', result.image.size() - 2) + 1;
    const std::string bottom_right = result.image.substr(last, result.image.size() - 1 - last);
    EXPECT_LT(std::stoi(top_left), std::stoi(bottom_right)) << top_left << " / " << bottom_right;
}

// A log whose every flush notes how many pixel lines the image held by then.
class flush_recorder : public std::stringbuf {
public:
    explicit flush_recorder(const std::ostringstream& watched) : image(watched) {}
    std::string flushes;

protected:
    int sync() override {
        flushes += std::to_string(count_lines(image.str())) + " ";
        return 0;
    }

private:
    const std::ostringstream& image;
};

TEST(camera, each_progress_line_is_flushed_before_its_row) {
    camera cam;
    cam.image_width = 2;
    cam.aspect_ratio = 2.0 / 3.0;
    cam.samples_per_pixel = 1;
    const hittable_list empty;
    std::ostringstream image;
    flush_recorder log_buffer(image);
    std::ostream log(&log_buffer);
    recorded_draws draws;
    cam.render(empty, image, log);
    EXPECT_EQ(log_buffer.flushes, "3 5 7 ") << "header lines plus the rows already written";
}

// No samples: no draws at all, and the zero sum times an infinite weight is
// NaN, written as 0. No bounces: black, but every primary ray is still drawn.
TEST(camera, no_samples_or_no_bounces_give_black_pixels) {
    const std::string black_2x2 = "P3\n2 2\n 255\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, 0, 0), 100, std::make_shared<upward_scatter>()));

    camera no_samples;
    no_samples.image_width = 2;
    no_samples.samples_per_pixel = 0;
    no_samples.defocus_cone_angle = 1.0;
    const captured_render none = render_captured(no_samples, world);
    EXPECT_EQ(none.draws, 0u);
    EXPECT_EQ(none.image, black_2x2);

    camera no_bounces;
    no_bounces.image_width = 2;
    no_bounces.samples_per_pixel = 3;
    no_bounces.max_bounces = 0;
    no_bounces.defocus_cone_angle = 1.0;
    const captured_render unlit = render_captured(no_bounces, world);
    EXPECT_EQ(unlit.image, black_2x2);
    // two jitter draws and at least one disk attempt of two draws per sample
    EXPECT_GE(unlit.draws, 2 * 2 * 3 * 4u);
    EXPECT_EQ(unlit.draws % 2, 0u);
}

}  // namespace
