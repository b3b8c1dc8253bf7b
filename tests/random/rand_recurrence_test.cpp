#include "random/rand_recurrence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "random/random.h"

namespace {

// The copy must give rand's numbers for as long as a render draws: the
// demonstration picture takes about 540 million, so compare well beyond the
// start (seeding with 1 is, by the C standard, the unseeded sequence).
TEST(rand_recurrence, yields_the_c_library_sequence) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "this C library's rand is not the one copied";
    std::srand(1);
    rand_recurrence copy;
    long first_difference = -1;
    for (long i = 0; i < 20'000'000 && first_difference < 0; ++i) {
        const int expected = std::rand();
        if (copy.next() != expected) first_difference = i;
    }
    EXPECT_EQ(first_difference, -1);
}

// Seeds as srand takes them, including 0 (which the library treats as 1) and
// seeds from 2^31 up, which it holds as negative words.
TEST(rand_recurrence, reseeding_restarts_like_srand) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "this C library's rand is not the one copied";
    for (const unsigned seed :
         {1u, 0u, 12345u, 2147483647u, 2147483648u, 2147483649u, 4294967294u, 4294967295u}) {
        rand_recurrence copy(seed);
        std::srand(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(copy.next(), std::rand()) << "seed " << seed << " draw " << i;
    }
    restart_random_sequence();
}

// The two ways of carrying the recurrence on must make the same words and
// values, also where sums wrap past 2^32: the starting words are large on
// purpose, and several blocks are made so that each starts from words the
// other way did not write. Only one of the two is what the copy of rand runs
// on a given processor; the test above checks that one against rand.
TEST(rand_recurrence, four_lanes_continue_the_recurrence_as_word_by_word_does) {
#if defined(__SSE2__)
    using generator = rand_recurrence;
    constexpr int lag = generator::lag;
    constexpr int count = 64;  // a multiple of the four lanes
    std::uint32_t by_words[lag + count], by_lanes[lag + count];
    std::uint32_t values_by_words[count], values_by_lanes[count];
    std::uint32_t word = 0xfffffff0u;
    for (int i = 0; i < lag; ++i) {
        by_words[i] = word;
        word = word * 2654435761u + 0x9e3779b9u;  // any scramble, wrapping on purpose
    }
    for (int round = 0; round < 20; ++round) {
        std::memcpy(by_lanes, by_words, lag * sizeof by_words[0]);
        generator::extend_word_by_word(by_words, values_by_words, count);
        generator::extend_four_at_a_time(by_lanes, values_by_lanes, count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(by_lanes[lag + i], by_words[lag + i]) << "round " << round << " word " << i;
            ASSERT_EQ(values_by_lanes[i], values_by_words[i])
                << "round " << round << " value " << i;
            ASSERT_EQ(values_by_words[count - 1 - i], by_words[lag + i] >> 1) << "taken last first";
        }
        // the newest words start the next round
        std::memmove(by_words, by_words + count, lag * sizeof by_words[0]);
    }
#else
    GTEST_SKIP() << "no SSE2 lanes on this processor; the word-by-word form is the one in use";
#endif
}

// Moved back (by less than a block, across a block's edge, by many blocks,
// to the first value) or on, from words that were made one value at a time
// or a block at a time: the next values are the sequence's from the new
// position, one at a time and a block at a time.
TEST(rand_recurrence, moves_back_and_on_along_the_sequence) {
    rand_recurrence plain;
    std::vector<std::uint32_t> sequence(40'000);
    for (std::uint32_t& v : sequence) v = static_cast<std::uint32_t>(plain.next());
    struct move {
        std::uint64_t from, to;
        bool by_blocks;  // the values up to `from` are made a block at a time
    };
    for (const move m : {move{1000, 990, false}, move{1000, 700, true}, move{512, 511, false},
                         move{30'000, 1, false}, move{30'000, 0, true}, move{5'000, 5'000, true},
                         move{100, 101, false}, move{100, 20'000, true}, move{0, 300, false}}) {
        SCOPED_TRACE(testing::Message() << m.from << " to " << m.to);
        rand_recurrence moved;
        if (m.by_blocks) {
            std::vector<std::uint32_t> made(m.from);
            moved.take_into(made.data(), static_cast<int>(m.from));
        } else {
            for (std::uint64_t k = 0; k < m.from; ++k) (void)moved.next();
        }
        ASSERT_EQ(moved.position(), m.from);
        moved.move_to(m.to);
        ASSERT_EQ(moved.position(), m.to);
        for (std::uint64_t k = m.to; k < m.to + 300; ++k)
            ASSERT_EQ(static_cast<std::uint32_t>(moved.next()), sequence[k]) << "position " << k;
        std::uint32_t block[rand_recurrence::block];
        moved.move_to(m.to + 7);
        moved.take_into(block, rand_recurrence::block);
        for (int k = 0; k < rand_recurrence::block; ++k)
            ASSERT_EQ(block[rand_recurrence::block - 1 - k],
                      sequence[m.to + 7 + static_cast<std::uint64_t>(k)])
                << k;
    }
}

}  // namespace
