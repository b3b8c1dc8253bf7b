#pragma once
// Where a helper of the parallel render publishes its chain through one piece
// of a pixel, sample by sample, and the protocol that lets the render's chain
// and the helper of the previous piece read it while it is written.

#include <atomic>
#include <cstdint>
#include <memory>

#include "math/vec3.h"

// One helper's chain through one pixel: sample k starts at start k and
// leaves the stream at start k + 1, with colour k, for every k below the
// count published. Starts increase along the chain, and a start not yet
// published reads 0 (no helper's chain starts there: every sample draws, and
// no helper works on the first pixel). The starts lie apart from the
// colours, packed eight to 64 bytes, since the chain looks for its position
// among the starts alone.
//
// The protocol:
// - Only the holder of the slot's busy flag writes it (writer, which lets go
//   of the flag when it goes out of scope), and only for a pixel that the
//   render's chain has not yet finished once the flag is held. Whoever takes
//   the slot over for a later pixel saw the chain past the earlier one
//   before it let go of the flag, so a helper that stalled can never write
//   over a slot for a pixel that the chain is reading.
// - A writer first marks the slot as holding no pixel, then (after a release
//   fence) rewrites it, and marks it with its pixel (release) once its
//   starts are 0 but the first; each sample's colour comes before the start
//   where it leaves the stream and the count, which publish it (release).
// - The render's chain reads the slot marked with its own pixel without the
//   flag: a slot is taken over for a pixel slot_count on only by a helper
//   that claimed that pixel, and no pixel is given out more than
//   slot_count / 2 ahead of the chain (parallel_render's claim), so the
//   chain is then past this one. While the chain is at q, the only writer
//   of a slot marked q is q's own helper, and it writes nothing of a sample
//   once it published it.
class alignas(64) result_slot {
public:
    // The slot's busy flag, held from construction (when free) to
    // destruction, and what its holder may do.
    class writer {
    public:
        explicit writer(result_slot& s)
            : slot(s), held(!s.busy.exchange(true, std::memory_order_acquire)) {}
        ~writer() {
            if (held) slot.busy.store(false, std::memory_order_release);
        }
        writer(const writer&) = delete;
        writer& operator=(const writer&) = delete;

        // Whether the flag was free, and is now this writer's.
        bool holds() const { return held; }

        // Starts pixel q's chain at stream position `begin`, with room for
        // `capacity` samples (the same for every use of the slot).
        void open(std::int64_t q, std::uint64_t begin, std::uint32_t capacity) {
            if (!slot.starts) {  // the first use of the slot
                slot.starts.reset(new std::atomic<std::uint64_t>[capacity + 1]);
                slot.colors.reset(new vec3[capacity]);
                slot.room = capacity;
            }
            // The helper of the previous piece of the slot's last pixel may
            // still be reading it (seen_in): it is told that the slot holds
            // no pixel before anything in it changes.
            slot.pixel.store(-1, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_release);
            slot.count.value.store(0, std::memory_order_relaxed);
            slot.starts[0].store(begin, std::memory_order_relaxed);
            for (std::uint32_t k = 1; k <= slot.room; ++k)
                slot.starts[k].store(0, std::memory_order_relaxed);
            slot.first = begin;
            slot.pixel.store(q, std::memory_order_release);
        }
        // Publishes sample k (k the count so far): its colour, and where it
        // leaves the stream.
        void publish(std::uint32_t k, const vec3& color, std::uint64_t next_start) {
            slot.colors[k] = color;
            slot.starts[k + 1].store(next_start, std::memory_order_release);
            slot.count.value.store(k + 1, std::memory_order_release);
        }

    private:
        result_slot& slot;
        const bool held;
    };

    // Whether the slot holds pixel q's chain, as the render's chain asks it;
    // then begin(), the starts and the colours are q's, and published()
    // counts the samples. A start read with acquire that is not 0 publishes
    // every colour before it, as the count does.
    bool holds_pixel(std::int64_t q) const { return pixel.load(std::memory_order_acquire) == q; }
    std::uint64_t begin() const { return first; }
    std::uint32_t published() const { return count.value.load(std::memory_order_acquire); }
    std::uint32_t capacity() const { return room; }
    const std::atomic<std::uint64_t>* start_positions() const { return starts.get(); }
    const vec3* sample_colors() const { return colors.get(); }

    // Whether `position` starts a sample of pixel q's chain here, or is
    // where its last published sample leaves the stream, as the helper of
    // the previous piece asks it; cursor remembers how far along the chain
    // the previous, earlier, position was.
    //
    // That helper holds nothing that keeps the slot for q: once the chain is
    // past q, a helper may take it over for a later pixel and rewrite it
    // while it is read here. So the answer stands only if the slot still
    // holds q's chain after the starts were read: whoever takes a slot over
    // first marks it as holding no pixel, then (after a release fence)
    // rewrites it, so a start or a count of its writing that was read here
    // makes the later look at the pixel see the mark, or a later pixel,
    // never q again.
    bool seen_in(std::int64_t q, std::uint64_t position, std::uint32_t& cursor) const {
        if (pixel.load(std::memory_order_acquire) != q) return false;
        const std::uint32_t n = count.value.load(std::memory_order_acquire);
        // In the array's bounds even if the slot is taken over meanwhile:
        // the cursor never passes a count that some writer published.
        std::uint64_t start = starts[cursor].load(std::memory_order_relaxed);
        while (cursor < n && start < position)
            start = starts[++cursor].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        return start == position && pixel.load(std::memory_order_relaxed) == q;
    }

private:
    // Written when the slot is opened, and read by the chain once a pixel:
    // apart from the count, which changes with every sample.
    std::atomic<std::int64_t> pixel{-1};  // the pixel whose chain is here, or -1
    std::atomic<bool> busy{false};        // a writer holds the slot
    std::uint32_t room = 0;               // samples the arrays hold
    std::uint64_t first = 0;              // start 0, apart from the lines being written
    std::unique_ptr<std::atomic<std::uint64_t>[]> starts;  // room + 1 of them
    std::unique_ptr<vec3[]> colors;                        // room of them
    struct alignas(64) lone_count {
        std::atomic<std::uint32_t> value{0};
    };
    lone_count count;  // samples published
};
