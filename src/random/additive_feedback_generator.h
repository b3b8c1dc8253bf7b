#pragma once
// The C library's rand (glibc's default generator), reproduced without its lock.
//
// glibc's rand is an additive lagged Fibonacci generator over 31 words of
// 32 bits: each step adds the word 31 places back to the word 3 places back
// (modulo 2^32) and returns the sum shifted right by one bit. The 31 words are
// filled from the seed by a Lehmer generator (16807 * x mod (2^31 - 1)), and the
// first 310 outputs are thrown away. rand itself takes a lock on every call,
// which costs more than the arithmetic; this copy keeps the state in the
// program, makes the numbers a block at a time, and yields the very same
// sequence. random.cpp checks that claim against rand at run time and falls
// back to rand when it does not hold.
//
// A generator can also stand for a stretch of the sequence that another
// thread makes: draw_from() a block_source, and its values are that
// source's blocks, read a few at a time, from any position on.

#include <cstdint>
#include <cstring>

#include "random/block_source.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


class additive_feedback_generator {
public:
    explicit additive_feedback_generator(std::uint32_t seed = 1) { reseed(seed); }

    // A generator with no values ready until it is seeded.
    struct unseeded_t {};
    static constexpr unseeded_t unseeded{};
    explicit constexpr additive_feedback_generator(unseeded_t)
        : words{}, out{}, ready(0), held(0), made(0) {}

    void reseed(std::uint32_t seed) {
        const std::int32_t modulus = 2147483647;  // 2^31 - 1
        // The library keeps the seed in a signed 32-bit word, so seeds from
        // 2^31 up start negative; the conversion wraps as it does there.
        std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
        words[0] = static_cast<std::uint32_t>(word);
        for (int i = 1; i < lag; ++i) {
            // word = 16807 * word mod (2^31 - 1) by Schrage's decomposition, in
            // signed 32-bit arithmetic (no product overflows) with division
            // truncating towards zero, as the library does it.
            const std::int32_t hi = word / 127773;
            const std::int32_t lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += modulus;
            words[i] = static_cast<std::uint32_t>(word);
        }
        // The library's first step adds seeded word 0 to seeded word 3, the next
        // word 1 to word 4, and so on around its ring of 31. Read as a line,
        // that is the recurrence x[i] = x[i - 3] + x[i - 31] over the seeded
        // words taken in the order 3, 4, ..., 30, 0, 1, 2: rotate them so.
        std::uint32_t seeded[lag];
        std::memcpy(seeded, words, sizeof seeded);
        for (int i = 0; i < lag; ++i) words[i] = seeded[(i + separation) % lag];
        ready = 0;
        held = 0;
        made = 0;
        source = nullptr;
        for (int i = 0; i < 10 * lag; ++i) next();
        made = static_cast<std::uint64_t>(ready);  // the values thrown away are not counted
    }

    // From now on the values are `from`'s, the next one at `position` (at
    // or after from->origin()); until the next reseed.
    void draw_from(block_source* from, std::uint64_t position) {
        source = from;
        source_origin = from->origin();
        made = 0;
        buffered = 0;
        seek(position);
    }

    // While drawing from a block source: the next value is the one at
    // `position`, at or after the source's origin. Among the values at hand
    // it only counts; elsewhere the next value reads the source there.
    void seek(std::uint64_t position) {
        held = 0;
        if (position < made && made - position <= static_cast<std::uint64_t>(buffered)) {
            ready = static_cast<int>(made - position);
        } else {
            ready = 0;
            buffered = 0;
            made = position;
            sought = true;
        }
    }

    // The next `count` values, taken, the first in values[count - 1], as a
    // block is laid out: whole blocks go straight from the recurrence into
    // `values` when none is at hand (as the stream's maker takes them).
    void take_into(std::uint32_t* values, int count) {
        // Whole blocks straight from the recurrence, when none is at hand.
        while (source == nullptr && ready == 0 && held == 0 && count >= block) {
            extend(values + count - block);
            made += block;
            count -= block;
        }
        while (count > 0) {
            if (ready == 0) refill();
            const int n = count < ready ? count : ready;
            std::memcpy(values + count - n, out + ready - n, static_cast<std::size_t>(n) * sizeof out[0]);
            ready -= n;
            count -= n;
        }
    }

    // The next value, in [0, 2^31 - 1], exactly as rand would return it.
    int next() {
        if (ready == 0) refill();
        return take_ready();
    }

    // The values already made and not yet taken. A generator with static
    // storage starts with none (all zero), so nothing is taken from it before
    // it has been seeded and chosen.
    int ready_count() const { return ready; }
    int take_ready() { return static_cast<int>(out[--ready]); }

    // The next `count` ready values at once (at least that many must be
    // ready), not yet taken: the first to be taken is the last of the block.
    // drop_ready(n) then takes the n of them that come first (the highest n
    // indexes); take_ready_block does both.
    const std::uint32_t* peek_ready_block(int count) const { return out + ready - count; }
    void drop_ready(int count) { ready -= count; }
    const std::uint32_t* take_ready_block(int count) {
        const std::uint32_t* values = peek_ready_block(count);
        drop_ready(count);
        return values;
    }

    // Makes sure that at least `count` values are ready, for a caller that
    // looks ahead at them: when fewer are, the next block is made behind
    // them, and they are still the first taken. Does nothing for a count
    // above max_look_ahead (there is no room for that many left over) or
    // while values are held (a new block would overwrite them); the caller
    // checks ready_count() afterwards.
    void make_ready(int count) {
        if (ready >= count || count > max_look_ahead || held != 0) return;
        const int left = ready;
        std::uint32_t kept[max_look_ahead];
        std::memcpy(kept, out, static_cast<std::size_t>(left) * sizeof out[0]);
        refill();
        std::memcpy(out + ready, kept, static_cast<std::size_t>(left) * sizeof out[0]);
        ready += left;
        buffered = ready;
    }

    // While the recurrence makes the values: the next value is the one at
    // `position`, ahead of the values taken or behind them, with none at
    // hand or held. The recurrence runs backwards as well as forwards, since
    // x[i - 31] = x[i] - x[i - 3] (mod 2^32) holds over full words: a
    // generator that made values past a point can be put back there for the
    // price of one subtraction a value.
    void move_to(std::uint64_t position) {
        // words[0 .. lag) are the words up to the position `made`.
        std::uint32_t unused[block];
        while (made < position) {
            const int n = position - made < block ? static_cast<int>(position - made) : block;
            extend_word_by_word(words, unused, n);
            std::memmove(words, words + n, lag * sizeof words[0]);
            made += static_cast<std::uint64_t>(n);
        }
        while (made > position) {
            const int n = made - position < block ? static_cast<int>(made - position) : block;
            std::memmove(words + n, words, lag * sizeof words[0]);
            for (int i = n - 1; i >= 0; --i)
                words[i] = words[i + lag] - words[i + lag - separation];
            made -= static_cast<std::uint64_t>(n);
        }
        ready = 0;
        held = 0;
        buffered = 0;
    }

    // The values taken since the last reseed; while drawing from a block
    // source, the position of the next value.
    std::uint64_t taken() const {
        return made - static_cast<std::uint64_t>(ready) - static_cast<std::uint64_t>(held);
    }

    // Hides the values made but not taken, so that ready_count() is 0 while
    // another source is in use, and shows them again afterwards.
    void hold() {
        held += ready;
        ready = 0;
    }
    void release() {
        ready += held;
        held = 0;
    }

    static constexpr int lag = 31;
    static constexpr int separation = 3;
    static constexpr int block = block_source::size;
    // Values read from a block source after a seek: fewer than a block,
    // since a seek may soon follow, and enough for any look ahead. Reads
    // that continue on take a block's worth.
    static constexpr int chunk = 64;
    static constexpr int max_look_ahead = 16;

    // The recurrence x[i] = x[i - 3] + x[i - 31] (mod 2^32) carried on for
    // `count` words: x[0 .. lag - 1] are given, x[lag .. lag + count - 1] are
    // written, and each new word without its lowest bit goes to `values`, as
    // rand returns it, the last value first: values[count - 1] is the first to
    // be taken, so that taking one counts a single index down. Word by word,
    // the three newest words riding in registers: reading back a word stored
    // three steps earlier would stall on every step. Public, like the form
    // below, so that the two can be compared wherever both exist.
    static void extend_word_by_word(std::uint32_t* x, std::uint32_t* values, int count) {
        std::uint32_t back3 = x[lag - 3], back2 = x[lag - 2], back1 = x[lag - 1];
        for (int i = 0; i < count; ++i) {
            const std::uint32_t word = back3 + x[i];
            x[lag + i] = word;
            values[count - 1 - i] = word >> 1;
            back3 = back2;
            back2 = back1;
            back1 = word;
        }
    }

#if defined(__SSE2__)
    // The same recurrence four words at a time (count a multiple of 4), in the
    // SSE2 integer lanes that every x86-64 processor has. A lag of 3 is shorter
    // than the four lanes, so one step takes two additions: first each lane
    // adds its word 31 back to the word 3 back that the previous four already
    // hold, which completes the three lower lanes; the top lane's word 3 back
    // is the lowest new word itself, added in second. Sums modulo 2^32 do not
    // depend on their order, so the words are the ones of the loop above.
    static void extend_four_at_a_time(std::uint32_t* x, std::uint32_t* values, int count) {
        __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + lag - 4));
        for (int i = 0; i < count; i += 4) {
            const __m128i back31 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
            // lanes x[i-3], x[i-2], x[i-1], 0, each plus its word 31 back
            const __m128i partial = _mm_add_epi32(_mm_srli_si128(previous, 4), back31);
            // the top lane, x[i+3] = x[i] + x[i-28], takes x[i] from the lowest lane
            const __m128i words = _mm_add_epi32(partial, _mm_slli_si128(partial, 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(x + lag + i), words);
            const __m128i reversed =
                _mm_shuffle_epi32(_mm_srli_epi32(words, 1), _MM_SHUFFLE(0, 1, 2, 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(values + count - 4 - i), reversed);
            previous = words;
        }
    }
#endif

private:
    // Makes the next `block` outputs: words[lag..] continue the recurrence,
    // then the newest 31 words move to the front for the next block. From a
    // block source, copies the next values instead, from one block or two.
    void refill() {
        if (source != nullptr) {
            read_from_source(sought ? chunk : block);
            sought = false;
            return;
        }
        extend(out);
        ready = block;
        buffered = block;
        made += block;
    }

    // The next block of the recurrence into `values`, laid out as out is.
    void extend(std::uint32_t* values) {
#if defined(__SSE2__)
        extend_four_at_a_time(words, values, block);
#else
        extend_word_by_word(words, values, block);
#endif
        std::memmove(words, words + block, lag * sizeof words[0]);
    }

    // Block k's value at offset o (the position origin + k * block + o) is
    // its element block - 1 - o, so values [o, o + n) are the n elements
    // from block - o - n on, laid out as out wants them. A read of up to a
    // block spans at most two blocks. Nothing changes until the last block()
    // has returned: a block() that throws leaves the values at hand, and
    // the position, as they were. The first block's values wait aside while
    // the second is asked for, since its pointer is valid only until then.
    void read_from_source(int count) {
        const std::uint64_t offset = made - source_origin;
        const int o = static_cast<int>(offset % block);
        const int first = count < block - o ? count : block - o;  // from block offset / block
        const int second = count - first;                         // from the block after it
        const std::uint32_t* values = source->block(offset / block);
        if (second == 0) {
            std::memcpy(out, values + block - o - first,
                        static_cast<std::size_t>(first) * sizeof out[0]);
        } else {
            std::uint32_t aside[block];
            std::memcpy(aside, values + block - o - first,
                        static_cast<std::size_t>(first) * sizeof out[0]);
            values = source->block(offset / block + 1);
            std::memcpy(out, values + block - second,
                        static_cast<std::size_t>(second) * sizeof out[0]);
            std::memcpy(out + second, aside, static_cast<std::size_t>(first) * sizeof out[0]);
        }
        made += static_cast<std::uint64_t>(count);
        ready = count;
        buffered = count;
    }

    std::uint32_t words[lag + block];
    std::uint32_t out[block + max_look_ahead];  // with room for the values make_ready keeps
    int ready;  // values left: out[ready - 1] down to out[0], in the order taken
    int held;   // values hidden by hold()
    std::uint64_t made;  // values made since the last reseed; from a source, the position after them
    block_source* source = nullptr;   // nullptr: the recurrence makes the values
    std::uint64_t source_origin = 0;  // source->origin()
    int buffered = 0;                 // out[0 .. buffered) hold the positions up to made
    bool sought = false;              // a seek has left the values at hand
};
