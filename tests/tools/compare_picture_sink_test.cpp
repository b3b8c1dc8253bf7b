// The picture that compare renders in memory keeps the values that the PPM
// writer writes for the same colours, every quantisation edge included, in
// the render's order; and it is the same picture on every thread count.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/exact_picture.h"
#include "random/random.h"
#include "render/ppm_writer.h"

namespace {

// Below 0, NaN, 0, the gamma curve's steps, the clamp at 0.999, beyond 1.
std::vector<double> edge_values() {
    std::vector<double> values = {-1.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  0.0,
                                  1e-300,
                                  std::pow(0.999, 2),
                                  std::nextafter(std::pow(0.999, 2), 1.0),
                                  1.0,
                                  7.5,
                                  std::numeric_limits<double>::infinity()};
    // Either side of every step from one value to the next.
    for (int v = 1; v < 256; ++v) {
        const double step = std::pow(v / 256.0, 2);
        values.push_back(step);
        values.push_back(std::nextafter(step, 0.0));
    }
    return values;
}

TEST(compare_picture_sink, keeps_the_values_the_ppm_writer_writes) {
    const std::vector<double> values = edge_values();
    const int width = 7;
    const int height =
        static_cast<int>(values.size());  // every value in each channel once, in rows
    std::ostringstream text;
    ppm_writer ppm(text);
    picture_sink kept;
    for (pixel_sink* sink : {static_cast<pixel_sink*>(&ppm), static_cast<pixel_sink*>(&kept)}) {
        sink->begin(width, height);
        for (int p = 0; p < width * height; ++p) {
            const auto pick = [&](int offset) {
                return values[static_cast<std::size_t>(p + offset) % values.size()];
            };
            sink->pixel(vec3(pick(0), pick(3), pick(11)));
        }
        sink->end();
    }

    std::istringstream written(text.str());
    std::string magic;
    std::size_t w = 0, h = 0;
    unsigned maxval = 0;
    written >> magic >> w >> h >> maxval;
    std::vector<std::uint16_t> samples;
    for (unsigned v; written >> v;) samples.push_back(static_cast<std::uint16_t>(v));

    const ppm_image& picture = kept.picture();
    EXPECT_EQ(picture.width, w);
    EXPECT_EQ(picture.height, h);
    EXPECT_EQ(picture.maxval, maxval);
    EXPECT_TRUE(picture.samples == samples);
}

TEST(compare_picture_sink, holds_the_render_to_the_size_it_gave) {
    picture_sink kept;
    kept.begin(1, 1);
    EXPECT_THROW(kept.end(), std::logic_error);
    kept.pixel(vec3(0, 0, 0));
    EXPECT_THROW(kept.pixel(vec3(0, 0, 0)), std::logic_error);
    kept.end();
    EXPECT_EQ(kept.picture().samples.size(), 3u);
}

TEST(compare_exact_picture, is_the_same_on_every_thread_count) {
    picture_settings settings;
    settings.width = 48;
    settings.samples_per_pixel = 3;
    settings.bounces = 6;
    std::ostringstream progress;
    restart_random_sequence();
    const ppm_image one = render_exact_picture(settings, 1, progress_style::none, progress);
    ASSERT_EQ(one.width, 48u);
    ASSERT_EQ(one.height, 27u);
    for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        restart_random_sequence();
        const ppm_image image =
            render_exact_picture(settings, threads, progress_style::none, progress);
        EXPECT_EQ(image.width, one.width);
        EXPECT_EQ(image.height, one.height);
        EXPECT_TRUE(image.samples == one.samples);
    }
    EXPECT_EQ(progress.str(), "");
}

}  // namespace
