/*
 * Adds the compare subcommand and runs its exact comparison. Parsing fills the members that
 * add_to() binds, and its callback then refuses options that do not go together, so run() starts
 * from a consistent set. run() hands over to run_statistical() where that is asked for; otherwise
 * it reads A, takes B from a file or from a render in memory, and reports either differing sizes
 * or the result of compare_images(). The report is flushed before a difference picture is tried.
 * Helpers print their own reason on standard error, and their callers only turn the failure into
 * status 2.
 */
#include "command_line/compare_command.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <system_error>

#include "command_line/picture_settings.h"
#include "command_line/progress_meter.h"
#include "command_line/render_command.h"
#include "command_line/report_picture.h"
#include "command_line/whole_number.h"
#include "files/file_source.h"
#include "files/stop_signals.h"
#include "pictures/difference_picture.h"
#include "pictures/exact_picture.h"
#include "pictures/image_compare.h"
#include "pictures/picture_error.h"
#include "pictures/picture_reader.h"
#include "pictures/png_file.h"
#include "pictures/ppm_file.h"
#include "render/output_error.h"

namespace {

constexpr const char* program = "minipath-tools: ";

// Unscoped, so that the values convert to the int that run() returns; trouble equals what
// failure_status() gives.
enum status { identical = 0, different = 1, trouble = 2 };

// Without a copy, so that a report of running out of memory takes none.
const char* name_of(const std::string& path) {
    // The pointer is into `path` itself, so it holds only while that string lives unchanged.
    return path == "-" ? "standard input" : path.c_str();
}

}  // namespace

std::optional<ppm_image> compare_command::read_named_picture(const std::string& path) {
    try {
        file_source source(path);
        return read_picture(source);
    } catch (const picture_error& error) {
        std::cerr << program << name_of(path) << ": " << error.what() << std::endl;
    } catch (const std::bad_alloc&) {
        std::cerr << program << name_of(path) << ": not enough memory for the picture" << std::endl;
    }
    // Reached from the handlers alone, since the try block returns the picture.
    return std::nullopt;
}

// After false the sink may hold part of a picture, so callers must not use what it has gathered:
// run() takes the picture only after true.
bool compare_command::render_exact_into(pixel_sink& sink) const {
    // The render may take seconds: a terminal is shown how far it has come.
    const progress_style style =
        isatty(STDERR_FILENO) ? progress_style::live_line : progress_style::none;
    // The call needs its leading ::, because inside this class the plain name finds this member,
    // which hides the free function of the same name.
    try {
        ::render_exact_into(sink, picture, threads_for(threads), style, std::cerr);
        return true;
    } catch (const std::bad_alloc&) {
        std::cerr << program << "not enough memory for the exact picture" << std::endl;
    } catch (const std::system_error& error) {
        std::cerr << program << "cannot start the render's threads: " << error.code().message()
                  << std::endl;
    }
    return false;
}

// The options are bound to this object's members by reference, so the object must stay alive, and
// in place, until the command line has been parsed. The subcommand itself belongs to `tools`.
CLI::App& compare_command::add_to(CLI::App& tools) {
    CLI::App& compare = *tools.add_subcommand(
        "compare",
        "Compare two pictures, each PPM (P3 or P6, any maxval) or PNG (8 or 16 bits), or one with "
        "the exact demonstration picture.");
    compare
        .add_option("A", first,
                    "The picture to check; - is standard input. PPM or PNG, as its first bytes "
                    "say, whatever its name.")
        ->required()
        ->type_name("FILE");
    compare
        .add_option("B", second,
                    "The picture to compare it with; - is standard input. Without it, the exact "
                    "demonstration picture, rendered in memory, or the exact picture at "
                    "the settings below.")
        ->type_name("FILE");
    // A vector takes the file names that remain after A and B, so MORE can be filled only where B
    // is given too. The callback's check of B alone relies on this.
    compare
        .add_option("MORE", more,
                    "With --statistical, more pictures of theirs, each from its own random "
                    "numbers.")
        ->type_name("FILE");
    // The pointer is kept so that the callback can name the option in its message.
    CLI::Option* const statistical_option = compare.add_flag(
        "--statistical", statistical,
        "Whether A (and B and MORE, all pictures of another renderer at the settings below, each "
        "from its own random numbers) and the exact picture at those settings converge to the "
        "same image, by a test of every region against the spread of our pixels' samples; "
        "their own spread is taken from them where there are two pictures or more. Needs 2 "
        "samples a pixel or more with one picture.");
    CLI::Option* const significance_option =
        compare
            .add_option("--significance", significance,
                        "With --statistical, the chance of reporting a difference where there is "
                        "none, for the whole comparison, from 1e-12 to 0.5; by default 0.001.")
            ->type_name("P")
            ->check(CLI::Validator(
                [](std::string& text) {
                    // strtod leaves `end` at the first character that it did not use. For "0.05x"
                    // that is the x, so the text is refused; for "abc" it is the start, which
                    // means no number at all.
                    const char* const start = text.c_str();
                    char* end = nullptr;
                    const double value = std::strtod(start, &end);
                    // The range is tested in its negated form so that "nan" is refused: each
                    // comparison with a NaN is false, and the negation makes that an error.
                    // "1e-13" reads well but falls below the range.
                    if (end == start || *end != '\0' || !(value >= 1e-12 && value <= 0.5))
                        return "'" + text + "' is not a number from 1e-12 to 0.5";
                    // For a validator, an empty string means that the value is accepted; other
                    // text is the error shown.
                    return std::string();
                },
                ""));
    // The picture's settings become options of this same subcommand, and `picture` remembers which
    // were given, for the callback.
    picture.add_to(compare);
    CLI::Option* const threads_option =
        compare
            .add_option("--threads", threads,
                        "Render the exact picture on N threads, as render does; 0, the default, is "
                        "one for each core that this process may run on, up to " +
                            std::to_string(max_render_threads) +
                            ". Every N gives the same picture.")
            ->type_name("N")
            ->transform(whole_number_from(0, max_render_threads));
    // The settings are those of the exact picture, which two files leave out.
    CLI::Option* diff_option =
        compare
            .add_option(
                "--diff-image", diff_image,
                "Write a picture of where they differ, its format from FILE's name as "
                "render -o takes it (PNG for .png, raw PPM for .ppm, .pnm or no extension; any "
                "other is refused): each differing pixel coloured by the size of its largest "
                "channel "
                "difference, from blue (a step of 255) through cyan, green and orange to red "
                "(more than half the scale), ringed in yellow 4 to 6 pixels out, the rest a "
                "dimmed grey copy. With --statistical, the regions that differ instead, in "
                "yellow, orange or red by their significance. Written whole or not at all.")
            ->type_name("FILE")
            ->check(CLI::Validator(
                [](std::string& name) {
                    // Tested ahead of the format, since a name without an extension counts as a
                    // PPM file and "-" has none.
                    if (name == "-")
                        return std::string("- is not a file; standard output holds the report");
                    if (!format_named_by(name)) return "'" + name + "' is not a .ppm or .png name";
                    return std::string();
                },
                ""));
    // Runs once the subcommand's options are parsed, for the rules that involve several options
    // and that no single validator can see. The option pointers are captured by value, as the
    // local variables are gone by then; the options belong to the subcommand.
    compare.callback([this, threads_option, diff_option, statistical_option, significance_option] {
        // An empty diff_image later means that no picture was asked for, so an empty name given on
        // purpose would otherwise be passed over in silence.
        if (diff_option->count() > 0 && diff_image.empty())
            throw CLI::ValidationError("--diff-image", "the name is empty: give a file");
        if (statistical) {
            // The test needs a spread from somewhere: from our samples, at 2 or more a pixel, or
            // from two or more of their pictures. With 1 sample, A alone is refused, while A and B
            // pass.
            if (picture.samples_per_pixel < 2 && second.empty())
                throw CLI::ValidationError(
                    statistical_option->get_name(),
                    "one sample a pixel and one picture leave no variance to test by: give 2 "
                    "samples a pixel or more, or two pictures or more");
            // The checks below are for the exact comparison only. Here the settings describe our
            // picture however many files are given, so they do not conflict with B.
            return;
        }
        if (!more.empty())
            throw CLI::ValidationError("MORE",
                                       "compares with --statistical only: give A and B at most");
        if (significance_option->count() > 0)
            throw CLI::ValidationError(significance_option->get_name(),
                                       "is the significance of --statistical, which is not given");
        // Finds one option to name in the message: a picture setting if one was given, else
        // --threads. With B from a file nothing is rendered, and the option would have no effect.
        std::string setting = picture.first_given();
        if (setting.empty() && threads_option->count() > 0) setting = threads_option->get_name();
        if (!second.empty() && !setting.empty())
            throw CLI::ValidationError(setting,
                                       "sets the exact picture, which B leaves out: give A alone");
    });
    compare.footer(
        "Prints \"identical\"; or \"different: size WxH vs WxH\"; or \"different: N pixels\", the "
        "first differing pixel (x from the left, y from the top) with both values, the largest "
        "channel difference (of the scale, and in per cent), the PSNR and a histogram of the "
        "differing channels by the size of their difference (1, 2-3, 4-7, ...). Values compare "
        "as fractions of their maxval, exactly; differences are on the scale of the maxvals' "
        "least common multiple (the maxval itself, where the two have the same). A PNG's maxval "
        "is 65535 at 16 bits, else 255; a palette or grey is read as the RGB it stands for, and "
        "alpha is left out. Without B, the size is checked before the render: a picture of "
        "another size is different at once. "
        "Exit status: 0 identical, 1 different, 2 trouble (a file that cannot be read or is not a "
        "PPM or PNG picture, a difference picture that cannot be written, a usage error); 130 "
        "interrupted (SIGINT), 143 terminated (SIGTERM). "
        "With --statistical, prints \"consistent: ...\" or \"differs: N regions of M ...\", the "
        "tests made, each channel's mean difference with its interval, and the regions that "
        "differ most (x and y ranges, each channel's mean difference, the p of the strongest "
        "channel alone and for the number of tests); --diff-image then draws the regions that "
        "differ, from yellow through orange to red by their significance, over a dimmed grey "
        "copy of A. Their pictures must be 8-bit (maxval 255) and of the settings' size. "
        "Exit status: 0 consistent, 1 differs, 2 trouble (a file that cannot be read, a picture "
        "of another size or maxval, a usage error).");
    return compare;
}

int compare_command::run() {
    if (statistical) return run_statistical();
    if (first == "-" && second == "-") {
        std::cerr << program << "B: standard input is A already, and can be read only once"
                  << std::endl;
        return trouble;
    }

    // A is read before B is obtained, so that an unreadable A costs no render.
    const std::optional<ppm_image> a = read_named_picture(first);
    if (!a) return trouble;
    std::optional<ppm_image> b;
    if (second.empty()) {
        // The exact picture's size is known before it is rendered: a
        // picture of another size needs no render to be found different.
        const camera cam = picture.initialized_camera();
        const auto width = static_cast<std::size_t>(cam.image_width);
        const auto height = static_cast<std::size_t>(cam.image_height);
        if (a->width != width || a->height != height)
            return report_sizes_differ(a->width, a->height, width, height);
        picture_sink exact;
        // A failed render leaves `b` empty, so the check below serves both ways of getting B.
        if (render_exact_into(exact)) b = exact.take();
    } else {
        b = read_named_picture(second);
    }
    if (!b) return trouble;
    // Decides only for a B read from a file: a rendered one has already had its size compared
    // above.
    if (a->width != b->width || a->height != b->height)
        return report_sizes_differ(a->width, a->height, b->width, b->height);

    const image_comparison result = compare_images(*a, *b);
    write_comparison(std::cout, result, *a, *b);
    // Past the size check, the count of differing pixels alone decides: 0 gives status 0, and a
    // single one gives 1.
    int outcome = result.differing_pixels == 0 ? identical : different;
    // A report that did not get out outranks the result, so that a script never sees 0 or 1
    // without the text to go with it.
    if (!report_written()) outcome = trouble;
    if (diff_image.empty()) return outcome;
    // Handed over as a function, so the picture is not made here but when write_report_picture()
    // calls for it. It captures by reference, which holds because the call ends before `a` and `b`
    // do.
    const auto make = [&] { return make_difference_picture(*a, *b); };
    // Tried even where the pictures are identical or the report failed; a failure here turns a 0
    // or 1 into 2.
    if (!write_report_picture(make, diff_image, "the difference picture")) outcome = trouble;
    return outcome;
}

// The report is out before any difference picture is made.
bool compare_command::report_written() const {
    // Cleared first, because a stream says only that it failed. If it had failed earlier, the
    // flush may make no system call, and errno stays 0: the message then gives no reason rather
    // than a stale one.
    errno = 0;
    // Without the flush, text still in the buffer could fail to be written at exit, after the
    // status had been chosen.
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << program << "cannot write to standard output"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string())
              << std::endl;
    return false;
}

int compare_command::report_sizes_differ(std::size_t width_a, std::size_t height_a,
                                         std::size_t width_b, std::size_t height_b) const {
    write_size_difference(std::cout, width_a, height_a, width_b, height_b);
    // The status rests on the report alone: a difference picture that was asked for but cannot be
    // drawn is mentioned, and the status stays 1.
    const int outcome = report_written() ? different : trouble;
    if (!diff_image.empty())
        std::cerr << program << diff_image << " is not written: the pictures' sizes differ"
                  << std::endl;
    return outcome;
}
