#pragma once
// Between the render loop and the picture's writer: it passes every pixel on,
// keeps the progress meter told, and stops the render at the first pixel
// after a stop signal (see stop_signals.h), before that pixel is written.

#include "command_line/progress_meter.h"
#include "render/pixel_sink.h"

class watched_sink final : public pixel_sink {
public:
    watched_sink(pixel_sink& writer, progress_meter& meter) : inner(writer), progress(meter) {}

    void begin(int width, int height) override;
    void pixel(const vec3& average) override;
    void end() override;
    // The spread, where the writer keeps it.
    bool keeps_spread() const override { return inner.keeps_spread(); }
    void pixel_with_spread(const vec3& average, const vec3& sum_of_squares) override;

    long long pixels_written() const { return pixels; }

private:
    void passed_on();  // counts the pixel, and tells the meter

    pixel_sink& inner;
    progress_meter& progress;
    long long pixels = 0;
};
