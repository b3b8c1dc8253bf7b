/*
 * Measures how two pictures differ and prints the result as text. compare_images brings both
 * pictures' samples to a common scale and gathers the counts, positions, histogram and PSNR in one
 * pass over the pixels; write_comparison then turns that result into lines, taking the sample
 * values it quotes from the pictures themselves. The two must therefore be given the same pictures
 * in the same order. bucket_of serves both the counting and the printing, which keeps the
 * histogram's labels in step with its counts.
 */
#include "pictures/image_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The sum of squared differences: each is below 2^64, and so many of them
// could overflow 64 bits.
__extension__ typedef unsigned __int128 wide_sum;

}  // namespace

// Both maxvals must be above 0. The struct declares full first, so it is set before the factors
// are divided out of it. Maxvals 100 and 15 give full 300 and factors 3 and 20, so 50 of 100 and 7
// of 15 become 150 and 140, a difference of 10.
common_scale::common_scale(unsigned maxval_a, unsigned maxval_b)
    : full(std::lcm(static_cast<std::uint64_t>(maxval_a), static_cast<std::uint64_t>(maxval_b))),
      factor_a(full / maxval_a),
      factor_b(full / maxval_b) {}

bool pixel_differs(const ppm_image& a, const ppm_image& b, const common_scale& scale,
                   std::size_t pixel) {
    for (std::size_t k = 3 * pixel; k < 3 * pixel + 3; ++k)
        if (scaled_difference(scale, a.samples[k], b.samples[k]) != 0) return true;
    return false;
}

image_comparison compare_images(const ppm_image& a, const ppm_image& b) {
    image_comparison result;
    if (a.width != b.width || a.height != b.height) {
        // The other fields keep their defaults, differing_pixels at 0 among them, so a caller has
        // to look at same_size first.
        result.same_size = false;
        return result;
    }
    const common_scale scale(a.maxval, b.maxval);
    result.scale = scale.full;
    wide_sum squares = 0;
    const std::size_t pixels = a.pixel_count();
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        bool differs = false;
        for (int channel = 0; channel < 3; ++channel) {
            const std::size_t k = 3 * pixel + static_cast<std::size_t>(channel);
            const std::uint64_t difference = scaled_difference(scale, a.samples[k], b.samples[k]);
            // A zero must not reach bucket_of, which would put it in bucket 0 along with the
            // differences of 1.
            if (difference == 0) continue;
            differs = true;
            squares += static_cast<wide_sum>(difference) * difference;
            ++result.by_size[static_cast<std::size_t>(bucket_of(difference))];
            // Strictly greater, so a later channel with an equal difference leaves the recorded
            // place alone.
            if (difference > result.largest_difference) {
                result.largest_difference = difference;
                result.largest_x = pixel % a.width;
                result.largest_y = pixel / a.width;
                result.largest_channel = channel;
            }
        }
        if (!differs) continue;
        // The count is still 0 just at the first differing pixel, so this test has to come before
        // the increment.
        if (result.differing_pixels == 0) {
            result.first_x = pixel % a.width;
            result.first_y = pixel / a.width;
        }
        ++result.differing_pixels;
    }
    // Identical pictures would make the mean square 0 and divide by it; for them psnr_db stays 0.
    if (result.differing_pixels != 0) {
        const double peak = static_cast<double>(scale.full);
        // Matching channels count in the mean too. In a picture of one pixel with one channel off
        // by the full scale, the mean square is a third of peak squared, and the PSNR 10 *
        // log10(3), about 4.77 dB.
        const double mean_square =
            static_cast<double>(squares) / (3.0 * static_cast<double>(pixels));
        result.psnr_db = 10 * std::log10(peak * peak / mean_square);
    }
    return result;
}

// Counts the halvings until 1 is left, the base-2 logarithm rounded down: 5 goes to 2, then 1,
// which gives 2.
int bucket_of(std::uint64_t difference) {
    int k = 0;
    while (difference > 1) {
        difference >>= 1;
        ++k;
    }
    return k;
}

std::string percent_of(std::uint64_t difference, std::uint64_t full) {
    char text[48];
    // Hundredths of a per cent, rounded half up: difference and full are
    // below 2^32, so every product stays below 2^64.
    std::uint64_t hundredths = (difference * 20000 + full) / (2 * full);
    // Rounding can reach 100% too early: 65534 of 65535 comes to 10000 hundredths, and is held at
    // 99.99%.
    if (hundredths == 10000 && difference < full) hundredths = 9999;
    // A true zero prints as 0.00%, while a difference that merely rounds to zero goes on to the
    // longer form below.
    if (hundredths != 0 || difference == 0) {
        std::snprintf(text, sizeof text, "%llu.%02llu%%",
                      static_cast<unsigned long long>(hundredths / 100),
                      static_cast<unsigned long long>(hundredths % 100));
        return text;
    }
    const double percent = 100.0 * static_cast<double>(difference) / static_cast<double>(full);
    // The logarithm finds the first significant digit, and one more decimal gives the second. For
    // 1 of 65535 the percentage is about 0.001526, the floor -3 and the decimals 4, so the text is
    // 0.0015%.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(percent)));
    std::snprintf(text, sizeof text, "%.*f%%", decimals, percent);
    return text;
}

void write_size_difference(std::ostream& out, std::size_t width_a, std::size_t height_a,
                           std::size_t width_b, std::size_t height_b) {
    out << "different: size " << width_a << 'x' << height_a << " vs " << width_b << 'x' << height_b
        << '\n';
}

namespace {

// Goes over the buckets twice, as the column widths are not known until the labels and counts have
// all been measured.
void write_histogram(std::ostream& out, const image_comparison& result) {
    const int last = bucket_of(result.scale);
    std::vector<std::string> labels;
    std::size_t label_width = 0, count_width = 0;
    for (int k = 0; k <= last; ++k) {
        const std::uint64_t from = std::uint64_t{1} << k;
        // With a scale of 100 the last bucket is 6 and its label 64-100 instead of 64-127. If the
        // scale is a power of two, the last label is that single number.
        const std::uint64_t to = k == last ? result.scale : 2 * from - 1;
        labels.push_back(from == to ? std::to_string(from)
                                    : std::to_string(from) + '-' + std::to_string(to));
        label_width = std::max(label_width, labels.back().size());
        count_width = std::max(count_width,
                               std::to_string(result.by_size[static_cast<std::size_t>(k)]).size());
    }
    out << "channel differences by size (of " << result.scale << "):\n";
    for (int k = 0; k <= last; ++k) {
        const std::string& label = labels[static_cast<std::size_t>(k)];
        const std::string count = std::to_string(result.by_size[static_cast<std::size_t>(k)]);
        // Labels are padded on the right and counts on the left, with two spaces between the
        // columns.
        out << "  " << label << std::string(label_width - label.size() + 2, ' ')
            << std::string(count_width - count.size(), ' ') << count << '\n';
    }
}

}  // namespace

void write_comparison(std::ostream& out, const image_comparison& result, const ppm_image& a,
                      const ppm_image& b) {
    // Comes before the test for identical pictures, because a size mismatch also leaves
    // differing_pixels at 0.
    if (!result.same_size) {
        write_size_difference(out, a.width, a.height, b.width, b.height);
        return;
    }
    if (result.differing_pixels == 0) {
        out << "identical\n";
        return;
    }
    // Quotes the samples as stored, each on its own picture's maxval, whereas the largest
    // difference below is on the common scale.
    const auto values = [&](const ppm_image& image) {
        const std::size_t k = image.first_sample(result.first_x, result.first_y);
        return '(' + std::to_string(image.samples[k]) + ' ' + std::to_string(image.samples[k + 1]) +
               ' ' + std::to_string(image.samples[k + 2]) + ')';
    };
    static const char* const channels[] = {"red", "green", "blue"};
    char psnr[32];
    std::snprintf(psnr, sizeof psnr, "%.2f", result.psnr_db);
    out << "different: " << result.differing_pixels
        << (result.differing_pixels == 1 ? " pixel\n" : " pixels\n")
        << "first difference: x=" << result.first_x << " y=" << result.first_y << " A=" << values(a)
        << " B=" << values(b) << '\n'
        << "largest channel difference: " << result.largest_difference << " of " << result.scale
        << " (" << percent_of(result.largest_difference, result.scale)
        << "), at x=" << result.largest_x << " y=" << result.largest_y << " ("
        << channels[result.largest_channel] << ")\n"
        << "PSNR: " << psnr << " dB\n";
    write_histogram(out, result);
}
