#include "demonstration.h"

#include <iostream>

#include "demo_scene.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "scene/hittable_list.h"
#include "scene/sphere_grid.h"

#ifndef MINIPATH_PLAIN_LIST
#define MINIPATH_PLAIN_LIST 0
#endif

MINIPATH_NAMESPACE_BEGIN

int render_demonstration() {
    hittable_list world;
    const demo_materials materials = build_demo_scene(world);

    // A camera with its defaults, then the demonstration's settings (see
    // demo_scene.cpp for the table). Nothing draws between the scene and here.
    camera cam;
    configure_demo_camera(cam);

    // The grid answers every query exactly as the list would, only sooner;
    // the reference build asks the list itself.
#if MINIPATH_PLAIN_LIST
    const hittable& scene = world;
#else
    const sphere_grid accelerated(world);
    const hittable& scene = accelerated;
#endif

    try {
        cam.render(scene);
    } catch (const output_error& error) {
        // Finish the progress line, then say what failed.
        std::clog << "\nminipath: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}

MINIPATH_NAMESPACE_END
