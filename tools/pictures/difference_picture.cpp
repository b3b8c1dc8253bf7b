/*
 * Turns two pictures of one size into an RGB picture that marks where they differ.
 * make_difference_picture fills a map of the differing pixels, spreads it twice with a larger and
 * a smaller reach, then picks each pixel's colour from the three maps. The maps must be finished
 * before the colouring starts, since a pixel's colour depends on its neighbours too.
 */
#include "pictures/difference_picture.h"

#include <algorithm>
#include <stdexcept>

#include "pictures/image_compare.h"

std::uint8_t dimmed_grey(std::uint64_t red, std::uint64_t green, std::uint64_t blue,
                         unsigned maxval) {
    // maxval must not be 0. With samples 200, 100 and 50 of 255 the brightness is 350 * 255 / 765
    // = 116, and the grey 16 + 38 = 54.
    const std::uint64_t brightness = (red + green + blue) * 255 / (3 * std::uint64_t{maxval});
    return static_cast<std::uint8_t>(16 + brightness / 3);
}

const difference_step& step_of(std::uint64_t difference, std::uint64_t full) {
    // difference / full <= upto / 128, in integers: both are below 2^32.
    for (const difference_step& step : difference_scale)
        if (128 * difference <= step.upto_128ths * full) return step;
    // The last bound is the full scale itself, so this is reached just when difference exceeds
    // full.
    return difference_scale[difference_steps - 1];
}

namespace {

// Every pixel within `reach` of a marked one, counted along rows and columns
// the larger way: a square around each, spread along the rows, then the
// columns.
std::vector<bool> spread(const std::vector<bool>& marked, std::size_t width, std::size_t height,
                         std::size_t reach) {
    // The marks go to a second map, as marks added to the one being read would spread again.
    std::vector<bool> along_rows(marked.size());
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (!marked[y * width + x]) continue;
            const std::size_t last = std::min(width - 1, x + reach);
            // Taking min(x, reach) off keeps the unsigned subtraction from wrapping at the left
            // edge: x = 2 with reach 6 starts at 0.
            for (std::size_t to = x - std::min(x, reach); to <= last; ++to)
                along_rows[y * width + to] = true;
        }
    }
    std::vector<bool> result(marked.size());
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (!along_rows[y * width + x]) continue;
            const std::size_t last = std::min(height - 1, y + reach);
            for (std::size_t to = y - std::min(y, reach); to <= last; ++to)
                result[to * width + x] = true;
        }
    }
    return result;
}

}  // namespace

rgb_picture make_difference_picture(const ppm_image& a, const ppm_image& b) {
    // The loops below index both sample arrays by a's pixel count, so the sizes must agree first.
    if (a.width != b.width || a.height != b.height)
        throw std::logic_error("make_difference_picture: pictures of different sizes");
    const common_scale scale(a.maxval, b.maxval);
    const std::size_t pixels = a.pixel_count();

    std::vector<bool> differs(pixels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
        differs[pixel] = pixel_differs(a, b, scale, pixel);

    // Within the ring's outer edge of a difference, and not within its
    // inner one: the ring of the differences taken together.
    const std::vector<bool> wide = spread(differs, a.width, a.height, ring_outer);
    // A pixel 3 away is in both maps and stays grey; one 4 away is in wide alone and turns yellow.
    const std::vector<bool> near = spread(differs, a.width, a.height, ring_inner - 1);

    rgb_picture picture;
    picture.width = a.width;
    picture.height = a.height;
    picture.values.resize(3 * pixels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        std::uint8_t* const out = &picture.values[3 * pixel];
        // A differing pixel lies in both spread maps as well, so without this test coming first it
        // would end up grey.
        if (differs[pixel]) {
            std::uint64_t largest = 0;
            for (std::size_t k = 3 * pixel; k < 3 * pixel + 3; ++k)
                largest = std::max(largest, scaled_difference(scale, a.samples[k], b.samples[k]));
            const std::uint8_t* const colour = step_of(largest, scale.full).colour;
            std::copy(colour, colour + 3, out);
        } else if (wide[pixel] && !near[pixel]) {
            std::copy(difference_ring, difference_ring + 3, out);
        } else {
            const std::uint16_t* const in = &a.samples[3 * pixel];
            std::fill(out, out + 3, dimmed_grey(in[0], in[1], in[2], a.maxval));
        }
    }
    return picture;
}
