#pragma once
// The render's chain looking for its own position among the samples that
// helpers published for its pixel: the lookup of the parallel render, apart
// from the threads that fill the slots it reads.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "render/result_slot.h"

// The chain's view of one pixel's slots, one a piece of the pixel's guessed
// range, as it moves through the pixel's samples. Its positions only grow,
// so it remembers, per piece, how far along that piece's chain it has
// looked. Reads the slots without their flags (result_slot's protocol says
// why that is sound).
class result_lookup {
public:
    // More chains than this cannot share a pixel's range.
    static constexpr int max_pieces = 4;

    // Published samples of q that follow one another along a helper's
    // chain: `count` colours from `first` on, leaving the stream at `end`.
    struct published_run {
        const vec3* first = nullptr;
        std::uint32_t count = 0;
        std::uint64_t end = 0;
    };

    // Pixel q's slots, `pieces` of them (1 to max_pieces), in the order of
    // their pieces; asks for the lines of their marks ahead of their use.
    result_lookup(std::int64_t q, const result_slot* slots, int pieces)
        : pixel(q), pixel_slots(slots), piece_count(pieces) {
        for (int piece = 0; piece < pieces; ++piece) __builtin_prefetch(&slots[piece]);
    }

    // The run of published samples of q that starts at `position`, as long
    // as what is published goes and at most `most` (at least 1) long, or an
    // empty run; the chain then goes on from the run's end. Each position
    // asked must be the one that the previous answer left the chain at, or
    // a later one.
    published_run find(std::uint64_t position, std::uint32_t most) {
        // The piece that the position falls in (the last one that begins
        // at or before it), else the one before it, whose chain runs on
        // past where the next begins.
        int last = -1;
        for (int piece = piece_at; piece < piece_count; ++piece) {
            if (begins[piece] == 0) {
                if (!pixel_slots[piece].holds_pixel(pixel)) continue;
                begins[piece] = pixel_slots[piece].begin();
            }
            if (begins[piece] > position) break;
            last = piece;
        }
        int found = -1;
        if (last >= 0 && holds(last, position)) {
            found = last;
        } else if (last >= 1 && last > piece_at && begins[last - 1] != 0 &&
                   holds(last - 1, position)) {
            found = last - 1;
        } else if (piece_at != last && piece_at != last - 1 && begins[piece_at] != 0 &&
                   holds(piece_at, position)) {
            found = piece_at;
        }
        if (found < 0) return {};
        piece_at = found;
        const result_slot& slot = pixel_slots[found];
        const std::atomic<std::uint64_t>* const start = slot.start_positions();
        std::uint32_t& k = cursor[found];
        // The whole run, if that far is published (one line); else as far as
        // the count says.
        std::uint32_t count = std::min(most, slot.capacity() - k);
        std::uint64_t end = count == 0 ? 0 : start[k + count].load(std::memory_order_acquire);
        if (end == 0) {
            const std::uint32_t published = slot.published();
            if (published <= k) return {};
            count = std::min(count, published - k);
            end = start[k + count].load(std::memory_order_relaxed);
        }
        const published_run run{slot.sample_colors() + k, count, end};
        k += count;
        return run;
    }

private:
    // Whether piece `piece`'s chain has a published start at the position
    // (then its cursor is its index there). Reads the starts from the
    // cursor on, which are mostly on a line or two.
    bool holds(int piece, std::uint64_t position) {
        const result_slot& slot = pixel_slots[piece];
        const std::atomic<std::uint64_t>* const start = slot.start_positions();
        const std::uint32_t room = slot.capacity();
        std::uint32_t& k = cursor[piece];
        std::uint64_t at = start[k].load(std::memory_order_acquire);
        while (at != 0 && at < position && k < room)
            at = start[++k].load(std::memory_order_acquire);
        // An unpublished start reads 0, which is no sample's key.
        return at != 0 && at == position;
    }

    const std::int64_t pixel;
    const result_slot* const pixel_slots;
    const int piece_count;
    // Per piece: where its chain begins (0: not seen published yet; no
    // helper's chain begins at 0), and the first of its starts not passed.
    std::uint64_t begins[max_pieces] = {};
    std::uint32_t cursor[max_pieces] = {};
    int piece_at = 0;  // the earliest piece that may hold the chain's position
};
