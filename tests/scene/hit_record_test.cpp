/*
 * Pins down how a hit record turns its normal against the ray and notes the side that was met,
 * what a fresh record holds, and that the base material scatters nothing.
 */
#include "scene/hit_record.h"

#include <gtest/gtest.h>

#include "scene/material.h"

namespace {

struct face_case {
    vec3 direction;
    vec3 outward;
    bool from_outside;
    vec3 normal;
    const char* why;
};

TEST(hit_record, set_face_normal_turns_the_normal_against_the_ray) {
    // The sign of direction · outward picks the side: -1 in the first row is outside and keeps the
    // normal, while 1 in the second and 0 in the third are inside and flip it.
    const face_case cases[] = {
        {vec3(0, 0, -1), vec3(0, 0, 1), true, vec3(0, 0, 1), "meets the outside"},
        {vec3(0, 0, -1), vec3(0, 0, -1), false, vec3(0, 0, 1), "meets the inside"},
        {vec3(1, 0, 0), vec3(0, 0, 1), false, vec3(0, 0, -1), "grazing counts as inside"},
        {vec3(0, 0, -5), vec3(0, 0, 1), true, vec3(0, 0, 1), "the direction need not be unit"},
    };
    for (const auto& c : cases) {
        hit_record rec;
        rec.set_face_normal(ray(vec3(0, 0, 0), c.direction), c.outward);
        EXPECT_EQ(rec.from_outside, c.from_outside) << c.why;
        // == treats -0.0 and 0.0 as equal, so a zero component may change sign when flipped.
        EXPECT_EQ(rec.normal.x(), c.normal.x()) << c.why;
        EXPECT_EQ(rec.normal.y(), c.normal.y()) << c.why;
        EXPECT_EQ(rec.normal.z(), c.normal.z()) << c.why;
    }
}

TEST(hit_record, default_has_zero_vectors_and_no_material) {
    const hit_record rec;
    EXPECT_EQ(rec.hit_point.length_squared(), 0.0);
    EXPECT_EQ(rec.normal.length_squared(), 0.0);
    EXPECT_EQ(rec.surface_material, nullptr);
}

TEST(material, base_absorbs_and_writes_nothing) {
    const material base;
    // Distinct starting values make a stray write by scatter visible.
    vec3 attenuation(0.1, 0.2, 0.3);
    ray scattered(vec3(1, 2, 3), vec3(4, 5, 6));
    EXPECT_FALSE(base.scatter(ray(), hit_record(), attenuation, scattered));
    EXPECT_EQ(attenuation.y(), 0.2);
    EXPECT_EQ(scattered.origin().z(), 3.0);
    EXPECT_EQ(scattered.direction().x(), 4.0);
}

}  // namespace
