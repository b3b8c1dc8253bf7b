#include "statistics/region_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "statistics/distributions.h"

namespace {

// Past this many degrees of freedom Student's t is the normal distribution
// to far better than the tests need.
constexpr double normal_beyond = 1e7;

// Student's p as the library works it out is below the normal's by up to a
// few parts in a billion (at one degree of freedom and a t near 0), so the
// normal's is taken as a bound only a millionth lower.
constexpr double library_error = 1e-6;

// The distance |t| beyond which a test's p may be below `p`: up to it, the
// normal's two-sided p, and so Student's, is at least p (with the margin,
// and twice it against the quantile's own rounding).
double distance_for(double p) {
    const double tail = p / (2 * (1 - 2 * library_error));
    if (tail >= 0.5) return 0;
    return boost::math::quantile(boost::math::complement(statistics::normal(), tail));
}

// The chance of a value at least |t| away from 0 either way.
double two_sided_p(double t, double degrees) {
    const double distance = std::fabs(t);
    if (degrees > normal_beyond)
        return 2 * boost::math::cdf(boost::math::complement(statistics::normal(), distance));
    const statistics::students_t student(degrees);
    return 2 * boost::math::cdf(boost::math::complement(student, distance));
}

std::size_t regions_across(std::size_t pixels, std::size_t side) {
    return (pixels + side - 1) / side;
}

}  // namespace

double channel_test::distance() const {
    if (deviation > 0) return std::fabs(mean_difference / deviation);
    return mean_difference == 0 ? 0.0 : std::numeric_limits<double>::infinity();
}

double channel_test::p() const {
    if (kept_p) return *kept_p;
    if (deviation > 0) return two_sided_p(mean_difference / deviation, degrees);
    return mean_difference == 0 ? 1.0 : 0.0;  // no spread at all: any difference is certain
}

std::size_t region::strongest_channel() const {
    std::size_t strongest = 0;
    for (std::size_t c = 1; c < 3; ++c)
        if (channels[c].adjusted < channels[strongest].adjusted ||
            (channels[c].adjusted == channels[strongest].adjusted &&
             channels[c].p() < channels[strongest].p()))
            strongest = c;
    return strongest;
}

double region::adjusted() const {
    return std::min({channels[0].adjusted, channels[1].adjusted, channels[2].adjusted});
}

double region::least_p() const {
    return std::min({channels[0].p(), channels[1].p(), channels[2].p()});
}

double region::farthest() const {
    return std::max({channels[0].distance(), channels[1].distance(), channels[2].distance()});
}

bool region_verdict::differs() const {
    for (const region_level& level : levels)
        for (const region& r : level.regions)
            if (r.adjusted() < significance) return true;
    return false;
}

std::size_t region_verdict::differing_regions() const {
    std::size_t count = 0;
    for (const region_level& level : levels)
        for (const region& r : level.regions)
            if (r.adjusted() < significance) ++count;
    return count;
}

region region_verdict::nearest() const {
    // The least adjusted p; of the regions at it, the one of the least p,
    // the first in order where several are as near. A channel's p is at
    // least its normal bound, so once some region's p is known, only the
    // regions with a channel beyond the distance of that p (or a p kept
    // below it) can be as near, and only theirs are worked out.
    double least = 1;
    for (const region_level& level : levels)
        for (const region& r : level.regions) least = std::min(least, r.adjusted());
    // Of the regions at the least adjusted p, the farthest is likely the
    // nearest: its p bounds the search.
    const region* farthest = nullptr;
    double farthest_distance = -1;
    for (const region_level& level : levels) {
        for (const region& r : level.regions) {
            if (r.adjusted() != least || r.farthest() <= farthest_distance) continue;
            farthest = &r;
            farthest_distance = r.farthest();
        }
    }
    if (!farthest) throw std::logic_error("region_verdict: a verdict without regions");
    const double known = farthest->least_p();
    const double distance = distance_for(known);
    const auto may_be_as_near = [&](const region& r) {
        for (const channel_test& test : r.channels)
            if (test.kept_p ? *test.kept_p <= known : test.distance() >= distance) return true;
        return false;
    };
    // In order, so that the first of equal p is kept; the farthest is among
    // them, its channel of the least p being past the distance.
    const region* best = farthest;
    double best_p = std::numeric_limits<double>::infinity();
    for (const region_level& level : levels) {
        for (const region& r : level.regions) {
            if (r.adjusted() != least || !may_be_as_near(r)) continue;
            const double p = r.least_p();
            if (p < best_p) {
                best = &r;
                best_p = p;
            }
        }
    }
    region chosen = *best;
    for (channel_test& test : chosen.channels) test.kept_p = test.p();
    return chosen;
}

std::vector<region> region_verdict::most_significant(std::size_t most) const {
    std::vector<const region*> differing;
    for (const region_level& level : levels)
        for (const region& r : level.regions)
            if (r.adjusted() < significance) differing.push_back(&r);
    if (differing.empty()) return {nearest()};
    // The smallest regions say best where a difference lies: they come
    // first, the most significant first among those of a size, and a larger
    // one only where it holds none of them.
    std::stable_sort(differing.begin(), differing.end(), [](const region* a, const region* b) {
        if (a->side != b->side) return a->side < b->side;
        return a->adjusted() < b->adjusted();
    });
    // The finest regions that those chosen hold: every region is a square of
    // them, so a region overlaps one chosen exactly where it holds one taken.
    const region_level& finest = levels.front();
    std::vector<bool> taken(finest.columns * finest.rows);
    const auto tiles = [&finest](const region& r, const auto& visit) {
        for (std::size_t y = r.y_first / finest.side; y <= r.y_last / finest.side; ++y)
            for (std::size_t x = r.x_first / finest.side; x <= r.x_last / finest.side; ++x)
                if (!visit(y * finest.columns + x)) return false;
        return true;
    };
    std::vector<region> chosen;
    for (const region* r : differing) {
        if (chosen.size() == most) break;
        if (!tiles(*r, [&taken](std::size_t k) { return !taken[k]; })) continue;
        tiles(*r, [&taken](std::size_t k) { return taken[k] = true; });
        chosen.push_back(*r);
    }
    return chosen;
}

void region_tests::sums::add(const sums& other) {
    for (std::size_t c = 0; c < 3; ++c) {
        difference[c] += other.difference[c];
        variance[c] += other.variance[c];
        variance_error[c] += other.variance_error[c];
    }
    pixels += other.pixels;
}

region_tests::region_tests(std::size_t picture_width, std::size_t picture_height)
    : width(picture_width),
      height(picture_height),
      columns(regions_across(picture_width, finest_side)),
      rows(regions_across(picture_height, finest_side)),
      finest(columns * rows) {
    if (width == 0 || height == 0) throw std::logic_error("region_tests: a picture without pixels");
}

void region_tests::add(std::size_t x, std::size_t y, const pixel_evidence& evidence) {
    sums& s = finest[(y / finest_side) * columns + x / finest_side];
    for (std::size_t c = 0; c < 3; ++c) {
        s.difference[c] += evidence[c].difference;
        s.variance[c] += evidence[c].variance;
        s.variance_error[c] += evidence[c].variance_error;
    }
    ++s.pixels;
}

channel_test region_tests::test_of(const sums& s, std::size_t channel) {
    channel_test test;
    const auto n = static_cast<double>(s.pixels);
    test.mean_difference = s.difference[channel] / n;
    test.deviation = std::sqrt(s.variance[channel]) / n;
    test.degrees = s.variance_error[channel] > 0
                       ? s.variance[channel] * s.variance[channel] / s.variance_error[channel]
                       : std::numeric_limits<double>::infinity();
    return test;
}

region_verdict region_tests::verdict(double significance) const {
    region_verdict result;
    result.significance = significance;
    result.tests = 0;

    // The sums of each size, from the finest: each region of the next size
    // holds two by two of this one's.
    std::vector<std::vector<sums>> all_sums{finest};
    std::vector<std::size_t> sides{finest_side}, acrosses{columns}, downs{rows};
    while (acrosses.back() != 1 || downs.back() != 1) {
        const std::size_t across = acrosses.back();
        const std::size_t down = downs.back();
        const std::size_t next_across = regions_across(across, 2);
        const std::size_t next_down = regions_across(down, 2);
        std::vector<sums> next(next_across * next_down);
        const std::vector<sums>& level_sums = all_sums.back();
        for (std::size_t y = 0; y < down; ++y)
            for (std::size_t x = 0; x < across; ++x)
                next[(y / 2) * next_across + x / 2].add(level_sums[y * across + x]);
        all_sums.push_back(std::move(next));
        sides.push_back(2 * sides.back());
        acrosses.push_back(next_across);
        downs.push_back(next_down);
    }

    const std::size_t level_count = all_sums.size();
    for (std::size_t k = 0; k < level_count; ++k) {
        region_level level;
        level.side = sides[k];
        level.columns = acrosses[k];
        level.rows = downs[k];
        const std::size_t level_tests = 3 * level.columns * level.rows;
        result.tests += level_tests;
        // Each size has the significance over the number of sizes, shared
        // among its tests.
        const double share = static_cast<double>(level_count) * static_cast<double>(level_tests);
        // Up to this distance a test's p times the share is at least 1.
        const double least_distance = distance_for(1 / share);
        level.regions.reserve(level.columns * level.rows);
        for (std::size_t y = 0; y < level.rows; ++y) {
            for (std::size_t x = 0; x < level.columns; ++x) {
                region r;
                r.side = level.side;
                r.x_first = x * level.side;
                r.x_last = std::min(width, (x + 1) * level.side) - 1;
                r.y_first = y * level.side;
                r.y_last = std::min(height, (y + 1) * level.side) - 1;
                const sums& s = all_sums[k][y * level.columns + x];
                for (std::size_t c = 0; c < 3; ++c) {
                    channel_test& test = r.channels[c];
                    test = test_of(s, c);
                    // Student's p is worked out only where it may bring the
                    // adjusted p below 1: elsewhere its bound already does not.
                    if (test.distance() > least_distance) {
                        test.kept_p = test.p();
                        test.adjusted = std::min(1.0, *test.kept_p * share);
                    }
                }
                level.regions.push_back(r);
            }
        }
        result.levels.push_back(std::move(level));
    }
    return result;
}
