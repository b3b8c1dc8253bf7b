#pragma once
// The demonstration as minipath sets it up, for the subcommands that render
// it: the scene, built first, since its draws are the first of the run; the
// camera with the demonstration's settings, or with the picture's settings
// that the command line gave; and the grid over the scene. The scene is the
// same at every setting; the samples then draw from where it left the
// sequence, or from a seeded sequence's start (--seed).

#include "accel/sphere_grid.h"
#include "command_line/picture_settings.h"
#include "demo_scene.h"
#include "render/camera.h"
#include "scene/hittable_list.h"

struct demonstration {
    explicit demonstration(const picture_settings& settings = picture_settings())
        : materials(build_demo_scene(world)),
          cam(settings.configured_camera()),
          accelerated(world) {
        settings.start_samples_sequence();
    }
    demonstration(const demonstration&) = delete;
    demonstration& operator=(const demonstration&) = delete;

    hittable_list world;
    const demo_materials materials;
    camera cam;
    const sphere_grid accelerated;
};
