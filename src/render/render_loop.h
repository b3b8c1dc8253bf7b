#pragma once
// The render loop, written once: the order of the pixels and of their
// samples, the progress text and the pixel sink. What a sample's colour is,
// the loop asks a source: the radiance estimate itself (estimated_samples,
// below), the parallel render's chain, which takes results that helpers
// published, or the trace of one pixel, which observes the estimate there.

#include <ostream>

#include "math/vec3.h"
#include "render/camera.h"
#include "render/pixel_sink.h"
#include "render/radiance.h"
#include "render/tile_candidates.h"
#include "scene/world_interface.h"

// A sample source is asked, in this order, for every pixel (i, j), the top
// row first and each row from the left:
//   enter_pixel(i, j)   before the pixel's first sample;
//   sample(s)           the colour of sample s, for s = 0, 1, ... in turn;
//   leave_pixel()       once the pixel's average is with the sink.
// Taking a pixel's samples (the source) and adding them (pixel_sum, then
// the sink) are separate steps of the loop, so that every source is summed
// and written the same way. A sink that keeps each pixel's spread is given
// the sum of the colours' squares too (pixel_moments).
//
// The camera must be initialised. The sink is told the picture's size first
// and that it is complete last; a sink or source that throws stops the
// render there. The progress text goes to `log`.
template <class sample_source>
void render_loop(const camera& cam, sample_source& source, pixel_sink& out, std::ostream& log);

// A pixel's colours, added in sample order: the only order that gives the
// picture's bits.
class pixel_sum {
public:
    void add(const vec3& color) { sum += color; }
    // The pixel's average, weighted by 1 / samples_per_pixel.
    vec3 average(double sample_weight) const { return sample_weight * sum; }
    void hand_to(pixel_sink& out, double sample_weight) const { out.pixel(average(sample_weight)); }

private:
    vec3 sum{0, 0, 0};
};

// The same sum, and beside it the sum of the colours' squares, for a sink
// that keeps each pixel's spread. The average has the same bits as
// pixel_sum's.
class pixel_moments {
public:
    void add(const vec3& color) {
        sum.add(color);
        squares += color * color;
    }
    void hand_to(pixel_sink& out, double sample_weight) const {
        out.pixel_with_spread(sum.average(sample_weight), squares);
    }

private:
    pixel_sum sum;
    vec3 squares{0, 0, 0};
};

// The rows of the picture, each pixel's samples added by a `pixel_adder`.
template <class pixel_adder, class sample_source>
void render_rows(const camera& cam, sample_source& source, pixel_sink& out, std::ostream& log) {
    for (int j = 0; j < cam.image_height; ++j) {
        log << "\rScanlines remaining: " << (cam.image_height - j) << ' ' << std::flush;
        for (int i = 0; i < cam.image_width; ++i) {
            source.enter_pixel(i, j);
            pixel_adder color_sum;
            for (int sample = 0; sample < cam.samples_per_pixel; ++sample)
                color_sum.add(source.sample(sample));
            color_sum.hand_to(out, cam.sample_weight);
            source.leave_pixel();
        }
    }
}

template <class sample_source>
void render_loop(const camera& cam, sample_source& source, pixel_sink& out, std::ostream& log) {
    out.begin(cam.image_width, cam.image_height);
    // Two loops rather than a test in one, so that a render without the
    // spread adds nothing more than its colours.
    if (out.keeps_spread())
        render_rows<pixel_moments>(cam, source, out, log);
    else
        render_rows<pixel_sum>(cam, source, out, log);
    out.end();
    log << "\rDone.                  \n";
}

// The plain source: every sample estimated where the loop asks for it, the
// primary rays of each tile among its candidates.
template <class path_observer = unobserved_path>
class estimated_samples {
public:
    // The camera must be initialised; both must outlive this object.
    estimated_samples(const camera& c, const world_interface& world, path_observer told = {})
        : cam(c), tiles(c.primary_rays(), world), estimate(world, told) {}

    void enter_pixel(int i, int j) {
        column = i;
        row = j;
        candidates = tiles.for_pixel(i, j);
    }
    vec3 sample(int /*s*/) const { return estimate.sample(cam, column, row, candidates); }
    void leave_pixel() {}

private:
    const camera& cam;
    tile_candidates tiles;
    radiance_estimate<path_observer> estimate;
    int column = 0, row = 0;
    const bundle_candidates* candidates = nullptr;
};
