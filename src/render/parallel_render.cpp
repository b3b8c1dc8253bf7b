#include "render/parallel_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "random/random.h"
#include "random/shared_random_stream.h"
#include "render/camera.h"
#include "render/pixel_sink.h"
#include "render/tile_candidates.h"
#include "scene/world_interface.h"

namespace {

using clock_type = std::chrono::steady_clock;

// One sample of a helper's chain: where it starts in the stream, and its
// colour. Together, so that the chain reads one line for both. The start is
// an atomic, read and written relaxed (a plain load and store on x86): the
// helper of the previous piece reads it in a slot that is not its own, and
// that may be taken over for a later pixel meanwhile (seen_in).
struct alignas(32) sample_result {
    std::atomic<std::uint64_t> start;
    vec3 color;

    std::uint64_t start_position() const { return start.load(std::memory_order_relaxed); }
};

// One helper's chain through one pixel, published sample by sample: sample
// k starts at samples[k].start and leaves the stream at samples[k + 1].start,
// with colour samples[k].color, for every k below count. Starts increase
// along the chain.
struct alignas(64) pixel_results {
    std::atomic<std::int64_t> pixel{-1};  // the pixel whose chain is here, or -1
    std::atomic<std::uint32_t> count{0};
    std::atomic<bool> busy{false};  // a helper is writing here
    std::uint64_t begin = 0;        // samples[0].start, apart from the lines being written
    std::unique_ptr<sample_result[]> samples;
};

// An atomic alone on its cache line, so that writing it does not slow the
// readers of its neighbours.
template <class T>
struct alignas(64) lone_atomic {
    std::atomic<T> value;
};

class parallel_render {
public:
    parallel_render(camera& c, const world_interface& w, const parallel_settings& s);
    ~parallel_render();
    parallel_render(const parallel_render&) = delete;
    parallel_render& operator=(const parallel_render&) = delete;

    parallel_stats run(pixel_sink& out, std::ostream& log);

private:
    static constexpr std::int64_t default_slot_count = 1024;
    // The recent pixels whose guesses measure how far off a guess may be.
    static constexpr std::int64_t error_window = 64;

    struct guessed_range {
        std::uint64_t from, to;
    };
    // A pixel's guessed range, shared by the helpers of its pieces.
    struct alignas(64) pixel_range {
        std::atomic<std::int64_t> pixel{-1};  // the pixel whose range is here, or -1
        std::atomic<std::uint64_t> from{0}, to{0};
    };
    static constexpr int max_pieces = 4;
    // Samples that a piece's chain may run past its end to meet the next one's.
    static constexpr std::uint32_t overlap = 16;

    void help(int reader_index);
    bool claim(std::int64_t& item, std::int64_t gap, shared_random_stream::reader& reader);
    guessed_range guess_range(std::int64_t q, std::int64_t done) const;
    bool range_of(std::int64_t q, guessed_range& range);
    void trace_piece(std::int64_t q, int piece, const guessed_range& range, tile_candidates& tiles,
                     pixel_results& slot, shared_random_stream::reader& reader);
    bool seen_in(const pixel_results& slot, std::int64_t q, std::uint64_t position,
                 std::uint32_t& cursor) const;
    parallel_stats follow_chain(pixel_sink& out, std::ostream& log);
    void stop_all();
    void join_all();
    void fail(std::exception_ptr error);
    void rethrow_failure();

    std::uint64_t draws_of(std::int64_t k) const {
        return start_of[static_cast<std::size_t>(k + 1)] - start_of[static_cast<std::size_t>(k)];
    }
    // Pixel k's draws as guessed once the chain has finished `done` pixels:
    // the draws of the pixel above, or else of the chain's last pixel.
    std::uint64_t guess_of(std::int64_t k, std::int64_t done) const {
        return k >= width && k - width < done ? draws_of(k - width) : draws_of(done - 1);
    }
    pixel_results* slots_of(std::int64_t q) {
        return &slots[static_cast<std::size_t>((q % slot_count) * pieces)];
    }
    pixel_results& slot_for(std::int64_t q, int piece) { return slots_of(q)[piece]; }

    camera& cam;
    const world_interface& world;
    const parallel_settings& settings;
    const std::int64_t width, pixels, helper_count;
    // How far outside its guessed range a helper's chain runs, in standard
    // deviations of the guess: a few helpers have no time to spare, and
    // keep their chains short; many have, and cover more of the guess's
    // error.
    const double spread;
    const int pieces;                   // chains that share a pixel's range
    const std::uint32_t longest_chain;  // samples, of one piece's chain
    // Slots for the pixels ahead of the chain; a slot is reused for the pixel
    // this many further on, once the chain is past the first.
    const std::int64_t slot_count =
        settings.pixel_slots != 0
            ? std::max<std::int64_t>(4, static_cast<std::int64_t>(settings.pixel_slots))
            : default_slot_count;

    // Written by the chain for each pixel it finishes, before `finished`
    // says so: where it entered the pixel, and the running sum of the error
    // of each pixel's guess (its draws less those of guess_of(k, k)).
    std::vector<std::uint64_t> start_of;
    std::vector<double> error_sum;

    lone_atomic<std::int64_t> finished{0};    // pixels the chain has finished
    lone_atomic<std::int64_t> next_claim{0};  // the next piece for a helper (pixel * pieces + piece), at the least
    lone_atomic<bool> stopping{false};
    lone_atomic<std::uint64_t> helper_samples{0};
    std::vector<pixel_results> slots;
    std::vector<pixel_range> ranges;

    std::mutex failure_lock;
    std::exception_ptr failure;

    shared_random_stream stream;
    std::thread maker;
    std::vector<std::thread> helpers;
};

parallel_render::parallel_render(camera& c, const world_interface& w, const parallel_settings& s)
    : cam(c),
      world(w),
      settings(s),
      width(c.image_width),
      pixels(static_cast<std::int64_t>(c.image_width) * c.image_height),
      helper_count(s.threads - 1),
      spread(std::min(1.5, 0.5 + 0.25 * static_cast<double>(s.threads - 1))),
      pieces(static_cast<int>(std::clamp<std::int64_t>((helper_count + 2) / 4, 1, max_pieces))),
      longest_chain(static_cast<std::uint32_t>(
          std::min(4 * std::max(c.samples_per_pixel, 0) / pieces + static_cast<int>(overlap) + 16, 1024))),
      start_of(static_cast<std::size_t>(pixels) + 1),
      error_sum(static_cast<std::size_t>(pixels) + 1),
      slots(static_cast<std::size_t>(slot_count * pieces)),
      ranges(static_cast<std::size_t>(slot_count)),
      stream(continue_sequence(), s.threads,
             s.stream_blocks != 0 ? s.stream_blocks : shared_random_stream::default_capacity) {
    start_of[0] = stream.origin();
    stream.reader_at(0).hold_start();
    // A thread that cannot be started (the process is out of them) ends
    // those already started before the failure is thrown on.
    try {
        maker = std::thread([this] {
            try {
                stream.make_until_stopped();
            } catch (...) {
                fail(std::current_exception());
            }
        });
        for (int k = 1; k < s.threads; ++k) helpers.emplace_back([this, k] { help(k); });
    } catch (...) {
        join_all();
        throw;
    }
}

parallel_render::~parallel_render() {
    join_all();
    // This thread's sequence goes on from where the chain's draws stand.
    resume_own_sequence(stream.continuation());
}

void parallel_render::join_all() {
    stop_all();
    for (std::thread& helper : helpers)
        if (helper.joinable()) helper.join();
    if (maker.joinable()) maker.join();
}

void parallel_render::stop_all() {
    stopping.value.store(true);
    stream.stop();
}

void parallel_render::fail(std::exception_ptr error) {
    {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = error;
    }
    stop_all();
}

parallel_stats parallel_render::run(pixel_sink& out, std::ostream& log) {
    try {
        parallel_stats stats = follow_chain(out, log);
        // A helper that failed after the chain last looked fails the render.
        join_all();
        rethrow_failure();
        return stats;
    } catch (const random_stream_unavailable&) {
        // The stream stops when another thread fails: that failure is the
        // one to tell.
        join_all();
        rethrow_failure();
        throw;
    }
}

void parallel_render::rethrow_failure() {
    const std::lock_guard<std::mutex> hold(failure_lock);
    if (failure) std::rethrow_exception(failure);
}

parallel_stats parallel_render::follow_chain(pixel_sink& out, std::ostream& log) {
    parallel_stats stats;
    shared_random_stream::reader& chain_reader = stream.reader_at(0);
    draw_from_blocks(chain_reader, start_of[0]);
    tile_candidates tiles(cam, world);
    out.begin(cam.image_width, cam.image_height);

    clock_type::time_point pixel_start = settings.timed ? clock_type::now() : clock_type::time_point{};
    for (int j = 0; j < cam.image_height; ++j) {
        log << "\rScanlines remaining: " << (cam.image_height - j) << ' ' << std::flush;
        for (int i = 0; i < cam.image_width; ++i) {
            const std::int64_t q = static_cast<std::int64_t>(j) * width + i;
            const pixel_results* const pixel_slots = slots_of(q);
            const bundle_candidates* candidates = nullptr;
            bool asked = false;
            // Per piece: where its chain begins (0: not seen published yet),
            // the first of its samples not passed, and how many were
            // published when last looked (a look costs, since the helper may
            // be writing there).
            std::uint64_t begins[max_pieces] = {};
            std::uint32_t cursor[max_pieces] = {}, known[max_pieces] = {};
            int piece_at = 0;  // the earliest piece that may hold the chain's position
            std::uint64_t position = start_of[static_cast<std::size_t>(q)];
            int traced = 0;
            vec3 color_sum(0, 0, 0);
            // Whether piece `piece`'s chain has a sample at the position
            // (then k is its index there). A look beyond what the helper
            // has published, or before where the chain begins, costs one
            // line; a look inside it a few.
            //
            // The chain reads its pixel's slots without their busy flags,
            // and that is sound: a slot is taken over for pixel
            // q + slot_count only by a helper that claimed that pixel, and
            // claim() gives out no pixel more than slot_count / 2 ahead of
            // the chain, so the chain is then past q; a helper that still
            // writes the slot for an earlier pixel keeps it marked with that
            // pixel, never q. So while the chain is at q, the only writer of
            // a slot marked q is q's own helper, and it writes nothing at or
            // below the count it published (entries 0 to count), which is
            // all that the chain reads.
            auto holds = [&](int piece) {
                const pixel_results& slot = pixel_slots[piece];
                const sample_result* const chain = slot.samples.get();
                std::uint32_t& k = cursor[piece];
                std::uint32_t& n = known[piece];
                if (k < n && chain[k].start_position() == position) return true;
                if (chain[n].start_position() <= position) {
                    n = slot.count.load(std::memory_order_acquire);
                    if (chain[n].start_position() <= position) {
                        k = n;
                        return false;
                    }
                }
                // Samples take about as many draws each, so the index is
                // about proportional to the position: guess it, then step
                // to it (neighbours share lines).
                const std::uint64_t low = chain[k].start_position(),
                                    high = chain[n].start_position();
                if (position <= low) return position == low && k < n;
                std::uint32_t at = k + static_cast<std::uint32_t>((position - low) * (n - k) / (high - low));
                while (at > k && chain[at].start_position() > position) --at;
                while (at < n && chain[at].start_position() < position) ++at;
                k = at;
                return k < n && chain[k].start_position() == position;
            };
            for (int sample = 0; sample < cam.samples_per_pixel; ++sample) {
                // The piece that the position falls in (the last one that
                // begins at or before it), else the one before it, whose
                // chain runs on past where the next begins.
                int last = -1;
                for (int piece = piece_at; piece < pieces; ++piece) {
                    if (begins[piece] == 0) {
                        if (pixel_slots[piece].pixel.load(std::memory_order_acquire) != q) continue;
                        begins[piece] = pixel_slots[piece].begin;
                    }
                    if (begins[piece] > position) break;
                    last = piece;
                }
                int found = -1;
                if (last >= 0 && holds(last)) {
                    found = last;
                } else if (last > piece_at && begins[last - 1] != 0 && holds(last - 1)) {
                    found = last - 1;
                } else if (piece_at != last && piece_at != last - 1 && begins[piece_at] != 0 &&
                           holds(piece_at)) {
                    found = piece_at;
                }
                if (found >= 0) {
                    const sample_result* const chain = pixel_slots[found].samples.get();
                    std::uint32_t& k = cursor[found];
                    // The lines a few samples on, ahead of their use.
                    if (k + 4 < known[found]) __builtin_prefetch(&chain[k + 4]);
                    color_sum += chain[k].color;
                    position = chain[++k].start_position();
                    piece_at = found;
                    continue;
                }
                if (!asked) {
                    candidates = tiles.for_pixel(i, j);
                    asked = true;
                }
                // The stream keeps what the chain may still draw, and can run
                // on ahead of it, however many samples a pixel has.
                chain_reader.keep_from(position);
                if (drawn_position() != position) seek_draw(position);
                color_sum += cam.sample_pixel(i, j, world, candidates);
                position = drawn_position();
                ++traced;
            }
            out.pixel(cam.sample_weight * color_sum);
            stats.reused += static_cast<std::uint64_t>(cam.samples_per_pixel - traced);
            if (settings.timed) {
                const clock_type::time_point now = clock_type::now();
                if (traced == 0) {
                    ++stats.whole_pixels;
                    stats.whole_pixel_seconds += std::chrono::duration<double>(now - pixel_start).count();
                }
                pixel_start = now;
            }
            start_of[static_cast<std::size_t>(q + 1)] = position;
            error_sum[static_cast<std::size_t>(q + 1)] =
                error_sum[static_cast<std::size_t>(q)] +
                (q == 0 ? 0.0
                        : static_cast<double>(draws_of(q)) - static_cast<double>(guess_of(q, q)));
            finished.value.store(q + 1, std::memory_order_release);
            chain_reader.keep_from(position);
            // The next pixel's first samples are likely the chain's own.
            chain_reader.prefetch(position, 1);
            if (stopping.value.load(std::memory_order_relaxed)) rethrow_failure();
        }
    }
    // The chain leaves the sequence after its last sample, which may have
    // been a helper's: as camera::render leaves it.
    seek_draw(start_of[static_cast<std::size_t>(pixels)]);
    out.end();
    log << "\rDone.                  \n";
    stats.samples = static_cast<std::uint64_t>(pixels) * static_cast<std::uint64_t>(cam.samples_per_pixel);
    stats.helper_samples = helper_samples.value.load();
    return stats;
}

void parallel_render::help(int reader_index) {
    try {
        shared_random_stream::reader& reader = stream.reader_at(reader_index);
        draw_from_blocks(reader, stream.origin());
        tile_candidates tiles(cam, world);
        std::int64_t item = 0;
        std::int64_t gap = 1;  // how far the chain went on while this helper traced its last piece
        while (claim(item, gap, reader)) {
            const std::int64_t q = item / pieces;
            const int piece = static_cast<int>(item % pieces);
            const std::int64_t done = finished.value.load(std::memory_order_acquire);
            if (done >= q) continue;
            guessed_range range{0, 0};
            if (piece == 0) {
                range = guess_range(q, done);
                pixel_range& shared = ranges[static_cast<std::size_t>(q % slot_count)];
                shared.pixel.store(-1, std::memory_order_relaxed);
                std::atomic_thread_fence(std::memory_order_release);
                shared.from.store(range.from, std::memory_order_relaxed);
                shared.to.store(range.to, std::memory_order_relaxed);
                shared.pixel.store(q, std::memory_order_release);
            } else if (!range_of(q, range)) {
                continue;
            }
            pixel_results& slot = slot_for(q, piece);
            // A slot still written by a helper that the chain overtook is
            // left to it; this piece is then left to the chain. Once the
            // slot is held, a chain that is past q may have given it to a
            // later pixel (whose helper saw the chain past q before it let
            // go of the slot): then it is not this helper's to write.
            if (slot.busy.exchange(true, std::memory_order_acquire)) continue;
            if (finished.value.load(std::memory_order_acquire) > q) {
                slot.busy.store(false, std::memory_order_release);
                continue;
            }
            if (!slot.samples)  // the first use of the slot
                slot.samples.reset(new sample_result[longest_chain + 1]);
            try {
                trace_piece(q, piece, range, tiles, slot, reader);
            } catch (const random_stream_unavailable&) {
                // Fell behind the stream's oldest block, or told to stop.
            }
            slot.busy.store(false, std::memory_order_release);
            const std::int64_t moved = finished.value.load(std::memory_order_relaxed) - done;
            gap = (gap + moved + 2) / 2;
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

// Pixel q's range as the helper of its first piece guessed it; waits for it,
// and gives up once the chain is past q or the render stops.
bool parallel_render::range_of(std::int64_t q, guessed_range& range) {
    const pixel_range& shared = ranges[static_cast<std::size_t>(q % slot_count)];
    for (;;) {
        if (stopping.value.load(std::memory_order_relaxed) ||
            finished.value.load(std::memory_order_relaxed) >= q)
            return false;
        if (settings.helper_pause) settings.helper_pause();
        if (shared.pixel.load(std::memory_order_acquire) == q) {
            range.from = shared.from.load(std::memory_order_relaxed);
            range.to = shared.to.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (shared.pixel.load(std::memory_order_relaxed) == q) return true;
        }
        std::this_thread::yield();
    }
}

// The next piece that no helper has taken, of a pixel ahead of the chain but
// not too far ahead (the further, the worse the guess); waits while there is
// none, holding no block of the stream meanwhile (the chain may need the
// stream to move on). False once there is nothing left to do.
bool parallel_render::claim(std::int64_t& item, std::int64_t gap, shared_random_stream::reader& reader) {
    reader.release();
    for (;;) {
        if (stopping.value.load(std::memory_order_relaxed)) return false;
        if (settings.helper_pause) settings.helper_pause();
        const std::int64_t done = finished.value.load(std::memory_order_acquire);
        if (done >= pixels) return false;
        std::int64_t next = next_claim.value.load(std::memory_order_relaxed);
        // A few helpers cannot keep up with the chain, and keep about as far
        // ahead as it went while they traced their last piece, so that
        // their pixels are ready when it comes; many can, and take the
        // nearest pixels.
        const std::int64_t ahead = std::clamp<std::int64_t>(gap / (1 + helper_count / 2), 1, slot_count / 4);
        const std::int64_t wanted = std::max(next, (done + ahead) * pieces);
        const std::int64_t farthest = done + std::min<std::int64_t>(ahead + 3 * helper_count / pieces + 16, slot_count / 2);
        // Nothing to guess from before the chain's first pixel.
        if (done == 0 || wanted >= pixels * pieces || wanted >= (farthest + 1) * pieces) {
            std::this_thread::yield();
            continue;
        }
        if (next_claim.value.compare_exchange_weak(next, wanted + 1, std::memory_order_relaxed)) {
            item = wanted;
            return true;
        }
    }
}

// Where the chain will enter pixel q and where it will leave it, guessed
// once it has finished `done` pixels: from its position then, adding up
// guess_of for the pixels between, and widened by the error that guesses
// over as many pixels have had of late (their mean and spread).
parallel_render::guessed_range parallel_render::guess_range(std::int64_t q, std::int64_t done) const {
    auto error_over = [&](std::int64_t d, double& mean, double& deviation) {
        double sum = 0, squares = 0;
        std::int64_t measured = 0;
        for (std::int64_t m = std::max<std::int64_t>(0, done - d - error_window); m + d <= done; ++m) {
            const double e = error_sum[static_cast<std::size_t>(m + d)] - error_sum[static_cast<std::size_t>(m)];
            sum += e;
            squares += e * e;
            ++measured;
        }
        if (measured < 2) {
            mean = 0;
            deviation = static_cast<double>(draws_of(done - 1)) * std::sqrt(static_cast<double>(d));
            return;
        }
        mean = sum / static_cast<double>(measured);
        deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(measured) - mean * mean));
    };

    const std::uint64_t known = start_of[static_cast<std::size_t>(done)];
    std::uint64_t entry = known;
    for (std::int64_t k = done; k < q; ++k) entry += guess_of(k, done);
    const std::uint64_t exit = entry + guess_of(q, done);

    double mean_in, deviation_in, mean_out, deviation_out;
    error_over(q - done, mean_in, deviation_in);
    error_over(q + 1 - done, mean_out, deviation_out);
    const double from = static_cast<double>(entry) + mean_in - spread * deviation_in;
    const double to = static_cast<double>(exit) + mean_out + spread * deviation_out;
    guessed_range range;
    range.from = from > static_cast<double>(known) ? static_cast<std::uint64_t>(from) : known;
    range.to = to > static_cast<double>(range.from) ? static_cast<std::uint64_t>(to) : range.from;
    return range;
}

// Whether `position` starts a sample of the chain published in `slot` for
// pixel q, or is where its last published sample leaves the stream; cursor
// remembers how far along the chain the previous, earlier, position was.
//
// The slot is another helper's, and this helper holds nothing that keeps it
// for q: once the chain is past q, a helper may take it over for a later
// pixel and rewrite it while it is read here. So the starts are atomics, and
// the answer stands only if the slot still holds q's chain after they were
// read: whoever takes a slot over first marks it as holding no pixel, then
// (after a release fence) rewrites it, so a start or a count of its writing
// that was read here makes the later look at the pixel see the mark, or a
// later pixel, never q again.
bool parallel_render::seen_in(const pixel_results& slot, std::int64_t q, std::uint64_t position,
                              std::uint32_t& cursor) const {
    if (slot.pixel.load(std::memory_order_acquire) != q) return false;
    const std::uint32_t n = slot.count.load(std::memory_order_acquire);
    // In the array's bounds even if the slot is taken over meanwhile: the
    // cursor never passes a count that some writer published.
    std::uint64_t start = slot.samples[cursor].start_position();
    while (cursor < n && start < position) start = slot.samples[++cursor].start_position();
    std::atomic_thread_fence(std::memory_order_acquire);
    return start == position && slot.pixel.load(std::memory_order_relaxed) == q;
}

// Traces one piece of pixel q's guessed range as a chain, publishing each
// sample as it is done: from the piece's first position on, past its end
// until it runs into the chain of the next piece (or, for the last piece,
// past the range), or until the chain finishes q (what is not published by
// then is of no use) or the render stops.
void parallel_render::trace_piece(std::int64_t q, int piece, const guessed_range& range,
                                  tile_candidates& tiles, pixel_results& slot,
                                  shared_random_stream::reader& reader) {
    const std::uint64_t span = range.to - range.from;
    const std::uint64_t begin = range.from + span * static_cast<std::uint64_t>(piece) / static_cast<std::uint64_t>(pieces);
    const std::uint64_t end = range.from + span * static_cast<std::uint64_t>(piece + 1) / static_cast<std::uint64_t>(pieces);
    const bool last = piece + 1 == pieces;
    const int i = static_cast<int>(q % width), j = static_cast<int>(q / width);
    const bundle_candidates* const candidates = tiles.for_pixel(i, j);

    // The helper of the previous piece of the slot's last pixel may still be
    // reading it (seen_in): it is told that the slot holds no pixel before
    // anything in it changes.
    slot.pixel.store(-1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.count.store(0, std::memory_order_relaxed);
    slot.samples[0].start.store(begin, std::memory_order_relaxed);
    slot.begin = begin;
    slot.pixel.store(q, std::memory_order_release);
    seek_draw(begin);
    std::uint32_t traced = 0, beyond = 0, cursor = 0;
    for (std::uint64_t position = begin; traced < longest_chain;) {
        if (position >= end) {
            if (last ? position > range.to
                     : (seen_in(slot_for(q, piece + 1), q, position, cursor) || ++beyond > overlap))
                break;
        }
        if (stopping.value.load(std::memory_order_relaxed) ||
            finished.value.load(std::memory_order_relaxed) > q)
            break;
        if (settings.helper_pause) settings.helper_pause();
        slot.samples[traced].color = cam.sample_pixel(i, j, world, candidates);
        position = drawn_position();
        reader.keep_from(position);  // a chain only goes on, so the stream may too
        slot.samples[traced + 1].start.store(position, std::memory_order_relaxed);
        slot.count.store(++traced, std::memory_order_release);
    }
    helper_samples.value.fetch_add(traced, std::memory_order_relaxed);
}

}  // namespace

parallel_stats render_in_parallel(camera& cam, const world_interface& world, pixel_sink& out,
                                  std::ostream& log, const parallel_settings& settings) {
    cam.initialize();
    // A picture without pixels (a width of 0 or less) or without samples (0
    // or fewer a pixel) leaves nothing to trace, and so nothing to share:
    // the calling thread writes it, as the serial loop does, and draws
    // nothing.
    const bool nothing_to_trace = cam.image_width <= 0 || cam.samples_per_pixel <= 0;
    if (settings.threads <= 1 || nothing_to_trace) {
        cam.render(world, out, log);
        parallel_stats stats;
        if (!nothing_to_trace)
            stats.samples = static_cast<std::uint64_t>(cam.image_width) *
                            static_cast<std::uint64_t>(cam.image_height) *
                            static_cast<std::uint64_t>(cam.samples_per_pixel);
        return stats;
    }
    parallel_render render(cam, world, settings);
    return render.run(out, log);
}
