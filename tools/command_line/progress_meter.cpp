/*
 * Turns a count of finished pixels into progress text on a stream. The caller supplies the time
 * with each call: start sets the origin for rates, update draws if the style's interval has
 * passed, and finish writes the summary from the last count that update was given. An open live
 * line is remembered, so that interrupt can end it before another message. The text itself comes
 * from free functions that keep no state.
 */
#include "command_line/progress_meter.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds live_interval(100);
constexpr std::chrono::seconds plain_interval(3);

// The live line is drawn over itself: back to the start of the line, the
// text, then the rest of the old line erased.
constexpr const char* line_start = "\r";
// Needed when the new text is shorter than the old: "9 s left" drawn over "10 s left" would
// otherwise leave a stray letter at the end.
constexpr const char* erase_rest = "\033[K";
constexpr const char* prefix = "minipath-tools: ";

double seconds_between(progress_meter::clock::time_point from,
                       progress_meter::clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Text beyond 63 characters is cut off, a final newline included, so formats must stay short. The
// arguments go through C varargs: their types must match the format exactly, and a std::string
// cannot be passed.
template <typename... values>
std::string formatted(const char* format, values... arguments) {
    char text[64];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

}  // namespace

progress_meter::progress_meter(progress_style style, std::ostream& stream, int samples)
    : chosen(style), out(stream), samples_per_pixel(samples) {}

void progress_meter::start(int picture_width, int picture_height, clock::time_point now) {
    width = picture_width;
    height = picture_height;
    pixels_done = 0;
    started = now;
    // Counts as a drawing, so the first update waits a full interval.
    last_drawn = now;
    switch (chosen) {
        case progress_style::none:
            return;
        case progress_style::live_line:
            draw(std::string(line_start) + "rendering: " +
                 describe_progress(0, width, height, samples_per_pixel, 0) + erase_rest);
            line_open = true;
            return;
        case progress_style::plain_lines:
            draw(prefix + formatted("rendering %d x %d pixels, %d samples each\n", width, height,
                                    samples_per_pixel));
            return;
    }
}

void progress_meter::update(long long pixels, clock::time_point now) {
    // Recorded before either return below, because finish computes its rate from this count even
    // when no line was due.
    pixels_done = pixels;
    if (chosen == progress_style::none) return;
    const auto interval = chosen == progress_style::live_line
                              ? std::chrono::duration_cast<clock::duration>(live_interval)
                              : std::chrono::duration_cast<clock::duration>(plain_interval);
    if (now - last_drawn < interval) return;
    // Set to the present time rather than moved on by one interval, so a long gap between updates
    // is followed by one line and not a burst.
    last_drawn = now;

    const std::string progress = describe_progress(pixels_done, width, height, samples_per_pixel,
                                                   seconds_between(started, now));
    if (chosen == progress_style::live_line) {
        draw(line_start + ("rendering: " + progress) + erase_rest);
        line_open = true;
    } else {
        draw(prefix + progress + "\n");
    }
}

void progress_meter::finish(clock::time_point now) {
    if (chosen == progress_style::none) return;
    const double elapsed = seconds_between(started, now);
    std::string summary = formatted("rendered %d rows in ", height) + format_time_taken(elapsed);
    // Avoids dividing by zero when the clock has not moved since start; the summary then goes
    // without a rate.
    if (elapsed > 0) {
        const double samples = static_cast<double>(pixels_done) * samples_per_pixel;
        summary += ", " + format_sample_rate(samples / elapsed);
    }
    if (chosen == progress_style::live_line) {
        draw(line_start + summary + erase_rest + "\n");
        line_open = false;
    } else {
        draw(prefix + summary + "\n");
    }
}

void progress_meter::interrupt() {
    if (!line_open) return;
    draw("\n");
    line_open = false;
}

void progress_meter::draw(const std::string& text) {
    // One write a line, so that the terminal never shows half of one. A
    // standard error that takes nothing is no reason to stop the render.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // A failed stream ignores all further writes until its state is cleared, so this lets the next
    // line, or an error message on the same stream, be tried.
    out.clear();
}

std::string describe_progress(long long pixels_done, int width, int height, int samples_per_pixel,
                              double elapsed_seconds) {
    // Only complete rows count: 2500 pixels at a width of 1200 are 2 rows. A width of 0, as before
    // start, gives 0.
    const long long rows_done = width > 0 ? pixels_done / width : 0;
    std::string text = formatted("%lld of %d rows", rows_done, height);
    if (pixels_done <= 0 || !(elapsed_seconds > 0)) return text;

    // With 360000 pixels of a 1200 by 675 picture done in 10 s at 100 samples each, the speed is
    // 36000 pixels/s, shown as 3.6 M samples/s; the other 450000 need 12.5 s, shown as 13 s.
    const double pixels_per_second = static_cast<double>(pixels_done) / elapsed_seconds;
    text += ", " + format_sample_rate(pixels_per_second * samples_per_pixel);
    const long long pixels_left = static_cast<long long>(width) * height - pixels_done;
    if (pixels_left > 0)
        text +=
            ", " + format_time_left(static_cast<double>(pixels_left) / pixels_per_second) + " left";
    return text;
}

std::string format_time_left(double seconds) {
    const double rounded = std::ceil(seconds);
    // Written as a negation so that NaN, for which every comparison is false, ends here as well.
    if (!(rounded >= 0)) return "0 s";
    if (rounded >= 360e6) return "over 100000 h";  // and within what the cast below holds
    const long long total = static_cast<long long>(rounded);
    if (total < 60) return formatted("%lld s", total);
    if (total < 3600) return formatted("%lld min %02lld s", total / 60, total % 60);
    // Leftover seconds are dropped here, so 3659 s reads "1 h 00 min".
    return formatted("%lld h %02lld min", total / 3600, total % 3600 / 60);
}

std::string format_time_taken(double seconds) {
    // From 59.95 on, one decimal would round to "60.0 s"; the other format rounds up to 60 and
    // gives "1 min 00 s".
    if (seconds < 59.95) return formatted("%.1f s", seconds < 0 ? 0.0 : seconds);
    return format_time_left(seconds);
}

std::string format_sample_rate(double samples_per_second) {
    // Each limit sits where rounding would reach 1000 in the smaller unit: 999950 reads "1.0 M
    // samples/s", not "1000.0 k samples/s".
    if (samples_per_second < 999.5) return formatted("%.0f samples/s", samples_per_second);
    if (samples_per_second < 999.95e3)
        return formatted("%.1f k samples/s", samples_per_second / 1e3);
    if (samples_per_second < 999.95e6)
        return formatted("%.1f M samples/s", samples_per_second / 1e6);
    return formatted("%.1f G samples/s", samples_per_second / 1e9);
}
