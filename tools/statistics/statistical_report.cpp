/*
 * Writes a verdict out as text, from the general to the particular: whether anything differs, how
 * many tests were made and where their variance came from, each channel's mean difference over the
 * whole picture with its interval, and last the regions themselves. The verdict is only read; the
 * choice and order of the regions are left to it, and the helpers here turn numbers into text. The
 * interval is worked out apart from the text, from one channel's test.
 */
#include "statistics/statistical_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "statistics/distributions.h"

namespace {

constexpr const char* channel_names[3] = {"red", "green", "blue"};
constexpr std::size_t regions_listed = 10;

std::string signed_value(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f", value);
    return text;
}

// Two significant digits, with an exponent for small values: 0.0000123 gives 1.2e-05, where fixed
// decimals would show zero.
std::string probability(double p) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", p);
    return text;
}

std::string range(std::size_t first, std::size_t last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// One line for a region: its inclusive pixel ranges, all three mean differences, then the p of the
// strongest channel alone, before and after the adjustment for the number of tests.
void write_region(std::ostream& out, const region& r) {
    out << "  x " << range(r.x_first, r.x_last) << ", y " << range(r.y_first, r.y_last) << ":";
    for (std::size_t c = 0; c < 3; ++c)
        out << (c == 0 ? " " : ", ") << channel_names[c] << ' '
            << signed_value(r.channels[c].mean_difference);
    const std::size_t strongest = r.strongest_channel();
    out << "; " << channel_names[strongest] << "'s p " << probability(r.channels[strongest].p())
        << ", " << probability(r.channels[strongest].adjusted) << " for the number of tests\n";
}

// Counts regions of every size, so that a pixel's square is counted once at each level; channels
// are not counted apart, as they are in the number of tests.
std::size_t all_regions(const region_verdict& verdict) {
    std::size_t count = 0;
    for (const region_level& level : verdict.levels) count += level.regions.size();
    return count;
}

}  // namespace

mean_interval interval_of(const channel_test& test, double significance) {
    // Two-sided: half the significance lies beyond each end. At 0.01 each tail is 0.005, the
    // normal quantile about 2.576, and a deviation of 0.1 gives the mean plus or minus 0.258. The
    // complement takes the small tail itself, which 1 - tail would round.
    const double tail = significance / 2;
    double quantile = 0;
    if (std::isinf(test.degrees))
        quantile = boost::math::quantile(boost::math::complement(statistics::normal(), tail));
    else
        quantile = boost::math::quantile(
            boost::math::complement(statistics::students_t(test.degrees), tail));
    const double half = quantile * test.deviation;
    return {test.mean_difference - half, test.mean_difference + half};
}

void write_statistical_report(std::ostream& out, const region_verdict& verdict,
                              const statistical_setting& setting) {
    const std::string significance = probability(verdict.significance);
    if (verdict.differs())
        out << "differs: " << verdict.differing_regions() << " regions of " << all_regions(verdict)
            << " at a family-wise significance of " << significance << '\n';
    else
        out << "consistent: no region differs at a family-wise significance of " << significance
            << '\n';

    // Levels run from the finest to the whole picture, so the first and last give the range of
    // sides. The last side is the one before the cut, and may exceed the picture's.
    const std::size_t finest = verdict.levels.front().side;
    const std::size_t widest = verdict.levels.back().side;
    out << "tests: " << verdict.tests << " (each channel of every square of a grid, " << finest;
    if (widest != finest) out << " to " << widest;
    out << " pixels a side; sizes: " << verdict.levels.size()
        << "; Welch's t, Bonferroni within each size)\n";
    out << "their variance: ";
    if (setting.their_pictures == 1)
        out << "ours, from our " << setting.samples_per_pixel << " samples a pixel\n";
    else
        out << "from their " << setting.their_pictures << " pictures\n";

    // With the usual six digits, a significance of 1e-8 would print as a 100% interval; twelve
    // show 99.999999. The caller's precision is put back afterwards.
    const std::streamsize precision = out.precision(12);
    out << "mean difference, theirs - ours, on the scale of 255, with its "
        << (1 - verdict.significance) * 100 << "% interval:\n";
    out.precision(precision);
    const region& whole = verdict.whole();
    // These intervals take the family-wise significance undivided, each channel on its own, so one
    // may leave out 0 although no region differs once the number of tests is counted.
    for (std::size_t c = 0; c < 3; ++c) {
        const mean_interval interval = interval_of(whole.channels[c], verdict.significance);
        out << "  " << channel_names[c] << ' ' << signed_value(whole.channels[c].mean_difference)
            << " (" << signed_value(interval.low) << " to " << signed_value(interval.high) << ")\n";
    }

    // When nothing differs this holds the single nearest region, hence the other heading.
    // Otherwise it holds at most ten that don't overlap, so it can be shorter than the count in
    // the first line.
    const std::vector<region> listed = verdict.most_significant(regions_listed);
    out << (verdict.differs()
                ? "regions that differ, the smallest first, theirs - ours on the scale of "
                  "255:\n"
                : "the region nearest to differing, theirs - ours on the scale of "
                  "255:\n");
    for (const region& r : listed) write_region(out, r);
}
