#pragma once
// Small fixtures for scene tests: a record compared field by field, exactly.

#include <gtest/gtest.h>

#include "same_bits.h"
#include "scene/hit_record.h"

// Every field of two records, bit for bit.
inline ::testing::AssertionResult same_record(const hit_record& a, const hit_record& b) {
    if (!same_bits(a.t, b.t)) return ::testing::AssertionFailure() << "t " << a.t << " vs " << b.t;
    if (!same_bits(a.hit_point, b.hit_point)) return ::testing::AssertionFailure() << "hit_point";
    if (!same_bits(a.normal, b.normal)) return ::testing::AssertionFailure() << "normal";
    if (a.from_outside != b.from_outside) return ::testing::AssertionFailure() << "from_outside";
    if (a.surface_material != b.surface_material)
        return ::testing::AssertionFailure() << "surface_material";
    return ::testing::AssertionSuccess();
}
