#pragma once
// The demonstration: its scene (the ground, a randomised grid of small
// spheres and three large feature spheres) and its camera.

#include <memory>

#include "render/camera.h"
#include "scene/hittable_list.h"
#include "scene/material.h"

// The materials of the ground and of the three feature spheres, which the
// entry point keeps until it returns.
struct demo_materials {
    std::shared_ptr<material> ground_surface;
    std::shared_ptr<material> glass;
    std::shared_ptr<material> matte;
    std::shared_ptr<material> polished_metal;
};

// Adds the scene to `world`. Its random draws are the first of the run, and
// their order fixes the scene: build it before anything else draws.
demo_materials build_demo_scene(hittable_list& world);

// Assigns the ten settings of the demonstration picture, in order: 1200 by
// 675 pixels, 50 samples and 50 bounces per pixel, a 20 degree view from
// (13, 2, 3) to the origin, and depth of field focused 10 units away.
void configure_demo_camera(camera& cam);
