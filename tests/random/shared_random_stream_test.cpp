#include "random/shared_random_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "random/random.h"
#include "random/sampling.h"

namespace {

// rand's sequence from its first value: value k is rand's (k+1)-th.
std::vector<std::uint32_t> rand_values(std::size_t count) {
    std::srand(1);
    std::vector<std::uint32_t> values(count);
    for (std::uint32_t& v : values) v = static_cast<std::uint32_t>(std::rand());
    return values;
}

// A stream made by a thread of its own, for the test's lifetime; its first
// reader holds the first block before anything is made.
struct running_stream {
    running_stream(int readers, std::size_t capacity)
        : stream(continue_sequence(), readers, capacity) {
        stream.reader_at(0).hold_start();
        maker = std::thread([this] { stream.make_until_stopped(); });
    }
    ~running_stream() {
        stream.stop();
        maker.join();
    }
    shared_random_stream stream;
    std::thread maker;
};

// A stream started after some draws begins where this thread stands, and a
// reader at any position (block boundaries, a chunk's end, the middle of a
// block) draws rand's values from there on, one at a time and in the
// samplers' look-ahead alike, also across many wraps of a small ring, with
// seeks forward within what the ring keeps.
TEST(shared_random_stream, readers_draw_rand_sequence_from_any_position) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "copy of rand" : "rand itself");
        allow_fast_random(fast);
        const std::vector<std::uint32_t> expected = rand_values(200'000);
        allow_fast_random(fast);
        for (int i = 0; i < 1000; ++i) (void)random_double();
        const std::uint64_t origin = random_values_taken();
        ASSERT_EQ(origin, 1000u);

        running_stream made(1, 8);  // 8 blocks: wraps every 2048 values
        EXPECT_EQ(made.stream.origin(), origin);
        shared_random_stream::reader& reader = made.stream.reader_at(0);
        draw_from_blocks(reader, origin);
        std::uint64_t at = origin;
        auto expect_next = [&](int count) {
            for (int n = 0; n < count; ++n, ++at) {
                ASSERT_EQ(static_cast<std::uint32_t>(next_random_value()), expected[at])
                    << "position " << at;
                reader.keep_from(at + 1);  // as a chain that moves on does
            }
            ASSERT_EQ(random_values_taken(), at);
        };
        expect_next(300);
        for (const std::uint64_t step : {0u, 63u, 64u, 1u, 200u, 4000u, 60'000u}) {
            const std::uint64_t target = at + step;
            SCOPED_TRACE(target);
            reader.keep_from(target);
            seek_draw(target);
            at = target;
            expect_next(70);
            // What a sampler looks at ahead is what the next draws would be.
            if (fast) {
                const std::uint32_t* ahead = peek_random_values(12);
                ASSERT_NE(ahead, nullptr);
                for (int k = 0; k < 12; ++k)
                    EXPECT_EQ(ahead[11 - k], expected[at + static_cast<std::uint64_t>(k)]) << k;
                take_peeked_values(12);
                at += 12;
            }
            expect_next(3000);
        }
        // Back to this thread's own sequence: the copy of rand stood still;
        // rand itself gave the stream its values.
        draw_own_sequence();
        if (fast) {
            EXPECT_EQ(random_values_taken(), origin);
            EXPECT_EQ(static_cast<std::uint32_t>(next_random_value()), expected[origin]);
        }
    }
    allow_fast_random(true);
}

// A reader that goes back to a block the ring no longer keeps is told so,
// and so is a reader waiting for a block once the stream is stopped: both
// throw rather than read values that are not the sequence's.
TEST(shared_random_stream, refuses_blocks_it_cannot_give) {
    restart_random_sequence();
    {
        running_stream made(2, 4);
        shared_random_stream::reader& ahead = made.stream.reader_at(0);
        shared_random_stream::reader& behind = made.stream.reader_at(1);
        ahead.keep_from(made.stream.origin() + 100 * block_source::size);
        EXPECT_NO_THROW((void)ahead.block(100));
        // Block 0 is long overwritten once block 102 is made.
        EXPECT_NO_THROW((void)ahead.block(102));
        EXPECT_THROW((void)behind.block(0), random_stream_unavailable);
    }
    {
        shared_random_stream idle(continue_sequence(), 1, 4);
        idle.stop();  // nothing was ever made
        EXPECT_THROW((void)idle.reader_at(0).block(0), random_stream_unavailable);
    }
}

}  // namespace
