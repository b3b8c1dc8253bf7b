#include "statistics/byte_spread.h"

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <cstddef>

#include "math/vec3.h"
#include "render/color.h"
#include "statistics/distributions.h"

namespace {

// Beyond this many standard deviations a normal tail is below 1.3e-12: the
// events there hold, or fail, for certain, to far less than a step.
constexpr double reach = 7.0;

// The steps that the spread must cover at the top of its reach, where they
// are widest, for the sums over the edges to be integrals; and the number of
// edges in reach from which those integrals are the cheaper way.
constexpr double smooth_from_steps = 1.5;
constexpr int many_steps = 24;

// Gauss-Legendre's nodes for the integrals (smooth_moments).
using quadrature = boost::math::quadrature::gauss<double, 20>;

// The mean at which the byte reaches b.
double edge(int b) {
    const double root = b / 256.0;
    return root * root;
}

// The chance that edge b holds, as a function of b, and its derivative.
struct edge_tail {
    double mean, deviation;
    double holds(double b) const {
        const double z = (edge_at(b) - mean) / deviation;
        return boost::math::cdf(boost::math::complement(statistics::normal(), z));
    }
    double slope(double b) const {
        const double z = (edge_at(b) - mean) / deviation;
        return -boost::math::pdf(statistics::normal(), z) * (2 * b / 65536.0) / deviation;
    }
    static double edge_at(double b) { return (b / 256.0) * (b / 256.0); }
};

// The byte's moments where the chance that edge b holds changes by little
// from one b to the next (the spread covers 1.5 steps or more everywhere in
// reach): the sum of a smooth function over whole b from `first` to `last`
// is its integral and the Euler-Maclaurin ends, half of each end's value and
// a twelfth of the change in its slope, to within a tail of the order of
// exp(-2 pi^2 1.5^2), below 1e-19; Gauss-Legendre's 20 nodes give the
// integrals to about 1e-5 of the variance, where the sum took a tail an edge.
byte_moments smooth_moments(double mean, double deviation, int first, int last) {
    const edge_tail tail{mean, deviation};
    const double certain = first - 1;
    const double a = first;
    const double b = last;
    const double middle = (a + b) / 2;
    const double half = (b - a) / 2;
    // The count's terms, F(x), and its square's, (2(x - c) - 1) F(x).
    double count = 0;
    double square = 0;
    const auto add = [&](double x, double weight) {
        const double holds = tail.holds(x);
        count += weight * holds;
        square += weight * (2 * (x - certain) - 1) * holds;
    };
    for (std::size_t i = 0; i < quadrature::abscissa().size(); ++i) {
        add(middle + half * quadrature::abscissa()[i], half * quadrature::weights()[i]);
        add(middle - half * quadrature::abscissa()[i], half * quadrature::weights()[i]);
    }
    const auto ends = [&](double x, bool upper) {
        const double holds = tail.holds(x);
        const double slope = tail.slope(x);
        const double weight = 2 * (x - certain) - 1;
        const double sign = upper ? 1.0 : -1.0;
        count += holds / 2 + sign * slope / 12;
        square += weight * holds / 2 + sign * (2 * holds + weight * slope) / 12;
    };
    ends(a, false);
    ends(b, true);
    return {certain + count, std::max(0.0, square - count * count)};
}

}  // namespace

byte_moments byte_moments_of(double mean, double variance_of_mean) {
    if (!(variance_of_mean > 0) || !std::isfinite(mean) || !std::isfinite(variance_of_mean))
        return {static_cast<double>(quantize(vec3(mean, 0, 0)).red), 0.0};

    const double deviation = std::sqrt(variance_of_mean);
    // The edges within reach of the mean; those below it hold for certain,
    // those above fail. The count starts from the ones that hold.
    const double low = std::max(0.0, mean - reach * deviation);
    const double high = std::clamp(mean + reach * deviation, 0.0, 1.0);
    const int first =
        std::clamp(static_cast<int>(std::ceil(256 * std::sqrt(std::min(low, 1.0)))), 1, 256);
    const int last = std::min(255, static_cast<int>(std::floor(256 * std::sqrt(high))));
    const double certain = first - 1;

    // A spread over many steps: the sums over the edges are integrals, and
    // the ends' terms (below).
    if (last - first >= many_steps && deviation * 32768.0 / last >= smooth_from_steps)
        return smooth_moments(mean, deviation, first, last);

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
