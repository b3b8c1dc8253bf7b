// Microbenchmarks of the pieces that a render spends its time in: one sphere
// test, a world query by the object list and by the grid on the rays
// that a render really asks about (and by the grid with each ray repeated),
// one random draw, and a small render.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/random.h"
#include "recorded_rays.h"
#include "render/camera.h"

namespace {

// Recorded once: every query of a 160-pixel render at 4 samples per pixel.
const demo_render_rays& recorded() {
    static const demo_render_rays rays = record_demo_rays(160, 4);
    return rays;
}

const sphere& small_sphere() { return static_cast<const sphere&>(*recorded().world.items[100]); }

void sphere_test(benchmark::State& state) {
    const auto& rays = recorded().rays;
    const sphere& s = small_sphere();
    std::size_t i = 0;
    for (auto _ : state) {
        double t = 0;
        benchmark::DoNotOptimize(
            sphere_nearest_root(s.center, s.radius, rays[i], interval(0.001, infinity), t));
        benchmark::DoNotOptimize(t);
        if (++i == rays.size()) i = 0;
    }
}
BENCHMARK(sphere_test);

void world_query_list(benchmark::State& state) {
    const auto& rays = recorded().rays;
    const hittable& world = recorded().world;
    std::size_t i = 0;
    for (auto _ : state) {
        hit_record rec;
        benchmark::DoNotOptimize(world.hit(rays[i], interval(0.001, infinity), rec));
        if (++i == rays.size()) i = 0;
    }
}
BENCHMARK(world_query_list);

void world_query_grid(benchmark::State& state) {
    const auto& rays = recorded().rays;
    const sphere_grid grid(recorded().world);
    std::size_t i = 0;
    for (auto _ : state) {
        hit_record rec;
        benchmark::DoNotOptimize(grid.nearest_surface(rays[i], interval(0.001, infinity), rec));
        if (++i == rays.size()) i = 0;
    }
}
BENCHMARK(world_query_grid);

// The same rays, each asked 64 times in a row: the processor soon guesses
// nearly every branch of a repeated query right and finds its groups in the
// nearest cache, so the gap to world_query_grid estimates what wrongly
// guessed branches and cache misses cost these queries, and what is left is
// their work with as much overlap as the processor finds between them.
void world_query_grid_repeated(benchmark::State& state) {
    const auto& rays = recorded().rays;
    const sphere_grid grid(recorded().world);
    std::size_t i = 0, repeat = 0;
    for (auto _ : state) {
        hit_record rec;
        benchmark::DoNotOptimize(grid.nearest_surface(rays[i], interval(0.001, infinity), rec));
        if (++repeat == 64) {
            repeat = 0;
            if (++i == rays.size()) i = 0;
        }
    }
}
BENCHMARK(world_query_grid_repeated);

void random_draw(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(random_double());
}
BENCHMARK(random_draw);

void c_library_rand(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::rand());
}
BENCHMARK(c_library_rand);

// The demonstration scene and camera at 80 by 45 pixels, 8 samples.
void small_render(benchmark::State& state, bool through_grid) {
    for (auto _ : state) {
        restart_random_sequence();
        hittable_list world;
        const demo_materials kept = build_demo_scene(world);
        camera cam;
        configure_demo_camera(cam);
        cam.image_width = 80;
        cam.samples_per_pixel = 8;
        std::ostringstream image, log;
        if (through_grid) {
            const sphere_grid grid(world);
            cam.render(grid, image, log);
        } else {
            cam.render(world, image, log);
        }
        benchmark::DoNotOptimize(image.str().size());
    }
}
BENCHMARK_CAPTURE(small_render, list, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(small_render, grid, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
