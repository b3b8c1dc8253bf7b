#include "listings/draws_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "draw_script.h"
#include "rand_values.h"
#include "random/random.h"
#include "same_bits.h"
#include "tools/full_after.h"
#include "tools/text_lines.h"

// The listing of the draws is the program's sequence as rand gives it, from
// any start, each value written as a trace writes a draw.

namespace {

// From the start, around the copy's first block edge (256), where the
// picture's draws begin (4056, after the scene's) and far on; from a
// sequence already part-way, and under a replacement, which the listing
// looks through to the program's own sequence; from the copy of rand and
// from rand itself, where the copy steps aside. Each line: the index, rand's
// integer at that index, and the draw V / 2^31 in both forms, bit for bit.
TEST(draws_listing, lists_rand_s_values_from_any_start) {
    struct row {
        std::uint64_t taken_before, from, count;
        bool replaced;
    };
    const row rows[] = {
        {0, 0, 20, false},   {0, 255, 3, false},       {0, 256, 3, false},  {0, 257, 3, false},
        {0, 4056, 4, false}, {0, 1'000'000, 5, false}, {10, 300, 2, false}, {300, 300, 2, false},
        {0, 600, 3, true},   {0, 5, 0, false},  // the first line alone
    };
    for (const bool fast : {true, false}) {
        allow_fast_random(fast);
        for (const row& r : rows) {
            SCOPED_TRACE(::testing::Message()
                         << (fast ? "copy of rand: " : "rand itself: ") << r.taken_before
                         << " taken, then from " << r.from << (r.replaced ? ", replaced" : ""));
            restart_random_sequence();
            for (std::uint64_t i = 0; i < r.taken_before; ++i) (void)next_random_value();
            std::ostringstream out;
            {
                // Gives no draw: should the listing draw through it, it throws.
                std::optional<scripted_draws> stand_in;
                if (r.replaced) stand_in.emplace(std::initializer_list<double>{});
                write_draws(out, r.from, r.count);
            }
            const std::vector<std::string> lines = lines_of(out.str());
            ASSERT_EQ(lines.size(), r.count + 1);
            EXPECT_EQ(lines.front(), "minipath-draws 1");
            const std::vector<int> expected = rand_values(r.from, r.count);
            for (std::uint64_t i = 0; i < r.count; ++i) {
                std::istringstream words(lines[i + 1]);
                std::string word, decimal, hex;
                std::uint64_t index = 0;
                int value = -1;
                words >> word >> index >> value >> decimal >> hex;
                EXPECT_EQ(word, "draw");
                EXPECT_EQ(index, r.from + i);
                EXPECT_EQ(value, expected[i]);
                const double draw = expected[i] / 2147483648.0;
                EXPECT_TRUE(same_bits(std::strtod(decimal.c_str(), nullptr), draw)) << lines[i + 1];
                EXPECT_TRUE(same_bits(std::strtod(hex.c_str(), nullptr), draw)) << lines[i + 1];
            }
        }
    }
    allow_fast_random(true);
}

// The sequence cannot go back (rand itself cannot): a start it has passed is
// refused, and nothing is written or taken.
TEST(draws_listing, refuses_a_start_that_the_sequence_has_passed) {
    restart_random_sequence();
    for (int i = 0; i < 10; ++i) (void)next_random_value();
    std::ostringstream out;
    EXPECT_THROW(write_draws(out, 9, 1), std::logic_error);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(random_values_taken(), 10u);
}

// A listing of ten million values into a stream that fills up after a few
// lines stops at the first line refused: the values after it are not even
// drawn.
TEST(draws_listing, stops_at_the_first_line_the_stream_refuses) {
    restart_random_sequence();
    full_after device(200);  // the first line and a few draws
    std::ostream out(&device);
    write_draws(out, 1000, 10'000'000);
    EXPECT_TRUE(out.bad());
    EXPECT_GT(random_values_taken(), 1000u);
    EXPECT_LE(random_values_taken(), 1000u + 200 / 40);  // a draw's line is over 40 characters
}

}  // namespace
