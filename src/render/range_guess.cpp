/*
 * Sums guessed draws from the chain's position to a pixel's entry and exit, then shifts and widens
 * each by the errors measured over equally long stretches of finished pixels.
 */
#include "render/range_guess.h"

#include <algorithm>
#include <cmath>

namespace {

// The mean and the standard deviation of the errors that guesses over d
// pixels have made, over the last guess_error_window of them.
void error_over(const finished_pixels& chain, std::int64_t d, double& mean, double& deviation) {
    double sum = 0, squares = 0;
    std::int64_t measured = 0;
    for (std::int64_t m = std::max<std::int64_t>(0, chain.done - d - guess_error_window);
         m + d <= chain.done; ++m) {
        // Total error of pixels m to m + d - 1, by one subtraction of running sums.
        const double e = chain.error_sum[m + d] - chain.error_sum[m];
        sum += e;
        squares += e * e;
        ++measured;
    }
    if (measured < 2) {
        mean = 0;
        deviation =
            static_cast<double>(chain.draws_of(chain.done - 1)) * std::sqrt(static_cast<double>(d));
        return;
    }
    mean = sum / static_cast<double>(measured);
    // Rounding can leave the variance just below 0, whose root would be NaN.
    deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(measured) - mean * mean));
}

}  // namespace

guessed_range guess_range(const finished_pixels& chain, std::int64_t q, double spread) {
    const std::uint64_t known = chain.start_of[chain.done];
    std::uint64_t entry = known;
    for (std::int64_t k = chain.done; k < q; ++k)
        entry += guessed_draws(chain.start_of, chain.width, k, chain.done);
    const std::uint64_t exit = entry + guessed_draws(chain.start_of, chain.width, q, chain.done);

    double mean_in, deviation_in, mean_out, deviation_out;
    error_over(chain, q - chain.done, mean_in, deviation_in);
    // One pixel more than the entry, since leaving q includes q's own draws.
    error_over(chain, q + 1 - chain.done, mean_out, deviation_out);
    const double from = static_cast<double>(entry) + mean_in - spread * deviation_in;
    const double to = static_cast<double>(exit) + mean_out + spread * deviation_out;
    guessed_range range;
    // Compared as doubles, because converting a negative one to unsigned is undefined. With known
    // 1000, entry 1200, mean -10, deviation 150 and spread 2, from is 890 and becomes 1000.
    range.from = from > static_cast<double>(known) ? static_cast<std::uint64_t>(from) : known;
    range.to = to > static_cast<double>(range.from) ? static_cast<std::uint64_t>(to) : range.from;
    return range;
}
