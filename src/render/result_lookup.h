#pragma once
// The render's chain looking for its own position among the samples that
// helpers published for its pixel: the lookup of the parallel render, apart
// from the threads that fill the slots it reads.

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

    // Pixel q's slots, `pieces` of them (1 to max_pieces), in the order of
    // their pieces.
    result_lookup(std::int64_t q, const result_slot* slots, int pieces)
        : pixel(q), pixel_slots(slots), piece_count(pieces) {}

    // The published sample of q that starts at `position`, or nullptr; the
    // next sample of the chain then starts at the entry after it. Each
    // position asked must be the one that the previous answer left the
    // chain at, or a later one.
    const sample_result* find(std::uint64_t position) {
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
        } else if (last > piece_at && begins[last - 1] != 0 && holds(last - 1, position)) {
            found = last - 1;
        } else if (piece_at != last && piece_at != last - 1 && begins[piece_at] != 0 &&
                   holds(piece_at, position)) {
            found = piece_at;
        }
        if (found < 0) return nullptr;
        const sample_result* const chain = pixel_slots[found].entries();
        std::uint32_t& k = cursor[found];
        // The lines a few samples on, ahead of their use.
        if (k + 4 < known[found]) __builtin_prefetch(&chain[k + 4]);
        piece_at = found;
        return &chain[k++];
    }

private:
    // Whether piece `piece`'s chain has a sample at the position (then its
    // cursor is its index there). A look beyond what the helper has
    // published, or before where the chain begins, costs one line; a look
    // inside it a few.
    bool holds(int piece, std::uint64_t position) {
        const result_slot& slot = pixel_slots[piece];
        const sample_result* const chain = slot.entries();
        std::uint32_t& k = cursor[piece];
        std::uint32_t& n = known[piece];
        if (k < n && chain[k].start_position() == position) return true;
        if (chain[n].start_position() <= position) {
            n = slot.published();
            if (chain[n].start_position() <= position) {
                k = n;
                return false;
            }
        }
        // Samples take about as many draws each, so the index is about
        // proportional to the position: guess it, then step to it
        // (neighbours share lines).
        const std::uint64_t low = chain[k].start_position(), high = chain[n].start_position();
        if (position <= low) return position == low && k < n;
        std::uint32_t at =
            k + static_cast<std::uint32_t>((position - low) * (n - k) / (high - low));
        while (at > k && chain[at].start_position() > position) --at;
        while (at < n && chain[at].start_position() < position) ++at;
        k = at;
        return k < n && chain[k].start_position() == position;
    }

    const std::int64_t pixel;
    const result_slot* const pixel_slots;
    const int piece_count;
    // Per piece: where its chain begins (0: not seen published yet, which a
    // chain that does begin at 0 only makes the lookup slower for), the
    // first of its samples not passed, and how many were published when
    // last looked (a look costs, since the helper may be writing there).
    std::uint64_t begins[max_pieces] = {};
    std::uint32_t cursor[max_pieces] = {}, known[max_pieces] = {};
    int piece_at = 0;  // the earliest piece that may hold the chain's position
};
