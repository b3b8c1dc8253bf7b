/*
 * Carries the picture's size and quality from the command line to the camera. Construction copies
 * the demonstration's values, the parse overwrites those that the user gives, and the camera
 * builders lay the result over a fresh demonstration camera. The seed takes a separate path: it
 * never touches the camera and acts only when the samples' sequence is started.
 */
#include "command_line/picture_settings.h"

#include <CLI/CLI.hpp>
#include <string>

#include "command_line/whole_number.h"
#include "demo_scene.h"
#include "random/random.h"

namespace {

camera demonstration_camera() {
    camera cam;
    configure_demo_camera(cam);
    return cam;
}

}  // namespace

// The three members have no initializers of their own, so this is what gives them values. It also
// has to come before add_to, whose help text quotes them as the defaults.
picture_settings::picture_settings() {
    const camera demo = demonstration_camera();
    width = demo.image_width;
    samples_per_pixel = demo.samples_per_pixel;
    bounces = demo.max_bounces;
}

// The options write straight into this object's members, so it must stay where it is until the
// parse is over. The slots of `given` follow the order in which first_given looks.
void picture_settings::add_to(CLI::App& command) {
    given[0] =
        command
            .add_option("--width", width,
                        "The picture's width in pixels, from 1 to " + std::to_string(max_width) +
                            " (default " + std::to_string(width) +
                            "); its height follows from the aspect ratio, 16:9, rounded "
                            "down, and is at least 1.")
            ->type_name("W")
            ->transform(whole_number_from(1, max_width));
    given[1] = command
                   .add_option("--samples-per-pixel", samples_per_pixel,
                               "Samples averaged in each pixel, from 1 to " +
                                   std::to_string(max_samples_per_pixel) + " (default " +
                                   std::to_string(samples_per_pixel) + ").")
                   ->type_name("N")
                   ->transform(whole_number_from(1, max_samples_per_pixel));
    given[2] = command
                   .add_option("--bounces", bounces,
                               "The most intersection queries along one path, from 0 (every path "
                               "black) to " +
                                   std::to_string(max_bounces) + " (default " +
                                   std::to_string(bounces) + ").")
                   ->type_name("B")
                   ->transform(whole_number_from(0, max_bounces));
}

// The option is not kept in `given`, which is why first_given never reports --seed.
void picture_settings::add_seed_to(CLI::App& command) {
    command
        .add_option("--seed", seed,
                    "Draw the picture's samples from the sequence that srand(K) starts, K from 1 "
                    "to " +
                        std::to_string(max_seed) +
                        " (0, which srand takes for 1, is refused), rather than where the scene's "
                        "draws leave the sequence; the scene is the same, and the draws are "
                        "counted from that sequence's first value.")
        ->type_name("K")
        ->transform(whole_number_from(1, max_seed));
}

void picture_settings::start_samples_sequence() const {
    if (seed != 0) start_seeded_sequence(static_cast<std::uint32_t>(seed));
}

std::string picture_settings::first_given() const {
    // What counts is that the option was typed, not that its value differs: --width with the
    // default width is still reported. The slots are null if add_to was never called.
    for (const CLI::Option* option : given)
        if (option != nullptr && option->count() > 0) return option->get_name();
    return std::string();
}

void picture_settings::apply_to(camera& cam) const {
    cam.image_width = width;
    cam.samples_per_pixel = samples_per_pixel;
    cam.max_bounces = bounces;
}

camera picture_settings::configured_camera() const {
    camera cam = demonstration_camera();
    apply_to(cam);
    return cam;
}

// The settings go in before initialize, because the height is derived from the width there: a
// width of 1200 gives 675 rows at 16:9.
camera picture_settings::initialized_camera() const {
    camera cam = configured_camera();
    cam.initialize();
    return cam;
}
