#include "statistics/statistical_sink.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "render/color.h"
#include "statistics/byte_variance_table.h"

namespace {

// The least variance that a byte is taken to have: a uniform rounding
// error's, 1/12 of a step squared. Where the samples barely spread, the
// byte is nearly certain, and a pixel that differs by a step is a rare
// event that no normal law describes; a renderer whose arithmetic differs
// from ours in the last bits moves such bytes too, and converges to the
// same image. Below a step, a difference is not taken as evidence.
constexpr double least_byte_variance = 1.0 / 12.0;

// The square of the most standard deviations that one pixel's difference
// counts for (below).
constexpr double outlier_ratio = 9.0;

// Their mean and sample variance of `count` values, value_at(p) the p-th.
template <class Values>
their_channel spread_of(std::size_t count, const Values& value_at) {
    their_channel their;
    their.count = count;
    for (std::size_t p = 0; p < count; ++p) their.mean += value_at(p);
    their.mean /= static_cast<double>(count);
    if (count < 2) return their;
    for (std::size_t p = 0; p < count; ++p) {
        const double d = value_at(p) - their.mean;
        their.variance += d * d;
    }
    their.variance /= static_cast<double>(count - 1);
    return their;
}

}  // namespace

their_channel their_channel_of(const std::vector<double>& values) {
    return spread_of(values.size(), [&](std::size_t p) { return values[p]; });
}

channel_evidence weigh_channel(const our_channel& ours, const their_channel& theirs) {
    const auto count = static_cast<double>(theirs.count);
    channel_evidence evidence;
    evidence.difference = theirs.mean - ours.value;
    const double our_variance = std::max(ours.variance.value_or(0), least_byte_variance);
    if (theirs.count == 1) {
        if (!ours.variance) throw std::logic_error("weigh_channel: no variance, ours or theirs");
        // Ours stands for theirs: the one estimate, twice.
        const double both = 2 * our_variance;
        evidence.variance = both;
        evidence.variance_error = both * both / ours.degrees;
    } else {
        const double their_variance = std::max(theirs.variance, least_byte_variance);
        if (!ours.variance) {
            // Theirs stands for ours: one byte of the spread of one of theirs.
            evidence.variance = their_variance + their_variance / count;
            evidence.variance_error = evidence.variance * evidence.variance / (count - 1);
        } else {
            const double their_mean_variance = their_variance / count;
            evidence.variance = our_variance + their_mean_variance;
            evidence.variance_error = our_variance * our_variance / ours.degrees +
                                      their_mean_variance * their_mean_variance / (count - 1);
        }
    }
    // Where the renderers agree, the difference's square is itself an
    // estimate of its variance, of one degree of freedom. A pixel whose
    // difference lies beyond three of its estimated standard deviations (a
    // rare path that one side found and the other did not, which a few
    // samples cannot show) takes a ninth of that square as its variance
    // instead: no pixel adds more than three standard deviations to a
    // region's sum, however far off it is.
    const double capped = evidence.difference * evidence.difference / outlier_ratio;
    if (capped > evidence.variance) {
        evidence.variance = capped;
        evidence.variance_error = capped * capped;
    }
    return evidence;
}

statistical_sink::statistical_sink(const std::vector<ppm_image>& theirs, int samples_per_pixel,
                                   region_tests& into, int threads)
    : pictures(theirs), samples(samples_per_pixel), tests(into), workers(std::max(1, threads)) {
    if (pictures.empty()) throw std::logic_error("statistical_sink: no picture of theirs");
    if (pictures.size() == 1 && samples < 2)
        throw std::logic_error("statistical_sink: one picture, and one sample a pixel");
}

void statistical_sink::begin(int width, int height) {
    for (const ppm_image& picture : pictures)
        if (picture.width != static_cast<std::size_t>(width) ||
            picture.height != static_cast<std::size_t>(height) || picture.maxval != 255)
            throw std::logic_error("statistical_sink: their picture is not of the render's size");
    const std::size_t values = 3 * pictures.front().pixel_count();
    our_bytes.assign(values, 0);
    means.assign(values, 0);
    mean_variances.assign(values, 0);
    next = 0;
}

void statistical_sink::pixel(const vec3& /*average*/) {
    throw std::logic_error("statistical_sink: a pixel without its spread");
}

void statistical_sink::pixel_with_spread(const vec3& average, const vec3& sum_of_squares) {
    if (next == pictures.front().pixel_count())
        throw std::logic_error("statistical_sink: a pixel beyond the picture's last");
    const quantized_color bytes = quantize(average);
    const int values[3] = {bytes.red, bytes.green, bytes.blue};
    const auto n = static_cast<double>(samples);
    for (int c = 0; c < 3; ++c) {
        const std::size_t k = 3 * next + static_cast<std::size_t>(c);
        our_bytes[k] = static_cast<std::uint8_t>(values[c]);
        means[k] = static_cast<float>(average[c]);
        // The samples' variance, and over their count, that of their mean.
        if (samples >= 2)
            mean_variances[k] = static_cast<float>(
                std::max(0.0, (sum_of_squares[c] - n * average[c] * average[c]) / (n - 1)) / n);
    }
    ++next;
}

void statistical_sink::end() {
    if (next != pictures.front().pixel_count())
        throw std::logic_error("statistical_sink: the picture ended before its last pixel");
    // Bands of the finest regions' height, shared out among the workers as
    // they come for them: no two add to the same region, and the bands that
    // a worker which could not be started would have taken go to the others.
    const ppm_image& first = pictures.front();
    const std::size_t band = region_tests::finest_side;
    const std::size_t bands = (first.height + band - 1) / band;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(workers), bands);
    // The first failure in any worker is thrown here, once all are joined.
    std::atomic<std::size_t> next_band{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto weigh = [&] {
        try {
            for (std::size_t b = next_band++; b < bands; b = next_band++)
                for (std::size_t y = b * band; y < std::min(first.height, (b + 1) * band); ++y)
                    for (std::size_t x = 0; x < first.width; ++x) weigh_pixel(x, y);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::current_exception();
            next_band = bands;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(count);
    try {
        for (std::size_t w = 1; w < count; ++w) helpers.emplace_back(weigh);
    } catch (const std::system_error&) {
        // Fewer threads: the others take their bands.
    }
    weigh();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    // What the pixels kept is weighed: its memory goes before the verdict.
    std::vector<std::uint8_t>().swap(our_bytes);
    std::vector<float>().swap(means);
    std::vector<float>().swap(mean_variances);
}

void statistical_sink::weigh_pixel(std::size_t x, std::size_t y) const {
    const std::size_t first_value = pictures.front().first_sample(x, y);
    // Their values are read from their pictures where they lie.
    their_channel their[3];
    for (std::size_t c = 0; c < 3; ++c)
        their[c] = spread_of(pictures.size(), [&](std::size_t p) {
            return static_cast<double>(pictures[p].samples[first_value + c]);
        });
    pixel_evidence evidence;
    for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t k = first_value + c;
        our_channel ours{static_cast<double>(our_bytes[k]), std::nullopt, samples - 1};
        if (samples >= 2) ours.variance = table_byte_variance(means[k], mean_variances[k]);
        evidence[c] = weigh_channel(ours, their[c]);
    }
    tests.add(x, y, evidence);
}
