#pragma once
// The whole history of one pixel: every draw, ray, hit, scatter and colour of
// its samples, one event a line (the format: docs/trace-format.md), so that
// a port of the renderer can print its own and find, with diff, the first
// line where the two part.

#include <ostream>

#include "render/camera.h"
#include "render/color.h"
#include "scene/hittable_list.h"
#include "scene/world_interface.h"

// Renders the picture of `cam` (its settings assigned) through `fast` up to
// pixel (x, y), column x from the left and row y from the top, which brings
// the random sequence to the pixel's first draw, then traces that pixel's
// samples through the object list `objects` alone and writes their history
// to `out`: every sample's, or, for a `sample` from 0, that one's only. The
// sequence must stand where the picture's first draw does (after the
// scene's). Gives the pixel's values, which are the picture's.
quantized_color trace_pixel(camera& cam, const hittable_list& objects, const world_interface& fast,
                            int x, int y, int sample, std::ostream& out);
