#pragma once
// The render loop on many threads, writing the very pixels of the loop on one.
//
// A sample's colour and the number of draws it takes depend only on its
// pixel and on the stream position at which it starts. The calling thread
// follows the program's own chain of samples, pixel after pixel, exactly as
// camera::render does; helper threads trace the samples of pixels ahead of
// it from positions that they guess, and publish each result under its key,
// (pixel, position). The chain takes a published result only where the key
// is its own, and traces every other sample itself, so the picture is the
// serial one by construction, whatever the helpers guess or however they are
// scheduled. See docs/design.md, "Rendering on many threads".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

class camera;
class pixel_sink;
class world_interface;

struct parallel_settings {
    // Threads that trace, the calling one included; 1 is camera::render
    // itself. The thread that makes the random stream is not counted.
    int threads = 1;
    // Whether to time the chain and the helpers (parallel_stats).
    bool timed = false;
    // Called by every helper before each sample it traces and each pixel it
    // takes on: a test's way to shake the schedule.
    std::function<void()> helper_pause;
    // Blocks of 256 values that the shared stream keeps (0: its default), so
    // that a test can make the ring wrap on a small picture.
    std::size_t stream_blocks = 0;
    // Pixels ahead of the calling thread whose helpers' results are kept
    // (0: the default, 1024; at least 4), so that a test can make them be
    // reused on a small picture.
    std::size_t pixel_slots = 0;
};

struct parallel_stats {
    std::uint64_t samples = 0;         // of the picture
    std::uint64_t reused = 0;          // taken ready-made by the chain
    std::uint64_t helper_samples = 0;  // traced by the helpers, taken or not
    std::uint64_t whole_pixels = 0;    // pixels whose every sample was taken ready-made
    double whole_pixel_seconds = 0;    // the chain's time in those pixels, when timed
    // When timed: the chain's whole time, and of it the stretches of samples
    // that it traced itself; the helpers' time in their pieces, added up.
    double chain_seconds = 0;
    double chain_tracing_seconds = 0;
    double helper_seconds = 0;
};

// Renders as camera::render(world, out, log) does, with the same pixels,
// progress text and failures, on settings.threads threads. An exception in
// any thread stops them all, and the first one is thrown here once they are
// all joined, also when it comes after the last pixel. On more than one thread, the render draws
// from a stream that continues this thread's sequence, and the sequence then goes on from the
// render's last draw, as after camera::render: random_values_taken() and every later draw are the
// same. That holds for the copy of rand; rand itself, once called by the stream's maker, cannot be
// put back, and stands where the maker stopped: a whole number of blocks of 256 values from where
// the render started, at or after the render's last draw, and at most the stream's capacity beyond
// it (settings.stream_blocks or the stream's default, times 256 values): the maker runs at most
// that far ahead of the block that holds the render's last position. random_values_taken() then
// tells where.
parallel_stats render_in_parallel(camera& cam, const world_interface& world, pixel_sink& out,
                                  std::ostream& log, const parallel_settings& settings);
