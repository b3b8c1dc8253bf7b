#pragma once
// A second renderer of the demonstration, written as someone porting the
// program would write it, for the tests of the statistical comparison: the
// same world and camera, its own copy of the primary rays, the materials'
// scatter and the radiance estimate, and its own random numbers, so that its
// pictures agree with ours only in distribution, never byte for byte. Each
// planted fault is one small change in that copy, of the kind a port gets
// wrong.

#include <cstdint>

#include "pictures/ppm_image.h"
#include "render/camera.h"
#include "scene/world_interface.h"

enum class planted_fault {
    none,
    no_gamma,                   // linear values clamped and quantised
    diffuse_in_unit_ball,       // matte scatter adds a point in the ball, not on the sphere
    rays_from_zero,             // every query from ray parameter 0, not 0.001
    glass_without_reflectance,  // glass reflects only where it cannot refract
    metal_without_fuzz,         // metal reflects as a perfect mirror whatever its roughness
    five_bounces,               // paths cut after 5 queries, not the camera's max_bounces
    lens_radius_doubled,        // defocus disk twice as wide
};

const char* name_of(planted_fault fault);

// The picture of `world` through `cam` (initialised, its settings those of
// the picture), from a std::mt19937_64 seeded with `seed`, with `fault`
// planted. Asks the world only through nearest_surface.
ppm_image render_ported(const world_interface& world, const camera& cam, std::uint64_t seed,
                        planted_fault fault);
