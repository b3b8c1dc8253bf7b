#pragma once
// A cursor over a block_source: the sequence's values from any position on,
// read from blocks that another thread made, a few at a time, into the
// reading thread's ready values, as if its own copy of rand had made them.

#include <cstdint>
#include <cstring>

#include "random/block_source.h"
#include "random/ready_values.h"

class block_cursor {
public:
    // Reads nothing until draw_from(): constant, so that a thread-local one
    // needs no initialising.
    constexpr block_cursor() = default;

    // Values read from the source after a seek: fewer than a block, since a
    // seek may soon follow, and enough for any look ahead. Reads that
    // continue on take a block's worth.
    static constexpr int chunk = 64;
    static constexpr int block = block_source::size;
    static_assert(chunk >= ready_values::max_look_ahead && block <= ready_values::most_made,
                  "a read fills the ready values, and makes enough for a look ahead");

    // Whether the cursor has a source: from draw_from() to stop().
    bool reading() const { return source != nullptr; }

    // From now on `ready` is filled with `from`'s values, the next one at
    // `position` (at or after from.origin()).
    void draw_from(block_source& from, std::uint64_t position, ready_values& ready) {
        source = &from;
        source_origin = from.origin();
        ready.clear();
        readable = 0;
        end = position;
        sought = true;
    }
    // Reads no more; the values at hand are dropped.
    void stop(ready_values& ready) {
        ready.clear();
        readable = 0;
        source = nullptr;
    }

    // The position of the next value to be taken from `ready`.
    std::uint64_t position(const ready_values& ready) const {
        return end - static_cast<std::uint64_t>(ready.count());
    }

    // The next value is the one at `position`, at or after the source's
    // origin. Among the values still in `ready`'s array it only counts;
    // elsewhere the next value reads the source there.
    void seek(std::uint64_t position, ready_values& ready) {
        if (position < end && end - position <= static_cast<std::uint64_t>(readable)) {
            ready.show(static_cast<int>(end - position));
        } else {
            ready.clear();
            readable = 0;
            end = position;
            sought = true;
        }
    }

    // The next value, read from the source when none is ready.
    int next(ready_values& ready) {
        if (ready.count() == 0) refill(ready);
        return ready.take();
    }

    // Makes sure that at least `count` values (at most max_look_ahead) are
    // ready, for a caller that looks ahead at them: when fewer are, the next
    // ones are read behind them, and they are still the first taken.
    void make_ready(int count, ready_values& ready) {
        if (ready.count() >= count || count > ready_values::max_look_ahead) return;
        const int n = read_count();
        ready.add_behind(n, [&](std::uint32_t* values) { read(values, n); });
        moved_on(n, ready.count());
    }

private:
    // The values at hand replaced by the next ones that the source gives.
    void refill(ready_values& ready) {
        const int n = read_count();
        ready.replace(n, [&](std::uint32_t* values) { read(values, n); });
        moved_on(n, n);
    }

    int read_count() const { return sought ? chunk : block; }
    void moved_on(int n, int in_array) {
        end += static_cast<std::uint64_t>(n);
        readable = in_array;
        sought = false;
    }

    // The `count` values from `end` on, laid out as ready_values wants them:
    // block k's value at offset o (the position origin + k * block + o) is
    // its element block - 1 - o, so values [o, o + n) are the n elements
    // from block - o - n on. A read of up to a block spans at most two
    // blocks. Nothing is written until the last block() has returned: a
    // block() that throws leaves `values` as it was. The first block's values
    // wait aside while the second is asked for, since its pointer is valid
    // only until then.
    void read(std::uint32_t* values, int count) const {
        const std::uint64_t offset = end - source_origin;
        const int o = static_cast<int>(offset % block);
        const int first = count < block - o ? count : block - o;  // from block offset / block
        const int second = count - first;                         // from the block after it
        const std::uint32_t* from = source->block(offset / block);
        if (second == 0) {
            std::memcpy(values, from + block - o - first,
                        static_cast<std::size_t>(first) * sizeof values[0]);
        } else {
            std::uint32_t aside[block];
            std::memcpy(aside, from + block - o - first,
                        static_cast<std::size_t>(first) * sizeof values[0]);
            from = source->block(offset / block + 1);
            std::memcpy(values, from + block - second,
                        static_cast<std::size_t>(second) * sizeof values[0]);
            std::memcpy(values + second, aside, static_cast<std::size_t>(first) * sizeof values[0]);
        }
    }

    block_source* source = nullptr;   // nullptr: reading nothing
    std::uint64_t source_origin = 0;  // source->origin()
    std::uint64_t end = 0;            // the position after the last value read
    int readable = 0;     // the ready array's values[0 .. readable): the positions up to end
    bool sought = false;  // a seek has left the values read
};
