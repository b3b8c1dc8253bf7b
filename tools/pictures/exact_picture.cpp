/*
 * Renders the demonstration scene and keeps its quantised pixels in memory. render_exact_into
 * builds the scene from the settings and puts a progress-reporting sink in front of the caller's;
 * render_exact_picture gives it a picture_sink and moves the picture out afterwards. That sink
 * relies on begin coming first, then the pixels, then end, and throws std::logic_error when their
 * number does not fit the size.
 */
#include "pictures/exact_picture.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>

#include "command_line/demonstration.h"
#include "files/watched_sink.h"
#include "render/color.h"
#include "render/parallel_render.h"

void picture_sink::begin(int width, int height) {
    // Checked before the casts below, which would turn a negative size into a huge unsigned one.
    if (width < 1 || height < 1) throw std::logic_error("picture_sink: a picture without pixels");
    image = ppm_image{};
    image.width = static_cast<std::size_t>(width);
    image.height = static_cast<std::size_t>(height);
    image.maxval = 255;
    image.samples.reserve(3 * image.pixel_count());
}

void picture_sink::pixel(const vec3& average) {
    if (image.samples.size() == 3 * image.pixel_count())
        throw std::logic_error("picture_sink: a pixel beyond the picture's last");
    const quantized_color values = quantize(average);
    for (const int value : {values.red, values.green, values.blue})
        image.samples.push_back(static_cast<std::uint16_t>(value));
}

void picture_sink::end() {
    if (image.samples.size() != 3 * image.pixel_count())
        throw std::logic_error("picture_sink: the picture ended before its last pixel");
}

ppm_image render_exact_picture(const picture_settings& settings, int threads, progress_style style,
                               std::ostream& progress) {
    picture_sink kept;
    render_exact_into(kept, settings, threads, style, progress);
    return kept.take();
}

void render_exact_into(pixel_sink& sink, const picture_settings& settings, int threads,
                       progress_style style, std::ostream& progress) {
    demonstration demo(settings);
    // The meter takes its sample count from the camera, so the demonstration has to be built
    // before it.
    progress_meter meter(style, progress, demo.cam.samples_per_pixel);
    watched_sink watched(sink, meter);
    // The library's own progress text, which the meter replaces.
    std::ostream discarded(nullptr);
    parallel_settings parallel;
    parallel.threads = threads;
    render_in_parallel(demo.cam, demo.accelerated, watched, discarded, parallel);
}
