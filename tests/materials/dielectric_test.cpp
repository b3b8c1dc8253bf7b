#include "materials/dielectric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// One scatter each: which way the light goes, and how many draws that takes.
// Every path through glass keeps all of the light (attenuation 1). A
// refraction's direction is held against the law of refraction, which its
// rounding meets to within a few units in the last place; every other
// direction is exact.
struct scatter_case {
    const char* why;
    vec3 direction;  // of the incoming ray
    vec3 normal;     // as the record holds it, against the ray
    bool from_outside;
    std::vector<double> draws;  // the script; a draw beyond it fails the test
    vec3 expected;              // the scattered ray's direction
    double tolerance;           // 0: bit for bit
};

TEST(dielectric, scatters_each_way_with_its_draws) {
    const double max_draw = 2147483647 / 2147483648.0;
    const double sin_refracted = h / 1.5;  // sin 45° / 1.5, entering glass
    const scatter_case cases[] = {
        {"head-on, a draw below the reflectance of about 0.04 reflects",
         vec3(0, 0, -3),
         vec3(0, 0, 1),
         true,
         {0.0},
         vec3(0, 0, 1),
         0},
        {"head-on, a draw above it goes straight through",
         vec3(0, 0, -3),
         vec3(0, 0, 1),
         true,
         {0.5},
         vec3(0, 0, -1),
         0},
        {"from inside at 45 degrees, 1.5 sin 45° > 1: total internal reflection, no draw",
         vec3(1, -1, 0),
         vec3(0, 1, 0),
         false,
         {},
         vec3(h, h, 0),
         0},
        {"grazing from inside, the limit of the same case",
         vec3(1, 0, 0),
         vec3(0, 1, 0),
         false,
         {},
         vec3(1, 0, 0),
         0},
        {"grazing from outside, the reflectance is exactly 1, above every draw",
         vec3(2, 0, 0),
         vec3(0, 1, 0),
         true,
         {max_draw},
         vec3(1, 0, 0),
         0},
        {"entering at 45 degrees, the ratio is 1 / index: sin θt = sin 45° / 1.5",
         vec3(1, -1, 0),
         vec3(0, 1, 0),
         true,
         {0.9},
         vec3(sin_refracted, -std::sqrt(1 - sin_refracted * sin_refracted), 0),
         1e-15},
    };
    const dielectric glass(1.5);
    for (const scatter_case& c : cases) {
        SCOPED_TRACE(c.why);
        scripted_draws draws(c.draws);
        vec3 attenuation;
        ray scattered;
        ASSERT_TRUE(glass.scatter(ray(vec3(), c.direction), record(c.normal, c.from_outside),
                                  attenuation, scattered));
        EXPECT_EQ(draws.used, c.draws.size());
        for (int k = 0; k < 3; ++k) {
            if (c.tolerance == 0) {
                EXPECT_EQ(scattered.direction()[k], c.expected[k]) << "component " << k;
            } else {
                EXPECT_NEAR(scattered.direction()[k], c.expected[k], c.tolerance)
                    << "component " << k;
            }
            EXPECT_EQ(attenuation[k], 1.0);
        }
    }
}

}  // namespace
