#include "command_line/trace_command.h"

#include <iostream>
#include <new>
#include <string>

#include "command_line/demonstration.h"
#include "command_line/whole_number.h"
#include "pictures/pixel_trace.h"
#include "render/camera.h"

CLI::App& trace_command::add_to(CLI::App& tools) {
    CLI::App& trace = *tools.add_subcommand(
        "trace",
        "Print the whole history of one pixel of the demonstration picture: every draw, ray, hit, "
        "scatter and colour of its samples, one event a line (docs/trace-format.md), ending with "
        "the pixel's line as the picture holds it.");
    trace.add_option("X", x, "The pixel's column, from 0 at the left")->required();
    trace.add_option("Y", y, "The pixel's row, from 0 at the top row as written")->required();
    CLI::Option* one_sample =
        trace
            .add_option("-s,--sample", sample,
                        "Trace this sample only (the rest are followed unseen)")
            ->type_name("S");
    picture.add_to(trace);
    // The pixel and the sample are checked against the picture that the
    // settings give, once all of them are read.
    trace.callback([this, one_sample] {
        const camera cam = picture.initialized_camera();
        check_in_range("X", x, 0, cam.image_width - 1);
        check_in_range("Y", y, 0, cam.image_height - 1);
        if (one_sample->count() > 0) check_in_range("--sample", sample, 0, cam.samples_per_pixel - 1);
    });
    trace.footer(
        "Exit status: 0 done; 1 the history could not be written, or not made for want of memory; "
        "2 a usage error.");
    return trace;
}

int trace_command::run() {
    try {
        demonstration demo(picture);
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
