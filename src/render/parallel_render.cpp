#include "render/parallel_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "random/random.h"
#include "random/shared_random_stream.h"
#include "render/camera.h"
#include "render/pixel_sink.h"
#include "render/radiance.h"
#include "render/range_guess.h"
#include "render/render_loop.h"
#include "render/result_lookup.h"
#include "render/result_slot.h"
#include "render/tile_candidates.h"
#include "scene/world_interface.h"

namespace {

using clock_type = std::chrono::steady_clock;

// An atomic alone on its cache line, so that writing it does not slow the
// readers of its neighbours.
template <class T>
struct alignas(64) lone_atomic {
    std::atomic<T> value;
};

// The atomics that threads write sit on lines of their own, not packed:
// hence the padding.
class parallel_render {  // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    parallel_render(camera& c, const world_interface& w, const parallel_settings& s);
    ~parallel_render();
    parallel_render(const parallel_render&) = delete;
    parallel_render& operator=(const parallel_render&) = delete;

    parallel_stats run(pixel_sink& out, std::ostream& log);

private:
    // Slots for the pixels ahead of the chain, unless the settings say:
    // enough that the helpers can work as far ahead as they are let
    // (claim), twice over. Each piece's slot holds longest_chain samples of
    // 32 bytes: 14 MB at the demonstration's settings on 15 threads.
    static constexpr std::int64_t default_slot_count = 1024;

    // A pixel's guessed range, shared by the helpers of its pieces.
    struct alignas(64) pixel_range {
        std::atomic<std::int64_t> pixel{-1};  // the pixel whose range is here, or -1
        std::atomic<std::uint64_t> from{0}, to{0};
    };
    // Samples that a piece's chain may run past its end to meet the next
    // one's: enough that pieces whose guessed boundary fell several samples
    // off still meet, few enough that a piece that never meets the next
    // costs little (a measured choice).
    static constexpr std::uint32_t overlap = 40;
    // Pixels past where a helper would be kept (claim's `ahead`) that it may
    // still take: the guesses get worse with every pixel further from the
    // chain, so helpers that have nothing near it to do wait rather than
    // trace far ahead (a measured choice).
    static constexpr std::int64_t beyond_ahead = 6;

    class chain_samples;

    void help(int reader_index);
    bool claim(std::int64_t& item, std::int64_t gap, shared_random_stream::reader& reader);
    bool range_of(std::int64_t q, guessed_range& range);
    void trace_piece(std::int64_t q, int piece, const guessed_range& range, tile_candidates& tiles,
                     result_slot::writer& slot, shared_random_stream::reader& reader);
    parallel_stats follow_chain(pixel_sink& out, std::ostream& log);
    void stop_all();
    void join_all();
    void fail(std::exception_ptr error);
    void rethrow_failure();

    // What the chain has finished, for a guess made now.
    finished_pixels finished_so_far(std::int64_t done) const {
        return {start_of.data(), error_sum.data(), width, done};
    }
    // Pixel q's slots, one a piece, reused for the pixel slot_count on.
    result_slot* slots_of(std::int64_t q) {
        return &slots[static_cast<std::size_t>((q % slot_count) * pieces)];
    }
    result_slot& slot_for(std::int64_t q, int piece) { return slots_of(q)[piece]; }

    camera& cam;
    const world_interface& world;
    const parallel_settings& settings;
    const std::int64_t width, pixels, helper_count;
    // The figures that steer the helpers (the spread, the pieces, the
    // chain's length below, how far ahead claim() looks) were chosen by
    // measuring the full render; the picture depends on none of them, since
    // the chain takes a result only under its own key.
    //
    // How far outside its guessed range a helper's chain runs, in standard
    // deviations of the guess: a few helpers have no time to spare, and
    // keep their chains short; many have, and cover more of the guess's
    // error.
    const double spread;  // 0.5 and a quarter more for each helper, up to 1.5
    // Chains that share a pixel's range: one for up to five helpers, then one
    // more for every four, at most result_lookup::max_pieces.
    const int pieces;
    // Samples of one piece's chain, at most: the room of every slot. A chain
    // stops there (trace_piece), so it never writes past its slot. Four times
    // its share of the pixel, the overlap and 16 more, up to 1024: room for
    // guesses that are off by several times a pixel's draws.
    const std::uint32_t longest_chain;
    // Slots for the pixels ahead of the chain; a slot is reused for the pixel
    // this many further on. That is safe because claim() gives out no pixel
    // more than slot_count / 2 ahead of the chain (see there): when pixel
    // q + slot_count is claimed, the chain is past q. At least 4, so that
    // slot_count / 2 leaves the helpers a pixel or two.
    const std::int64_t slot_count =
        settings.pixel_slots != 0
            ? std::max<std::int64_t>(4, static_cast<std::int64_t>(settings.pixel_slots))
            : default_slot_count;

    // Written by the chain for each pixel it finishes, before `finished`
    // says so: where it entered the pixel, and the running sum of the error
    // of each pixel's guess (guess_error, range_guess.h).
    std::vector<std::uint64_t> start_of;
    std::vector<double> error_sum;

    lone_atomic<std::int64_t> finished{0};  // pixels the chain has finished
    // The next piece for a helper (pixel * pieces + piece), at the least.
    lone_atomic<std::int64_t> next_claim{0};
    lone_atomic<bool> stopping{false};
    lone_atomic<std::uint64_t> helper_samples{0};
    lone_atomic<std::uint64_t> helper_nanoseconds{0};  // in their pieces, when timed
    std::vector<result_slot> slots;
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
      pieces(static_cast<int>(
          std::clamp<std::int64_t>((helper_count + 2) / 4, 1, result_lookup::max_pieces))),
      longest_chain(static_cast<std::uint32_t>(std::min<std::int64_t>(
          4 * static_cast<std::int64_t>(std::max(c.samples_per_pixel, 0)) / pieces + overlap + 16,
          1024))),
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
        if (!failure) failure = std::move(error);
    }
    stop_all();
}

parallel_stats parallel_render::run(pixel_sink& out, std::ostream& log) {
    try {
        parallel_stats stats = follow_chain(out, log);
        // A helper that failed after the chain last looked fails the render.
        join_all();
        rethrow_failure();
        // Each helper adds its time as it ends.
        stats.helper_samples = helper_samples.value.load();
        stats.helper_seconds = static_cast<double>(helper_nanoseconds.value.load()) * 1e-9;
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

// The render loop's source on the chain: a sample's result taken from what
// helpers published under its key, (pixel, position), where there is one,
// with the rest of that helper's run, else the estimate's, traced here. Knows at every sample the
// chain's true position, and after each pixel tells the helpers where the chain stands.
class parallel_render::chain_samples {
public:
    chain_samples(parallel_render& r, parallel_stats& s)
        : render(r),
          stats(s),
          reader(r.stream.reader_at(0)),
          tiles(r.cam.primary_rays(), r.world),
          estimate(r.world),
          pixel_start(r.settings.timed ? clock_type::now() : clock_type::time_point{}) {
        draw_from_blocks(reader, render.start_of[0]);
    }

    void enter_pixel(int i, int j) {
        column = i;
        row = j;
        q = static_cast<std::int64_t>(j) * render.width + i;
        lookup.emplace(q, render.slots_of(q), render.pieces);
        candidates = nullptr;
        asked = false;
        position = render.start_of[static_cast<std::size_t>(q)];
        traced = 0;
        run = {};
        in_run = 0;
    }

    vec3 sample(int s) {
        // The rest of a run of published samples, taken at once: its
        // colours in turn, and its end as the chain's next position.
        if (in_run < run.count) return run.first[in_run++];
        run = lookup->find(position, static_cast<std::uint32_t>(render.cam.samples_per_pixel - s));
        if (run.count != 0) {
            stop_tracing();
            position = run.end;
            in_run = 1;
            return run.first[0];
        }
        if (!asked) {
            candidates = tiles.for_pixel(column, row);
            asked = true;
        }
        // The stream keeps what the chain may still draw, and can run on
        // ahead of it, however many samples a pixel has.
        reader.keep_from(position);
        if (drawn_position() != position) seek_draw(position);
        if (render.settings.timed && !tracing) {
            tracing = true;
            tracing_since = clock_type::now();
        }
        const vec3 color = estimate.sample(render.cam, column, row, candidates);
        position = drawn_position();
        ++traced;
        if (s + 1 == render.cam.samples_per_pixel) stop_tracing();
        return color;
    }

    void leave_pixel() {
        const int samples = render.cam.samples_per_pixel;
        stats.reused += static_cast<std::uint64_t>(samples - traced);
        if (render.settings.timed) {
            const clock_type::time_point now = clock_type::now();
            if (traced == 0) {
                ++stats.whole_pixels;
                stats.whole_pixel_seconds +=
                    std::chrono::duration<double>(now - pixel_start).count();
            }
            pixel_start = now;
        }
        const auto next = static_cast<std::size_t>(q + 1);
        render.start_of[next] = position;
        render.error_sum[next] =
            render.error_sum[next - 1] + guess_error(render.start_of.data(), render.width, q);
        render.finished.value.store(q + 1, std::memory_order_release);
        reader.keep_from(position);
        // The next pixel's first samples are likely the chain's own.
        reader.prefetch(position, 1);
        if (render.stopping.value.load(std::memory_order_relaxed)) render.rethrow_failure();
        // The chain leaves the sequence after its last sample, which may
        // have been a helper's: as camera::render leaves it.
        if (q + 1 == render.pixels) seek_draw(position);
    }

    // The chain's whole time, when timed.
    void finish() {
        if (render.settings.timed)
            stats.chain_seconds = std::chrono::duration<double>(clock_type::now() - began).count();
    }

private:
    // Ends a stretch of samples traced here, when timed.
    void stop_tracing() {
        if (!tracing) return;
        tracing = false;
        stats.chain_tracing_seconds +=
            std::chrono::duration<double>(clock_type::now() - tracing_since).count();
    }

    parallel_render& render;
    parallel_stats& stats;
    shared_random_stream::reader& reader;
    tile_candidates tiles;
    const radiance_estimate<> estimate;
    clock_type::time_point pixel_start;
    const clock_type::time_point began = pixel_start;
    bool tracing = false;  // in a stretch of samples traced here, when timed
    clock_type::time_point tracing_since;

    int column = 0, row = 0;
    std::int64_t q = 0;                   // the pixel, row * width + column
    std::optional<result_lookup> lookup;  // its published samples
    result_lookup::published_run run;     // the last run found there
    std::uint32_t in_run = 0;             // its samples given so far
    const bundle_candidates* candidates = nullptr;
    bool asked = false;          // whether candidates are the pixel's
    std::uint64_t position = 0;  // where the chain's next sample starts
    int traced = 0;              // samples of the pixel traced here
};

parallel_stats parallel_render::follow_chain(pixel_sink& out, std::ostream& log) {
    parallel_stats stats;
    chain_samples chain(*this, stats);
    render_loop(cam, chain, out, log);
    chain.finish();
    stats.samples =
        static_cast<std::uint64_t>(pixels) * static_cast<std::uint64_t>(cam.samples_per_pixel);
    return stats;
}

void parallel_render::help(int reader_index) {
    try {
        shared_random_stream::reader& reader = stream.reader_at(reader_index);
        draw_from_blocks(reader, stream.origin());
        tile_candidates tiles(cam.primary_rays(), world);
        std::int64_t item = 0;
        std::int64_t gap = 1;  // how far the chain went on while this helper traced its last piece
        clock_type::duration piece_time{};  // in pieces, when timed
        while (claim(item, gap, reader)) {
            const std::int64_t q = item / pieces;
            const int piece = static_cast<int>(item % pieces);
            const std::int64_t done = finished.value.load(std::memory_order_acquire);
            if (done >= q) continue;
            guessed_range range{0, 0};
            if (piece == 0) {
                range = guess_range(finished_so_far(done), q, spread);
                pixel_range& shared = ranges[static_cast<std::size_t>(q % slot_count)];
                shared.pixel.store(-1, std::memory_order_relaxed);
                std::atomic_thread_fence(std::memory_order_release);
                shared.from.store(range.from, std::memory_order_relaxed);
                shared.to.store(range.to, std::memory_order_relaxed);
                shared.pixel.store(q, std::memory_order_release);
            } else if (!range_of(q, range)) {
                continue;
            }
            // A slot still written by a helper that the chain overtook is
            // left to it; this piece is then left to the chain. Once the
            // slot is held, a chain that is past q may have given it to a
            // later pixel (whose helper saw the chain past q before it let
            // go of the slot): then it is not this helper's to write.
            result_slot::writer slot(slot_for(q, piece));
            if (!slot.holds() || finished.value.load(std::memory_order_acquire) > q) continue;
            const clock_type::time_point began =
                settings.timed ? clock_type::now() : clock_type::time_point{};
            trace_piece(q, piece, range, tiles, slot, reader);
            if (settings.timed) piece_time += clock_type::now() - began;
            const std::int64_t moved = finished.value.load(std::memory_order_relaxed) - done;
            gap = (gap + moved + 2) / 2;
        }
        helper_nanoseconds.value.fetch_add(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(piece_time).count()));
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
bool parallel_render::claim(std::int64_t& item, std::int64_t gap,
                            shared_random_stream::reader& reader) {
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
        const std::int64_t ahead =
            std::clamp<std::int64_t>(gap / (1 + helper_count / 2), 1, slot_count / 4);
        const std::int64_t wanted = std::max(next, (done + ahead) * pieces);
        // No pixel is given out more than slot_count / 2 ahead of the chain:
        // farthest <= done + slot_count / 2. So when pixel q + slot_count,
        // which reuses q's slots and range, is claimed, the chain has
        // finished more than q + slot_count / 2 pixels: it is past q, and
        // reads nothing of q's any more. A helper of q that still writes a
        // slot holds its busy flag, and the helper of q + slot_count then
        // leaves that slot alone.
        // Within that bound, helpers look no further than beyond_ahead
        // pixels past `ahead`.
        const std::int64_t farthest =
            done + std::min<std::int64_t>(ahead + beyond_ahead, slot_count / 2);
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

// Traces one piece of pixel q's guessed range as a chain, publishing each
// sample as it is done: from the piece's first position on, past its end
// until it runs into the chain of the next piece (or, for the last piece,
// past the range), or until the chain finishes q (what is not published by
// then is of no use) or the render stops.
void parallel_render::trace_piece(std::int64_t q, int piece, const guessed_range& range,
                                  tile_candidates& tiles, result_slot::writer& slot,
                                  shared_random_stream::reader& reader) {
    const std::uint64_t span = range.to - range.from;
    const std::uint64_t begin =
        range.from + span * static_cast<std::uint64_t>(piece) / static_cast<std::uint64_t>(pieces);
    const std::uint64_t end = range.from + span * static_cast<std::uint64_t>(piece + 1) /
                                               static_cast<std::uint64_t>(pieces);
    const bool last = piece + 1 == pieces;
    const int i = static_cast<int>(q % width), j = static_cast<int>(q / width);
    const bundle_candidates* const candidates = tiles.for_pixel(i, j);
    const radiance_estimate<> estimate(world);

    slot.open(q, begin, longest_chain);
    std::uint32_t traced = 0, beyond = 0, cursor = 0;
    try {
        seek_draw(begin);
        for (std::uint64_t position = begin; traced < longest_chain;) {
            if (position >= end) {
                if (last ? position > range.to
                         : (slot_for(q, piece + 1).seen_in(q, position, cursor) ||
                            ++beyond > overlap))
                    break;
            }
            if (stopping.value.load(std::memory_order_relaxed) ||
                finished.value.load(std::memory_order_relaxed) > q)
                break;
            if (settings.helper_pause) settings.helper_pause();
            const vec3 color = estimate.sample(cam, i, j, candidates);
            position = drawn_position();
            reader.keep_from(position);  // a chain only goes on, so the stream may too
            slot.publish(traced++, color, position);
        }
    } catch (const random_stream_unavailable&) {
        // Fell behind the stream's oldest block, or told to stop.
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
