#include "random/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw_script.h"
#include "same_bits.h"

namespace {

// random_double(-1, 1) of a draw d is 2d - 1, so d = 0 gives -1 and d = 0.5 gives 0.

TEST(random_unit_vector, consumes_rejected_attempts_and_fills_z_first) {
    scripted_draws draws{
        0.9,  0.9, 0.9,  // (0.8, 0.8, 0.8): squared length 1.92, rejected
        0.5,  0.5, 0.5,  // the zero vector: below the strict lower bound, rejected
        0.75, 0.5, 0.5,  // z = 0.5, y = 0, x = 0: accepted
    };
    const vec3 v = random_unit_vector();
    EXPECT_EQ(draws.used, 9u);
    EXPECT_EQ(v.x(), 0.0);
    EXPECT_EQ(v.y(), 0.0);
    EXPECT_EQ(v.z(), 1.0);
}

TEST(random_unit_vector, accepts_squared_length_exactly_one) {
    scripted_draws draws{0.5, 0.5, 0.0};  // (-1, 0, 0)
    const vec3 v = random_unit_vector();
    EXPECT_EQ(draws.used, 3u);
    EXPECT_EQ(v.x(), -1.0);
}

TEST(random_unit_vector, normalises_by_the_reciprocal_of_the_root) {
    // An attempt whose y and z come out differently when divided by the root
    // than when multiplied by its rounded reciprocal: the vector is the
    // product, bit for bit.
    scripted_draws draws{0.3099579, 0.8185181, 0.4807452};
    const vec3 v = random_unit_vector();
    EXPECT_EQ(v.x(), -0.05184335278291402);
    EXPECT_EQ(v.y(), 0.8576067202226129);
    EXPECT_EQ(v.z(), -0.5116864080677145);

    const vec3 p(map_draw(fraction_of(raw_for(0.4807452)), -1.0, 1.0),
                 map_draw(fraction_of(raw_for(0.8185181)), -1.0, 1.0),
                 map_draw(fraction_of(raw_for(0.3099579)), -1.0, 1.0));
    const double root = std::sqrt(p.length_squared());
    EXPECT_NE(p.y() / root, v.y()) << "the case no longer tells the two forms apart";
    EXPECT_NE(p.z() / root, v.z()) << "the case no longer tells the two forms apart";
}

#if defined(__SSE2__)
// Four attempts at once against the loop itself, on the same twelve draws
// (followed, for the loop, by an attempt that is accepted): the same number
// of draws taken up to the first accepted attempt, or none accepted, and the
// same vector, bit for bit, at the edges of the test and in every lane.
TEST(random_unit_vector, four_attempts_at_once_are_the_loops_first_four) {
    const double above_one = 0.5 + 0x1p-27;  // y = 2^-26: s = 1 + 2^-52 with x = -1
    const struct {
        double draws[12];  // four attempts of three
        const char* what;
    } cases[] = {
        {{0.75, 0.5, 0.5, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, "the first accepted"},
        {{0.9, 0.9, 0.9, 0.5, 0.75, 0.25, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, "the second accepted"},
        {{0.9, 0.9, 0.9, 0.5, 0.5, 0.5, 0.5, 0.75, 0.25, 0.75, 0.5, 0.5},
         "the third accepted, the fourth too"},
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.1, 0.5, 0.5, 0.5, 0.25, 0.5, 0.75}, "the fourth accepted"},
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.1, 0.5, 0.5, 0.5, 0.1, 0.9, 0.9}, "all rejected"},
        {{0.5, 0.5, 0.0, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
         "the first of squared length exactly 1"},
        {{0.9, 0.9, 0.9, 0.5, 0.0, 0.5, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
         "the second of squared length exactly 1"},
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 1.0 - 0x1p-31, 0.5, 0.5},
         "the fourth accepted, near 1"},
        {{0.5, above_one, 0.0, 0.75, 0.5, 0.5, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
         "the first one unit in the last place above 1"},
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.5, above_one, 0.0, 0.5, 0.5, 0.0},
         "the third one unit in the last place above 1"},
        {{0.5, 0.5, 0.0, 0.75, 0.5, 0.5, 0.75, 0.5, 0.5, 0.75, 0.5, 0.5},
         "all accepted: the first is kept"},
        // squared lengths that round differently when summed in another
        // order than the loop's, and a vector whose reciprocal root rounds
        {{0.3099579, 0.8185181, 0.4807452, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
         "the first rounding"},
        {{0.9, 0.9, 0.1, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.0911799, 0.3407405, 0.6108275},
         "the fourth rounding"},
        {{0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.2, 0.4, 0.7, 0.9, 0.9, 0.9},
         "the third, whose quotient by the root and product by its reciprocal differ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> draws(c.draws, c.draws + 12);
        std::uint32_t v[12];  // v[11] is drawn first
        for (int i = 0; i < 12; ++i) v[11 - i] = static_cast<std::uint32_t>(raw_for(c.draws[i]));
        vec3 unit;
        const int taken = sampling_detail::unit_vector_from_four_attempts(v, unit);

        draws.insert(draws.end(), {0.75, 0.5, 0.5});
        scripted_draws loop(draws);
        const vec3 expected = random_unit_vector();
        if (loop.used > 12) {
            EXPECT_EQ(taken, 0);
            continue;
        }
        ASSERT_EQ(static_cast<std::size_t>(taken), loop.used);
        EXPECT_TRUE(same_bits(unit, expected)) << unit.x() << ' ' << unit.y() << ' ' << unit.z();
    }
}
#endif

// Made from the ready values of the copy of rand, four attempts at a time,
// the vectors must be, bit for bit, those of the attempt loop over rand's own
// values, with the same draws taken: over many calls, which meet the ends of
// the copy's blocks at many alignments (single draws in between shift them),
// and a draw after them that must be the same one.
TEST(random_unit_vector, four_attempts_at_once_match_the_loop_over_rand) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "draws come from rand itself here";
    auto calls = [] {
        std::vector<std::uint64_t> bits;
        auto keep = [&](double d) {
            std::uint64_t b;
            std::memcpy(&b, &d, sizeof b);
            bits.push_back(b);
        };
        for (int i = 0; i < 20'000; ++i) {
            const vec3 v = random_unit_vector();
            keep(v.x());
            keep(v.y());
            keep(v.z());
            if (i % 7 == 0) keep(random_double());
        }
        keep(random_double());
        return bits;
    };
    restart_random_sequence();
    const std::vector<std::uint64_t> from_ready_values = calls();
    std::vector<std::uint64_t> from_rand;
    {
        const recorded_draws through_rand;  // from the first value, one call of rand a draw
        from_rand = calls();
    }
    ASSERT_EQ(from_ready_values.size(), from_rand.size());
    for (std::size_t i = 0; i < from_rand.size(); ++i)
        ASSERT_EQ(from_ready_values[i], from_rand[i]) << "value " << i;
}

TEST(random_in_unit_disk, first_draw_is_y_and_length_one_is_rejected) {
    scripted_draws draws{
        0.5, 0.0,    // y = 0, x = -1: squared length exactly 1, rejected
        0.75, 0.25,  // y = 0.5, x = -0.5: accepted
    };
    const vec3 p = random_in_unit_disk();
    EXPECT_EQ(draws.used, 4u);
    EXPECT_EQ(p.x(), -0.5);
    EXPECT_EQ(p.y(), 0.5);
    EXPECT_EQ(p.z(), 0.0);
}

TEST(random_in_unit_disk, accepts_the_centre) {
    scripted_draws draws{0.5, 0.5};
    const vec3 p = random_in_unit_disk();
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
}

}  // namespace
