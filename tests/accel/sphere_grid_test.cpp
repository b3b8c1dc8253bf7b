#include "accel/sphere_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>

#include "accel/lane_forms.h"
#include "recorded_rays.h"
#include "scene/test_world.h"

namespace {

// The windows hold the addresses of the grid's own groups: a copy or a move
// would point into the original's.
static_assert(!std::is_copy_constructible_v<sphere_grid> &&
              !std::is_copy_assignable_v<sphere_grid> &&
              !std::is_move_constructible_v<sphere_grid>);

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The list and the grid must agree on the result and on every field of
// the record, bit for bit; a miss must leave the record as it was. The
// renderer's query must give the same record, the same material and the
// list's insertion index of the sphere hit.
::testing::AssertionResult same_answer(const hittable_list& list, const sphere_grid& grid,
                                       const ray& r, const interval& range) {
    hit_record expected, actual;
    expected.t = actual.t = -7;  // a miss must leave this alone
    const bool list_hit = list.hit(r, range, expected);
    const bool grid_hit = grid.hit(r, range, actual);
    if (list_hit != grid_hit)
        return ::testing::AssertionFailure() << "list " << list_hit << ", grid " << grid_hit;
    const ::testing::AssertionResult same = same_record(expected, actual);
    if (!same) return same;

    hit_record listed, asked;
    listed.t = asked.t = -7;
    const surface_hit from_list = list.nearest_surface(r, range, listed);
    const surface_hit from_grid = grid.nearest_surface(r, range, asked);
    if (from_list.surface != expected.surface_material.get() ||
        from_grid.surface != from_list.surface)
        return ::testing::AssertionFailure() << "nearest_surface: a different material";
    if (from_grid.object != from_list.object)
        return ::testing::AssertionFailure() << "nearest_surface: object " << from_grid.object
                                             << ", the list's " << from_list.object;
    asked.surface_material = listed.surface_material;
    return same_record(listed, asked);
}

std::string describe(const ray& r, const interval& range) {
    char text[256];
    std::snprintf(text, sizeof text, "origin (%a, %a, %a) direction (%a, %a, %a) range (%a, %a]",
                  r.origin().x(), r.origin().y(), r.origin().z(), r.direction().x(),
                  r.direction().y(), r.direction().z(), range.lower, range.upper);
    return text;
}

// Every query of a reduced render of the demonstration scene, over a million
// rays: primary rays from the lens, and the scattered rays of every material,
// which start on surfaces, inside glass and at grazing angles. Each is also
// asked with its upper bound set exactly to the list's answer (the closed end
// must keep it) and its lower bound set exactly there (the open end must
// refuse it). In each form of the groups' lanes.
TEST(sphere_grid, matches_the_list_on_every_query_of_a_render) {
    const demo_render_rays recorded = record_demo_rays(400, 6);
    for (const lane_form& form : lane_forms_here()) {
        SCOPED_TRACE(form.name);
        const sphere_grid grid(recorded.world, form.lanes);
        ASSERT_TRUE(grid.accelerated());
        EXPECT_EQ(grid.four_wide(), form.lanes == group_lanes::four_wide);
        ASSERT_GT(recorded.rays.size(), 1'000'000u);
        std::size_t fast = 0, failures = 0;
        for (std::size_t i = 0; i < recorded.rays.size() && failures < 10; ++i) {
            const ray& r = recorded.rays[i];
            const interval range(0.001, inf);
            fast += sphere_grid::within_fast_domain(r, range);
            const auto verdict = same_answer(recorded.world, grid, r, range);
            if (!verdict) {
                ++failures;
                ADD_FAILURE() << describe(r, range) << ": " << verdict.message();
            }
            if (i % 16 != 0) continue;
            hit_record rec;
            if (!recorded.world.hit(r, range, rec)) continue;
            for (const interval& bound : {interval(0.001, rec.t), interval(rec.t, inf),
                                          interval(0.001, std::nextafter(rec.t, 0.0))}) {
                const auto again = same_answer(recorded.world, grid, r, bound);
                if (!again) {
                    ++failures;
                    ADD_FAILURE() << describe(r, bound) << ": " << again.message();
                }
            }
        }
        // the render's rays must actually exercise the grid, not the fallback
        EXPECT_GT(fast, recorded.rays.size() * 999 / 1000);
    }
}

// Worlds built to make the grid's job hard: spheres of very different
// sizes, exact duplicates with their own materials (ties that only the
// insertion order can break), spheres inside spheres, and zero radii.
hittable_list crafted_world(std::mt19937_64& rng, int count) {
    std::uniform_real_distribution<double> position(-20, 20), size(0.0, 2.0);
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, -1000, 0), 1000, std::make_shared<material>()));
    for (int i = 0; i < count; ++i) {
        const vec3 center(position(rng), position(rng) / 4, position(rng));
        const double radius = i % 17 == 0 ? 0.0 : size(rng);
        world.add(std::make_shared<sphere>(center, radius, std::make_shared<material>()));
        if (i % 5 == 0)  // an exact duplicate, later in the list: it wins every tie
            world.add(std::make_shared<sphere>(center, radius, std::make_shared<material>()));
        if (i % 7 == 0)  // a sphere inside the last one
            world.add(std::make_shared<sphere>(center, radius / 2, std::make_shared<material>()));
    }
    return world;
}

const sphere& sphere_in(const hittable_list& world, std::size_t i) {
    return static_cast<const sphere&>(*world.items[i]);
}

// Rays of every kind against the crafted worlds: from anywhere, from sphere
// centres, from points on the surfaces leaving in every direction, and
// grazing rays aimed at a point a hair inside or outside a sphere's rim,
// which is where rounding in the formula is largest. In each form of the
// groups' lanes.
TEST(sphere_grid, matches_the_list_on_crafted_rays) {
    for (const lane_form& form : lane_forms_here()) {
        SCOPED_TRACE(form.name);
        std::mt19937_64 rng(20261222);
        std::uniform_real_distribution<double> unit(-1, 1), far(-900, 900), offset(-1e-9, 1e-9);
        std::size_t failures = 0;
        for (int trial = 0; trial < 6 && failures < 10; ++trial) {
            const hittable_list world = crafted_world(rng, 150);
            const sphere_grid grid(world, form.lanes);
            ASSERT_TRUE(grid.accelerated());
            std::uniform_int_distribution<std::size_t> pick(0, world.items.size() - 1);
            for (int i = 0; i < 40000 && failures < 10; ++i) {
                const sphere& s = sphere_in(world, pick(rng));
                const vec3 random_direction(unit(rng), unit(rng), unit(rng));
                ray r;
                switch (i % 5) {
                    case 0:
                        r = ray(vec3(far(rng), far(rng) / 10, far(rng)), random_direction);
                        break;
                    case 1:
                        r = ray(s.center, random_direction);
                        break;
                    case 2: {  // leaving a surface point, possibly inwards
                        const vec3 n = unit_vector(random_direction);
                        r = ray(s.center + s.radius * n, vec3(unit(rng), unit(rng), unit(rng)));
                        break;
                    }
                    default: {  // grazing: towards a point just off the rim
                        const vec3 origin(far(rng), far(rng) / 10 + 5, far(rng));
                        const vec3 to_center = s.center - origin;
                        vec3 side = cross(to_center, random_direction);
                        side = unit_vector(side);
                        const vec3 rim = s.center + (s.radius * (1 + offset(rng))) * side;
                        r = ray(origin, (rim - origin) * (i % 2 ? 1.0 : 1e-3));
                        break;
                    }
                }
                const interval range(0.001, inf);
                const auto verdict = same_answer(world, grid, r, range);
                if (!verdict) {
                    ++failures;
                    ADD_FAILURE() << describe(r, range) << ": " << verdict.message();
                }
            }
        }
    }
}

// A ground with a dense layer of small spheres on it, several to a cell, and
// a few that stand out: the shape the grid is made for, with the rays that
// are hardest for its walk. Long, nearly horizontal rays cross many columns
// and rows; rays run along cell edges and through cell corners, where a
// rounding could step into the wrong cell; rays start beyond the layer and
// come down into it, skim its top, or cross its height beyond the grid's
// sides, towards a sphere of the layer or away from it, where only the
// clamping of the cell indices keeps them on the grid. Rays that hit are asked
// again with the upper bound at the hit and just short of it. A small layer
// is asked through windows of cells, a wide one through single cells.
struct layer_layout {
    int spheres;
    double half_width;  // of the square the small spheres lie in
    int window_width;   // the widest window the grid keeps
};

void PrintTo(const layer_layout& layout, std::ostream* out) {
    *out << layout.spheres << " small spheres within " << layout.half_width << " of the centre";
}

class walk_is_hardest : public ::testing::TestWithParam<layer_layout> {};

TEST_P(walk_is_hardest, matches_the_list) {
    const layer_layout layout = GetParam();
    const double scale = layout.half_width / 6;  // the rays below were drawn for a width of 6
    std::mt19937_64 rng(314);
    std::uniform_real_distribution<double> across(-6, 6), height(0.05, 0.3), size(0.1, 0.3),
        unit(-1, 1), tiny(-1e-9, 1e-9);
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, -1000, 0), 1000, std::make_shared<material>()));
    for (int i = 0; i < layout.spheres; ++i) {
        const double r = i % 50 == 0 ? 0.0 : size(rng);
        world.add(
            std::make_shared<sphere>(vec3(scale * across(rng), height(rng), scale * across(rng)), r,
                                     std::make_shared<material>()));
    }
    const vec3 large_centers[] = {vec3(0, 1.5, 0), vec3(-3, 2, 2), vec3(4, 1, -1)};
    for (const vec3& c : large_centers)
        world.add(std::make_shared<sphere>(c, 1.5, std::make_shared<material>()));
    const sphere_grid grid(world);
    ASSERT_TRUE(grid.accelerated());
    ASSERT_EQ(grid.standing_count(), 4);  // the ground and the three large ones
    ASSERT_GT(grid.columns(0), 4);
    ASSERT_GT(grid.columns(2), 4);
    ASSERT_EQ(grid.window_width(), layout.window_width);
    auto layer_sphere = [&](std::size_t i) -> const sphere& {
        return sphere_in(world, 1 + i % static_cast<std::size_t>(layout.spheres));
    };

    std::size_t failures = 0, hits = 0, from_beyond = 0;
    auto check = [&](const ray& r, const interval& range) {
        const auto verdict = same_answer(world, grid, r, range);
        if (!verdict) {
            ++failures;
            ADD_FAILURE() << describe(r, range) << ": " << verdict.message();
        }
    };
    for (int i = 0; i < 60000 && failures < 10; ++i) {
        ray r;
        switch (i % 7) {
            case 0:  // long and nearly level, through the layer
                r = ray(vec3(across(rng) * 2 * scale, height(rng), across(rng) * 2 * scale),
                        vec3(unit(rng), 1e-3 * unit(rng), unit(rng)));
                break;
            case 1: {  // along a line of constant x or z through the layer
                const double along = std::round(across(rng) * scale);
                const double start = -8 * scale;
                r = i % 12 == 1 ? ray(vec3(along, height(rng), start), vec3(tiny(rng), 1e-4, 1))
                                : ray(vec3(start, height(rng), along), vec3(1, -1e-4, tiny(rng)));
                break;
            }
            case 2: {  // diagonal, through cell corners
                const double start = std::round(across(rng) * scale);
                r = ray(vec3(start, 0.2, start), vec3(1, tiny(rng), 1 + tiny(rng)));
                break;
            }
            case 3:  // from above and outside the layer, coming down into it
                r = ray(
                    vec3(across(rng) * 3 * scale, 3 + 10 * height(rng), across(rng) * 3 * scale),
                    vec3(unit(rng), -std::fabs(unit(rng)) - 0.01, unit(rng)));
                break;
            case 4:  // skimming the top of the layer
                r = ray(vec3(-9 * scale, 0.6 + 0.01 * unit(rng), across(rng) * scale),
                        vec3(1, -0.06 + 0.01 * unit(rng), 0.2 * unit(rng)));
                break;
            case 5: {  // low, from beyond a side of the grid, at a sphere or away from it
                const double side = (i % 14 == 5 ? 1 : -1) * (9 + 20 * height(rng)) * scale;
                const vec3 from = i % 28 < 14 ? vec3(side, height(rng), across(rng) * scale)
                                              : vec3(across(rng) * scale, height(rng), side);
                const sphere& target = layer_sphere(static_cast<std::size_t>(i) / 7);
                const vec3 towards = target.center +
                                     0.5 * target.radius * vec3(unit(rng), unit(rng), unit(rng)) -
                                     from;
                r = ray(from, i % 56 < 28 ? towards : -towards);
                break;
            }
            default: {  // leaving a surface, as scattered rays do
                const sphere& s = layer_sphere(static_cast<std::size_t>(i));
                const vec3 n = unit_vector(vec3(unit(rng), unit(rng), unit(rng)));
                r = ray(s.center + s.radius * n, n + vec3(unit(rng), unit(rng), unit(rng)));
                break;
            }
        }
        const interval range(0.001, inf);
        check(r, range);
        hit_record rec;
        if (!world.hit(r, range, rec)) continue;
        ++hits;
        // a sphere of the layer, reached from beyond the grid's sides: above
        // the ground (which lies below y = 0) and on none of the large ones
        if (i % 7 == 5 && rec.hit_point.y() > 1e-6) {
            bool on_large = false;
            for (const vec3& c : large_centers)
                on_large |= std::fabs((rec.hit_point - c).length() - 1.5) < 1e-6;
            from_beyond += !on_large;
        }
        if (i % 4 != 0) continue;
        check(r, interval(0.001, rec.t));
        check(r, interval(0.001, std::nextafter(rec.t, 0.0)));
    }
    EXPECT_GT(hits, 30000u);        // the rays do reach the spheres
    EXPECT_GT(from_beyond, 1000u);  // and the layer, from beyond its sides
}

INSTANTIATE_TEST_SUITE_P(sphere_grid, walk_is_hardest,
                         ::testing::Values(layer_layout{900, 6, 3}, layer_layout{6000, 45, 1}),
                         [](const ::testing::TestParamInfo<layer_layout>& layout) {
                             return layout.param.window_width > 1 ? "through_windows"
                                                                  : "through_single_cells";
                         });

// The queries that must not take the fast path still get the list's answer.
TEST(sphere_grid, non_finite_and_degenerate_queries_fall_back_to_the_list) {
    std::mt19937_64 rng(7);
    const hittable_list world = crafted_world(rng, 60);
    const sphere_grid grid(world);
    const sphere& s = sphere_in(world, 3);
    const struct {
        ray r;
        interval range;
        const char* why;
    } cases[] = {
        {ray(vec3(0, 1, 0), vec3(0, -1, 0)), interval(0.001, inf),
         "axis-parallel: zero components"},
        {ray(s.center + vec3(30, 0, 0), vec3(-1, 0, 0)), interval(0.001, inf),
         "along x through a centre"},
        {ray(vec3(nan, 0, 0), vec3(1, 1, 1)), interval(0.001, inf), "origin not a number"},
        {ray(vec3(0, 5, 0), vec3(nan, -1, 0.5)), interval(0.001, inf), "direction not a number"},
        {ray(vec3(0, 5, 0), vec3(inf, -1, 0.5)), interval(0.001, inf), "infinite direction"},
        {ray(vec3(inf, 5, 0), vec3(-1, -1, 0.5)), interval(0.001, inf), "infinite origin"},
        {ray(vec3(0, 5, 0), vec3(0, 0, 0)), interval(0.001, inf), "no direction"},
        {ray(vec3(0, 5, 0), vec3(1e-200, -1e-200, 1e-201)), interval(0.001, inf), "tiny direction"},
        {ray(vec3(0, 5, 0), vec3(1e200, -1e200, 1e199)), interval(0.001, inf), "huge direction"},
        {ray(vec3(5000, 3, 0), vec3(-1, -0.001, 0.01)), interval(0.001, inf), "origin far away"},
        {ray(s.center, vec3(0.3, -0.2, 0.1)), interval(-inf, inf), "negative lower bound"},
        {ray(s.center, vec3(0.3, -0.2, 0.1)), interval(0.001, nan), "upper bound not a number"},
        {ray(s.center, vec3(0.3, -0.2, 0.1)), interval(0.5, 0.1), "inverted range"},
        {ray(s.center, vec3(0.3, -0.2, 0.1)), interval::empty, "empty range"},
    };
    for (const auto& c : cases) EXPECT_TRUE(same_answer(world, grid, c.r, c.range)) << c.why;
}

TEST(sphere_grid, ties_go_to_the_sphere_added_last_wherever_it_sits) {
    // Eight identical spheres scattered through the list among others: the
    // grid may put them in different leaves, the last one must still win.
    std::mt19937_64 rng(99);
    hittable_list world = crafted_world(rng, 80);
    std::vector<std::shared_ptr<material>> marks;
    for (int copy = 0; copy < 8; ++copy) {
        marks.push_back(std::make_shared<material>());
        world.items.insert(world.items.begin() + 10 * copy + 5,
                           std::make_shared<sphere>(vec3(3, 1, -4), 0.5, marks.back()));
    }
    const sphere_grid grid(world);
    for (const vec3& from : {vec3(3, 1, 5), vec3(-6, 2.5, -3), vec3(3.01, 7, -4.02)}) {
        const ray r(from, vec3(3, 1, -4) - from + vec3(1e-3, -2e-3, 3e-3));
        hit_record rec;
        ASSERT_TRUE(grid.hit(r, interval(0.001, inf), rec));
        EXPECT_TRUE(same_answer(world, grid, r, interval(0.001, inf)));
    }
}

TEST(sphere_grid, lists_it_cannot_accelerate_are_answered_by_the_list) {
    hittable_list empty;
    EXPECT_FALSE(sphere_grid(empty).accelerated());
    hit_record rec;
    rec.t = 3;
    EXPECT_FALSE(sphere_grid(empty).hit(ray(vec3(), vec3(1, 2, 3)), interval(0.001, inf), rec));
    EXPECT_EQ(rec.t, 3);

    hittable_list mixed;
    mixed.add(std::make_shared<sphere>(vec3(0, 0, -3), 1, std::make_shared<material>()));
    hittable_list inner;
    inner.add(std::make_shared<sphere>(vec3(0, 0, -2), 0.5, std::make_shared<material>()));
    mixed.add(std::make_shared<hittable_list>(inner));  // not a sphere
    const sphere_grid from_mixed(mixed);
    EXPECT_FALSE(from_mixed.accelerated());
    EXPECT_TRUE(same_answer(mixed, from_mixed, ray(vec3(0.01, 0.02, 0), vec3(0, 0, -1)),
                            interval(0.001, inf)));

    hittable_list huge;
    huge.add(std::make_shared<sphere>(vec3(0, 0, 0), 1e7, std::make_shared<material>()));
    EXPECT_FALSE(sphere_grid(huge).accelerated());

    hittable_list single;
    single.add(std::make_shared<sphere>(vec3(0, 0, -3), 1, std::make_shared<material>()));
    const sphere_grid one(single);
    EXPECT_TRUE(one.accelerated());
    EXPECT_TRUE(same_answer(single, one, ray(vec3(0.1, 0.2, 0), vec3(0.01, 0.02, -1)),
                            interval(0.001, inf)));
}

// The argument for the padding rests on one bound: an accepted root puts the
// exact point origin + t·direction within sqrt(64u)·R of the sphere's
// surface. Check it where it is tightest, on grazing rays from far origins,
// measuring the point's distance in extended precision.
TEST(sphere_grid, accepted_roots_lie_within_the_padding_bound) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1), far(-1024, 1024), radius(0.0, 50.0),
        offset(-3e-8, 3e-8);
    const double u = 0x1p-53;
    double worst = 0;
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        const vec3 center(far(rng) / 8, far(rng) / 8, far(rng) / 8);
        const double r_sphere = i % 10 == 0 ? 0.0 : radius(rng);
        const vec3 origin(far(rng), far(rng), far(rng));
        const vec3 side =
            unit_vector(cross(center - origin, vec3(unit(rng), unit(rng), unit(rng))));
        const vec3 rim = center + (r_sphere * (1 + offset(rng)) + offset(rng)) * side;
        const ray r(origin, rim - origin);
        double t;
        if (!sphere_nearest_root(center, r_sphere, r, interval(0.001, inf), t)) continue;
        ++accepted;
        long double distance_squared = 0, big_r_squared = 0;
        for (int k = 0; k < 3; ++k) {
            const long double p =
                static_cast<long double>(origin[k]) +
                static_cast<long double>(t) * static_cast<long double>(r.direction()[k]);
            const long double d = p - static_cast<long double>(center[k]);
            const long double tc =
                static_cast<long double>(center[k]) - static_cast<long double>(origin[k]);
            distance_squared += d * d;
            big_r_squared += tc * tc;
        }
        const auto radius_wide = static_cast<long double>(r_sphere);
        big_r_squared += radius_wide * radius_wide;
        const long double beyond = std::sqrt(distance_squared) - radius_wide;
        const double ratio =
            static_cast<double>(beyond / std::sqrt(big_r_squared)) / std::sqrt(64 * u);
        worst = std::max(worst, ratio);
    }
    EXPECT_GT(accepted, 50000);
    EXPECT_LT(worst, 1.0) << "the worst accepted root sits at this fraction of the bound";
    std::printf("worst accepted root: %.3f of the padding bound\n", worst);
}

}  // namespace
