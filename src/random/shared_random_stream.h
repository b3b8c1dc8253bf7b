#pragma once
// One copy of the program's random sequence for many threads.
//
// A thread of its own makes the sequence ahead into a ring of blocks; each
// thread that draws from it does so through its own reader, a block_source
// for draw_from_blocks, at any position it asks for. A block is overwritten
// only when no reader holds it or an earlier one: each reader publishes the
// earliest block it may ask for, and the maker looks at every reader before
// it overwrites (see docs/design.md, "Rendering on many threads").

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "random/block_source.h"
#include "random/sequence_continuation.h"

// Thrown by a reader asked for a block that is gone (a reader that fell
// behind the oldest block kept) or that will never be made (the stream was
// stopped).
class random_stream_unavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Its fields sit on cache lines by who writes them, not packed: hence the
// padding.
class shared_random_stream {  // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    static constexpr std::size_t default_capacity = 1 << 11;  // blocks: 512K values, 2 MiB

    // The sequence from `rest`'s position on, kept `capacity` blocks at a
    // time, for `readers` readers.
    shared_random_stream(sequence_continuation rest, int readers,
                         std::size_t capacity = default_capacity);

    // Run by the thread that makes the stream: makes blocks while there is
    // room, and waits while there is none, until stop().
    void make_until_stopped();
    // Ends make_until_stopped and every wait for a block; a block that is
    // not made by then is never made.
    void stop();

    class reader final : public block_source {
    public:
        std::uint64_t origin() const override { return stream->first_position; }
        const std::uint32_t* block(std::uint64_t k) override;
        // Holds no block any more, until the next block().
        void release() { held.store(idle); }
        // Holds the block of `position` when it holds an earlier one: the
        // stream then keeps that block and every later one, and the reader
        // asks for none before it. For a reader that moves on, so that the
        // stream can run on ahead. A reader that holds none is left so.
        void keep_from(std::uint64_t position);
        // Holds the first block: for the first reader, before anything is made.
        void hold_start() { held.store(0); }
        // Asks the processor to fetch the blocks already made from that of
        // `position` on, `count` of them, ahead of reading them: a hint,
        // which reads nothing.
        void prefetch(std::uint64_t position, int count) const;

    private:
        friend class shared_random_stream;
        static constexpr std::uint64_t idle = ~std::uint64_t{0};
        shared_random_stream* stream = nullptr;
        alignas(64) std::atomic<std::uint64_t> held{idle};
    };

    // Reader `index`, from 0 to readers - 1, for one thread at a time.
    reader& reader_at(int index) { return readers[static_cast<std::size_t>(index)]; }

    // The position of the first value of the stream.
    std::uint64_t origin() const { return first_position; }

    // The sequence from the end of the last block made on: for the thread
    // that started the stream, once make_until_stopped has returned
    // (resume_own_sequence). It is origin() + made * block_source::size.
    const sequence_continuation& continuation() const { return rest; }

private:
    bool has_room_for(std::uint64_t k) const;

    // Set once, then read by every reader at each block and each hold it
    // moves on: kept off the lines that the maker writes.
    const std::uint64_t first_position;
    const std::uint64_t capacity;
    std::unique_ptr<std::uint32_t[]> ring;
    std::vector<reader> readers;
    alignas(64) std::atomic<std::uint64_t> made{0};  // blocks made: 0 to made - 1
    std::atomic<bool> stopped{false};
    // The generator's state, which the maker alone writes, block after block.
    alignas(64) sequence_continuation rest;
};
