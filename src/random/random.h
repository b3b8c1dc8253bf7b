#pragma once
// The program's one random sequence: the C library's rand, unseeded unless
// a picture asks for a seed (start_seeded_sequence).
//
// Every draw of the program is one call of random_double(), or one element of
// random_doubles(), which fills its array in the order of the draws, or one
// value that a sampler looked at ahead (peek_random_values) and then took;
// calls are made one statement at a time so that the order of draws is the
// order of the source text. On a C library whose rand is verified to match
// rand_recurrence, draws come from that lock-free copy; otherwise from rand
// itself. Tests may replace the source to record or replay draws.
//
// Each thread has its own source. The thread that first draws has the
// program's sequence; a render on many threads gives each of them a window
// onto one copy of that sequence, made ahead by another thread
// (draw_from_blocks), so that every thread draws the values that the
// program would draw at the positions it asks for.

#include <cstddef>
#include <cstdint>

#include "random/block_cursor.h"
#include "random/block_source.h"
#include "random/ready_values.h"
#include "random/sequence_continuation.h"

// The hot path reads thread-local state. Declared constant-initialised, so
// that other files reach it directly rather than through a call that first
// checks whether it needs initialising.
#if defined(__clang__)
#define MINIPATH_CONSTANT_INIT __attribute__((require_constant_initialization))
#elif defined(__GNUC__)
#define MINIPATH_CONSTANT_INIT __constinit
#else
#define MINIPATH_CONSTANT_INIT
#endif

// A replacement for the C library's generator: yields values as rand would.
class random_source {
public:
    virtual ~random_source() = default;
    virtual int next() = 0;
};

// Installs a replacement source (nullptr restores the C library's sequence at
// the point where it was left) and returns the one it replaces.
random_source* set_random_source(random_source* source);

// Starts the C library's sequence again from its first value, as a new process
// would see it: rand itself and this thread's copy of it. For tests and
// benchmarks, with no other thread drawing; the program never calls it.
void restart_random_sequence();

// Starts the sequence that srand(seed) starts, from its first value, for
// this thread's next draws: rand itself is seeded with it, and this
// thread's copy of rand seeded as rand would be. random_values_taken()
// then counts from that first value. For a picture drawn from another
// sequence than the scene's; with no other thread drawing.
void start_seeded_sequence(std::uint32_t seed);

// Whether draws come from the lock-free copy of rand (true) or from rand.
bool random_uses_fast_path();

// How many values of the program's own sequence (the copy of rand, or rand
// itself where the copy steps aside) have been taken since the program
// started, or since restart_random_sequence or start_seeded_sequence: the
// index of the next one.
// Values that a replacement source gives are not the sequence's and are
// not counted. While this thread draws from blocks, the position of its
// next draw.
std::uint64_t random_values_taken();

// This thread's draws come from `source` from the sequence's value at
// `position` on (at or after source.origin()), as the copy of rand would
// give them, look-ahead included, until draw_own_sequence(). A draw whose
// block the source cannot give throws what the source throws.
void draw_from_blocks(block_source& source, std::uint64_t position);
// While drawing from blocks: the next draw is the value at `position`
// (seek_draw), and the position of the next draw (drawn_position, which
// random_values_taken also gives). Both inline, for loops that alternate
// between drawing and jumping ahead.
inline void seek_draw(std::uint64_t position);
inline std::uint64_t drawn_position();
// Back to this thread's own source, where draw_from_blocks left it.
void draw_own_sequence();

// The program's sequence from this thread's next value on, for another
// thread to make for it: its values are the ones that this thread's next
// draws would be. This thread's copy of rand is not advanced; where rand
// itself is the source, the values are rand's, taken from it.
sequence_continuation continue_sequence();

// Back to this thread's own source after drawing from blocks that `rest`
// made (continued from this thread's sequence), with the sequence taken up
// to where this thread's draws from the blocks stand: its next value is the
// one at drawn_position(), as if this thread had drawn every value before
// it. The copy of rand moves there exactly, back from where rest got to (or
// on, for a draw position whose block was never made). rand itself cannot
// go back: it stays where rest left it, at rest.position(), which
// random_values_taken then gives. Does nothing while this thread does not
// draw from blocks.
void resume_own_sequence(const sequence_continuation& rest);

// The next value of the program's own sequence, counted as taken, even while
// a replacement is installed: for a replacement that watches the sequence go
// by.
int next_sequence_value();

// Moves the program's own sequence on by `count` values, as if `count`
// next_sequence_value() calls had taken them, and counts them as taken: so
// also while a replacement is installed, which then still gives the draws.
// Quick where the copy of rand is the source (its steps are cheap, and
// values at hand are only counted); rand itself is called `count` times;
// while this thread draws from blocks, the cursor moves there, and the next
// draw must find its block in the source.
void skip_random_values(std::uint64_t count);

// Whether draws may come from the copy of rand where it is verified (the
// default) or must call rand itself, as the straightforward form of the
// program does. Starts the sequence again from its first value, so that
// the source chosen stands where the other would.
void allow_fast_random(bool allowed);

namespace random_detail {
// blocks: the ready values are read from another thread's blocks
// (draw_from_blocks).
enum class source_kind : unsigned char { undecided, fast_copy, c_library, replaced, blocks };
extern MINIPATH_CONSTANT_INIT thread_local source_kind kind;
// The values that this thread's draws take next: made by its copy of rand
// while that is the source, read by the cursor while drawing from blocks,
// and none otherwise.
extern MINIPATH_CONSTANT_INIT thread_local ready_values ready;
extern MINIPATH_CONSTANT_INIT thread_local block_cursor cursor;
int next_slow();
void make_ready(int count);
}  // namespace random_detail

// One value of the sequence, in [0, 2^31 - 1]. Values are ready only while
// the copy of rand or the cursor is the source in use, so one test decides:
// a ready value, or the slow path, which makes more, calls rand or asks a
// replacement.
inline int next_random_value() {
    if (random_detail::ready.count() != 0) return random_detail::ready.take();
    return random_detail::next_slow();
}

// A value of the sequence as a double in [0, 1): divided by 2^31 (not
// 2^31 - 1), so 1.0 is never reached.
inline double fraction_of(int value) { return value / 2147483648.0; }

// One draw: the next value as a fraction.
inline double random_double() { return fraction_of(next_random_value()); }

// `count` draws in a row, each as random_double() gives it, the first in
// draws[0]: one test of the ready values for all of them when the copy of
// rand holds enough, one at a time otherwise.
template <std::size_t count>
inline void random_doubles(double (&draws)[count]) {
    constexpr int n = static_cast<int>(count);
    if (random_detail::ready.count() >= n) {
        const std::uint32_t* block = random_detail::ready.take_block(n);
        for (std::size_t i = 0; i < count; ++i)
            draws[i] = fraction_of(static_cast<int>(block[count - 1 - i]));
        return;
    }
    for (double& draw : draws) draw = random_double();
}

// The next `count` values of the sequence, not yet taken, while draws come
// from the copy of rand or from blocks (either makes more in time when fewer
// are ready), for a count from 1 to ready_values::max_look_ahead; otherwise
// nullptr. values[count - 1] comes first. A sampler that looks ahead this
// way then takes as many as it uses with take_peeked_values, and must use
// them as the fractions and in the order that the draws it stands for would
// give.
inline const std::uint32_t* peek_random_values(int count) {
    using random_detail::ready;
    if (count < 1 || count > ready_values::max_look_ahead) return nullptr;
    if (ready.count() < count) {
        if (random_detail::kind != random_detail::source_kind::fast_copy &&
            random_detail::kind != random_detail::source_kind::blocks)
            return nullptr;
        random_detail::make_ready(count);
    }
    return ready.peek(count);
}
inline void take_peeked_values(int count) { random_detail::ready.drop(count); }

inline void seek_draw(std::uint64_t position) {
    random_detail::cursor.seek(position, random_detail::ready);
}
inline std::uint64_t drawn_position() {
    return random_detail::cursor.position(random_detail::ready);
}

// A draw r in [0, 1) mapped to [min, max): (r * (max - min)) + min, the
// width taken first. (The last addition may round up to max itself for some
// ranges.)
inline double map_draw(double r, double min, double max) {
    const double d = max - min;
    return r * d + min;
}

// One draw mapped to [min, max).
inline double random_double(double min, double max) { return map_draw(random_double(), min, max); }
