#include "command_line/trace_command.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <new>
#include <string>

#include "command_line/demonstration.h"
#include "command_line/format_documents.h"
#include "command_line/progress_meter.h"
#include "command_line/whole_number.h"
#include "files/stop_signals.h"
#include "pictures/pixel_trace.h"
#include "render/camera.h"

namespace {

constexpr const char* program = "minipath-tools: ";

// After a stop signal: the user is told what became of the trace, if it is
// not whole (`lost`), except after SIGPIPE, which ends a program silently;
// then the process ends by the signal.
[[noreturn]] void stopped(progress_meter& meter, const char* lost) {
    const int signal_number = pending_stop_signal();
    meter.interrupt();
    if (lost != nullptr && signal_number != SIGPIPE)
        std::cerr << program << (signal_number == SIGTERM ? "terminated: " : "interrupted: ")
                  << lost << std::endl;
    end_by_signal(signal_number);
}

}  // namespace

CLI::App& trace_command::add_to(CLI::App& tools) {
    CLI::App& trace = *tools.add_subcommand(
        "trace",
        "Print the whole history of one pixel of the demonstration picture: every draw, ray, hit, "
        "scatter and colour of its samples, one event a line, ending with the pixel's line as the "
        "picture holds it.");
    trace.add_option("X", x_given, "The pixel's column, from 0 at the left to the width less one")
        ->required()
        ->type_name("INT");
    trace
        .add_option("Y", y_given,
                    "The pixel's row, from 0 at the top row as written to the height less one")
        ->required()
        ->type_name("INT");
    CLI::Option* one_sample =
        trace
            .add_option("-s,--sample", sample_given,
                        "Trace this sample only (the rest are followed unseen)")
            ->type_name("S");
    picture.add_to(trace);
    picture.add_seed_to(trace);
    // The pixel and the sample are read against the picture that the
    // settings give, once all of them are read.
    trace.callback([this, one_sample] {
        const camera cam = picture.initialized_camera();
        x = static_cast<int>(whole_number_of("X", x_given, 0, cam.image_width - 1));
        y = static_cast<int>(whole_number_of("Y", y_given, 0, cam.image_height - 1));
        if (one_sample->count() > 0)
            sample = static_cast<int>(
                whole_number_of("--sample", sample_given, 0, cam.samples_per_pixel - 1));
    });
    trace.footer("The format, with an example: " + format_document("trace-format.md") +
                 "\nProgress: on a terminal, one line while the render reaches the pixel.\n"
                 "Exit status: 0 done; 1 the history could not be written, or not made for want "
                 "of memory; 2 a usage error; 130 interrupted (SIGINT); 143 terminated "
                 "(SIGTERM); 141 the reader of the history went away (SIGPIPE).");
    return trace;
}

int trace_command::run() {
    install_stop_signals();
    progress_meter meter(isatty(STDERR_FILENO) ? progress_style::live_line : progress_style::none,
                         std::cerr, picture.samples_per_pixel);
    try {
        demonstration demo(picture);
        trace_pixel(demo.cam, demo.accelerated, x, y, sample, std::cout, meter);
    } catch (const render_stopped&) {
        stopped(meter, "nothing was written");
    } catch (const std::bad_alloc&) {
        // What was printed stands; the report allocates nothing.
        meter.interrupt();
        std::cout.flush();
        std::cerr << program << "not enough memory for the trace" << std::endl;
        return 1;
    }
    std::cout.flush();
    // A write cut short by a stop signal fails for that reason alone; a
    // signal after the last byte still ends the process by it.
    if (pending_stop_signal() != 0)
        stopped(meter, std::cout ? nullptr : "the trace on standard output is incomplete");
    if (!std::cout) {
        std::cerr << program << "cannot write the trace to standard output" << std::endl;
        return 1;
    }
    return 0;
}
