#pragma once
// How far a render has come and how long it has left, on standard error.
//
// A terminal gets one line, redrawn in place at most ten times a second; a
// log (--progress) gets a plain line when the render starts, one every three
// seconds and one at the end. Rates and times come from the pixels done so
// far and the time since the first pixel was asked for.

#include <chrono>
#include <ostream>
#include <string>

enum class progress_style {
    none,        // nothing at all
    live_line,   // one line, redrawn with a carriage return
    plain_lines  // whole lines, for a log or a file
};

class progress_meter {
public:
    using clock = std::chrono::steady_clock;

    progress_meter(progress_style style, std::ostream& out, int samples_per_pixel);

    void start(int width, int height, clock::time_point now);
    // Draws when a line is due; cheap when none is.
    void update(long long pixels_done, clock::time_point now);
    // The closing line.
    void finish(clock::time_point now);
    // Ends a live line where it stands, so that a message can follow on a
    // line of its own; no-op otherwise.
    void interrupt();

    progress_style style() const { return chosen; }

private:
    void draw(const std::string& text);

    progress_style chosen;
    std::ostream& out;
    int samples_per_pixel;
    int width = 0;
    int height = 0;
    long long pixels_done = 0;
    clock::time_point started{};
    clock::time_point last_drawn{};
    bool line_open = false;  // a live line is on the screen without its newline
};

// "312 of 675 rows, 4.9 M samples/s, 7 s left": the rows complete (pixels
// over width), then, once there is a pixel and time to measure, the primary
// samples per second so far and the time the rest takes at that rate.
std::string describe_progress(long long pixels_done, int width, int height, int samples_per_pixel,
                              double elapsed_seconds);

// A time still to come, rounded up to the second: "7 s", "2 min 05 s",
// "1 h 02 min".
std::string format_time_left(double seconds);

// A time taken: "8.1 s" below a minute, else as format_time_left.
std::string format_time_taken(double seconds);

// "950 samples/s", "12.3 k samples/s", "4.9 M samples/s".
std::string format_sample_rate(double samples_per_second);
