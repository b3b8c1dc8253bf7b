#include "random/shared_random_stream.h"

#include <chrono>
#include <thread>

shared_random_stream::shared_random_stream(sequence_continuation sequence, int reader_count,
                                           std::size_t capacity_in_blocks)
    : first_position(sequence.position()),
      capacity(capacity_in_blocks),
      ring(new std::uint32_t[capacity_in_blocks * block_source::size]),
      readers(static_cast<std::size_t>(reader_count)),
      rest(sequence) {
    for (reader& r : readers) r.stream = this;
}

// Block k goes where block k - capacity was: there is room once every
// reader holds a later block, or none.
bool shared_random_stream::has_room_for(std::uint64_t k) const {
    if (k < capacity) return true;
    for (const reader& r : readers)
        if (r.held.load() <= k - capacity) return false;
    return true;
}

void shared_random_stream::make_until_stopped() {
    while (!stopped.load()) {
        const std::uint64_t k = made.load(std::memory_order_relaxed);
        if (!has_room_for(k)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        rest.take_into(ring.get() + (k % capacity) * block_source::size, block_source::size);
        made.store(k + 1);
    }
}

void shared_random_stream::stop() { stopped.store(true); }

// A reader holds the earliest block that it may still ask for: a block
// asked for at or after the one held is kept, and the hold stays; an earlier
// one is held first, then looked for. The maker then either sees the hold
// and waits, or has already moved on, which the look sees (both sequentially
// consistent): a block made capacity blocks later has overwritten this one.
const std::uint32_t* shared_random_stream::reader::block(std::uint64_t k) {
    const std::uint64_t before =
        held.load(std::memory_order_relaxed);  // only this thread stores it
    const bool kept = before <= k;             // idle is above every block
    if (!kept) held.store(k);
    for (;;) {
        const std::uint64_t ready = stream->made.load();
        if (k < ready) {
            if (!kept && k + stream->capacity <= ready)
                throw random_stream_unavailable("a random stream block is no longer kept");
            return stream->ring.get() + (k % stream->capacity) * block_source::size;
        }
        if (stream->stopped.load())
            throw random_stream_unavailable("the random stream was stopped");
        std::this_thread::yield();
    }
}

void shared_random_stream::reader::keep_from(std::uint64_t position) {
    const std::uint64_t k = (position - stream->first_position) / block_source::size;
    const std::uint64_t before = held.load(std::memory_order_relaxed);
    // A hold that only moves on lets the maker go further, no more: the
    // store needs no order beyond its own. (Taking a hold from none would
    // need block()'s check.)
    if (before != idle && k > before) held.store(k, std::memory_order_release);
}

void shared_random_stream::reader::prefetch(std::uint64_t position, int count) const {
    const std::uint64_t first = (position - stream->first_position) / block_source::size;
    const std::uint64_t ready = stream->made.load(std::memory_order_relaxed);
    for (std::uint64_t k = first; k < first + static_cast<std::uint64_t>(count) && k < ready; ++k) {
        const char* const bytes = reinterpret_cast<const char*>(
            stream->ring.get() + (k % stream->capacity) * block_source::size);
        for (std::size_t line = 0; line < block_source::size * sizeof(std::uint32_t); line += 64)
            __builtin_prefetch(bytes + line);
    }
}
