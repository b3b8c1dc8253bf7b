#include "demo_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "draw_script.h"
#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "scene/sphere.h"

namespace {

const sphere& sphere_at(const hittable_list& world, std::size_t index) {
    return dynamic_cast<const sphere&>(*world.items.at(index));
}

// Reads the recorded draws back with the scene's rules and checks every small
// sphere against them: a swapped pair of draws (z and x, or two colour
// channels) or a wrong count per cell puts some sphere in the wrong place or
// colour.
TEST(demo_scene, small_spheres_follow_the_recorded_draws) {
    hittable_list world;
    recorded_draws draws;
    const demo_materials kept = build_demo_scene(world);

    std::size_t next = 0;
    auto draw = [&] { return draws.draw(next++); };
    std::size_t index = 1;  // after the ground
    for (int a = -11; a < 11; a++) {
        for (int b = -11; b < 11; b++) {
            const double choose = draw();
            const double z = b + 0.9 * draw();
            const double x = a + 0.9 * draw();
            const vec3 offset = vec3(x, 0.2, z) - vec3(4, 0.2, 0);
            if (!(offset.length() > 0.9)) continue;

            const sphere& ball = sphere_at(world, index++);
            ASSERT_EQ(ball.center.x(), x) << a << "," << b;
            ASSERT_EQ(ball.center.y(), 0.2);
            ASSERT_EQ(ball.center.z(), z) << a << "," << b;
            ASSERT_EQ(ball.radius, 0.2);
            const material* m = ball.surface_material.get();
            if (choose < 0.8) {
                const double d4 = draw(), d5 = draw(), d6 = draw(), d7 = draw(), d8 = draw(),
                             d9 = draw();
                const auto* matte = dynamic_cast<const lambertian*>(m);
                ASSERT_NE(matte, nullptr);
                ASSERT_EQ(matte->albedo.x(), d6 * d9);
                ASSERT_EQ(matte->albedo.y(), d5 * d8);
                ASSERT_EQ(matte->albedo.z(), d4 * d7);
            } else if (choose < 0.95) {
                const double d4 = draw(), d5 = draw(), d6 = draw(), d7 = draw();
                const auto* shiny = dynamic_cast<const metal*>(m);
                ASSERT_NE(shiny, nullptr);
                ASSERT_EQ(shiny->albedo.x(), d6 * 0.5 + 0.5);
                ASSERT_EQ(shiny->albedo.y(), d5 * 0.5 + 0.5);
                ASSERT_EQ(shiny->albedo.z(), d4 * 0.5 + 0.5);
                ASSERT_EQ(shiny->roughness, d7 * 0.5 + 0.0);
            } else {
                const auto* glass = dynamic_cast<const dielectric*>(m);
                ASSERT_NE(glass, nullptr);
                ASSERT_EQ(glass->refractive_index, 1.5);
            }
        }
    }
    EXPECT_EQ(next, draws.values.size()) << "nothing draws outside the grid";
    EXPECT_EQ(index + 3, world.items.size());
    EXPECT_EQ(world.items.size(), 487u) << "the demonstration scene on this C library";
}

TEST(demo_scene, ground_first_and_features_last_with_kept_materials) {
    hittable_list world;
    recorded_draws draws;
    const demo_materials kept = build_demo_scene(world);

    const sphere& ground = sphere_at(world, 0);
    EXPECT_EQ(ground.center.y(), -1000.0);
    EXPECT_EQ(ground.radius, 1000.0);
    EXPECT_EQ(ground.surface_material, kept.ground_surface);
    EXPECT_EQ(dynamic_cast<const lambertian&>(*kept.ground_surface).albedo.x(), 0.5);

    const std::size_t n = world.items.size();
    const sphere& glass = sphere_at(world, n - 3);
    const sphere& matte = sphere_at(world, n - 2);
    const sphere& shiny = sphere_at(world, n - 1);
    EXPECT_EQ(glass.center.y(), 1.0);
    EXPECT_EQ(glass.surface_material, kept.glass);
    EXPECT_EQ(dynamic_cast<const dielectric&>(*kept.glass).refractive_index, 1.5);
    EXPECT_EQ(matte.center.x(), -4.0);
    EXPECT_EQ(matte.surface_material, kept.matte);
    EXPECT_EQ(dynamic_cast<const lambertian&>(*kept.matte).albedo.z(), 0.1);
    EXPECT_EQ(shiny.center.x(), 4.0);
    EXPECT_EQ(shiny.surface_material, kept.polished_metal);
    EXPECT_EQ(dynamic_cast<const metal&>(*kept.polished_metal).roughness, 0.0);
    EXPECT_EQ(glass.radius, 1.0);
}

// A source that answers each draw with a raw value chosen by the draw's number.
class patterned_draws : public random_source {
public:
    explicit patterned_draws(std::function<int(std::size_t)> of_index)
        : pattern(std::move(of_index)), previous(set_random_source(this)) {}
    ~patterned_draws() override { set_random_source(previous); }
    int next() override { return pattern(used++); }
    std::size_t used = 0;

private:
    std::function<int(std::size_t)> pattern;
    random_source* previous;
};

// No draw can be exactly 0.8 or 0.95 (neither is a multiple of 2^-31), so the
// thresholds are tested from both sides: the draws just below and just above.
// Cell 1 draws just below 0.8 (diffuse, 9 draws), cell 2 just above (metal, 7),
// cell 3 just below 0.95 (metal, 7), cell 4 just above (glass, 3); every later
// draw is 0.96, glass. With every jitter 0.864, the cells (3, -1), (3, 0) and
// (4, -1) fall within 0.9 of (4, 0.2, 0) and stay empty.
TEST(demo_scene, material_thresholds_and_draws_per_cell) {
    const int below_08 = 1717986918, above_08 = 1717986919;    // 0.8 · 2^31 = 1717986918.4
    const int below_095 = 2040109465, above_095 = 2040109466;  // 0.95 · 2^31 = 2040109465.6
    const int glass = raw_for(0.96);
    patterned_draws draws([=](std::size_t i) {
        switch (i) {
            case 0:
                return below_08;
            case 9:
                return above_08;
            case 16:
                return below_095;
            case 23:
                return above_095;
            default:
                return glass;
        }
    });
    hittable_list world;
    build_demo_scene(world);
    auto kind = [&](std::size_t index) -> const material* {
        return dynamic_cast<const sphere&>(*world.items.at(index)).surface_material.get();
    };
    EXPECT_NE(dynamic_cast<const lambertian*>(kind(1)), nullptr);
    EXPECT_NE(dynamic_cast<const metal*>(kind(2)), nullptr);
    EXPECT_NE(dynamic_cast<const metal*>(kind(3)), nullptr);
    EXPECT_NE(dynamic_cast<const dielectric*>(kind(4)), nullptr);
    EXPECT_NE(dynamic_cast<const dielectric*>(kind(5)), nullptr);
    EXPECT_EQ(sphere_at(world, 5).center.z(), -7 + 0.9 * (glass / 2147483648.0));  // cell (-11, -7)
    EXPECT_EQ(sphere_at(world, 5).center.x(), -11.0 + 0.9 * (glass / 2147483648.0));
    EXPECT_EQ(draws.used, 484 * 3 + 6 + 4 + 4u);
    EXPECT_EQ(world.items.size(), 1 + 481 + 3u);
}

}  // namespace

namespace {

// The demonstration's view: 1200 / (16 / 9) is exactly 675 in doubles, so no
// row is lost to truncation; 50 samples weigh 0.02 each; the lens radius is
// 10 · tan(0.3°).
TEST(demo_camera, gives_the_demonstration_view) {
    camera cam;
    configure_demo_camera(cam);
    cam.initialize();
    EXPECT_EQ(cam.image_width, 1200);
    EXPECT_EQ(cam.image_height, 675);
    EXPECT_EQ(cam.sample_weight, 0.02);
    EXPECT_EQ(cam.max_bounces, 50);
    EXPECT_EQ(cam.position.x(), 13.0);
    EXPECT_GT(cam.defocus_cone_angle, 0.0);
    EXPECT_NEAR(cam.disk_u.length(), 10 * std::tan(0.3 * 3.141592653589793 / 180), 1e-15);
    EXPECT_NEAR(cam.disk_u.length(), 0.0524, 1e-4);
}

}  // namespace
