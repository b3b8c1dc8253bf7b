#include "statistics/significance_picture.h"

#include <algorithm>
#include <stdexcept>

rgb_picture make_significance_picture(const region_verdict& verdict, const ppm_image& theirs) {
    const region& whole = verdict.whole();
    if (theirs.width != whole.x_last + 1 || theirs.height != whole.y_last + 1)
        throw std::logic_error("make_significance_picture: a picture of another size");
    rgb_picture picture;
    picture.width = theirs.width;
    picture.height = theirs.height;
    picture.values.resize(3 * theirs.pixel_count());
    for (std::size_t y = 0; y < theirs.height; ++y) {
        for (std::size_t x = 0; x < theirs.width; ++x) {
            const std::uint16_t* const in = &theirs.samples[theirs.first_sample(x, y)];
            const std::uint8_t grey = dimmed_grey(in[0], in[1], in[2], theirs.maxval);
            std::uint8_t* const out = &picture.values[3 * (y * theirs.width + x)];
            std::fill(out, out + 3, grey);
            // The smallest region that holds the pixel and differs.
            for (const region_level& level : verdict.levels) {
                const double adjusted = level.at(x, y).adjusted();
                if (adjusted >= verdict.significance) continue;
                const significance_step* step = &significance_scale[0];
                while (adjusted >= step->below * verdict.significance) ++step;
                // Shaded from half the colour, where the grey is darkest, to all of it.
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>(step->colour[c] * (101 + grey) / 202);
                break;
            }
        }
    }
    return picture;
}
