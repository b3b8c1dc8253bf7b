#include "render/result_slot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/result_lookup.h"

// A slot and its protocol, and the chain's lookup among a pixel's slots, on
// one thread: what each side sees of what the other did. (The threads
// themselves are exercised by the parallel render's tests.)

namespace {

// Publishes a chain for pixel q through `slot`: samples starting at each of
// `starts` but the last, which is where the last one leaves the stream; the
// colour of each is its index.
void publish_chain(result_slot& slot, std::int64_t q, const std::vector<std::uint64_t>& starts) {
    result_slot::writer writer(slot);
    ASSERT_TRUE(writer.holds());
    writer.open(q, starts.front(), 32);
    for (std::uint32_t k = 0; k + 1 < starts.size(); ++k)
        writer.publish(k, vec3(k, 0, 0), starts[k + 1]);
}

// One look of the chain's lookup, at most `most` samples from `position`,
// and what it must give: `count` samples (none: nothing published there),
// the first of colour `first_color` (its index in its piece), ending at `end`.
struct run_step {
    std::uint64_t position;
    std::uint32_t most, count;
    double first_color;
    std::uint64_t end;
};

void expect_runs(result_lookup& lookup, const std::vector<run_step>& steps) {
    for (const run_step& s : steps) {
        const result_lookup::published_run run = lookup.find(s.position, s.most);
        ASSERT_EQ(run.count, s.count) << "at " << s.position;
        ASSERT_EQ(run.first != nullptr, s.count != 0) << "at " << s.position;
        if (s.count == 0) continue;
        EXPECT_EQ(run.first->x(), s.first_color) << "at " << s.position;
        EXPECT_EQ(run.end, s.end) << "at " << s.position;
    }
}

TEST(result_slot, the_busy_flag_is_held_by_one_writer_and_let_go_by_scope) {
    result_slot slot;
    {
        result_slot::writer first(slot);
        EXPECT_TRUE(first.holds());
        const result_slot::writer second(slot);
        EXPECT_FALSE(second.holds()) << "taken while the first holds it";
    }
    const result_slot::writer again(slot);
    EXPECT_TRUE(again.holds()) << "the first let go of it at the end of its scope";
}

TEST(result_slot, a_chain_is_seen_by_its_pixel_only_and_up_to_what_was_published) {
    result_slot slot;
    EXPECT_FALSE(slot.holds_pixel(0)) << "a new slot holds no pixel";
    publish_chain(slot, 7, {100, 104, 110});
    EXPECT_TRUE(slot.holds_pixel(7));
    EXPECT_FALSE(slot.holds_pixel(8));
    EXPECT_EQ(slot.begin(), 100u);
    EXPECT_EQ(slot.published(), 2u);
    EXPECT_EQ(slot.start_positions()[1].load(), 104u);
    EXPECT_EQ(slot.start_positions()[3].load(), 0u) << "not published";
    EXPECT_EQ(slot.sample_colors()[1].x(), 1.0);

    // What the helper of the previous piece asks: a start of the chain, or
    // where its last sample leaves the stream; never a position between.
    std::uint32_t cursor = 0;
    EXPECT_FALSE(slot.seen_in(7, 102, cursor));
    EXPECT_TRUE(slot.seen_in(7, 104, cursor));
    EXPECT_TRUE(slot.seen_in(7, 110, cursor));
    cursor = 0;
    EXPECT_FALSE(slot.seen_in(8, 104, cursor)) << "another pixel's chain";

    // Taken over for a later pixel, the slot holds that pixel's chain alone:
    // the earlier chain's starts past the new count read as unpublished, so
    // the chain's lookup takes no run into them.
    publish_chain(slot, 7 + 1024, {200, 203});
    cursor = 0;
    EXPECT_FALSE(slot.seen_in(7, 104, cursor));
    EXPECT_TRUE(slot.holds_pixel(7 + 1024));
    EXPECT_EQ(slot.published(), 1u);
    EXPECT_EQ(slot.start_positions()[2].load(), 0u);
    result_lookup reopened(7 + 1024, &slot, 1);
    const result_lookup::published_run run = reopened.find(200, 2);
    EXPECT_EQ(run.count, 1u);
    EXPECT_EQ(run.end, 203u);
}

// The chain walks pixel 3's samples from 100: pieces 0 and 1 were published,
// piece 1's chain from a start that its guess got wrong (it joins the true
// chain at 130), and the chain runs past piece 0's end.
TEST(result_lookup, finds_the_chain_s_positions_across_pieces_and_no_others) {
    std::vector<result_slot> slots(3);
    publish_chain(slots[0], 3, {100, 110, 120, 130});
    publish_chain(slots[1], 3, {125, 130, 140, 150});
    // Piece 2 was never published.
    result_lookup lookup(3, slots.data(), 3);
    expect_runs(lookup, {
                            {100, 1, 1, 0, 110},
                            {110, 1, 1, 1, 120},
                            {120, 1, 1, 2, 130},
                            {130, 1, 1, 1, 140},  // piece 0 has nothing at 130: piece 1 does
                            {140, 1, 1, 2, 150},
                            {150, 1, 0, 0, 0},  // past what was published
                            {157, 1, 0, 0, 0},
                        });

    // A position that a piece skips over (the chain's own sample took it
    // elsewhere) is not found, and the lookup goes on from there.
    result_lookup elsewhere(3, slots.data(), 3);
    EXPECT_EQ(elsewhere.find(105, 1).count, 0u);
    EXPECT_EQ(elsewhere.find(120, 1).count, 1u);

    // Another pixel's slots say nothing of this one.
    result_lookup other(4, slots.data(), 3);
    EXPECT_EQ(other.find(100, 1).count, 0u);
}

// The chain takes what a piece published in runs, as far as it goes, no
// further than it asks, and from the piece it runs into where one ends.
TEST(result_lookup, gives_runs_as_long_as_published_and_asked) {
    std::vector<result_slot> slots(2);
    publish_chain(slots[0], 3, {100, 110, 120, 130});
    publish_chain(slots[1], 3, {125, 130, 140, 150});
    result_lookup lookup(3, slots.data(), 2);
    expect_runs(lookup, {
                            {100, 2, 2, 0, 120},   // no further than asked
                            {120, 50, 1, 2, 130},  // as far as piece 0 goes
                            {130, 50, 2, 1, 150},  // on in piece 1, which piece 0 ran into
                            {150, 50, 0, 0, 0},    // nothing published there
                        });

    // A chain that filled its slot: the run stops at its room, and nothing
    // is found past it.
    result_slot full;
    {
        result_slot::writer writer(full);
        writer.open(6, 300, 3);
        for (std::uint32_t k = 0; k < 3; ++k) writer.publish(k, vec3(k, 0, 0), 310 + 10 * k);
    }
    result_lookup at_room(6, &full, 1);
    EXPECT_EQ(at_room.find(300, 1).count, 1u);
    const result_lookup::published_run rest = at_room.find(310, 50);
    EXPECT_EQ(rest.count, 2u);
    EXPECT_EQ(rest.end, 330u);
    EXPECT_EQ(at_room.find(330, 50).count, 0u);

    // What a helper publishes after a look is seen by the next one.
    result_slot more;
    result_slot::writer writer(more);
    writer.open(5, 200, 32);
    writer.publish(0, vec3(0, 0, 0), 204);
    result_lookup growing(5, &more, 1);
    EXPECT_EQ(growing.find(200, 50).count, 1u);
    writer.publish(1, vec3(1, 0, 0), 209);
    writer.publish(2, vec3(2, 0, 0), 213);
    const result_lookup::published_run later = growing.find(204, 50);
    EXPECT_EQ(later.count, 2u);
    EXPECT_EQ(later.end, 213u);
}

}  // namespace
