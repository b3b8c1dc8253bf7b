#include "materials/lambertian.h"

#include <gtest/gtest.h>

#include "draw_script.h"
#include "same_bits.h"

namespace {

hit_record record_at(const vec3& point, const vec3& normal) {
    hit_record rec;
    rec.hit_point = point;
    rec.normal = normal;
    rec.from_outside = true;
    return rec;
}

TEST(lambertian, scatters_around_the_normal_from_the_hit_point) {
    const lambertian matte(vec3(0.5, 2.0, 0.0));  // stored unclamped
    scripted_draws draws{0.75, 0.5, 0.5};         // random unit vector (0, 0, 0.5) / 0.5
    vec3 attenuation;
    ray scattered;
    const hit_record rec = record_at(vec3(1, 2, 3), vec3(0, 1, 0));
    ASSERT_TRUE(matte.scatter(ray(vec3(9, 9, 9), vec3(0, -1, 0)), rec, attenuation, scattered));
    EXPECT_EQ(draws.used, 3u);
    EXPECT_EQ(scattered.origin().x(), 1.0);
    EXPECT_EQ(scattered.origin().z(), 3.0);
    EXPECT_EQ(scattered.direction().x(), 0.0);
    EXPECT_EQ(scattered.direction().y(), 1.0);
    EXPECT_EQ(scattered.direction().z(), 1.0);  // not normalised
    EXPECT_EQ(attenuation.y(), 2.0);
}

// A random vector exactly opposite the normal leaves the zero vector; the
// normal itself is used instead.
TEST(lambertian, degenerate_sum_falls_back_to_the_normal) {
    const lambertian matte(vec3(0, 0, 0));
    scripted_draws draws{0.0, 0.5, 0.5};  // (0, 0, -1)
    vec3 attenuation(1, 1, 1);
    ray scattered;
    const hit_record rec = record_at(vec3(0, 0, 0), vec3(0, 0, 1));
    EXPECT_TRUE(matte.scatter(ray(), rec, attenuation, scattered));  // even a black albedo scatters
    EXPECT_EQ(scattered.direction().x(), 0.0);
    EXPECT_EQ(scattered.direction().z(), 1.0);
    EXPECT_EQ(attenuation.x(), 0.0);
}

// The incoming ray plays no part: the same record and draws give the same ray.
TEST(lambertian, ignores_the_incoming_ray) {
    const lambertian matte(vec3(0.5, 0.5, 0.5));
    const hit_record rec = record_at(vec3(0, 0, 0), vec3(0, 1, 0));
    ray first, second;
    vec3 attenuation;
    {
        scripted_draws draws{0.3, 0.6, 0.2};
        ASSERT_TRUE(matte.scatter(ray(vec3(1, 1, 1), vec3(0, -1, 0)), rec, attenuation, first));
    }
    {
        scripted_draws draws{0.3, 0.6, 0.2};
        ASSERT_TRUE(matte.scatter(ray(vec3(-5, 2, 0), vec3(1, -3, 2)), rec, attenuation, second));
    }
    EXPECT_TRUE(same_bits(first.origin(), second.origin()));
    EXPECT_TRUE(same_bits(first.direction(), second.direction()));
}

}  // namespace
