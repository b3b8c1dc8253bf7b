#pragma once
// The C library's rand (glibc's default generator), reproduced without its lock.
//
// glibc's rand is an additive lagged Fibonacci generator over 31 words of
// 32 bits: each step adds the word three places back to the word at the front
// (modulo 2^32) and returns the sum shifted right by one bit. The 31 words are
// filled from the seed by a Lehmer generator (16807 * x mod (2^31 - 1)), and the
// first 310 outputs are thrown away. rand itself takes a lock on every call,
// which costs more than the arithmetic; this copy keeps the state in the
// program and yields the very same numbers. random.cpp checks that claim
// against rand at run time and falls back to rand when it does not hold.

#include <cstdint>

class additive_feedback_generator {
public:
    explicit additive_feedback_generator(std::uint32_t seed = 1) { reseed(seed); }

    void reseed(std::uint32_t seed) {
        const std::int64_t modulus = 2147483647;  // 2^31 - 1
        std::int64_t word = seed == 0 ? 1 : seed;
        state[0] = static_cast<std::uint32_t>(word);
        for (int i = 1; i < degree; ++i) {
            // word = 16807 * word mod (2^31 - 1), by Schrage's decomposition as the
            // C library does it, so that a signed seed maps the same way.
            const std::int64_t hi = word / 127773;
            const std::int64_t lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += modulus;
            state[i] = static_cast<std::uint32_t>(word);
        }
        front = separation;
        rear = 0;
        for (int i = 0; i < 10 * degree; ++i) next();
    }

    // The next value, in [0, 2^31 - 1], exactly as rand would return it.
    int next() {
        state[front] += state[rear];
        const std::uint32_t result = state[front] >> 1;
        if (++front == degree) front = 0;
        if (++rear == degree) rear = 0;
        return static_cast<int>(result);
    }

private:
    static constexpr int degree = 31;
    static constexpr int separation = 3;

    std::uint32_t state[degree];
    int front;  // index of the word that receives the sum
    int rear;   // index of the word added to it, three places behind
};
