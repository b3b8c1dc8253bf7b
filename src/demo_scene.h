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

// Watches build_demo_scene fill its grid, cell by cell, for a listing of
// the scene that tells which draws made which sphere: at each call it may
// read the sequence's position and the world's size. The builder only tells
// it, so the scene and its draws are the same with a watcher as without,
// as long as the watcher draws nothing itself.
class grid_watcher {
public:
    virtual ~grid_watcher() = default;
    // Cell (a, b) is about to make its first draw.
    virtual void cell_begins(int a, int b) = 0;
    // Cell (a, b) has made its last draw, and added its sphere if it has one.
    virtual void cell_ends(int a, int b) = 0;
};

// Adds the scene to `world`. Its random draws are the first of the run, and
// their order fixes the scene: build it before anything else draws. A
// `watcher`, if given, is told as each cell of the grid begins and ends.
demo_materials build_demo_scene(hittable_list& world, grid_watcher* watcher = nullptr);

// Assigns the ten settings of the demonstration picture, in order: 1200 by
// 675 pixels, 50 samples and 50 bounces per pixel, a 20 degree view from
// (13, 2, 3) to the origin, and depth of field focused 10 units away.
void configure_demo_camera(camera& cam);
