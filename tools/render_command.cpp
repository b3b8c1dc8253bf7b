/*
 * Renders the demonstration picture to standard output or to a file and turns the outcome into an
 * exit status. run installs the signal handlers, then render_picture sends the camera's pixels
 * through watched_sink to the PPM or PNG writer. A stop signal or a failed write leaves the render
 * as an exception, caught in render_picture, which cleans up and reports. The process is ended by
 * a signal only back in run, since that skips destructors.
 */
#include "render_command.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>

#include <unistd.h>

#include "demonstration.h"
#include "output_file.h"
#include "png_writer.h"
#include "progress_meter.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "render/ppm_writer.h"
#include "stop_signals.h"
#include "watched_sink.h"

namespace {

constexpr const char* program = "minipath-tools: ";

// status is what a shell would show; when stop_signal is set, it is 128 plus that signal's number.
struct render_result {
    int status;
    int stop_signal;  // nonzero: end the process by this signal
};

// Lowers only A to Z by hand, so the locale has no say: X.PNG matches, and so does a bare .png.
bool ends_with_png(const std::string& name) {
    static const std::string extension = ".png";
    if (name.size() < extension.size()) return false;
    // The length check above keeps this unsigned subtraction from wrapping.
    const std::size_t from = name.size() - extension.size();
    for (std::size_t k = 0; k < extension.size(); ++k) {
        const char c = name[from + k];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != extension[k]) return false;
    }
    return true;
}

progress_style style_for(bool plain_progress, bool quiet) {
    if (quiet) return progress_style::none;
    if (plain_progress) return progress_style::plain_lines;
    // isatty asks about standard error, where the meter writes, not standard output, which may be
    // redirected.
    return isatty(STDERR_FILENO) ? progress_style::live_line : progress_style::none;
}

// After a stop signal: what was not finished is removed and the user told
// so, except after SIGPIPE, which ends a program silently, as for minipath.
// `file` is empty for standard output, and for a file that was still being
// opened (a named pipe that no reader had opened yet).
render_result stopped(progress_meter& meter, std::optional<output_file>& file, const std::string& output,
                      bool to_standard_output) {
    // Read once, so that message and status agree even if another signal arrives meanwhile.
    const int signal_number = pending_stop_signal();
    meter.interrupt();
    if (signal_number == SIGPIPE) {
        if (file) file->discard();
        return {128 + SIGPIPE, SIGPIPE};
    }

    std::string message = signal_number == SIGTERM ? "terminated: " : "interrupted: ";
    if (to_standard_output) {
        message += "the picture on standard output is incomplete";
    } else if (!file) {
        message += "nothing was written to " + output;
    } else if (!file->is_replaced_whole()) {
        message += "the picture written to " + output + " is incomplete";
    } else {
        // Taken before discard, so the message below can still name the file if its removal fails.
        const std::string temporary = file->temporary_path();
        const int removal = file->discard();
        message += output + " was not written";
        if (removal == 0) {
            message += "; its temporary file is removed";
        } else {
            message += "; cannot remove its temporary file " + temporary + ": " + std::strerror(removal);
        }
    }
    std::cerr << program << message << std::endl;
    return {128 + signal_number, signal_number};
}

render_result render_picture(const std::string& output, image_format format, progress_style style) {
    demonstration demo;
    camera& cam = demo.cam;

    progress_meter meter(style, std::cerr, cam.samples_per_pixel);
    // The library's own progress text, which this command replaces.
    std::ostream discarded(nullptr);

    const bool to_standard_output = output.empty() || output == "-";
    const std::string name = to_standard_output ? "standard output" : output;
    // Declared outside the try so that the handlers can discard it; if opening throws, it stays
    // empty, hence their tests.
    std::optional<output_file> file;
    try {
        if (!to_standard_output) file.emplace(output);
        std::ostream& stream = file ? file->stream() : std::cout;
        ppm_writer ppm(stream, name);
        png_writer png(stream, name);
        // The cast gives both branches one type, pixel_sink&. Both writers exist, but only the
        // chosen one receives pixels.
        watched_sink watched(format == image_format::png ? static_cast<pixel_sink&>(png) : ppm, meter);
        cam.render(demo.accelerated, watched, discarded);
        // A signal after the last pixel still keeps the file from its place.
        throw_if_stop_pending();
        // Reached only after the whole picture went through with no stop pending at the check
        // above.
        if (file) file->commit();
        return {0, 0};
    } catch (const render_stopped&) {
        return stopped(meter, file, output, to_standard_output);
    } catch (const output_error& error) {
        // A write or an open cut short by a stop signal fails for that
        // reason alone.
        if (pending_stop_signal() != 0) return stopped(meter, file, output, to_standard_output);
        if (file) file->discard();
        // Ends an open live line first, or the error would be appended to it.
        meter.interrupt();
        std::cerr << program << error.what() << std::endl;
        return {1, 0};
    }
}

}  // namespace

// An explicit option wins over the name: ppm with a.png gives PPM. The comparison is exact, which
// suffices because the transform in add_to has already replaced PNG by png.
image_format format_for(const std::string& format_option, const std::string& output) {
    if (format_option == "png") return image_format::png;
    if (format_option == "ppm") return image_format::ppm;
    return ends_with_png(output) ? image_format::png : image_format::ppm;
}

// The options hold references to this object's members and fill them during parsing, so it must
// stay alive and in place until then.
CLI::App& render_command::add_to(CLI::App& tools) {
    CLI::App& render = *tools.add_subcommand(
        "render", "Render the demonstration picture: the very bytes of minipath as PPM, or the same values as PNG.");
    render.add_option("-o,--output", output,
                      "Write the picture to FILE instead of standard output (- is standard output). "
                      "The file is written whole or not at all: to a temporary file beside it, renamed "
                      "into place once complete.")
        ->type_name("FILE");
    render.add_option("-f,--format", format,
                      "ppm: plain-text PPM, as minipath writes; png: 8-bit RGB PNG with the same values. "
                      "Default: png for a FILE ending in .png, else ppm.")
        ->type_name("ppm|png")
        ->transform(CLI::IsMember({"ppm", "png"}, CLI::ignore_case).description(""));
    CLI::Option* progress = render.add_flag(
        "--progress", plain_progress,
        "Report progress as plain lines on standard error, one every three seconds "
        "(by default progress is shown only where standard error is a terminal).");
    render.add_flag("-q,--quiet", quiet, "Report no progress at all.")->excludes(progress);
    render.footer(
        "Exit status: 0 done; 1 the picture could not be written (nothing is left of a file); "
        "2 a usage error; 130 interrupted (SIGINT); 143 terminated (SIGTERM); 141 the reader of "
        "the picture or of the progress went away (SIGPIPE).");
    return render;
}

int render_command::run() {
    install_stop_signals();
    const render_result result =
        render_picture(output, format_for(format, output), style_for(plain_progress, quiet));
    // Every file and object of the render is gone by now.
    if (result.stop_signal != 0) end_by_signal(result.stop_signal);
    // Only 0 or 1 gets here, as end_by_signal does not return.
    return result.status;
}
