#include "render/camera.h"

#include <climits>
#include <cmath>
#include <iostream>

#include "math/constants.h"
#include "math/interval.h"
#include "random/random.h"
#include "random/sampling.h"
#include "render/ppm_writer.h"
#include "render/radiance.h"
#include "render/render_loop.h"

namespace {

// The height is the truncated quotient width / aspect, at least 1. Converting
// a double outside the range of int is undefined in C++, so the quotient is
// saturated first: a quotient that is not a number (0 / 0) gives 1, an
// overflowing one gives INT_MAX. Every finite in-range quotient truncates as a
// plain conversion would.
int derive_image_height(int image_width, double aspect_ratio) {
    const double quotient = image_width / aspect_ratio;
    if (!(quotient >= 1.0)) return 1;
    if (quotient >= 2147483647.0) return INT_MAX;
    return static_cast<int>(quotient);
}

// Any hittable as a world: every query through its own hit, every object a
// candidate of every bundle. A hit that names no material (no object of
// this program reports one) is taken for a miss, rather than followed into
// a null pointer, by the world's plain query.
class plain_world final : public world_interface {
public:
    explicit plain_world(const hittable& asked) : objects(asked) {}
    bool hit(const ray& r, interval ray_t, hit_record& rec) const override {
        return objects.hit(r, ray_t, rec);
    }

private:
    const hittable& objects;
};

}  // namespace

void camera::render(const hittable& world) { render(world, std::cout, std::clog); }

void camera::render(const world_interface& world) { render(world, std::cout, std::clog); }

void camera::render(const hittable& world, std::ostream& image_out, std::ostream& log) {
    render(plain_world(world), image_out, log);
}

void camera::render(const world_interface& world, std::ostream& image_out, std::ostream& log) {
    ppm_writer out(image_out);
    render(world, out, log);
}

void camera::render(const world_interface& world, pixel_sink& out, std::ostream& log) {
    initialize();
    estimated_samples<> samples(*this, world);
    render_loop(*this, samples, out, log);
}

void camera::initialize() {
    image_height = derive_image_height(image_width, aspect_ratio);
    sample_weight = 1.0 / samples_per_pixel;
    position = eye;

    const double theta = degrees_to_radians(vertical_fov);
    const double half_height = std::tan(theta / 2);
    const double viewport_height = 2 * half_height * focus_distance;
    // The width follows the integer image size, not aspect_ratio, so that
    // pixels stay square after the height was truncated.
    const double viewport_width =
        (static_cast<double>(image_width) / image_height) * viewport_height;

    basis_w = unit_vector(eye - target);
    basis_u = unit_vector(cross(up, basis_w));
    basis_v = cross(basis_w, basis_u);

    const vec3 viewport_u = viewport_width * basis_u;    // left to right
    const vec3 viewport_v = viewport_height * -basis_v;  // top to bottom

    pixel_step_u = viewport_u / image_width;
    pixel_step_v = viewport_v / image_height;

    const vec3 upper_left_corner =
        position - focus_distance * basis_w - viewport_u / 2 - viewport_v / 2;
    first_pixel_center = upper_left_corner + 0.5 * (pixel_step_u + pixel_step_v);

    // The cone's half angle is converted, not the converted angle halved.
    const double disk_radius =
        focus_distance * std::tan(degrees_to_radians(defocus_cone_angle / 2));
    disk_u = basis_u * disk_radius;
    disk_v = basis_v * disk_radius;
}

ray camera::get_ray(int i, int j) const {
    const vec3 jitter = sample_square();
    const vec3 sample_point =
        first_pixel_center + (i + jitter.x()) * pixel_step_u + (j + jitter.y()) * pixel_step_v;
    const vec3 ray_origin = defocus_cone_angle <= 0 ? position : defocus_disk_sample();
    const vec3 ray_direction = sample_point - ray_origin;
    return ray(ray_origin, ray_direction);
}

vec3 camera::sample_square() const {
    double draws[2];
    random_doubles(draws);
    const double y = draws[0] - 0.5;
    const double x = draws[1] - 0.5;
    return vec3(x, y, 0);
}

vec3 camera::defocus_disk_sample() const {
    const vec3 p = random_in_unit_disk();
    return position + p.x() * disk_u + p.y() * disk_v;
}

primary_ray_geometry camera::primary_rays() const {
    primary_ray_geometry rays;
    rays.position = position;
    rays.from_lens = !(defocus_cone_angle <= 0);  // as get_ray chooses
    rays.disk_u = disk_u;
    rays.disk_v = disk_v;
    rays.first_pixel_center = first_pixel_center;
    rays.pixel_step_u = pixel_step_u;
    rays.pixel_step_v = pixel_step_v;
    rays.image_width = image_width;
    rays.image_height = image_height;
    return rays;
}

vec3 camera::ray_color(const ray& r, int depth, const hittable& world) const {
    return radiance_estimate<>(plain_world(world)).along(r, depth, nullptr);
}
