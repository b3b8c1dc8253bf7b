#include "random/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "draw_script.h"
#include "random/additive_feedback_generator.h"
#include "random/sampling.h"

namespace {

// The copy must give rand's numbers for as long as a render draws: the
// demonstration picture takes about 540 million, so compare well beyond the
// start (seeding with 1 is, by the C standard, the unseeded sequence).
TEST(additive_feedback_generator, yields_the_c_library_sequence) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "this C library's rand is not the one copied";
    std::srand(1);
    additive_feedback_generator copy;
    long first_difference = -1;
    for (long i = 0; i < 20'000'000 && first_difference < 0; ++i) {
        const int expected = std::rand();
        if (copy.next() != expected) first_difference = i;
    }
    EXPECT_EQ(first_difference, -1);
}

// Seeds as srand takes them, including 0 (which the library treats as 1) and
// seeds from 2^31 up, which it holds as negative words.
TEST(additive_feedback_generator, reseeding_restarts_like_srand) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "this C library's rand is not the one copied";
    for (const unsigned seed :
         {1u, 0u, 12345u, 2147483647u, 2147483648u, 2147483649u, 4294967294u, 4294967295u}) {
        additive_feedback_generator copy(seed);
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
TEST(additive_feedback_generator, four_lanes_continue_the_recurrence_as_word_by_word_does) {
#if defined(__SSE2__)
    using generator = additive_feedback_generator;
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

// The sequence from `first` on, in blocks as a stream's maker lays them
// out, each handed out in one buffer that the next call overwrites (a
// block's pointer is valid only until then). The call numbered fail_at (from
// 1) throws, as a stream that cannot give the block does; the others do not.
class failing_blocks final : public block_source {
public:
    failing_blocks(std::uint64_t first_position, int blocks)
        : first(first_position), values(static_cast<std::size_t>(blocks) * size) {
        additive_feedback_generator maker;
        for (std::uint64_t i = 0; i < first; ++i) (void)maker.next();
        for (int k = 0; k < blocks; ++k) maker.take_into(values.data() + k * size, size);
    }
    std::uint64_t origin() const override { return first; }
    const std::uint32_t* block(std::uint64_t k) override {
        if (++calls == fail_at) throw std::runtime_error("block not available");
        if (k >= values.size() / size) throw std::logic_error("read past the test's blocks");
        std::memcpy(given, values.data() + k * size, sizeof given);
        return given;
    }
    // The value at `position`, as the sequence has it.
    std::uint32_t at(std::uint64_t position) const {
        const std::uint64_t i = position - first;
        return values[static_cast<std::size_t>(i / size * size + size - 1 - i % size)];
    }

    int calls = 0;
    int fail_at = 0;

private:
    std::uint64_t first;
    std::vector<std::uint32_t> values;
    std::uint32_t given[size];
};

// A block that cannot be given, whether it is the first or the second of a
// read that spans two, at an aligned start or in the middle of a block, and
// whether the read makes the next values or a look ahead adds them behind
// those still at hand: the generator stays at the position of its next
// value, with the values it holds, and once the blocks come again it gives
// the sequence from there on, also after a seek back among the values it
// read before.
TEST(additive_feedback_generator, a_block_that_throws_leaves_the_position_and_values_as_they_were) {
    const std::uint64_t origin = 1000;
    failing_blocks source(origin, 16);
    for (const int start : {0, 200, 255}) {
        for (const int fail_at : {1, 2, 3, 4}) {
            for (const bool look_ahead : {false, true}) {
                SCOPED_TRACE(testing::Message() << "start " << start << ", failing call " << fail_at
                                                << (look_ahead ? ", looking ahead" : ""));
                source.calls = 0;
                source.fail_at = fail_at;
                additive_feedback_generator drawn(additive_feedback_generator::unseeded);
                std::uint64_t next = origin + static_cast<std::uint64_t>(start);
                drawn.draw_from(&source, next);
                bool threw = false;
                for (int i = 0; i < 2500; ++i) {
                    const int ready_before = drawn.ready_count();
                    try {
                        if (look_ahead) {
                            drawn.make_ready(additive_feedback_generator::max_look_ahead);
                            ASSERT_GE(drawn.ready_count(),
                                      additive_feedback_generator::max_look_ahead);
                            const std::uint32_t* ahead =
                                drawn.peek_ready_block(additive_feedback_generator::max_look_ahead);
                            for (int k = 0; k < additive_feedback_generator::max_look_ahead; ++k)
                                ASSERT_EQ(
                                    ahead[additive_feedback_generator::max_look_ahead - 1 - k],
                                    source.at(next + static_cast<std::uint64_t>(k)));
                        }
                        const int value = drawn.next();
                        ASSERT_EQ(static_cast<std::uint32_t>(value), source.at(next))
                            << "position " << next;
                        ++next;
                    } catch (const std::runtime_error&) {
                        ASSERT_FALSE(threw);
                        threw = true;
                        ASSERT_EQ(drawn.taken(), next);
                        ASSERT_EQ(drawn.ready_count(), ready_before);
                        // Back over a few of the values read before: they are the sequence's.
                        const std::uint64_t back = std::min<std::uint64_t>(3, next - origin);
                        next -= back;
                        drawn.seek(next);
                    }
                    ASSERT_EQ(drawn.taken(), next);
                }
                EXPECT_TRUE(threw);
            }
        }
    }
}

// Moved back (by less than a block, across a block's edge, by many blocks,
// to the first value) or on, from a generator that holds values ready, one
// that holds some hidden, or none: the next values are the sequence's from
// the new position, one at a time and a block at a time.
TEST(additive_feedback_generator, moves_back_and_on_along_the_sequence) {
    additive_feedback_generator plain;
    std::vector<std::uint32_t> sequence(40'000);
    for (std::uint32_t& v : sequence) v = static_cast<std::uint32_t>(plain.next());
    struct move {
        std::uint64_t from, to;
        bool hide;  // some of the values at hand are held
    };
    for (const move m : {move{1000, 990, false}, move{1000, 700, true}, move{512, 511, false},
                         move{30'000, 1, false}, move{30'000, 0, true}, move{5'000, 5'000, true},
                         move{100, 101, false}, move{100, 20'000, true}, move{0, 300, false}}) {
        SCOPED_TRACE(testing::Message() << m.from << " to " << m.to);
        additive_feedback_generator moved;
        for (std::uint64_t k = 0; k < m.from; ++k) (void)moved.next();
        if (m.hide) moved.hold();
        moved.move_to(m.to);
        ASSERT_EQ(moved.taken(), m.to);
        for (std::uint64_t k = m.to; k < m.to + 300; ++k)
            ASSERT_EQ(static_cast<std::uint32_t>(moved.next()), sequence[k]) << "position " << k;
        std::uint32_t block[additive_feedback_generator::block];
        moved.move_to(m.to + 7);
        moved.take_into(block, additive_feedback_generator::block);
        for (int k = 0; k < additive_feedback_generator::block; ++k)
            ASSERT_EQ(block[additive_feedback_generator::block - 1 - k],
                      sequence[m.to + 7 + static_cast<std::uint64_t>(k)])
                << k;
    }
}

// The program's own path to the sequence, across many blocks of the copy and
// with a replacement installed and removed midway, gives rand's numbers.
TEST(next_random_value, follows_rand_across_blocks_and_replacements) {
    restart_random_sequence();
    std::vector<int> drawn;
    for (int i = 0; i < 100'000; ++i) {
        drawn.push_back(next_random_value());
        if (i == 1000) {
            scripted_draws interruption{0.5, 0.25};
            EXPECT_EQ(random_double(), 0.5);
            EXPECT_EQ(random_double(), 0.25);
        }
    }
    std::srand(1);
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], std::rand()) << "draw " << i;
}

// A look ahead takes nothing, shows the values in the order they come, and
// shows none while a replacement holds the sequence or for more values than
// the copy can look ahead at; taking what was looked at moves on by that
// many. Near the end of a block the copy makes the next one in time, and the
// values shown run on from the old block into the new.
TEST(peek_random_values, looks_ahead_without_taking_and_across_blocks) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "no copy of rand holds values here";
    restart_random_sequence();
    (void)next_random_value();  // the copy now holds values ready
    const std::uint32_t* ahead = peek_random_values(6);
    ASSERT_NE(ahead, nullptr);
    const std::vector<std::uint32_t> shown(ahead, ahead + 6);
    EXPECT_EQ(static_cast<std::uint32_t>(next_random_value()), shown[5]);
    EXPECT_EQ(static_cast<std::uint32_t>(next_random_value()), shown[4]);
    take_peeked_values(3);
    EXPECT_EQ(static_cast<std::uint32_t>(next_random_value()), shown[0]);
    {
        scripted_draws interruption{0.5};
        EXPECT_EQ(peek_random_values(1), nullptr);
    }
    EXPECT_EQ(peek_random_values(additive_feedback_generator::max_look_ahead + 1), nullptr);

    // Every count of values left that is too few for a look, from one less
    // than the look down to none, for the sampler's look at twelve and the
    // longest one allowed: the look shows the sequence's next values, as rand
    // gives them, and taking them leaves the sequence in step, also when a
    // replacement interrupts the sequence between the look and the taking,
    // while the copy holds more than a block.
    for (const int look : {12, additive_feedback_generator::max_look_ahead}) {
        SCOPED_TRACE(look);
        restart_random_sequence();
        std::vector<std::uint32_t> taken;
        for (int left = look - 1; left >= 0; --left) {
            while (random_detail::fast_copy.ready_count() != left)
                taken.push_back(static_cast<std::uint32_t>(next_random_value()));
            const std::uint32_t* v = peek_random_values(look);
            ASSERT_NE(v, nullptr) << left << " left";
            if (left == look / 2) {
                ASSERT_GT(random_detail::fast_copy.ready_count(),
                          additive_feedback_generator::block);
                scripted_draws interruption{0.5};
                EXPECT_EQ(random_double(), 0.5);
            }
            for (int i = look - 1; i >= 0; --i) taken.push_back(v[i]);
            take_peeked_values(look);
        }
        taken.push_back(static_cast<std::uint32_t>(next_random_value()));
        std::srand(1);
        for (std::size_t i = 0; i < taken.size(); ++i)
            ASSERT_EQ(taken[i], static_cast<std::uint32_t>(std::rand())) << "value " << i;
    }
}

// Draws taken two or three at a time are the sequence's next values in
// order, also where a block of the copy runs out in the middle of them, and
// while a replacement holds the sequence. Three then two is five draws, and
// a block of 256 is one more than a multiple of five, so from block to block
// the three and the two meet every count of values left that is too small
// for them.
TEST(random_doubles, take_the_next_values_in_order_across_blocks_and_replacements) {
    restart_random_sequence();
    std::vector<double> drawn;
    for (int i = 0; i < 20'000; ++i) {
        if (i % 2 == 0) {
            double three[3];
            random_doubles(three);
            drawn.insert(drawn.end(), std::begin(three), std::end(three));
        } else {
            double two[2];
            random_doubles(two);
            drawn.insert(drawn.end(), std::begin(two), std::end(two));
        }
        if (i == 1000) {
            scripted_draws interruption{0.5, 0.25, 0.125};
            double three[3];
            random_doubles(three);
            EXPECT_EQ(three[0], 0.5);
            EXPECT_EQ(three[1], 0.25);
            EXPECT_EQ(three[2], 0.125);
        }
    }
    std::srand(1);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], std::rand() / 2147483648.0) << "draw " << i;
}

TEST(random_double, divides_by_two_to_the_31) {
    // raw values chosen directly: 0 and the largest value rand can return
    struct raw_source : random_source {
        int values[2] = {0, 2147483647};
        int used = 0;
        int next() override { return values[used++]; }
    } raw;
    random_source* previous = set_random_source(&raw);
    const double lowest = random_double();
    const double highest = random_double();
    set_random_source(previous);
    EXPECT_EQ(lowest, 0.0);
    EXPECT_EQ(highest, 2147483647 / 2147483648.0);
    EXPECT_LT(highest, 1.0);
}

TEST(random_double, range_form_scales_then_offsets_with_one_draw) {
    scripted_draws draws{0.25, 0.75};
    EXPECT_EQ(random_double(-1.0, 1.0), -0.5);
    EXPECT_EQ(random_double(0.0, 0.5), 0.375);
    EXPECT_EQ(draws.used, 2u);
}

TEST(random_double, restart_and_replacement_keep_the_sequence_in_order) {
    restart_random_sequence();
    const double first = random_double();
    const double second = random_double();
    restart_random_sequence();
    EXPECT_EQ(random_double(), first);
    {
        scripted_draws draws{0.5};
        EXPECT_EQ(random_double(), 0.5);
    }
    // Removing the replacement resumes the library's sequence where it was left.
    EXPECT_EQ(random_double(), second);
    std::srand(1);
    EXPECT_EQ(first, std::rand() / 2147483648.0);
}

// A replacement that passes the program's own sequence through, counting
// what it serves.
class watched_sequence : public random_source {
public:
    watched_sequence() : previous(set_random_source(this)) {}
    ~watched_sequence() override { set_random_source(previous); }
    watched_sequence(const watched_sequence&) = delete;
    watched_sequence& operator=(const watched_sequence&) = delete;
    int next() override {
        ++served;
        return next_sequence_value();
    }
    std::size_t served = 0;

private:
    random_source* previous;
};

// Every way of drawing, the look-ahead samplers' included: what they make.
std::vector<double> draw_every_way() {
    std::vector<double> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(random_double());
        double pair[2];
        random_doubles(pair);
        made.insert(made.end(), std::begin(pair), std::end(pair));
        const vec3 unit = random_unit_vector();
        const vec3 disk = random_in_unit_disk();
        made.insert(made.end(), {unit.x(), unit.y(), unit.z(), disk.x(), disk.y()});
    }
    return made;
}

// The count of values taken is the stream position that a trace of one pixel
// starts from: it must count every value once, however it was drawn, and a
// replacement that passes the sequence through must see the same values at
// the same positions as the program does without it.
TEST(random_values_taken, counts_every_draw_and_a_watcher_sees_the_same_sequence) {
    restart_random_sequence();
    EXPECT_EQ(random_values_taken(), 0u);
    const std::vector<double> plain = draw_every_way();
    const std::uint64_t taken = random_values_taken();
    EXPECT_GT(taken, 300u * 7);

    restart_random_sequence();
    std::vector<double> watched;
    std::size_t served = 0;
    {
        watched_sequence watcher;
        watched = draw_every_way();
        served = watcher.served;
    }
    EXPECT_EQ(watched, plain);
    EXPECT_EQ(served, taken);
    EXPECT_EQ(random_values_taken(), taken);
}

// A watcher installed part-way takes over at the very next value, and the
// program's own source carries on after it where the watcher left off.
TEST(random_values_taken, a_watcher_continues_the_sequence_where_it_stands) {
    restart_random_sequence();
    std::vector<int> expected;
    for (int i = 0; i < 1500; ++i) expected.push_back(next_random_value());

    restart_random_sequence();
    std::vector<int> got;
    for (int i = 0; i < 700; ++i) got.push_back(next_random_value());
    {
        watched_sequence watcher;
        for (int i = 0; i < 300; ++i) got.push_back(next_random_value());
        EXPECT_EQ(random_values_taken(), 1000u);
    }
    for (int i = 0; i < 500; ++i) got.push_back(next_random_value());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(random_values_taken(), 1500u);
}

}  // namespace
