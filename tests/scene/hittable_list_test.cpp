/*
 * Sends one fixed ray down the z axis at unit spheres centred on that axis, and checks which
 * member a list reports and what it leaves in the record. Each test builds its own list, so
 * insertion order is set by the test alone. Distances come out as small whole numbers and are
 * compared exactly. Where a miss is expected, the record is loaded beforehand with a marker
 * distance that must survive the query.
 */
#include "scene/hittable_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "scene/sphere.h"
#include "scene/test_world.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
// The direction has length 1, so t is the distance from the origin: a unit sphere centred at z =
// -3 is entered at 2 and left at 4.
const ray down_z(vec3(0, 0, 0), vec3(0, 0, -1));

TEST(hittable_list, empty_list_misses_and_leaves_the_record) {
    const hittable_list world;
    hit_record rec;
    rec.t = 5;
    EXPECT_FALSE(world.hit(down_z, interval(0.001, inf), rec));
    EXPECT_EQ(rec.t, 5);
    EXPECT_EQ(rec.surface_material, nullptr);
}

// Among equally near hits, the member added last wins.
TEST(hittable_list, exact_tie_goes_to_the_member_added_last) {
    // The two spheres coincide, so the address of the material is all that tells which one won.
    const auto first = std::make_shared<material>();
    const auto second = std::make_shared<material>();
    hittable_list world;
    world.add(std::make_shared<sphere>(vec3(0, 0, -3), 1, first));
    world.add(std::make_shared<sphere>(vec3(0, 0, -3), 1, second));
    hit_record rec;
    ASSERT_TRUE(world.hit(down_z, interval(0.001, inf), rec));
    EXPECT_EQ(rec.surface_material, second);
    EXPECT_EQ(rec.t, 2.0);
}

TEST(hittable_list, nearest_wins_whatever_the_order) {
    const auto near = std::make_shared<material>();
    const auto far = std::make_shared<material>();
    const auto near_sphere = std::make_shared<sphere>(vec3(0, 0, -3), 1, near);  // hit at 2
    const auto far_sphere = std::make_shared<sphere>(vec3(0, 0, -5), 1, far);    // hit at 4
    for (bool near_first : {true, false}) {
        hittable_list world;
        world.add(near_first ? near_sphere : far_sphere);
        world.add(near_first ? far_sphere : near_sphere);
        hit_record rec;
        ASSERT_TRUE(world.hit(down_z, interval(0.001, inf), rec));
        EXPECT_EQ(rec.t, 2.0);
        EXPECT_EQ(rec.surface_material, near);
        // The near sphere asked on its own gives the reference; when the far sphere is tested
        // first, a field left over from its hit at 4 would show up here.
        hit_record alone;
        near_sphere->hit(down_z, interval(0.001, inf), alone);
        EXPECT_TRUE(same_record(rec, alone));
    }
}

// The renderer's query names the member hit by its insertion index: the
// nearest, and on a tie the one added last; a miss names none and leaves the
// record alone.
TEST(hittable_list, nearest_surface_names_the_member_by_its_insertion_index) {
    const auto surface = std::make_shared<material>();
    const auto other = std::make_shared<material>();
    struct case_of {
        double first_z, second_z, third_z;
        int expected;
        const char* why;
    };
    // Centres -5, -3, -3 are entered at 4, 2 and 2, so members 1 and 2 tie and index 2 is
    // expected.
    const case_of cases[] = {
        {-5, -3, -7, 1, "the nearest is the second added"},
        {-3, -5, -7, 0, "the nearest is the first added"},
        {-5, -3, -3, 2, "a tie goes to the member added last"},
        {-3, -3, -7, 1, "a tie goes to the later of the two, not the last member"},
        {5, 7, 9, -1, "every member behind the ray: a miss"},
    };
    for (const case_of& c : cases) {
        hittable_list world;
        world.add(std::make_shared<sphere>(vec3(0, 0, c.first_z), 1, other));
        world.add(std::make_shared<sphere>(vec3(0, 0, c.second_z), 1, other));
        world.add(std::make_shared<sphere>(vec3(0, 0, c.third_z), 1, surface));
        hit_record rec, by_hit;
        // A distance that none of these spheres gives, so a write to the record on a miss shows.
        rec.t = 9;
        const surface_hit found = world.nearest_surface(down_z, interval(0.001, inf), rec);
        EXPECT_EQ(found.object, c.expected) << c.why;
        if (c.expected < 0) {
            EXPECT_FALSE(found) << c.why;
            EXPECT_EQ(rec.t, 9) << c.why;
            continue;
        }
        ASSERT_TRUE(world.hit(down_z, interval(0.001, inf), by_hit)) << c.why;
        EXPECT_TRUE(same_record(rec, by_hit)) << c.why;
        EXPECT_EQ(found.surface, by_hit.surface_material.get()) << c.why;
    }
}

TEST(hittable_list, bounds_are_the_callers_open_below_closed_above) {
    const auto surface = std::make_shared<material>();
    hittable_list world;
    // The ray meets the sphere at 2 and, leaving it, at 4.
    world.add(std::make_shared<sphere>(vec3(0, 0, -3), 1, surface));
    hit_record rec;
    // The entry at 2 equals the upper bound and still counts.
    EXPECT_TRUE(world.hit(down_z, interval(0.001, 2.0), rec));
    EXPECT_EQ(rec.t, 2.0);
    hit_record untouched;
    untouched.t = 9;
    EXPECT_TRUE(
        world.hit(down_z, interval(2.0, inf), untouched));  // lower bound excluded: far side
    EXPECT_EQ(untouched.t, 4.0);
    untouched.t = 9;
    // With 2 below the range and 4 excluded as its lower bound, no crossing is left.
    EXPECT_FALSE(world.hit(down_z, interval(4.0, inf), untouched));
    EXPECT_EQ(untouched.t, 9);
}

}  // namespace
