/*
 * Checks the sphere's intersection with a ray: which root of the quadratic is taken, what is
 * written on a hit, and that a miss writes nothing. Exact cases cover the ends of the range,
 * tangent rays, rays from inside and unnormalised directions; later tests turn to degenerate rays
 * and radii. The inputs are chosen so that results come out exact in binary, which is why no
 * tolerance is used.
 */
#include "scene/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "scene/test_world.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// One ray against one sphere, with the full record expected. The distance t counts in lengths of
// direction, not in units of space: with direction (0, 0, -2) the point 0.5 away has t = 0.25.
struct sphere_case {
    const char* why;
    vec3 center;
    double radius;
    vec3 origin;
    vec3 direction;
    interval range;
    double t;
    vec3 hit_point;
    vec3 normal;
    bool from_outside;
};

TEST(sphere, hits_at_the_nearest_surrounded_root) {
    // The nearer root is tried first and the farther one only if the range rejects it. From the
    // centre the roots are -0.5 and 0.5, so the second is taken; in the touching case both fall
    // together at 2.
    const sphere_case cases[] = {
        {"unit direction, front face", vec3(0, 0, -1), 0.5, vec3(0, 0, 0), vec3(0, 0, -1),
         interval(0.001, inf), 0.5, vec3(0, 0, -0.5), vec3(0, 0, 1), true},
        {"direction not normalised", vec3(0, 0, -1), 0.5, vec3(0, 0, 0), vec3(0, 0, -2),
         interval(0.001, inf), 0.25, vec3(0, 0, -0.5), vec3(0, 0, 1), true},
        {"from the centre: the far side, from inside", vec3(0, 0, -1), 0.5, vec3(0, 0, -1),
         vec3(0, 0, -1), interval(0.001, inf), 0.5, vec3(0, 0, -1.5), vec3(0, 0, 1), false},
        {"the upper bound is included", vec3(0, 0, -1), 0.5, vec3(0, 0, 0), vec3(0, 0, -1),
         interval(0.001, 0.5), 0.5, vec3(0, 0, -0.5), vec3(0, 0, 1), true},
        {"the lower bound is excluded: far side", vec3(0, 0, -1), 0.5, vec3(0, 0, 0),
         vec3(0, 0, -1), interval(0.5, inf), 1.5, vec3(0, 0, -1.5), vec3(0, 0, 1), false},
        {"touching: discriminant exactly 0, grazing counts as inside", vec3(0, 0, -2), 1,
         vec3(1, 0, 0), vec3(0, 0, -1), interval(0.001, inf), 2, vec3(1, 0, -2), vec3(-1, 0, 0),
         false},
    };
    for (const auto& c : cases) {
        // A fresh material for each case, so that the pointer in the record proves it came from
        // this ball.
        const auto surface = std::make_shared<material>();
        const sphere ball(c.center, c.radius, surface);
        hit_record rec;
        ASSERT_TRUE(ball.hit(ray(c.origin, c.direction), c.range, rec)) << c.why;
        EXPECT_EQ(rec.t, c.t) << c.why;
        // == on each component: the sign of a zero component is not at stake here
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(rec.hit_point[k], c.hit_point[k]) << c.why;
            EXPECT_EQ(rec.normal[k], c.normal[k]) << c.why;
        }
        EXPECT_EQ(rec.from_outside, c.from_outside) << c.why;
        EXPECT_EQ(rec.surface_material, surface) << c.why;
    }
}

// A miss must leave every field as it was, the material reference included.
TEST(sphere, a_miss_writes_nothing) {
    const auto surface = std::make_shared<material>();
    const auto other = std::make_shared<material>();
    const sphere ball(vec3(0, 0, -1), 0.5, surface);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last three rays put zero, NaN or infinity into the quadratic, and must still end as
    // misses.
    const ray misses[] = {
        ray(vec3(0, 0, 0), vec3(0, 1, 0)),     // passes beside it
        ray(vec3(0, 0, 0), vec3(0, 0, 1)),     // points away
        ray(vec3(0, 0, 0), vec3(0, 0, 0)),     // no direction at all
        ray(vec3(0, 0, 0), vec3(nan, 0, -1)),  // not a number
        ray(vec3(inf, 0, 0), vec3(0, 0, -1)),  // infinitely far
    };
    for (const auto& r : misses) {
        hit_record rec;
        // Recognisable values in the fields, and a material other than the ball's, so that even a
        // partial write is caught by the comparison with the copy.
        rec.t = 5;
        rec.hit_point = vec3(1, 2, 3);
        rec.normal = vec3(4, 5, 6);
        rec.from_outside = true;
        rec.surface_material = other;
        const hit_record before = rec;
        EXPECT_FALSE(ball.hit(r, interval(0.001, inf), rec));
        EXPECT_TRUE(same_record(rec, before));
    }
    hit_record rec;
    rec.t = 7;
    // The upper bound is the largest double below the near root 0.5, so this range just misses
    // what a bound of 0.5 would include.
    EXPECT_FALSE(
        ball.hit(ray(vec3(0, 0, 0), vec3(0, 0, -1)), interval(0.001, std::nextafter(0.5, 0)), rec));
    EXPECT_EQ(rec.t, 7);
}

TEST(sphere, negative_and_nan_radius_become_zero) {
    const auto surface = std::make_shared<material>();
    EXPECT_EQ(sphere(vec3(), -3, surface).radius, 0.0);
    EXPECT_EQ(sphere(vec3(), std::numeric_limits<double>::quiet_NaN(), surface).radius, 0.0);
    hit_record rec;
    // The ray passes 1 from the centre: a radius of -3, once squared, would act like 3 and give a
    // hit, whereas 0 gives a miss.
    EXPECT_FALSE(sphere(vec3(1, 0, -1), -3, surface)
                     .hit(ray(vec3(0, 0, 0), vec3(0, 0, -1)), interval(0.001, inf), rec));
}

// Aimed exactly at its centre, a point sphere is hit there, with a normal
// that is not a number (a zero vector times the reciprocal of 0).
TEST(sphere, zero_radius_hit_at_the_centre_has_nan_normal) {
    const auto surface = std::make_shared<material>();
    hit_record rec;
    ASSERT_TRUE(sphere(vec3(0, 0, -1), 0, surface)
                    .hit(ray(vec3(0, 0, 0), vec3(0, 0, -1)), interval(0.001, inf), rec));
    EXPECT_EQ(rec.t, 1.0);
    // NaN is unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(rec.normal.z()));
}

}  // namespace
