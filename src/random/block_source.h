#pragma once
// The random sequence made elsewhere and read here: for threads that share
// one copy of it.

#include <cstdint>

// Blocks of consecutive values of the sequence, made by someone else (a
// thread that runs ahead of the readers, say), as a generator would make
// them itself: block k holds the values at positions origin() + k * size
// onwards, the first of them in its last element (values[size - 1]), so that
// taking one counts a single index down. A source is read by one thread;
// block() may wait until the block is made, and throws where it never will
// be, for example when the threads are told to stop.
class block_source {
public:
    static constexpr int size = 256;

    virtual ~block_source() = default;
    // The position of the first value of block 0, counted from the
    // sequence's first value.
    virtual std::uint64_t origin() const = 0;
    // Block k's `size` values, readable until the next call.
    virtual const std::uint32_t* block(std::uint64_t k) = 0;
};
