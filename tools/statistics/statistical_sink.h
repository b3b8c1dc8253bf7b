#pragma once
// Our render, pixel by pixel, set against the same pixel of their pictures:
// each channel's difference, theirs minus ours, with the variance that it
// would have if both came from the same renderer, gathered into the region
// tests as the pixels come.
//
// Ours is one picture, and the spread of each pixel's samples says how far
// its bytes would move in another render (byte_spread.h). Theirs are one or
// more pictures of the same settings, each from its own random numbers:
// with several, their values' own spread is their variance; with one, ours
// stands for theirs, as it must where the two renderers agree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/ppm_image.h"
#include "render/pixel_sink.h"
#include "statistics/region_tests.h"

// One channel: our byte, with its variance when our samples tell it (two
// samples a pixel or more), against their values.
struct our_channel {
    double value;                    // our picture's byte
    std::optional<double> variance;  // of that byte, in another render
    int degrees;                     // of freedom of that variance: samples - 1
};
// The same channel of their pictures: their values' mean, and with two or
// more, their sample variance; on the scale of 255.
struct their_channel {
    double mean = 0;
    double variance = 0;  // 0 for one value
    std::size_t count = 0;
};
their_channel their_channel_of(const std::vector<double>& values);

// With one value of theirs, ours must have its variance.
channel_evidence weigh_channel(const our_channel& ours, const their_channel& theirs);

class statistical_sink final : public pixel_sink {
public:
    // Their pictures must all be of one size, with maxval 255; the picture
    // rendered into this sink must be of that size, with
    // `samples_per_pixel` samples; both must outlive it. The pixels are
    // kept as they come, and weighed once the picture is complete, on
    // `threads` threads, off the render's path.
    statistical_sink(const std::vector<ppm_image>& theirs, int samples_per_pixel,
                     region_tests& tests, int threads = 1);

    void begin(int width, int height) override;
    bool keeps_spread() const override { return true; }
    void pixel_with_spread(const vec3& average, const vec3& sum_of_squares) override;
    void pixel(const vec3& average) override;  // not called: the spread is kept
    void end() override;

private:
    // Weighs pixel (x, y)'s channels into the tests.
    void weigh_pixel(std::size_t x, std::size_t y) const;

    const std::vector<ppm_image>& pictures;
    const int samples;
    region_tests& tests;
    const int workers;
    std::size_t next = 0;  // pixel
    // Each channel of ours, in the order of their pictures' samples: its
    // byte, its samples' mean and the variance of that mean (0 for one
    // sample a pixel). Single precision is enough for the byte's spread,
    // and halves the memory of a large picture.
    std::vector<std::uint8_t> our_bytes;
    std::vector<float> means;
    std::vector<float> mean_variances;
};
