#include "random/block_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "random/block_source.h"
#include "random/rand_recurrence.h"
#include "random/ready_values.h"

namespace {

// The sequence from `first` on, in blocks as a stream's maker lays them
// out, each handed out in one buffer that the next call overwrites (a
// block's pointer is valid only until then). The call numbered fail_at (from
// 1) throws, as a stream that cannot give the block does; the others do not.
class failing_blocks final : public block_source {
public:
    failing_blocks(std::uint64_t first_position, int blocks)
        : first(first_position), values(static_cast<std::size_t>(blocks) * size) {
        rand_recurrence maker;
        maker.move_to(first);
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
// those still at hand: the cursor stays at the position of its next value,
// with the values ready as they were, and once the blocks come again it gives
// the sequence from there on, also after a seek back among the values it
// read before.
TEST(block_cursor, a_block_that_throws_leaves_the_position_and_values_as_they_were) {
    const std::uint64_t origin = 1000;
    failing_blocks source(origin, 16);
    for (const int start : {0, 200, 255}) {
        for (const int fail_at : {1, 2, 3, 4}) {
            for (const bool look_ahead : {false, true}) {
                SCOPED_TRACE(testing::Message() << "start " << start << ", failing call " << fail_at
                                                << (look_ahead ? ", looking ahead" : ""));
                source.calls = 0;
                source.fail_at = fail_at;
                ready_values ready;
                block_cursor drawn;
                std::uint64_t next = origin + static_cast<std::uint64_t>(start);
                drawn.draw_from(source, next, ready);
                bool threw = false;
                for (int i = 0; i < 2500; ++i) {
                    const int ready_before = ready.count();
                    try {
                        if (look_ahead) {
                            drawn.make_ready(ready_values::max_look_ahead, ready);
                            ASSERT_GE(ready.count(), ready_values::max_look_ahead);
                            const std::uint32_t* ahead = ready.peek(ready_values::max_look_ahead);
                            for (int k = 0; k < ready_values::max_look_ahead; ++k)
                                ASSERT_EQ(ahead[ready_values::max_look_ahead - 1 - k],
                                          source.at(next + static_cast<std::uint64_t>(k)));
                        }
                        const int value = drawn.next(ready);
                        ASSERT_EQ(static_cast<std::uint32_t>(value), source.at(next))
                            << "position " << next;
                        ++next;
                    } catch (const std::runtime_error&) {
                        ASSERT_FALSE(threw);
                        threw = true;
                        ASSERT_EQ(drawn.position(ready), next);
                        ASSERT_EQ(ready.count(), ready_before);
                        // Back over a few of the values read before: they are the sequence's.
                        const std::uint64_t back = std::min<std::uint64_t>(3, next - origin);
                        next -= back;
                        drawn.seek(next, ready);
                    }
                    ASSERT_EQ(drawn.position(ready), next);
                }
                EXPECT_TRUE(threw);
            }
        }
    }
}

}  // namespace
