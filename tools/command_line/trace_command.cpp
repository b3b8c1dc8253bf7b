#include "command_line/trace_command.h"

#include <iostream>
#include <new>

#include "command_line/demonstration.h"
#include "demo_scene.h"
#include "pictures/pixel_trace.h"
#include "render/camera.h"

namespace {

// The demonstration picture's size and samples, for the options' ranges.
struct demonstration_size {
    int width, height, samples;
};

demonstration_size size_of_demonstration() {
    camera cam;
    configure_demo_camera(cam);
    cam.initialize();
    return {cam.image_width, cam.image_height, cam.samples_per_pixel};
}

}  // namespace

CLI::App& trace_command::add_to(CLI::App& tools) {
    const demonstration_size size = size_of_demonstration();
    CLI::App& trace = *tools.add_subcommand(
        "trace",
        "Print the whole history of one pixel of the demonstration picture: every draw, ray, hit, "
        "scatter and colour of its samples, one event a line (docs/trace-format.md), ending with "
        "the pixel's line as the picture holds it.");
    trace.add_option("X", x, "The pixel's column, from 0 at the left")
        ->required()
        ->check(CLI::Range(0, size.width - 1));
    trace.add_option("Y", y, "The pixel's row, from 0 at the top row as written")
        ->required()
        ->check(CLI::Range(0, size.height - 1));
    trace
        .add_option("-s,--sample", sample, "Trace this sample only (the rest are followed unseen)")
        ->type_name("S")
        ->check(CLI::Range(0, size.samples - 1));
    trace.footer(
        "Exit status: 0 done; 1 the history could not be written, or not made for want of memory; "
        "2 a usage error.");
    return trace;
}

int trace_command::run() {
    try {
        demonstration demo;
        trace_pixel(demo.cam, demo.accelerated, x, y, sample, std::cout);
    } catch (const std::bad_alloc&) {
        // What was printed stands; the report allocates nothing.
        std::cout.flush();
        std::cerr << "minipath-tools: not enough memory for the trace" << std::endl;
        return 1;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "minipath-tools: cannot write the trace to standard output" << std::endl;
        return 1;
    }
    return 0;
}
