/*
 * Traces a picture pixel by pixel: each sample builds a camera ray, follows it from surface to
 * surface until it escapes to the sky, is absorbed or runs out of depth, and the weighted sum is
 * quantised into the image. The jitter, lens, scatter and reflectance choices all draw in turn
 * from one seeded generator, so adding, dropping or reordering a draw changes everything after it.
 * The planted fault is fixed at construction and consulted at the single step it alters.
 */
#include "ported_renderer.h"

#include <cmath>
#include <cstddef>
#include <random>

#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "math/constants.h"
#include "math/interval.h"
#include "math/optics.h"
#include "math/ray.h"
#include "math/vec3.h"
#include "render/color.h"
#include "scene/hit_record.h"

// The switch has no default, so a compiler that checks enum switches can warn when a new fault
// lacks a name; the final return serves values outside the enumeration.
const char* name_of(planted_fault fault) {
    switch (fault) {
        case planted_fault::none:
            return "none";
        case planted_fault::no_gamma:
            return "no_gamma";
        case planted_fault::diffuse_in_unit_ball:
            return "diffuse_in_unit_ball";
        case planted_fault::rays_from_zero:
            return "rays_from_zero";
        case planted_fault::glass_without_reflectance:
            return "glass_without_reflectance";
        case planted_fault::metal_without_fuzz:
            return "metal_without_fuzz";
        case planted_fault::five_bounces:
            return "five_bounces";
        case planted_fault::lens_radius_doubled:
            return "lens_radius_doubled";
    }
    return "unknown";
}

namespace {

class ported_renderer {
public:
    ported_renderer(const world_interface& asked, const camera& view, std::uint64_t seed,
                    planted_fault planted)
        : world(asked), cam(view), generator(seed), fault(planted) {}

    ppm_image render() {
        ppm_image image;
        image.width = static_cast<std::size_t>(cam.image_width);
        image.height = static_cast<std::size_t>(cam.image_height);
        image.samples.reserve(3 * image.pixel_count());
        // Depth counts world queries: with 5, the sixth nested call to along returns black without
        // asking the world.
        const int bounces = fault == planted_fault::five_bounces ? 5 : cam.max_bounces;
        for (int j = 0; j < cam.image_height; ++j) {
            for (int i = 0; i < cam.image_width; ++i) {
                vec3 sum(0, 0, 0);
                for (int s = 0; s < cam.samples_per_pixel; ++s)
                    sum += along(primary(i, j), bounces);
                const vec3 average = cam.sample_weight * sum;
                // Squaring first undoes quantize's square root: the linear
                // value is what gets clamped and quantised.
                const vec3 written =
                    fault == planted_fault::no_gamma
                        ? vec3(squared(average.x()), squared(average.y()), squared(average.z()))
                        : average;
                // An average of 0.25 is written from its root, 0.5; under no_gamma it arrives as
                // 0.0625 and is written from 0.25.
                const quantized_color values = quantize(written);
                for (const int value : {values.red, values.green, values.blue})
                    image.samples.push_back(static_cast<std::uint16_t>(value));
            }
        }
        return image;
    }

private:
    // A positive value's square, so that quantize's square root gives it
    // back; anything else quantize writes as 0 either way.
    static double squared(double v) { return v > 0 ? v * v : 0; }

    // Uniform in [0, 1): the top 53 bits of the generator's output.
    double uniform() { return static_cast<double>(generator() >> 11) * 0x1p-53; }
    double uniform(double min, double max) { return min + (max - min) * uniform(); }

    // Rejection sampling: draws points in the cube until one falls in the ball. The lower bound
    // refuses points so short that normalising them would lose precision or divide by zero.
    // Separate locals fix the order of the draws, which C++ leaves open for constructor arguments.
    vec3 in_unit_ball() {
        for (;;) {
            const double x = uniform(-1, 1);
            const double y = uniform(-1, 1);
            const double z = uniform(-1, 1);
            const vec3 p(x, y, z);
            const double s = p.length_squared();
            if (1e-160 < s && s <= 1.0) return p;
        }
    }
    vec3 on_unit_sphere() { return unit_vector(in_unit_ball()); }

    vec3 in_unit_disk() {
        for (;;) {
            const double x = uniform(-1, 1);
            const double y = uniform(-1, 1);
            if (x * x + y * y < 1) return vec3(x, y, 0);
        }
    }

    // The jitter spreads samples over half a pixel step either side of the pixel's centre. The
    // direction is not normalised.
    ray primary(int i, int j) {
        const double jitter_x = uniform() - 0.5;
        const double jitter_y = uniform() - 0.5;
        const vec3 sample_point = cam.first_pixel_center + (i + jitter_x) * cam.pixel_step_u +
                                  (j + jitter_y) * cam.pixel_step_v;
        vec3 origin = cam.position;
        if (cam.defocus_cone_angle > 0) {
            const double lens = fault == planted_fault::lens_radius_doubled ? 2.0 : 1.0;
            const vec3 p = in_unit_disk();
            origin = cam.position + (lens * p.x()) * cam.disk_u + (lens * p.y()) * cam.disk_v;
        }
        // Aiming from the lens point at the same sample point keeps that plane sharp whatever the
        // lens radius.
        return ray(origin, sample_point - origin);
    }

    // Light comes only from the sky, multiplied by the attenuation of each surface on the way
    // back; absorbed or exhausted paths give black.
    vec3 along(const ray& r, int depth) {
        if (depth <= 0) return vec3(0, 0, 0);
        hit_record rec;
        // Starting slightly along the ray keeps a scattered ray from hitting, through rounding,
        // the surface it just left.
        const interval range(fault == planted_fault::rays_from_zero ? 0.0 : 0.001, infinity);
        const surface_hit found = world.nearest_surface(r, range, rec);
        if (!found) {
            // Straight down gives white, straight up (0.5, 0.7, 1.0), and a level ray the midpoint
            // (0.75, 0.85, 1.0).
            const double blend = 0.5 * (unit_vector(r.direction()).y() + 1.0);
            return (1.0 - blend) * vec3(1, 1, 1) + blend * vec3(0.5, 0.7, 1.0);
        }
        vec3 attenuation;
        ray scattered;
        if (!scatter(*found.surface, r, rec, attenuation, scattered)) return vec3(0, 0, 0);
        return attenuation * along(scattered, depth - 1);
    }

    // Returns false when the path ends here; the caller then ignores both output parameters.
    bool scatter(const material& surface, const ray& r, const hit_record& rec, vec3& attenuation,
                 ray& scattered) {
        if (const auto* matte = dynamic_cast<const lambertian*>(&surface)) {
            const vec3 offset =
                fault == planted_fault::diffuse_in_unit_ball ? in_unit_ball() : on_unit_sphere();
            vec3 direction = rec.normal + offset;
            // An offset nearly opposite the normal cancels it, leaving no usable direction.
            if (direction.near_zero()) direction = rec.normal;
            scattered = ray(rec.hit_point, direction);
            attenuation = matte->albedo;
            return true;
        }
        if (const auto* mirror = dynamic_cast<const metal*>(&surface)) {
            const vec3 reflected = unit_vector(reflect(r.direction(), rec.normal));
            // Drawn even when the fault discards it, so this bounce consumes the same random
            // numbers either way.
            const vec3 fuzz = mirror->roughness * on_unit_sphere();
            const vec3 direction =
                fault == planted_fault::metal_without_fuzz ? reflected : reflected + fuzz;
            scattered = ray(rec.hit_point, direction);
            attenuation = mirror->albedo;
            // Fuzz can push the direction below the surface; such a ray counts as absorbed.
            return dot(direction, rec.normal) > 0;
        }
        if (const auto* glass = dynamic_cast<const dielectric*>(&surface)) {
            const double index = glass->refractive_index;
            const double ratio = rec.from_outside ? 1.0 / index : index;
            const vec3 u = unit_vector(r.direction());
            // Rounding can lift the cosine just above 1, which would make the square root below
            // NaN.
            const double cos_theta = std::fmin(dot(-u, rec.normal), 1.0);
            const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);
            // Leaving glass of index 1.5 with a sine of 0.8 gives 1.2, so refraction is impossible
            // and the ray must reflect.
            bool reflects = ratio * sin_theta > 1.0;
            if (!reflects && fault != planted_fault::glass_without_reflectance) {
                // Schlick's approximation: index 1.5 gives r0 = 0.04 from either side, rising
                // towards 1 at grazing angles.
                double r0 = (1 - ratio) / (1 + ratio);
                r0 = r0 * r0;
                const double reflectance = r0 + (1 - r0) * std::pow(1 - cos_theta, 5);
                // Picks one branch at random instead of tracing both, so a reflectance of 0.04
                // reflects about one ray in 25.
                reflects = reflectance > uniform();
            }
            scattered = ray(rec.hit_point,
                            reflects ? reflect(u, rec.normal) : refract(u, rec.normal, ratio));
            attenuation = vec3(1, 1, 1);
            return true;
        }
        return false;  // no other material is in the demonstration
    }

    // Held by reference, so the world and camera must outlive the renderer.
    const world_interface& world;
    const camera& cam;
    std::mt19937_64 generator;
    const planted_fault fault;
};

}  // namespace

ppm_image render_ported(const world_interface& world, const camera& cam, std::uint64_t seed,
                        planted_fault fault) {
    return ported_renderer(world, cam, seed, fault).render();
}
