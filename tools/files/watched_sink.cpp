/*
 * Checks for a stop signal before passing a begin, pixel or end on, so that a stop leaves the
 * inner sink untouched by that call; a pixel is counted only once the sink has taken it.
 */
#include "files/watched_sink.h"

#include "files/stop_signals.h"

void watched_sink::begin(int width, int height) {
    throw_if_stop_pending();
    progress.start(width, height, progress_meter::clock::now());
    inner.begin(width, height);
}

void watched_sink::pixel(const vec3& average) {
    throw_if_stop_pending();
    inner.pixel(average);
    passed_on();
}

void watched_sink::pixel_with_spread(const vec3& average, const vec3& sum_of_squares) {
    throw_if_stop_pending();
    inner.pixel_with_spread(average, sum_of_squares);
    passed_on();
}

void watched_sink::passed_on() {
    ++pixels;
    // The clock is read only when there is a meter to tell.
    if (progress.style() != progress_style::none)
        progress.update(pixels, progress_meter::clock::now());
}

void watched_sink::end() {
    throw_if_stop_pending();
    inner.end();
    // Comes last, so the meter is not finished when the writer throws.
    progress.finish(progress_meter::clock::now());
}
