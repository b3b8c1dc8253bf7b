#pragma once
// Where a camera's primary rays start and where they pass: what a bound on
// the rays of a tile of pixels needs to know of the camera, and no more.

#include "math/vec3.h"

// A primary ray through pixel (i, j) starts at `position`, or, when it starts
// on the lens, at position + p.x·disk_u + p.y·disk_v for a point p of the
// open unit disk; at parameter 1 it passes through
// first_pixel_center + (i + x)·pixel_step_u + (j + y)·pixel_step_v, with the
// jitter x and y in [-0.5, 0.5).
struct primary_ray_geometry {
    vec3 position;            // the eye; the lens's centre
    bool from_lens = false;   // whether rays start on the lens (a defocus angle above 0)
    vec3 disk_u;              // horizontal radius vector of the lens
    vec3 disk_v;              // vertical radius vector of the lens
    vec3 first_pixel_center;  // centre of the top-left pixel, in the plane of focus
    vec3 pixel_step_u;        // from one pixel centre to the next on the right
    vec3 pixel_step_v;        // from one pixel centre to the next below
    int image_width = 0;      // pixels; may be 0 or negative (no pixels)
    int image_height = 0;     // pixels; at least 1
};
