#pragma once
// The settings of the picture that a subcommand renders, as the command line
// gives them: --width, --samples-per-pixel and --bounces, the camera's
// image_width, samples_per_pixel and max_bounces. Each defaults to the
// demonstration's; the height follows from the width and the aspect ratio,
// as the camera derives it, and the rest of the camera (its view, its lens)
// is the demonstration's always. With --seed (add_seed_to), the samples
// draw from a seeded sequence once the scene is built.

#include <cstdint>
#include <string>

#include "render/camera.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

class picture_settings {
public:
    // The ranges that the options take: every picture in them renders.
    static constexpr int max_width = 7680;
    static constexpr int max_samples_per_pixel = 100000;
    static constexpr int max_bounces = 10000;

    picture_settings();

    // Adds the three options to `command`, bound to this object.
    void add_to(CLI::App& command);
    // Adds --seed K to `command`: the picture's samples drawn from the
    // sequence that srand(K) starts, K from 1 to max_seed, once the scene is
    // built from the sequence's own start as always.
    void add_seed_to(CLI::App& command);

    // The name of the first of the three that the command line gave
    // ("--width", "--samples-per-pixel" or "--bounces", in that order; not
    // --seed); empty when it gave none.
    std::string first_given() const;

    static constexpr std::int64_t max_seed = 4294967295;  // srand's largest

    // The sequence for the samples: srand(seed)'s from its first value, for
    // this thread's next draws, when --seed was given; else the sequence
    // goes on from the scene's last draw.
    void start_samples_sequence() const;

    // Sets the camera's three settings from these.
    void apply_to(camera& cam) const;

    // The demonstration's camera with these settings, for a render to
    // initialise; and the same camera initialised, whose image_height is
    // the picture's.
    camera configured_camera() const;
    camera initialized_camera() const;

    int width;
    int samples_per_pixel;
    int bounces;
    std::int64_t seed = 0;  // 0: none given

private:
    CLI::Option* given[3] = {nullptr, nullptr, nullptr};
};
