#pragma once
// Where the chain of the parallel render will enter and leave a pixel ahead
// of it, guessed from the pixels it has finished: a pure function of what the
// chain has written, so that it can be tested apart from the threads.

#include <cstdint>

// The recent pixels whose guesses measure how far off a guess may be: enough
// for a mean and a spread that follow the picture's content row by row, few
// enough that adding them up stays cheap beside the samples a guess is for.
inline constexpr std::int64_t guess_error_window = 64;

// What the chain has written of the pixels it has finished, read only.
struct finished_pixels {
    // start_of[k]: where the chain entered pixel k, for k up to `done`
    // (start_of[done] is where it stands now).
    const std::uint64_t* start_of;
    // error_sum[k]: the sum of the errors of the guesses of pixels below k
    // (guess_error), for k up to `done`; error_sum[0] and error_sum[1] are 0.
    const double* error_sum;
    std::int64_t width;  // pixels in a row, at least 1
    std::int64_t done;   // pixels finished, at least 1

    std::uint64_t draws_of(std::int64_t k) const { return start_of[k + 1] - start_of[k]; }
};

// The stream positions between which the chain is guessed to enter and leave
// a pixel: from <= to, and from is never before where the chain stands.
struct guessed_range {
    std::uint64_t from, to;
};

// Pixel k's draws, guessed once the chain has finished `done` pixels: those
// of the pixel above, if finished, or else those of the chain's last pixel.
inline std::uint64_t guessed_draws(const std::uint64_t* start_of, std::int64_t width,
                                   std::int64_t k, std::int64_t done) {
    const std::int64_t known = k >= width && k - width < done ? k - width : done - 1;
    return start_of[known + 1] - start_of[known];
}

// How far pixel q's draws were from their guess made when the chain entered
// it (guessed_draws(q, q)), once the chain has finished q; 0 for the first
// pixel, which has nothing to guess from.
inline double guess_error(const std::uint64_t* start_of, std::int64_t width, std::int64_t q) {
    if (q == 0) return 0.0;
    return static_cast<double>(start_of[q + 1] - start_of[q]) -
           static_cast<double>(guessed_draws(start_of, width, q, q));
}

// Pixel q's range (q at or after chain.done): the chain's position, plus the
// guessed draws of every pixel between, corrected by the mean error that
// guesses over as many pixels made over the last guess_error_window, and
// widened by `spread` of their standard deviations. With fewer than two
// such guesses to measure, the deviation is the last pixel's draws times
// the square root of the pixels between.
guessed_range guess_range(const finished_pixels& chain, std::int64_t q, double spread);
