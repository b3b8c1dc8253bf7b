#pragma once
// The thin-lens camera: its settings, the view geometry derived from them and
// the primary rays. It is also where a render starts: render() runs the render
// loop (render_loop.h) with the radiance estimate (radiance.h) as its source,
// and writes the picture as a plain-text PPM image.

#include <iosfwd>

#include "math/ray.h"
#include "math/vec3.h"
#include "render/pixel_sink.h"
#include "render/primary_ray_geometry.h"
#include "scene/hittable.h"
#include "scene/world_interface.h"

class camera {
public:
    // Derived from the settings by initialize(), at the start of every render.
    int image_height = 0;      // pixels; at least 1 once initialize has run
    vec3 position;             // copy of eye; origin of primary rays without depth of field
    vec3 first_pixel_center;   // centre of the top-left pixel, in the plane of focus
    vec3 pixel_step_u;         // from one pixel centre to the next on the right
    vec3 pixel_step_v;         // from one pixel centre to the next below
    double sample_weight = 0;  // 1 / samples_per_pixel, applied to a pixel's sum
    vec3 basis_u;              // unit, camera right
    vec3 basis_v;              // unit, camera up
    vec3 basis_w;              // unit, from target back towards eye
    vec3 disk_u;               // horizontal radius vector of the defocus disk
    vec3 disk_v;               // vertical radius vector of the defocus disk

    // Settings, assigned by the owner before render.
    double aspect_ratio = 1.0;        // ideal width / height; the height is derived from it
    int image_width = 100;            // pixels
    int samples_per_pixel = 10;       // primary rays per pixel
    int max_bounces = 10;             // most intersection queries along one path
    double vertical_fov = 90.0;       // degrees, top to bottom of the view
    vec3 eye = vec3(0, 0, 0);         // point looked from
    vec3 target = vec3(0, 0, -1);     // point looked at
    vec3 up = vec3(0, 1, 0);          // reference up; need not be perpendicular to the view
    double defocus_cone_angle = 0.0;  // degrees, apex at the plane of focus; <= 0: no blur
    double focus_distance = 10.0;     // from eye to the plane of perfect focus

    // Writes the whole image to standard output and the progress text to
    // standard error. Throws output_error if the image cannot be written.
    // Any hittable is asked through its hit alone; a world is asked through
    // its own queries, the primary rays of each tile among that tile's
    // candidates. Both give the same picture.
    void render(const hittable& world);
    void render(const world_interface& world);
    void render(const hittable& world, std::ostream& image_out, std::ostream& log);
    void render(const world_interface& world, std::ostream& image_out, std::ostream& log);
    // The same render, its pixels handed to `out` instead of written.
    void render(const world_interface& world, pixel_sink& out, std::ostream& log);

    void initialize();

    // Where the primary rays start and pass, for the bundles of a tile's
    // rays (tile_candidates); once initialised.
    primary_ray_geometry primary_rays() const;

    // One jittered primary ray through pixel (i, j), column i from the left
    // and row j from the top; from the defocus disk when depth of field is on.
    ray get_ray(int i, int j) const;

    // Jitter inside the pixel: the first draw gives y, the second x, z = 0.
    vec3 sample_square() const;

    vec3 defocus_disk_sample() const;

    // Colour brought back along r from `world`, asked through its hit alone,
    // following scattered rays for at most `depth` intersection queries:
    // the radiance estimate's (radiance_estimate::along); linear, not
    // limited to [0, 1].
    vec3 ray_color(const ray& r, int depth, const hittable& world) const;
};
