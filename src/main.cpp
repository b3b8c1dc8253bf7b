// minipath renders one fixed demonstration scene and writes it to standard
// output as a plain-text PPM image, with its progress on standard error.
//
// The picture is a pure function of the C library's random sequence and of
// the order of every floating-point operation, so a given C library always
// gives the same bytes. The program takes no arguments (any given are ignored)
// and reads nothing.

#include <iostream>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "scene/hittable_list.h"

int main() {
    hittable_list world;
    const demo_materials materials = build_demo_scene(world);

    // A camera with its defaults, then the demonstration's settings (see
    // configure_demo_camera in demo_scene.h). Nothing draws between the scene
    // and here.
    camera cam;
    configure_demo_camera(cam);

    // The grid answers every query exactly as the list would, only sooner.
    const sphere_grid accelerated(world);

    try {
        cam.render(accelerated);
    } catch (const output_error& error) {
        // Finish the progress line, then say what failed.
        std::clog << "\nminipath: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
