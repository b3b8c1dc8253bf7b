#include "listings/pixels_listing.h"

#include <stdexcept>
#include <string>

#include "listings/listing_text.h"
#include "random/random.h"
#include "render/color.h"
#include "render/pixel_sink.h"
#include "render/render_loop.h"

namespace {

// Ends the render once the window is written, or once the listing can no
// longer be written.
struct window_done {};

// The render loop's source and its sink at once: the samples are the plain
// source's, estimated where the loop asks for them, and each pixel's draws
// are the sequence's values taken between the loop's entering the pixel
// and its leaving it, by which time the sink holds the pixel's average.
class listed_pixels final : public pixel_sink {
public:
    listed_pixels(const camera& cam, const world_interface& world, std::uint64_t first_listed,
                  std::uint64_t count, std::ostream& out)
        : samples(cam, world), first(first_listed), last(first_listed + count - 1), lines(out) {}

    void enter_pixel(int i, int j) {
        column = i;
        row = j;
        first_draw = random_values_taken();
        samples.enter_pixel(i, j);
    }
    vec3 sample(int s) { return samples.sample(s); }
    void leave_pixel() {
        const std::uint64_t draws = random_values_taken() - first_draw;
        if (index >= first) {
            const quantized_color bytes = quantize(average);
            lines << "pixel " << column << ' ' << row << " draws " << first_draw << ' ' << draws
                  << " average " << listing::numbers(average) << " bytes " << bytes.red << ' '
                  << bytes.green << ' ' << bytes.blue << '\n';
            if (index == last || !lines) throw window_done();
        }
        ++index;
    }

    void begin(int, int) override {}
    void pixel(const vec3& pixel_average) override { average = pixel_average; }
    void end() override {}

private:
    estimated_samples<> samples;
    std::uint64_t first, last;  // the window, as indices in render order
    std::ostream& lines;
    std::uint64_t index = 0;  // the pixel the loop is in, in render order
    int column = 0, row = 0;
    std::uint64_t first_draw = 0;
    vec3 average{0, 0, 0};
};

}  // namespace

void write_pixels(camera& cam, const world_interface& world, const pixel_window& window,
                  std::ostream& out) {
    cam.initialize();
    const auto width = static_cast<std::uint64_t>(cam.image_width);
    const std::uint64_t pixels = width * static_cast<std::uint64_t>(cam.image_height);
    if (window.x < 0 || window.x >= cam.image_width || window.y < 0 || window.y >= cam.image_height)
        throw std::invalid_argument("the first pixel to list lies outside the picture");
    const std::uint64_t first =
        static_cast<std::uint64_t>(window.y) * width + static_cast<std::uint64_t>(window.x);
    if (window.count > pixels - first)
        throw std::invalid_argument("the pixels to list run past the picture's end");

    out << "minipath-pixels 1\n"
        << "picture " << cam.image_width << ' ' << cam.image_height << " samples-per-pixel "
        << cam.samples_per_pixel << " bounces " << cam.max_bounces << '\n';
    if (window.count == 0 || !out) return;

    listed_pixels listed(cam, world, first, window.count, out);
    std::ostream discarded(nullptr);
    try {
        render_loop(cam, listed, listed, discarded);
    } catch (const window_done&) {
    }
}
