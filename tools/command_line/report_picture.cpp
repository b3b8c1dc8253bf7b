/*
 * Runs a picture maker and then a file writer while stop signals are only noted, and turns what
 * they throw into one line on standard error. The handlers just record the failure, so the report
 * waits until the picture is destroyed and a pending signal has been considered. Such a signal
 * ends the process even after a successful write; the caller gets true or false only without one.
 */
#include "command_line/report_picture.h"

#include <csignal>
#include <iostream>
#include <new>
#include <optional>

#include "command_line/render_command.h"
#include "files/stop_signals.h"
#include "pictures/png_file.h"
#include "pictures/ppm_file.h"
#include "render/output_error.h"

bool write_report_picture(const std::function<rgb_picture()>& make, const std::string& path,
                          const char* what) {
    constexpr const char* program = "minipath-tools: ";
    install_stop_signals();
    std::optional<output_error> failure;
    bool out_of_memory = false;
    try {
        const rgb_picture picture = make();
        if (format_named_by(path) == image_format::ppm)
            write_ppm_file(picture, path);
        else
            write_png_file(picture, path);
    } catch (const output_error& error) {
        failure = error;  // shares the message, allocates nothing
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    const bool failed = failure || out_of_memory;
    // A write or an open cut short by the signal fails for that reason alone.
    if (const int signal_number = pending_stop_signal(); signal_number != 0) {
        // A picture finished before the signal arrived gets no message, and SIGPIPE ends the
        // process without one.
        if (failed && signal_number != SIGPIPE)
            std::cerr << program << (signal_number == SIGTERM ? "terminated: " : "interrupted: ")
                      << path << " was not written" << std::endl;
        end_by_signal(signal_number);
    }
    if (!failed) return true;
    if (failure)
        std::cerr << program << failure->what() << std::endl;
    else
        std::cerr << program << "not enough memory for " << what << "; " << path
                  << " was not written" << std::endl;
    return false;
}
