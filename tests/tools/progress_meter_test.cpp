// The progress shown: how often it is drawn in each style, and what it says.

#include "command_line/progress_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using clock_type = progress_meter::clock;

std::size_t count_of(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// A render of `width` by `height` pixels whose pixels arrive one every
// `step`, for `duration`, on a clock of the test's own.
std::string run_meter(progress_style style, std::chrono::microseconds step,
                      std::chrono::milliseconds duration, bool finish) {
    // The meter is given its times by the calls: t0 is the clock's epoch, and updates come from t0
    // + step up to t0 + duration inclusive. Steps of 1000 us over 2000 ms make 2000 updates, the
    // last at 2 s, the moment finish is given too.
    std::ostringstream out;
    progress_meter meter(style, out, 50);
    const clock_type::time_point t0{};
    meter.start(1200, 675, t0);
    long long pixels = 0;
    for (auto t = step; t <= duration; t += step) meter.update(++pixels, t0 + t);
    if (finish) meter.finish(t0 + duration);
    return out.str();
}

TEST(progress_meter, a_terminal_line_is_redrawn_at_most_ten_times_a_second) {
    // A pixel every millisecond for two seconds: the first drawing, then one
    // every 100 ms, each over the last, and no newline until the end.
    const std::string shown = run_meter(progress_style::live_line, 1000us, 2000ms, false);
    // Drawings at 0, 100, ... 2000 ms are 1 + 20 = 21, each with one carriage return. A first
    // drawing left to the first update, at 1 ms, would give only 20.
    EXPECT_EQ(count_of(shown, '\r'), 21u);
    EXPECT_EQ(count_of(shown, '\n'), 0u);

    const std::string finished = run_meter(progress_style::live_line, 1000us, 2000ms, true);
    // finish draws once more, although the last update was drawn at the same moment.
    EXPECT_EQ(count_of(finished, '\r'), 22u);
    EXPECT_EQ(count_of(finished, '\n'), 1u);
    EXPECT_EQ(finished.back(), '\n');
}

TEST(progress_meter, plain_lines_come_every_three_seconds) {
    // The opening line, lines at 3, 6 and 9 s, and the closing line.
    const std::string shown = run_meter(progress_style::plain_lines, 10000us, 10000ms, true);
    EXPECT_EQ(count_of(shown, '\n'), 5u);
    EXPECT_EQ(count_of(shown, '\r'), 0u);
    EXPECT_EQ(count_of(shown, '\033'), 0u);
    // With no newline in the text, find gives npos, npos + 1 is 0 and the piece is empty, so the
    // comparison fails.
    EXPECT_EQ(shown.substr(0, shown.find('\n') + 1),
              "minipath-tools: rendering 1200 x 675 pixels, 50 samples each\n");
}

TEST(progress_meter, quiet_shows_nothing) {
    EXPECT_EQ(run_meter(progress_style::none, 1000us, 2000ms, true), "");
}

TEST(progress_meter, an_interrupted_line_is_ended_once) {
    std::ostringstream out;
    progress_meter meter(progress_style::live_line, out, 50);
    meter.start(1200, 675, clock_type::time_point{});
    meter.interrupt();
    meter.interrupt();
    EXPECT_EQ(count_of(out.str(), '\n'), 1u);
    EXPECT_EQ(out.str().back(), '\n');

    // Plain lines end themselves.
    std::ostringstream plain;
    progress_meter plain_meter(progress_style::plain_lines, plain, 50);
    plain_meter.start(1200, 675, clock_type::time_point{});
    // Taken after start, so that the opening line, already written, isn't put down to interrupt.
    const std::string before = plain.str();
    plain_meter.interrupt();
    EXPECT_EQ(plain.str(), before);
}

TEST(progress_meter, the_live_line_shows_rows_rate_and_time_left) {
    std::ostringstream out;
    progress_meter meter(progress_style::live_line, out, 50);
    const clock_type::time_point t0{};
    meter.start(1200, 675, t0);
    // 100 whole rows and 7 pixels of the next, which must not count as a row.
    meter.update(1200 * 100 + 7, t0 + 2s);
    const std::string shown = out.str();
    // start has drawn already, so the text is cut at the last carriage return to leave this
    // update's drawing alone. The \033[K at its end clears what a longer earlier drawing would
    // leave on the line.
    const std::string last = shown.substr(shown.rfind('\r'));
    // 120 007 pixels in 2 s at 50 samples: 3.0 M samples/s; the 689 993
    // pixels left take 11.5 s, shown rounded up.
    EXPECT_EQ(last, "\rrendering: 100 of 675 rows, 3.0 M samples/s, 12 s left\033[K");
}

struct progress_case {
    long long pixels;
    double elapsed;
    const char* expected;
};

// GoogleTest finds this by the type of its argument, so it must stay in that type's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const progress_case& c, std::ostream* out) {
    *out << c.pixels << " pixels in " << c.elapsed << " s";
}

class describe_progress_cases : public ::testing::TestWithParam<progress_case> {};

TEST_P(describe_progress_cases, say_what_is_known) {
    const progress_case c = GetParam();
    EXPECT_EQ(describe_progress(c.pixels, 1200, 675, 50, c.elapsed), c.expected);
}

// 1199 pixels in 1 s are 59950 samples/s, shown as 60.0 k; the 808801 left take 674.6 s, rounded
// up to 675, or 11 min 15 s. One pixel more completes a row and leaves 808800 / 1200 = 674 s.
INSTANTIATE_TEST_SUITE_P(
    cases, describe_progress_cases,
    ::testing::Values(progress_case{0, 0.0, "0 of 675 rows"},     // nothing to measure yet
                      progress_case{0, 1.0, "0 of 675 rows"},     // no pixel: no rate
                      progress_case{1199, 0.0, "0 of 675 rows"},  // no time: no rate
                      progress_case{1199, 1.0, "0 of 675 rows, 60.0 k samples/s, 11 min 15 s left"},
                      progress_case{1200, 1.0, "1 of 675 rows, 60.0 k samples/s, 11 min 14 s left"},
                      progress_case{810000, 8.0,
                                    "675 of 675 rows, 5.1 M samples/s"}));  // nothing left

// One shape for three suites: the value is seconds in the two about time and samples a second in
// the last.
struct text_case {
    double value;
    const char* expected;
};

void PrintTo(const text_case& c, std::ostream* out) { *out << c.value; }

class time_left_cases : public ::testing::TestWithParam<text_case> {};

TEST_P(time_left_cases, round_up_to_the_second) {
    EXPECT_EQ(format_time_left(GetParam().value), GetParam().expected);
}

// Rounding up comes before the unit is chosen: 59.01 becomes 60 s and so 1 min 00 s. From an hour
// up the seconds are dropped: 26 h and 61 s is 26 h 01 min. A negative time and NaN give 0 s, and
// infinity gets a fixed text.
INSTANTIATE_TEST_SUITE_P(
    cases, time_left_cases,
    ::testing::Values(text_case{0.0, "0 s"}, text_case{0.01, "1 s"}, text_case{59.0, "59 s"},
                      text_case{59.01, "1 min 00 s"}, text_case{61.0, "1 min 01 s"},
                      text_case{3599.0, "59 min 59 s"}, text_case{3600.0, "1 h 00 min"},
                      text_case{3600.0 * 26 + 61, "26 h 01 min"}, text_case{-1.0, "0 s"},
                      text_case{std::numeric_limits<double>::quiet_NaN(), "0 s"},
                      text_case{std::numeric_limits<double>::infinity(), "over 100000 h"}));

class time_taken_cases : public ::testing::TestWithParam<text_case> {};

TEST_P(time_taken_cases, keep_a_tenth_below_a_minute) {
    EXPECT_EQ(format_time_taken(GetParam().value), GetParam().expected);
}

// 59.94 rounds to 59.9, but 59.96 would round to 60.0, so it goes over to minutes.
INSTANTIATE_TEST_SUITE_P(cases, time_taken_cases,
                         ::testing::Values(text_case{0.0, "0.0 s"}, text_case{8.14, "8.1 s"},
                                           text_case{59.94, "59.9 s"},
                                           text_case{59.96, "1 min 00 s"},
                                           text_case{125.0, "2 min 05 s"}));

class sample_rate_cases : public ::testing::TestWithParam<text_case> {};

TEST_P(sample_rate_cases, take_the_unit_that_fits) {
    EXPECT_EQ(format_sample_rate(GetParam().value), GetParam().expected);
}

// A value that would round to 1000 takes the next unit: 999.6 is 1.0 k, and 999.96e3, which is
// 1000.0 k to a tenth, is 1.0 M.
INSTANTIATE_TEST_SUITE_P(
    cases, sample_rate_cases,
    ::testing::Values(text_case{0.0, "0 samples/s"}, text_case{999.4, "999 samples/s"},
                      text_case{999.6, "1.0 k samples/s"}, text_case{12345.0, "12.3 k samples/s"},
                      text_case{999.96e3, "1.0 M samples/s"}, text_case{4.94e6, "4.9 M samples/s"},
                      text_case{2.5e9, "2.5 G samples/s"}));

}  // namespace
