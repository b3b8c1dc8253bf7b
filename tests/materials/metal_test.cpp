/*
 * Checks how metal caps its roughness and turns a hit into a scattered ray. The scatter tests
 * script three draws, which fix the random unit vector, so the result can be worked out by hand as
 * the unit mirror direction plus roughness times that vector. The ray goes on only if this sum has
 * a positive dot product with the normal.
 */
#include "materials/metal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "draw_script.h"

namespace {

const double h = 1 / std::sqrt(2.0);  // what unit_vector makes of (1, 1, 0), component by component

hit_record record_with_normal(const vec3& normal) {
    hit_record rec;
    rec.hit_point = vec3(1, 0, 2);
    rec.normal = normal;
    return rec;
}

TEST(metal, roughness_is_capped_at_one_and_not_bounded_below) {
    const struct {
        double given, stored;
    } cases[] = {
        {0.3, 0.3}, {1.0, 1.0},   {2.5, 1.0},
        {0.0, 0.0}, {-0.2, -0.2}, {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    // NaN compares false with everything, so a cap that keeps the given value only when it is
    // below 1 stores 1 for it; std::min(given, 1.0) would keep the NaN.
    for (const auto& c : cases)
        EXPECT_EQ(metal(vec3(1, 1, 1), c.given).roughness, c.stored) << c.given;
}

// A perfect mirror still draws its random unit vector, so the sequence does not
// depend on the roughness.
TEST(metal, perfect_mirror_draws_and_returns_the_unit_mirror_direction) {
    const metal mirror(vec3(0.7, 0.6, 0.5), 0.0);
    // The draws fill z, then y, then x, each d becoming 2d - 1, so the last one, 0.0, gives x =
    // -1.
    scripted_draws draws{0.5, 0.5, 0.0};  // (-1, 0, 0), scaled to nothing
    vec3 attenuation;
    ray scattered;
    const hit_record rec = record_with_normal(vec3(0, 1, 0));
    ASSERT_TRUE(mirror.scatter(ray(vec3(0, 1, 0), vec3(1, -1, 0)), rec, attenuation, scattered));
    EXPECT_EQ(draws.used, 3u);
    const vec3 unit_mirror = unit_vector(vec3(1, 1, 0));
    EXPECT_EQ(scattered.direction().x(), unit_mirror.x());
    EXPECT_EQ(scattered.direction().y(), unit_mirror.y());
    EXPECT_EQ(scattered.direction().z(), 0.0);
    // The incoming ray starts at z = 0, so 2 can only come from the record's hit point.
    EXPECT_EQ(scattered.origin().z(), 2.0);
    EXPECT_EQ(attenuation.x(), 0.7);
}

TEST(metal, perturbation_is_scaled_by_roughness_and_added) {
    const metal rough(vec3(1, 1, 1), 0.5);
    scripted_draws draws{0.5, 0.5, 0.0};  // (-1, 0, 0)
    vec3 attenuation;
    ray scattered;
    ASSERT_TRUE(rough.scatter(ray(vec3(), vec3(1, -1, 0)), record_with_normal(vec3(0, 1, 0)),
                              attenuation, scattered));
    // Half of -1 is added to the mirror's x, leaving about 0.207; the sum is not normalised again.
    EXPECT_EQ(scattered.direction().x(), h - 0.5);
    EXPECT_EQ(scattered.direction().y(), h);
}

// Both outputs are written before the test that absorbs the path.
TEST(metal, direction_into_or_along_the_surface_is_absorbed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* why;
        vec3 incoming, normal;
        double roughness;
        std::initializer_list<double> draws;
        double expected_y;  // of the scattered direction, written regardless
    } cases[] = {
        {"pushed below the surface", vec3(1, -1, 0), vec3(0, 1, 0), 1.0, {0.5, 0.0, 0.5}, h - 1},
        {"pushed exactly along it", vec3(0, -1, 0), vec3(0, 1, 0), 1.0, {0.5, 0.0, 0.5}, 0.0},
    };
    for (const auto& c : cases) {
        const metal m(vec3(0.2, 0.3, 0.4), c.roughness);
        // Built inside the loop, so each case starts at its own first draw and the former source
        // is back before the next.
        scripted_draws draws(c.draws);
        vec3 attenuation;
        ray scattered;
        EXPECT_FALSE(m.scatter(ray(vec3(), c.incoming), record_with_normal(c.normal), attenuation,
                               scattered))
            << c.why;
        EXPECT_EQ(scattered.direction().y(), c.expected_y) << c.why;
        EXPECT_EQ(attenuation.z(), 0.4) << c.why;
    }
    // The normal makes the dot product NaN, for which both > 0 and <= 0 are false: the path must
    // continue on > 0, not be absorbed on <= 0.
    const metal m(vec3(1, 1, 1), 0.0);
    scripted_draws draws{0.5, 0.0, 0.5};
    vec3 attenuation;
    ray scattered;
    EXPECT_FALSE(m.scatter(ray(vec3(), vec3(1, -1, 0)), record_with_normal(vec3(nan, 1, 0)),
                           attenuation, scattered))
        << "a NaN dot product is not positive";
}

}  // namespace
