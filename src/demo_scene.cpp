#include "demo_scene.h"

#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "math/vec3.h"
#include "random/random.h"
#include "random/random_vectors.h"
#include "scene/sphere.h"

demo_materials build_demo_scene(hittable_list& world, grid_watcher* watcher) {
    demo_materials kept;

    kept.ground_surface = std::make_shared<lambertian>(vec3(0.5, 0.5, 0.5));
    world.add(std::make_shared<sphere>(vec3(0, -1000, 0), 1000, kept.ground_surface));

    // One small sphere per cell of a 22 × 22 grid, jittered inside its cell.
    // Each cell draws 3 numbers (material choice, then z, then x jitter), and
    // then 6 more for a diffuse colour, 4 for a metal, none for glass or for a
    // cell left empty. Cells too close to the metal feature sphere stay empty.
    const vec3 metal_sphere_foot(4, 0.2, 0);
    for (int a = -11; a < 11; a++) {
        for (int b = -11; b < 11; b++) {
            if (watcher != nullptr) watcher->cell_begins(a, b);
            const double choose_material = random_double();
            const double z = b + 0.9 * random_double();
            const double x = a + 0.9 * random_double();
            const vec3 cell_center(x, 0.2, z);

            if ((cell_center - metal_sphere_foot).length() > 0.9) {
                std::shared_ptr<material> sphere_material;
                if (choose_material < 0.8) {
                    const vec3 first = vec3::random();
                    const vec3 second = vec3::random();
                    sphere_material = std::make_shared<lambertian>(first * second);
                } else if (choose_material < 0.95) {
                    const vec3 albedo = vec3::random(0.5, 1.0);
                    const double roughness = random_double(0.0, 0.5);
                    sphere_material = std::make_shared<metal>(albedo, roughness);
                } else {
                    sphere_material = std::make_shared<dielectric>(1.5);
                }
                world.add(std::make_shared<sphere>(cell_center, 0.2, sphere_material));
            }
            if (watcher != nullptr) watcher->cell_ends(a, b);
        }
    }

    kept.glass = std::make_shared<dielectric>(1.5);
    world.add(std::make_shared<sphere>(vec3(0, 1, 0), 1.0, kept.glass));

    kept.matte = std::make_shared<lambertian>(vec3(0.4, 0.2, 0.1));
    world.add(std::make_shared<sphere>(vec3(-4, 1, 0), 1.0, kept.matte));

    kept.polished_metal = std::make_shared<metal>(vec3(0.7, 0.6, 0.5), 0.0);
    world.add(std::make_shared<sphere>(vec3(4, 1, 0), 1.0, kept.polished_metal));

    return kept;
}

void configure_demo_camera(camera& cam) {
    cam.aspect_ratio = 16.0 / 9.0;  // 1200 / (16 / 9) is exactly 675: no row is lost to truncation
    cam.image_width = 1200;
    cam.samples_per_pixel = 50;
    cam.max_bounces = 50;
    cam.vertical_fov = 20.0;
    cam.eye = vec3(13, 2, 3);
    cam.target = vec3(0, 0, 0);
    cam.up = vec3(0, 1, 0);        // assigned although it is the default
    cam.defocus_cone_angle = 0.6;  // a lens of radius 10 × tan(0.3°), a little over 0.05
    cam.focus_distance = 10.0;     // assigned although it is the default
}
