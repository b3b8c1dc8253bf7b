#pragma once
// The demonstration as minipath sets it up, for the subcommands that render
// it: the scene, built first, since its draws are the first of the run; the
// camera with the demonstration's settings; and the grid over the scene.

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "render/camera.h"
#include "scene/hittable_list.h"

struct demonstration {
    demonstration() : materials(build_demo_scene(world)), cam(configured()), accelerated(world) {}
    demonstration(const demonstration&) = delete;
    demonstration& operator=(const demonstration&) = delete;

    hittable_list world;
    const demo_materials materials;
    camera cam;
    const sphere_grid accelerated;

private:
    static camera configured() {
        camera c;
        configure_demo_camera(c);
        return c;
    }
};
