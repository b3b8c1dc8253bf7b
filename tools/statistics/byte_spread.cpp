#include "statistics/byte_spread.h"

#include <algorithm>
#include <cmath>

#include "math/vec3.h"
#include "render/color.h"
#include "statistics/distributions.h"

namespace {

// Beyond this many standard deviations a normal tail is below 1.3e-12: the
// events there hold, or fail, for certain, to far less than a step.
constexpr double reach = 7.0;

// The steps that the spread must cover, where they are narrowest within
// reach, for the count of events to be the smooth byte and a rounding error
// (below).
constexpr double smooth_from_steps = 2.0;

// The mean at which the byte reaches b.
double edge(int b) {
    const double root = b / 256.0;
    return root * root;
}

}  // namespace

byte_moments byte_moments_of(double mean, double variance_of_mean) {
    const int fixed = quantize(vec3(mean, 0, 0)).red;
    if (!(variance_of_mean > 0) || !std::isfinite(mean) || !std::isfinite(variance_of_mean))
        return {static_cast<double>(fixed), 0.0};

    const double deviation = std::sqrt(variance_of_mean);
    // The edges within reach of the mean; those below it hold for certain,
    // those above fail. The count starts from the ones that hold.
    const double low = std::max(0.0, mean - reach * deviation);
    const double high = std::clamp(mean + reach * deviation, 0.0, 1.0);
    const int first =
        std::clamp(static_cast<int>(std::ceil(256 * std::sqrt(std::min(low, 1.0)))), 1, 256);
    const int last = std::min(255, static_cast<int>(std::floor(256 * std::sqrt(high))));
    const double certain = first - 1;

    // A spread over many steps, clear of black and of the clamp: the count
    // is the smooth byte g(mean) = 256 sqrt(mean), truncated, and the
    // truncation a rounding error uniform within a step, apart from it. Its
    // variance is then the smooth byte's, to second order in the spread
    // (the next term is below a thousandth of it here), and a twelfth; its
    // mean g less half a step, with g's curvature. The widest steps in reach
    // are at the top, 2 * last / 65536 of the mean each.
    if (first > 1 && last < 255 && deviation * 32768.0 / last >= smooth_from_steps) {
        const double root = std::sqrt(mean);
        const double slope = 128.0 / root;               // g'
        const double curvature = -64.0 / (root * mean);  // g''
        const double smooth_variance =
            slope * slope * variance_of_mean +
            0.5 * curvature * curvature * variance_of_mean * variance_of_mean;
        return {256.0 * root + 0.5 * curvature * variance_of_mean - 0.5,
                smooth_variance + 1.0 / 12.0};
    }

    // E[Y - c] and E[(Y - c)^2] for c the certain count: Y - c is the count
    // of the uncertain events, each b's adding 2(b - c) - 1 to the square.
    const statistics::normal normal(mean, deviation);
    double count = 0;
    double square = 0;
    for (int b = first; b <= last; ++b) {
        const double holds = boost::math::cdf(boost::math::complement(normal, edge(b)));
        count += holds;
        square += (2.0 * (b - certain) - 1.0) * holds;
    }
    return {certain + count, std::max(0.0, square - count * count)};
}
