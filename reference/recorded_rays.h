#pragma once
// The rays that a render of the demonstration scene actually asks the world
// about, recorded from a reduced render, for benchmarks and differential tests.

#include <cstddef>
#include <sstream>
#include <vector>

#include "demo_scene.h"
#include "random/random.h"
#include "render/camera.h"
#include "scene/hittable.h"

// Passes every query to the world it wraps and keeps a copy of its ray.
class recording_world final : public hittable {
public:
    explicit recording_world(const hittable& world) : inner(world) {}
    bool hit(const ray& r, interval ray_t, hit_record& rec) const override {
        rays.push_back(r);
        return inner.hit(r, ray_t, rec);
    }
    mutable std::vector<ray> rays;

private:
    const hittable& inner;
};

struct demo_render_rays {
    hittable_list world;
    demo_materials materials;
    std::vector<ray> rays;
};

// Builds the demonstration scene from the start of the sequence and renders it
// through the demonstration camera at `width` pixels and `samples` samples
// per pixel, recording every query.
inline demo_render_rays record_demo_rays(int width, int samples) {
    demo_render_rays out;
    restart_random_sequence();
    out.materials = build_demo_scene(out.world);
    recording_world recorder(out.world);
    camera cam;
    configure_demo_camera(cam);
    cam.image_width = width;
    cam.samples_per_pixel = samples;
    std::ostringstream image, log;
    cam.render(recorder, image, log);
    out.rays = std::move(recorder.rays);
    return out;
}
