#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "accel/candidate_answer.h"
#include "accel/lane_forms.h"
#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/random.h"
#include "scene/random_probes.h"

// The candidates of a bundle of rays must hold every sphere that some ray of
// the bundle hits: asking only them gives the list's answer bit for bit.

namespace {

const double inf = std::numeric_limits<double>::infinity();

// A point of the ball; on its edge half of the time. The edge is pulled in
// by a relative 1e-12 so that rounding cannot put the point outside.
vec3 point_in_ball(generator& rng, const vec3& center, double radius) {
    const double scale = rng() % 2 == 0 ? 1 - 1e-12 : std::cbrt(uniform(rng, 0, 1));
    return center + (radius * scale) * random_unit(rng);
}

ray ray_of(generator& rng, const ray_bundle& b) {
    const vec3 o = point_in_ball(rng, b.origin_center, b.origin_radius);
    const vec3 s = point_in_ball(rng, b.target_center, b.target_radius);
    return ray(o, s - o);
}

std::size_t sphere_count(const std::unique_ptr<bundle_candidates>& candidates) {
    std::size_t n = 0;
    for (const sphere_group& g : groups_of(candidates))
        for (int lane = 0; lane < 4; ++lane) n += g.index[lane] >= 0;
    return n;
}

const hittable_list& demo_world() {
    static const hittable_list world = [] {
        hittable_list w;
        restart_random_sequence();
        build_demo_scene(w);  // the spheres keep their materials
        return w;
    }();
    return world;
}

const vec3 eye(13, 2, 3);

// A bundle from a lens at the camera towards a point, its target `distance`
// along the way.
ray_bundle from_eye(const vec3& towards, double lens, double target, double distance = 10) {
    return {eye, lens, eye + distance * unit_vector(towards - eye), target};
}

struct bundle_case {
    const char* name;
    ray_bundle bundle;
};

// Bundles like the camera's (a lens of radius about 0.05, a tile of about
// 0.03 at distance 10), and harder ones.
const bundle_case demo_bundles[] = {
    {"camera-like, at the centre", from_eye(vec3(0, 0, 0), 0.053, 0.03)},
    {"camera-like, at the metal sphere's rim", from_eye(vec3(4, 2, 0), 0.053, 0.03)},
    {"camera-like, at the ground", from_eye(vec3(3, 0, 1), 0.053, 0.03)},
    {"camera-like, over the horizon", from_eye(vec3(-30, 0.4, -8), 0.053, 0.03)},
    {"a wide lens", from_eye(vec3(0, 0.5, 0), 1.5, 0.3)},
    {"a wide target", from_eye(vec3(0, 0.5, 0), 0.05, 4.0)},
    {"nearly as wide as long", from_eye(vec3(0, 0.5, 0), 4.0, 5.9)},
    {"short, among the small spheres", {vec3(2.3, 0.5, 1.7), 0.1, vec3(1.9, 0.45, 1.5), 0.2}},
    {"a central line that skims the ground", {vec3(0.3, 0.02, 9), 0.01, vec3(0.2, 0.0, 5), 0.01}},
    {"a central line that grazes the glass sphere",
     {vec3(1, 1, 12), 0.02, vec3(0.99, 0.98, 2), 0.02}},
    {"wider than long: nothing is ruled out", {vec3(1, 1, 1), 3, vec3(2, 1, 1), 3}},
};

// Random rays of every bundle, half of them from the edge of the lens or
// through the edge of the target, against the demonstration scene, in each
// form of the groups' lanes.
TEST(ray_bundle, candidates_answer_every_ray_of_the_bundle_as_the_list) {
    const hittable_list& world = demo_world();
    for (const lane_form& form : lane_forms_here()) {
        const sphere_grid grid(world, form.lanes);
        ASSERT_TRUE(grid.accelerated());
        generator rng(31);
        for (const bundle_case& c : demo_bundles) {
            SCOPED_TRACE(::testing::Message() << form.name << ", " << c.name);
            const std::unique_ptr<bundle_candidates> candidates =
                grid.candidates(c.bundle, nullptr);
            std::size_t hits = 0, failures = 0;
            const int rays = 4000;
            for (int i = 0; i < rays && failures < 10; ++i) {
                const ray r = ray_of(rng, c.bundle);
                const interval range(0.001, inf);
                hit_record rec;
                hits += world.hit(r, range, rec);
                const auto verdict = same_answer_among(world, grid, *candidates, r, range);
                if (!verdict) {
                    ++failures;
                    ADD_FAILURE() << verdict.message();
                }
            }
            EXPECT_GT(hits, static_cast<std::size_t>(rays) / 10);
        }
    }
}

// The camera-like bundle's candidates are a few spheres out of the scene's
// hundreds, and a bundle wider than it is long keeps them all.
TEST(ray_bundle, a_narrow_bundle_keeps_few_spheres) {
    const hittable_list& world = demo_world();
    const sphere_grid grid(world);
    const std::size_t narrow = sphere_count(grid.candidates(demo_bundles[0].bundle, nullptr));
    EXPECT_GT(narrow, 0u);
    EXPECT_LT(narrow, world.items.size() / 10);
    EXPECT_EQ(sphere_count(grid.candidates(demo_bundles[10].bundle, nullptr)), world.items.size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sphere_count(grid.candidates({eye, nan, vec3(0, 0, 0), 0.01}, nullptr)),
              world.items.size());
}

// Spheres that only the bundle's outermost rays hit. A ray from the edge of
// the origin ball through the opposite (t > 1) or the same (t < 1) side of
// the target ball strays farthest from the central line; each sphere is put
// just beyond such a ray at some parameter, so that the ray cuts it a hair
// inside its rim. Every sphere must be among the candidates for its ray to
// get the list's answer.
struct extreme_case {
    const char* name;
    ray_bundle bundle;
    double farthest;  // parameters of the placed spheres reach this far
};

const extreme_case extreme_bundles[] = {
    {"camera-like", {vec3(13, 2, 3), 0.053, vec3(3.5, 0.5, 0.8), 0.03}, 2.0},
    {"a wide lens", {vec3(13, 2, 3), 2.0, vec3(3.5, 0.5, 0.8), 0.05}, 2.0},
    {"a wide target", {vec3(13, 2, 3), 0.05, vec3(3.5, 0.5, 0.8), 3.0}, 2.0},
    {"both wide", {vec3(13, 2, 3), 3.0, vec3(3.5, 0.5, 0.8), 3.0}, 2.0},
    {"short", {vec3(1, 0.5, 1), 0.2, vec3(1.3, 0.4, 0.8), 0.1}, 30.0},
    {"nearly as wide as long", {vec3(0, 2, 0), 0.6, vec3(1, 2, 0), 0.39}, 3.0},
    {"far from the origin of coordinates", {vec3(900, 5, -900), 0.3, vec3(890, 4, -890), 0.2}, 5.0},
};

TEST(ray_bundle, candidates_keep_spheres_that_only_the_outermost_rays_hit) {
    generator rng(53);
    for (const extreme_case& c : extreme_bundles) {
        SCOPED_TRACE(c.name);
        const ray_bundle& b = c.bundle;
        const vec3 axis = unit_vector(b.target_center - b.origin_center);
        std::size_t rays_tested = 0, own = 0, failures = 0;
        // a few spheres per world, so that they seldom hide one another
        for (int batch = 0; batch < 16 && failures < 10; ++batch) {
            hittable_list world;
            std::vector<ray> rays;
            for (int i = 0; i < 25; ++i) {
                // a direction square to the central line, or now and then any
                vec3 side = unit_vector(cross(axis, random_unit(rng)));
                if (i % 4 == 3) side = random_unit(rng);
                const double t = uniform(rng, 0.01, c.farthest);
                const double inward = 1 - 1e-12;
                const vec3 o =
                    b.origin_center + (b.origin_radius * inward) * (t < 1 ? side : -side);
                const vec3 s = b.target_center + (b.target_radius * inward) * side;
                const ray r(o, s - o);
                const vec3 direction = unit_vector(r.direction());
                const vec3 outward = unit_vector(side - dot(side, direction) * direction);
                const double radius = i % 3 == 0 ? 1e-3 : i % 3 == 1 ? 0.05 : 0.5;
                const vec3 center = r.at(t) + (radius * (1 - 1e-6)) * outward;
                world.add(std::make_shared<sphere>(center, radius, std::make_shared<material>()));
                rays.push_back(r);
            }
            const sphere_grid grid(world);
            ASSERT_TRUE(grid.accelerated());
            const std::unique_ptr<bundle_candidates> candidates = grid.candidates(b, nullptr);
            for (std::size_t i = 0; i < rays.size() && failures < 10; ++i) {
                ++rays_tested;
                const interval range(0.001, inf);
                hit_record rec;
                if (world.hit(rays[i], range, rec) &&
                    rec.surface_material ==
                        static_cast<const sphere&>(*world.items[i]).surface_material)
                    ++own;
                const auto verdict = same_answer_among(world, grid, *candidates, rays[i], range);
                if (!verdict) {
                    ++failures;
                    ADD_FAILURE() << "ray " << i << ": " << verdict.message();
                }
            }
            // and random rays of the same bundle among those spheres
            for (int i = 0; i < 250 && failures < 10; ++i) {
                const auto verdict = same_answer_among(world, grid, *candidates, ray_of(rng, b),
                                                       interval(0.001, inf));
                if (!verdict) {
                    ++failures;
                    ADD_FAILURE() << verdict.message();
                }
            }
        }
        // most rays reach their own sphere first, so most spheres are tested
        EXPECT_GT(own, rays_tested / 2);
    }
}

}  // namespace
