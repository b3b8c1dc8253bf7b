#pragma once
// The whole history of one pixel: every draw, ray, hit, scatter and colour of
// its samples, one event a line (the format: docs/trace-format.md), so that
// a port of the renderer can print its own and find, with diff, the first
// line where the two part.

#include <ostream>

#include "command_line/progress_meter.h"
#include "render/camera.h"
#include "render/color.h"
#include "scene/world_interface.h"

// Renders the picture of `cam` (its settings assigned) through `world` up to
// pixel (x, y), column x from the left and row y from the top, observing the
// radiance estimate of that pixel's samples, and writes their history to
// `out`: every sample's, or, for a `sample` from 0, that one's only. The
// world must number its objects as their list does (the list itself, or the
// grid over it). The sequence must stand where the picture's first draw
// does (after the scene's). Gives the pixel's values, which are the
// picture's.
//
// `progress` is told how far the render has come towards the pixel: its
// rows, up to the pixel's own, and closed once the pixel is reached. A stop
// signal noted meanwhile (files/stop_signals.h) stops the render at the
// next pixel with render_stopped, before anything is written to `out`.
quantized_color trace_pixel(camera& cam, const world_interface& world, int x, int y, int sample,
                            std::ostream& out, progress_meter& progress);

// As above, without progress.
quantized_color trace_pixel(camera& cam, const world_interface& world, int x, int y, int sample,
                            std::ostream& out);
