#include "statistics/statistical_sink.h"

#include <algorithm>
#include <stdexcept>

#include "render/color.h"
#include "statistics/byte_spread.h"

namespace {

// The least variance that a byte is taken to have: a uniform rounding
// error's, 1/12 of a step squared. Where the samples barely spread, the
// byte is nearly certain, and a pixel that differs by a step is a rare
// event that no normal law describes; a renderer whose arithmetic differs
// from ours in the last bits moves such bytes too, and converges to the
// same image. Below a step, a difference is not taken as evidence.
constexpr double least_byte_variance = 1.0 / 12.0;

// Their values' mean, and their sample variance (with one value, none).
struct spread_of_values {
    double mean = 0;
    double variance = 0;
};
spread_of_values spread_of(const std::vector<double>& values) {
    spread_of_values s;
    for (const double v : values) s.mean += v;
    s.mean /= static_cast<double>(values.size());
    if (values.size() < 2) return s;
    for (const double v : values) s.variance += (v - s.mean) * (v - s.mean);
    s.variance /= static_cast<double>(values.size() - 1);
    return s;
}

}  // namespace

channel_evidence weigh_channel(const our_channel& given, const std::vector<double>& theirs) {
    our_channel ours = given;
    if (ours.variance) ours.variance = std::max(*ours.variance, least_byte_variance);
    spread_of_values their = spread_of(theirs);
    their.variance = std::max(their.variance, least_byte_variance);
    const auto count = static_cast<double>(theirs.size());

    channel_evidence evidence;
    evidence.difference = their.mean - ours.value;
    if (theirs.size() == 1) {
        if (!ours.variance) throw std::logic_error("weigh_channel: no variance, ours or theirs");
        // Ours stands for theirs: the one estimate, twice.
        const double both = 2 * *ours.variance;
        evidence.variance = both;
        evidence.variance_error = both * both / ours.degrees;
    } else if (!ours.variance) {
        // Theirs stands for ours: one byte of the spread of one of theirs.
        evidence.variance = their.variance + their.variance / count;
        evidence.variance_error = evidence.variance * evidence.variance / (count - 1);
    } else {
        const double their_mean_variance = their.variance / count;
        evidence.variance = *ours.variance + their_mean_variance;
        evidence.variance_error = *ours.variance * *ours.variance / ours.degrees +
                                  their_mean_variance * their_mean_variance / (count - 1);
    }
    // Where the renderers agree, the difference's square is itself an
    // estimate of its variance, of one degree of freedom. A pixel whose
    // difference is far beyond its estimated spread (a rare path that one
    // side found and the other did not, which a few samples cannot show)
    // widens its own spread: no single pixel makes a region differ.
    const double own = evidence.difference * evidence.difference;
    if (own > evidence.variance) {
        evidence.variance = own;
        evidence.variance_error = own * own;
    }
    return evidence;
}

statistical_sink::statistical_sink(const std::vector<ppm_image>& theirs, int samples_per_pixel,
                                   region_tests& into)
    : pictures(theirs), samples(samples_per_pixel), tests(into) {
    if (pictures.empty()) throw std::logic_error("statistical_sink: no picture of theirs");
    if (pictures.size() == 1 && samples < 2)
        throw std::logic_error("statistical_sink: one picture, and one sample a pixel");
    their_values.reserve(pictures.size());
}

void statistical_sink::begin(int width, int height) {
    for (const ppm_image& picture : pictures)
        if (picture.width != static_cast<std::size_t>(width) ||
            picture.height != static_cast<std::size_t>(height) || picture.maxval != 255)
            throw std::logic_error("statistical_sink: their picture is not of the render's size");
    next = 0;
}

void statistical_sink::pixel(const vec3& /*average*/) {
    throw std::logic_error("statistical_sink: a pixel without its spread");
}

void statistical_sink::pixel_with_spread(const vec3& average, const vec3& sum_of_squares) {
    const ppm_image& first = pictures.front();
    if (next == first.pixel_count())
        throw std::logic_error("statistical_sink: a pixel beyond the picture's last");
    const quantized_color bytes = quantize(average);
    const int our_bytes[3] = {bytes.red, bytes.green, bytes.blue};
    const auto n = static_cast<double>(samples);
    pixel_evidence evidence;
    for (std::size_t c = 0; c < 3; ++c) {
        our_channel ours{static_cast<double>(our_bytes[c]), std::nullopt, samples - 1};
        if (samples >= 2) {
            const double mean = average[static_cast<int>(c)];
            // The samples' variance, and over their count, that of their mean.
            const double sample_variance =
                std::max(0.0, (sum_of_squares[static_cast<int>(c)] - n * mean * mean) / (n - 1));
            ours.variance = byte_moments_of(mean, sample_variance / n).variance;
        }
        their_values.clear();
        for (const ppm_image& picture : pictures) their_values.push_back(picture.samples[3 * next + c]);
        evidence[c] = weigh_channel(ours, their_values);
    }
    tests.add(next % first.width, next / first.width, evidence);
    ++next;
}

void statistical_sink::end() {
    if (next != pictures.front().pixel_count())
        throw std::logic_error("statistical_sink: the picture ended before its last pixel");
}
