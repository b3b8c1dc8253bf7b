#include "random/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "draw_script.h"
#include "rand_values.h"
#include "random/block_source.h"
#include "random/every_way_of_drawing.h"
#include "random/rand_recurrence.h"
#include "random/ready_values.h"
#include "random/sampling.h"

namespace {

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
    EXPECT_EQ(peek_random_values(ready_values::max_look_ahead + 1), nullptr);

    // Every count of values left that is too few for a look, from one less
    // than the look down to none, for the sampler's look at twelve and the
    // longest one allowed: the look shows the sequence's next values, as rand
    // gives them, and taking them leaves the sequence in step, also when a
    // replacement interrupts the sequence between the look and the taking,
    // while the copy holds more than a block.
    for (const int look : {12, ready_values::max_look_ahead}) {
        SCOPED_TRACE(look);
        restart_random_sequence();
        std::vector<std::uint32_t> taken;
        for (int left = look - 1; left >= 0; --left) {
            while (random_detail::ready.count() != left)
                taken.push_back(static_cast<std::uint32_t>(next_random_value()));
            const std::uint32_t* v = peek_random_values(look);
            ASSERT_NE(v, nullptr) << left << " left";
            if (left == look / 2) {
                ASSERT_GT(random_detail::ready.count(), rand_recurrence::block);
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
std::vector<double> draw_every_way() { return draws_made_every_way(300); }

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

// Skipping n values leaves the sequence where n draws would have left it:
// the next values are rand's from there, and they are counted as taken.
// Counts below, at and past a block of the copy (256), from the start and
// from values at hand, from the copy of rand and from rand itself, and under
// a replacement, which still gives the draws while it is installed: what is
// skipped is the program's own sequence beneath it.
TEST(skip_random_values, leaves_the_sequence_where_as_many_draws_would) {
    struct skip {
        std::uint64_t taken_before, count;
    };
    const skip skips[] = {{0, 0},   {0, 1},    {0, 255},     {0, 256},        {0, 257},
                          {5, 250}, {5, 251},  {5, 252},     {200, 100},      {300, 1000},
                          {7, 600}, {0, 4056}, {1, 999'999}, {256, 1'000'000}};
    for (const bool fast : {true, false}) {
        allow_fast_random(fast);
        for (const bool replaced : {false, true}) {
            for (const skip& k : skips) {
                SCOPED_TRACE(::testing::Message()
                             << (fast ? "copy of rand" : "rand itself")
                             << (replaced ? ", replaced" : "") << ": " << k.taken_before
                             << " taken, then " << k.count << " skipped");
                restart_random_sequence();
                for (std::uint64_t i = 0; i < k.taken_before; ++i) (void)next_random_value();
                if (replaced) {
                    scripted_draws stand_in{0.5, 0.25};
                    EXPECT_EQ(random_double(), 0.5);
                    skip_random_values(k.count);
                    EXPECT_EQ(random_double(), 0.25);
                } else {
                    skip_random_values(k.count);
                }
                EXPECT_EQ(random_values_taken(), k.taken_before + k.count);
                std::vector<int> next;
                for (int i = 0; i < 3; ++i) next.push_back(next_random_value());
                EXPECT_EQ(next, rand_values(k.taken_before + k.count, 3));
            }
        }
    }
    allow_fast_random(true);
}

// The sequence from position 0, in blocks as another thread would make them.
class blocks_of_the_sequence final : public block_source {
public:
    std::uint64_t origin() const override { return 0; }
    const std::uint32_t* block(std::uint64_t k) override {
        rand_recurrence maker;
        maker.move_to(k * size);
        maker.take_into(values, size);
        return values;
    }

private:
    std::uint32_t values[size];
};

// While this thread draws from blocks, a skip moves on in them, within the
// values at hand and beyond them.
TEST(skip_random_values, moves_on_in_the_blocks_drawn_from) {
    if (!random_uses_fast_path()) GTEST_SKIP() << "this C library's rand is not the one copied";
    blocks_of_the_sequence blocks;
    draw_from_blocks(blocks, 1000);
    (void)next_random_value();
    skip_random_values(10);
    EXPECT_EQ(random_values_taken(), 1011u);
    EXPECT_EQ(next_random_value(), rand_values(1011, 1).front());
    skip_random_values(5000);
    EXPECT_EQ(random_values_taken(), 6012u);
    EXPECT_EQ(next_random_value(), rand_values(6012, 1).front());
    draw_own_sequence();
    restart_random_sequence();
}

// A seeded sequence is rand's after srand(seed), from its first value, on
// the copy of rand and on rand itself, wherever the sequence stood before
// (mid-block, after the scene's draws) and for seeds across srand's range:
// those from 2^31 up start negative in the library's word. Its positions
// count from that first value.
TEST(start_seeded_sequence, draws_what_rand_draws_after_srand) {
    const std::uint32_t seeds[] = {1, 2, 12345, 2147483647u, 2147483648u, 4294967295u};
    for (const bool fast : {true, false}) {
        allow_fast_random(fast);
        for (const std::uint32_t seed : seeds) {
            SCOPED_TRACE(::testing::Message()
                         << (fast ? "copy of rand" : "rand itself") << ", seed " << seed);
            restart_random_sequence();
            for (int i = 0; i < 4056; ++i) (void)next_random_value();
            start_seeded_sequence(seed);
            EXPECT_EQ(random_values_taken(), 0u);
            std::vector<int> drawn;
            for (int i = 0; i < 1000; ++i) drawn.push_back(next_random_value());
            EXPECT_EQ(random_values_taken(), 1000u);
            std::srand(seed);
            for (std::size_t i = 0; i < drawn.size(); ++i)
                ASSERT_EQ(drawn[i], std::rand()) << "draw " << i;
        }
    }
    allow_fast_random(true);
    restart_random_sequence();
}

}  // namespace
