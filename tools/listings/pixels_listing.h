#pragma once
// The picture's pixels as a listing (the format: docs/listing-formats.md):
// one pixel a line, in render order, with where its draws begin in the
// random sequence, how many it takes, its average as the render hands it to
// the picture, and the values the picture writes for it. A port whose
// 8-bit picture still agrees while its draws have drifted parts from this
// listing at the first pixel that takes a draw too many or too few.

#include <cstdint>
#include <ostream>

#include "render/camera.h"
#include "scene/world_interface.h"

// The pixels listed: `count` of them in render order (the top row first,
// each row from the left), from pixel (x, y) on, column x from the left and
// row y from the top.
struct pixel_window {
    int x = 0;
    int y = 0;
    std::uint64_t count = 0;  // 0 lists none; at most the pixels from (x, y) to the picture's end
};

// Writes "minipath-pixels 1", the picture's line, then a "pixel" line for
// each pixel of `window`, rendering the picture of `cam` (its settings
// assigned; initialised here) through `world` with the program's one render
// loop, serially, as the picture is rendered. The pixels before the window
// are rendered, for the sequence's sake, but not listed, and the render
// stops once the window's last pixel is written, or at the first line that
// `out` fails to take. The sequence must stand where the picture's first
// draw does (after the scene's); it is left after the last pixel rendered.
// std::invalid_argument for a window that does not lie in the picture.
void write_pixels(camera& cam, const world_interface& world, const pixel_window& window,
                  std::ostream& out);
