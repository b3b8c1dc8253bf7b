#include "command_line/compare_command.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>

#include "command_line/picture_settings.h"
#include "command_line/progress_meter.h"
#include "files/file_source.h"
#include "files/stop_signals.h"
#include "pictures/difference_picture.h"
#include "pictures/exact_picture.h"
#include "pictures/image_compare.h"
#include "pictures/png_file.h"
#include "pictures/ppm_reader.h"
#include "render/output_error.h"

namespace {

constexpr const char* program = "minipath-tools: ";

enum status { identical = 0, different = 1, trouble = 2 };

// Without a copy, so that a report of running out of memory takes none.
const char* name_of(const std::string& path) {
    return path == "-" ? "standard input" : path.c_str();
}

// The picture in `path`, or nothing once the reason is on standard error.
std::optional<ppm_image> read_picture(const std::string& path) {
    try {
        file_source source(path);
        return read_ppm(source);
    } catch (const ppm_error& error) {
        std::cerr << program << name_of(path) << ": " << error.what() << std::endl;
    } catch (const std::bad_alloc&) {
        std::cerr << program << name_of(path) << ": not enough memory for the picture" << std::endl;
    }
    return std::nullopt;
}

ppm_image exact_picture(const picture_settings& settings) {
    // The render may take seconds: a terminal is shown how far it has come.
    const progress_style style =
        isatty(STDERR_FILENO) ? progress_style::live_line : progress_style::none;
    return render_exact_picture(settings, style, std::cerr);
}

// Writes the difference picture whole or not at all, even when a stop
// signal comes meanwhile: from here on SIGINT, SIGTERM and SIGPIPE are
// noted rather than fatal, so that its temporary file is removed before the
// process ends by the signal. Until here there is nothing to remove, and
// they end it at once. Gives whether it was written.
//
// The picture and its PNG take more memory than the two pictures compared
// (a third again, and then its compressed bytes): running out of it is
// reported as a failure to write it, with nothing allocated for the report,
// and the temporary file is gone by then, as for any failed write.
bool write_difference_picture(const ppm_image& a, const ppm_image& b, const std::string& path) {
    install_stop_signals();
    std::optional<output_error> failure;
    bool out_of_memory = false;
    try {
        write_png_file(make_difference_picture(a, b), path);
    } catch (const output_error& error) {
        failure = error;  // shares the message, allocates nothing
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    const bool failed = failure || out_of_memory;
    // A write or an open cut short by the signal fails for that reason alone.
    if (const int signal_number = pending_stop_signal(); signal_number != 0) {
        if (failed && signal_number != SIGPIPE)
            std::cerr << program << (signal_number == SIGTERM ? "terminated: " : "interrupted: ")
                      << path << " was not written" << std::endl;
        end_by_signal(signal_number);
    }
    if (!failed) return true;
    if (failure)
        std::cerr << program << failure->what() << std::endl;
    else
        std::cerr << program << "not enough memory for the difference picture; " << path
                  << " was not written" << std::endl;
    return false;
}

}  // namespace

CLI::App& compare_command::add_to(CLI::App& tools) {
    CLI::App& compare = *tools.add_subcommand("compare",
                                              "Compare two PPM pictures (P3 or P6, any maxval), or "
                                              "one with the exact demonstration picture.");
    compare.add_option("A", first, "The picture to check; - is standard input.")
        ->required()
        ->type_name("FILE");
    compare
        .add_option("B", second,
                    "The picture to compare it with; - is standard input. Without it, the exact "
                    "demonstration picture, rendered in memory (seconds), or the exact picture at "
                    "the settings below.")
        ->type_name("FILE");
    picture.add_to(compare);
    // The settings are those of the exact picture, which two files leave out.
    compare.callback([this] {
        const std::string setting = picture.first_given();
        if (!second.empty() && !setting.empty())
            throw CLI::ValidationError(setting,
                                       "sets the exact picture, which B leaves out: give A alone");
    });
    compare
        .add_option("--diff-image", diff_image,
                    "Write a PNG of where they differ: differing pixels bright red, ringed in "
                    "yellow 4 to 6 "
                    "pixels out, the rest a dimmed grey copy. Written whole or not at all.")
        ->type_name("FILE.png");
    compare.footer(
        "Prints \"identical\"; or \"different: size WxH vs WxH\"; or \"different: N pixels\", the "
        "first "
        "differing pixel (x from the left, y from the top) with both values, the largest channel "
        "difference and the PSNR. Values compare as fractions of their maxval, exactly; "
        "differences "
        "are on the scale of the maxvals' least common multiple (the maxval itself, where the two "
        "have the same). "
        "Exit status: 0 identical, 1 different, 2 trouble (a file that cannot be read or is not a "
        "PPM picture, a difference picture that cannot be written, a usage error); 130 interrupted "
        "(SIGINT), 143 terminated (SIGTERM).");
    return compare;
}

int compare_command::run() {
    if (first == "-" && second == "-") {
        std::cerr << program << "B: standard input is A already, and can be read only once"
                  << std::endl;
        return trouble;
    }
    if (diff_image == "-") {
        std::cerr << program << "--diff-image: - is not a file; standard output holds the report"
                  << std::endl;
        return trouble;
    }

    std::optional<ppm_image> a = read_picture(first);
    if (!a) return trouble;
    std::optional<ppm_image> b;
    if (second.empty()) {
        try {
            b = exact_picture(picture);
        } catch (const std::bad_alloc&) {
            std::cerr << program << "not enough memory for the exact picture" << std::endl;
            return trouble;
        }
    } else {
        b = read_picture(second);
    }
    if (!b) return trouble;

    const image_comparison result = compare_images(*a, *b);
    write_comparison(std::cout, result, *a, *b);
    int outcome = result.same_size && result.differing_pixels == 0 ? identical : different;
    // The report is out before the difference picture is made.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        std::cerr << program << "cannot write to standard output"
                  << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string())
                  << std::endl;
        outcome = trouble;
    }

    if (diff_image.empty()) return outcome;
    if (!result.same_size) {
        std::cerr << program << diff_image << " is not written: the pictures' sizes differ"
                  << std::endl;
        return outcome;
    }
    if (!write_difference_picture(*a, *b, diff_image)) outcome = trouble;
    return outcome;
}
