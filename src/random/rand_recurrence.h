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
// The recurrence holds its 31 words and how far it has gone, nothing else:
// the values it makes go to its caller's array, which keeps those not yet
// taken (a thread's ready_values, for its draws).

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class rand_recurrence {
public:
    explicit rand_recurrence(std::uint32_t seed = 1) { reseed(seed); }

    // A recurrence with no words, until it is seeded: constant, so that a
    // thread-local one needs no initialising.
    struct unseeded_t {};
    static constexpr unseeded_t unseeded{};
    explicit constexpr rand_recurrence(unseeded_t) : words{}, made(0) {}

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
        std::uint32_t thrown_away[10 * lag];
        take_into(thrown_away, 10 * lag);
        made = 0;  // the values thrown away are not counted
    }

    // The values made since the last reseed: the position of the next one.
    std::uint64_t position() const { return made; }

    // The next value, in [0, 2^31 - 1], exactly as rand would return it.
    int next() {
        std::uint32_t value;
        take_into(&value, 1);
        return static_cast<int>(value);
    }

    // The next `count` values, the first in values[count - 1], as a block is
    // laid out: whole blocks go straight from the recurrence into `values`.
    void take_into(std::uint32_t* values, int count) {
        while (count >= block) {
            extend(values + count - block);
            count -= block;
        }
        if (count > 0) {
            extend_word_by_word(words, values, count);
            std::memmove(words, words + count, lag * sizeof words[0]);
            made += static_cast<std::uint64_t>(count);
        }
    }

    // The next block of values into `values`, laid out as take_into lays
    // them out.
    void extend(std::uint32_t* values) {
#if defined(__SSE2__)
        extend_four_at_a_time(words, values, block);
#else
        extend_word_by_word(words, values, block);
#endif
        std::memmove(words, words + block, lag * sizeof words[0]);
        made += block;
    }

    // The next value made is the one at `position`, ahead of position() or
    // behind it. The recurrence runs backwards as well as forwards, since
    // x[i - 31] = x[i] - x[i - 3] (mod 2^32) holds over full words: values
    // made past a point can be made again from there for the price of one
    // subtraction a value.
    void move_to(std::uint64_t position) {
        std::uint32_t unused[block];
        while (made < position) {
            const int n = position - made < block ? static_cast<int>(position - made) : block;
            take_into(unused, n);
        }
        while (made > position) {
            const int n = made - position < block ? static_cast<int>(made - position) : block;
            std::memmove(words + n, words, lag * sizeof words[0]);
            for (int i = n - 1; i >= 0; --i)
                words[i] = words[i + lag] - words[i + lag - separation];
            made -= static_cast<std::uint64_t>(n);
        }
    }

    static constexpr int lag = 31;
    static constexpr int separation = 3;
    static constexpr int block = 256;  // a multiple of the four lanes below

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
    // words[0 .. lag) are the 31 words before the position `made`; the rest
    // is room for a block's new words.
    std::uint32_t words[lag + block];
    std::uint64_t made;
};
