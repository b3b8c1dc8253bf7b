/*
 * Draws where two pictures of equal size differ, in three passes: mark the differing pixels, mark
 * square rings around them, then paint. Marking is finished before painting because a ring reaches
 * pixels on every side.
 */
#include "difference_picture.h"

#include <algorithm>
#include <stdexcept>

#include "image_compare.h"

std::uint8_t dimmed_grey(std::uint64_t red, std::uint64_t green, std::uint64_t blue, unsigned maxval) {
    // Multiplying before dividing keeps the precision. With maxval 255, white gives 765 * 255 /
    // 765 = 255 and so 16 + 85 = 101, while black gives 16.
    const std::uint64_t brightness = (red + green + blue) * 255 / (3 * std::uint64_t{maxval});
    return static_cast<std::uint8_t>(16 + brightness / 3);
}

rgb_picture make_difference_picture(const ppm_image& a, const ppm_image& b) {
    if (a.width != b.width || a.height != b.height)
        throw std::logic_error("make_difference_picture: pictures of different sizes");
    const common_scale scale(a.maxval, b.maxval);
    const std::size_t pixels = a.pixel_count();

    std::vector<bool> differs(pixels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) differs[pixel] = pixel_differs(a, b, scale, pixel);

    std::vector<bool> ringed(pixels);
    for (std::size_t y = 0; y < a.height; ++y) {
        for (std::size_t x = 0; x < a.width; ++x) {
            if (!differs[y * a.width + x]) continue;
            // Taking off no more than y keeps the unsigned subtraction from wrapping at the top
            // edge; the left edge is handled likewise.
            const std::size_t top = y - std::min(y, ring_outer), bottom = std::min(a.height - 1, y + ring_outer);
            const std::size_t left = x - std::min(x, ring_outer), right = std::min(a.width - 1, x + ring_outer);
            for (std::size_t ry = top; ry <= bottom; ++ry) {
                for (std::size_t rx = left; rx <= right; ++rx) {
                    // The larger of the row and column distances makes the ring square.
                    const std::size_t distance = std::max(ry > y ? ry - y : y - ry, rx > x ? rx - x : x - rx);
                    if (distance >= ring_inner) ringed[ry * a.width + rx] = true;
                }
            }
        }
    }

    rgb_picture picture;
    picture.width = a.width;
    picture.height = a.height;
    picture.values.resize(3 * pixels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        std::uint8_t* const out = &picture.values[3 * pixel];
        // A differing pixel stays red even where a neighbour's ring covers it.
        if (differs[pixel]) {
            std::copy(difference_red, difference_red + 3, out);
        } else if (ringed[pixel]) {
            std::copy(difference_ring, difference_ring + 3, out);
        } else {
            const std::uint16_t* const in = &a.samples[3 * pixel];
            std::fill(out, out + 3, dimmed_grey(in[0], in[1], in[2], a.maxval));
        }
    }
    return picture;
}
