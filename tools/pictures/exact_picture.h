#pragma once
// The demonstration picture, rendered in memory: the values that minipath
// writes, each quantised by the PPM writer's own quantize (render/color.h),
// with maxval 255.

#include <ostream>
#include <utility>

#include "command_line/picture_settings.h"
#include "command_line/progress_meter.h"
#include "pictures/ppm_image.h"
#include "render/pixel_sink.h"

// Keeps every pixel's quantised values as the render hands them over.
class picture_sink final : public pixel_sink {
public:
    void begin(int width, int height) override;
    void pixel(const vec3& average) override;
    void end() override;

    // The picture so far; complete after end.
    const ppm_image& picture() const { return image; }
    ppm_image take() { return std::move(image); }

private:
    ppm_image image;
};

// Renders the picture as minipath does, the scene's draws first, at
// `settings` (a default picture_settings is the demonstration's), on
// `threads` threads (1: minipath's own loop; every count gives the same
// picture), with its progress in `style` on `progress`. At the
// demonstration's settings on one thread, about as long as minipath takes.
ppm_image render_exact_picture(const picture_settings& settings, int threads, progress_style style,
                               std::ostream& progress);
// The same render, its pixels handed to `sink` (which may keep their spread).
void render_exact_into(pixel_sink& sink, const picture_settings& settings, int threads,
                       progress_style style, std::ostream& progress);
