/*
 * Paints a grey copy of their picture first, then covers each differing region with the colour of
 * its significance, reading the grey already laid down as the shade.
 */
#include "statistics/significance_picture.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

rgb_picture make_significance_picture(const region_verdict& verdict, const ppm_image& theirs) {
    const region& whole = verdict.whole();
    // The last column and row are inclusive, so the size is one more than each.
    if (theirs.width != whole.x_last + 1 || theirs.height != whole.y_last + 1)
        throw std::logic_error("make_significance_picture: a picture of another size");
    rgb_picture picture;
    picture.width = theirs.width;
    picture.height = theirs.height;
    picture.values.resize(3 * theirs.pixel_count());
    for (std::size_t pixel = 0; pixel < theirs.pixel_count(); ++pixel) {
        const std::uint16_t* const in = &theirs.samples[3 * pixel];
        const std::uint8_t grey = dimmed_grey(in[0], in[1], in[2], theirs.maxval);
        std::fill(&picture.values[3 * pixel], &picture.values[3 * pixel + 3], grey);
    }
    // Without this return, most_significant() would still give the nearest region, whose adjusted
    // p is not below the significance, and the search for a step below would run past the scale's
    // end.
    if (!verdict.differs()) return picture;
    for (const region& r : verdict.most_significant(std::numeric_limits<std::size_t>::max())) {
        // The steps run from the strictest, and the first that fits is taken: at significance
        // 0.01, an adjusted p of 2e-6 is not below 1e-8 but is below 1e-5, so orange.
        const significance_step* step = &significance_scale[0];
        while (r.adjusted() >= step->below * verdict.significance) ++step;
        for (std::size_t y = r.y_first; y <= r.y_last; ++y) {
            for (std::size_t x = r.x_first; x <= r.x_last; ++x) {
                // The grey must be read before the colour overwrites it, and is still there
                // because the regions don't overlap. A grey of 0 turns 255 into 127, and 101 keeps
                // it at 255; a larger grey would overflow the byte.
                std::uint8_t* const out = &picture.values[3 * (y * theirs.width + x)];
                // Shaded from half the colour, where the grey is darkest, to all of it.
                const unsigned grey = out[0];
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>(step->colour[c] * (101 + grey) / 202);
            }
        }
    }
    return picture;
}
