#include "demo_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include "draw_script.h"
#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "scene/sphere.h"

namespace {

const sphere& sphere_at(const hittable_list& world, std::size_t index) {
    return dynamic_cast<const sphere&>(*world.items.at(index));
}

// The ground first, the glass, matte and metal feature spheres last, each
// holding the material the entry point keeps: the same object, not a copy, so
// the kept reference and the sphere's are the only two. Every small sphere's
// material is its sphere's alone, and every sphere rests on the ground's top.
TEST(demo_scene, kept_materials_are_the_spheres_own_and_none_is_shared) {
    hittable_list world;
    recorded_draws draws;
    const demo_materials kept = build_demo_scene(world);
    const std::size_t n = world.items.size();
    ASSERT_GT(n, 4u);

    const sphere& ground = sphere_at(world, 0);
    const sphere& glass = sphere_at(world, n - 3);
    const sphere& matte = sphere_at(world, n - 2);
    const sphere& shiny = sphere_at(world, n - 1);
    EXPECT_EQ(ground.surface_material, kept.ground_surface);
    EXPECT_EQ(glass.surface_material, kept.glass);
    EXPECT_EQ(matte.surface_material, kept.matte);
    EXPECT_EQ(shiny.surface_material, kept.polished_metal);
    EXPECT_NE(dynamic_cast<const lambertian*>(kept.ground_surface.get()), nullptr);
    EXPECT_NE(dynamic_cast<const dielectric*>(kept.glass.get()), nullptr);
    EXPECT_NE(dynamic_cast<const lambertian*>(kept.matte.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const metal&>(*kept.polished_metal).roughness, 0.0) << "a mirror";

    // Side by side: one row along x, the glass between the other two.
    EXPECT_EQ(matte.center.z(), glass.center.z());
    EXPECT_EQ(shiny.center.z(), glass.center.z());
    EXPECT_LT(matte.center.x(), glass.center.x());
    EXPECT_LT(glass.center.x(), shiny.center.x());

    const double ground_top = ground.center.y() + ground.radius;
    std::set<const material*> materials;
    for (std::size_t i = 0; i < n; ++i) {
        const sphere& s = sphere_at(world, i);
        materials.insert(s.surface_material.get());
        const bool has_kept_material = i == 0 || i >= n - 3;
        EXPECT_EQ(s.surface_material.use_count(), has_kept_material ? 2 : 1) << "sphere " << i;
        if (i > 0) {
            EXPECT_EQ(s.center.y() - s.radius, ground_top) << "sphere " << i;
        }
    }
    EXPECT_EQ(materials.size(), n) << "a material shared between spheres";
}

// Read back from the C library's own draws, recorded as the scene took them:
// each cell's first draw chooses the material, its second and third place the
// sphere (z jitter before x), and the material takes 6 more (diffuse), 4
// (metal) or none (glass); a cell without a sphere takes 3 and lies within 0.9
// of the metal feature sphere's foot, at the small spheres' height. The cells
// run a from -11 to 10 outside b from -11 to 10, the feature spheres follow the
// last at once, and nothing draws after the grid.
TEST(demo_scene, each_cell_takes_the_draws_its_sphere_needs) {
    hittable_list world;
    recorded_draws draws;
    build_demo_scene(world);
    const std::size_t features = world.items.size() - 3;
    const sphere& shiny = sphere_at(world, world.items.size() - 1);
    const vec3 foot(shiny.center.x(), sphere_at(world, 1).center.y(), shiny.center.z());

    std::size_t next_draw = 0, next_sphere = 1, empty_cells = 0;
    for (int a = -11; a <= 10; ++a) {
        for (int b = -11; b <= 10; ++b) {
            SCOPED_TRACE(::testing::Message() << "cell (" << a << ", " << b << ")");
            ASSERT_LE(next_draw + 3, draws.values.size());
            const double choose = draws.draw(next_draw);
            const double z = b + 0.9 * draws.draw(next_draw + 1);
            const double x = a + 0.9 * draws.draw(next_draw + 2);
            next_draw += 3;
            const sphere* s = next_sphere < features ? &sphere_at(world, next_sphere) : nullptr;
            if (s == nullptr || s->center.x() != x || s->center.z() != z) {
                ++empty_cells;
                EXPECT_LE((vec3(x, foot.y(), z) - foot).length(), 0.9)
                    << "no sphere, though clear of the metal sphere";
                continue;
            }
            EXPECT_GT((s->center - foot).length(), 0.9) << "a sphere too close to the metal one";
            const material* m = s->surface_material.get();
            if (choose < 0.8) {
                EXPECT_NE(dynamic_cast<const lambertian*>(m), nullptr) << choose;
                next_draw += 6;
            } else if (choose < 0.95) {
                EXPECT_NE(dynamic_cast<const metal*>(m), nullptr) << choose;
                next_draw += 4;
            } else {
                EXPECT_NE(dynamic_cast<const dielectric*>(m), nullptr) << choose;
            }
            ++next_sphere;
        }
    }
    EXPECT_EQ(next_sphere, features) << "spheres that no cell placed";
    EXPECT_EQ(draws.values.size(), next_draw) << "draws that no cell took";
    EXPECT_EQ(empty_cells + (features - 1), 484u);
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

// The first three cells, (-11, -11), (-11, -10) and (-11, -9), from a
// source whose every draw differs: a diffuse sphere, a metal one and a glass
// one, each value from the draw that the scene's rules give it. A swapped
// pair of draws (z and x, two colour channels, the metal's roughness and
// colour) puts some value in the wrong place. vec3::random fills z first,
// and a diffuse colour is the product of two random vectors.
TEST(demo_scene, the_first_cells_take_their_draws_in_order) {
    auto v = [](std::size_t i) { return static_cast<double>(i + 1) / 64; };  // exact fractions
    patterned_draws draws([&](std::size_t i) {
        switch (i) {
            case 0:
                return raw_for(0.125);  // diffuse
            case 9:
                return raw_for(0.875);  // metal
            case 16:
                return raw_for(0.96875);  // glass
            default:
                return raw_for(i < 19 ? v(i) : 0.96875);
        }
    });
    hittable_list world;
    build_demo_scene(world);

    const sphere& diffuse = sphere_at(world, 1);
    EXPECT_EQ(diffuse.center.x(), -11 + 0.9 * v(2));
    EXPECT_EQ(diffuse.center.y(), 0.2);
    EXPECT_EQ(diffuse.center.z(), -11 + 0.9 * v(1));
    EXPECT_EQ(diffuse.radius, 0.2);
    const auto& matte = dynamic_cast<const lambertian&>(*diffuse.surface_material);
    EXPECT_EQ(matte.albedo.x(), v(5) * v(8));
    EXPECT_EQ(matte.albedo.y(), v(4) * v(7));
    EXPECT_EQ(matte.albedo.z(), v(3) * v(6));

    const sphere& shiny = sphere_at(world, 2);
    EXPECT_EQ(shiny.center.x(), -11 + 0.9 * v(11));
    EXPECT_EQ(shiny.center.z(), -10 + 0.9 * v(10));
    const auto& polished = dynamic_cast<const metal&>(*shiny.surface_material);
    EXPECT_EQ(polished.albedo.x(), v(14) * 0.5 + 0.5);
    EXPECT_EQ(polished.albedo.y(), v(13) * 0.5 + 0.5);
    EXPECT_EQ(polished.albedo.z(), v(12) * 0.5 + 0.5);
    EXPECT_EQ(polished.roughness, v(15) * 0.5);

    const sphere& clear = sphere_at(world, 3);
    EXPECT_EQ(clear.center.x(), -11 + 0.9 * v(18));
    EXPECT_EQ(clear.center.z(), -9 + 0.9 * v(17));
    EXPECT_EQ(dynamic_cast<const dielectric&>(*clear.surface_material).refractive_index, 1.5);
}

// On this C library the scene holds 487 spheres: 483 small ones of the 484
// cells, the ground and three feature spheres.
TEST(demo_scene, holds_the_spheres_this_c_library_gives) {
    hittable_list world;
    recorded_draws draws;
    build_demo_scene(world);
    EXPECT_EQ(world.items.size(), 487u);
}

}  // namespace

namespace {

// The demonstration's view: 1200 / (16 / 9) is exactly 675 in doubles, so no
// row is lost to truncation; 50 samples weigh exactly the double 0.02 each;
// the lens, 10 · tan(0.3°) in radius, is a little over 0.05.
TEST(demo_camera, gives_the_demonstration_view) {
    camera cam;
    configure_demo_camera(cam);
    cam.initialize();
    EXPECT_EQ(cam.image_height, 675);
    EXPECT_EQ(cam.sample_weight, 0.02);
    EXPECT_GT(cam.disk_u.length(), 0.05);
    EXPECT_LT(cam.disk_u.length(), 0.053);
}

}  // namespace
