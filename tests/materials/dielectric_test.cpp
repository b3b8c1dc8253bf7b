#include "materials/dielectric.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw_script.h"

namespace {

const double h = 1 / std::sqrt(2.0);

hit_record record(const vec3& normal, bool from_outside) {
    hit_record rec;
    rec.hit_point = vec3(0, 0, 0);
    rec.normal = normal;
    rec.from_outside = from_outside;
    return rec;
}

// At normal incidence Schlick's approximation is r0 = ((1 − n) / (1 + n))²,
// 0.04 for glass whichever way the light goes; at grazing incidence from
// outside it is exactly 1.
TEST(dielectric, reflectance_limits) {
    EXPECT_NEAR(dielectric::reflectance(1.0, 1 / 1.5), 0.04, 1e-16);
    EXPECT_NEAR(dielectric::reflectance(1.0, 1.5), 0.04, 1e-16);
    EXPECT_EQ(dielectric::reflectance(0.0, 1 / 1.5), 1.0);
    EXPECT_EQ(dielectric::reflectance(-0.0, 1 / 1.5), 1.0);
}

// Head-on into glass: one draw decides, against a reflectance of about 0.04.
TEST(dielectric, entering_draws_once_and_compares_strictly) {
    const dielectric glass(1.5);
    for (const auto& [draw, reflected] : {std::pair{0.0, true}, std::pair{0.5, false}}) {
        scripted_draws draws{draw};
        vec3 attenuation;
        ray scattered;
        ASSERT_TRUE(glass.scatter(ray(vec3(0, 0, 1), vec3(0, 0, -3)), record(vec3(0, 0, 1), true),
                                  attenuation, scattered));
        EXPECT_EQ(draws.used, 1u);
        EXPECT_EQ(scattered.direction().z(), reflected ? 1.0 : -1.0) << draw;
        EXPECT_EQ(attenuation.x(), 1.0);
        EXPECT_EQ(attenuation.y(), 1.0);
        EXPECT_EQ(attenuation.z(), 1.0);
    }
}

// From inside glass at 45 degrees, 1.5 · sin 45° > 1: total internal
// reflection, which draws nothing (the script is empty and would throw).
TEST(dielectric, total_internal_reflection_draws_nothing) {
    const dielectric glass(1.5);
    scripted_draws draws{};
    vec3 attenuation;
    ray scattered;
    ASSERT_TRUE(glass.scatter(ray(vec3(), vec3(1, -1, 0)), record(vec3(0, 1, 0), false),
                              attenuation, scattered));
    EXPECT_EQ(scattered.direction().x(), h);
    EXPECT_EQ(scattered.direction().y(), h);
    // grazing from inside is the limit of the same case
    ASSERT_TRUE(glass.scatter(ray(vec3(), vec3(1, 0, 0)), record(vec3(0, 1, 0), false), attenuation,
                              scattered));
    EXPECT_EQ(draws.used, 0u);
}

// Grazing from outside, the reflectance is exactly 1, above every draw.
TEST(dielectric, grazing_from_outside_reflects_after_one_draw) {
    const dielectric glass(1.5);
    scripted_draws draws{2147483647 / 2147483648.0};
    vec3 attenuation;
    ray scattered;
    ASSERT_TRUE(glass.scatter(ray(vec3(), vec3(2, 0, 0)), record(vec3(0, 1, 0), true), attenuation,
                              scattered));
    EXPECT_EQ(draws.used, 1u);
    EXPECT_EQ(scattered.direction().x(), 1.0);
    EXPECT_EQ(scattered.direction().y(), 0.0);
}

// Refraction uses the ratio 1 / index from outside: at 45 degrees the
// refracted ray leaves with sin θt = sin 45° / 1.5.
TEST(dielectric, refracts_with_the_ratio_of_the_side_it_comes_from) {
    const dielectric glass(1.5);
    scripted_draws draws{0.9};
    vec3 attenuation;
    ray scattered;
    ASSERT_TRUE(glass.scatter(ray(vec3(), vec3(1, -1, 0)), record(vec3(0, 1, 0), true), attenuation,
                              scattered));
    EXPECT_NEAR(scattered.direction().x(), h / 1.5, 1e-15);
    EXPECT_LT(scattered.direction().y(), 0.0);
}

}  // namespace
