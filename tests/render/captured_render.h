#pragma once
// A render into strings, from the first value of the random sequence (so that
// two renders of the same geometry give the same bytes), with its draws counted.

#include <cstddef>
#include <sstream>
#include <string>

#include "draw_script.h"
#include "render/camera.h"

struct captured_render {
    std::string image;
    std::string log;
    std::size_t draws;
};

inline captured_render render_captured(camera cam, const hittable& world) {
    recorded_draws draws;
    std::ostringstream image, log;
    cam.render(world, image, log);
    return {image.str(), log.str(), draws.values.size()};
}
