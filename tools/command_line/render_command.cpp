#include "command_line/render_command.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "command_line/demonstration.h"
#include "command_line/picture_settings.h"
#include "command_line/progress_meter.h"
#include "command_line/whole_number.h"
#include "files/output_file.h"
#include "files/stop_signals.h"
#include "files/watched_sink.h"
#include "pictures/png_writer.h"
#include "render/camera.h"
#include "render/output_error.h"
#include "render/parallel_render.h"
#include "render/ppm_writer.h"

namespace {

constexpr const char* program = "minipath-tools: ";

struct render_result {
    int status;
    int stop_signal;  // nonzero: end the process by this signal
};

std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool is_standard_output(const std::string& output) { return output.empty() || output == "-"; }

progress_style style_for(bool plain_progress, bool quiet) {
    if (quiet) return progress_style::none;
    if (plain_progress) return progress_style::plain_lines;
    return isatty(STDERR_FILENO) ? progress_style::live_line : progress_style::none;
}

// After a stop signal: what was not finished is removed and the user told
// so, except after SIGPIPE, which ends a program silently, as for minipath.
// `file` is empty for standard output, and for a file that was still being
// opened (a named pipe that no reader had opened yet).
render_result stopped(progress_meter& meter, std::optional<output_file>& file,
                      const std::string& output, bool to_standard_output) {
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
        const std::string temporary = file->temporary_path();
        const int removal = file->discard();
        message += output + " was not written";
        if (removal == 0) {
            message += "; its temporary file is removed";
        } else {
            message +=
                "; cannot remove its temporary file " + temporary + ": " + std::strerror(removal);
        }
    }
    std::cerr << program << message << std::endl;
    return {128 + signal_number, signal_number};
}

// Keeps the stop signals away from the threads that the render starts, so
// that they reach the main thread, which alone writes: a write or an open
// blocked there is then cut short (see files/stop_signals.h) rather than left to
// finish. The signals are blocked here from construction until the picture
// begins, which is after the render has started its threads, and those
// threads keep the mask they started with. A signal that comes meanwhile
// waits, and is taken when begin unblocks it.
class signals_to_main_thread final : public pixel_sink {
public:
    explicit signals_to_main_thread(pixel_sink& writer) : inner(writer) {
        sigset_t stop;
        sigemptyset(&stop);
        for (const int signal_number : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&stop, signal_number);
        held = pthread_sigmask(SIG_BLOCK, &stop, &before) == 0;
    }
    ~signals_to_main_thread() override { release(); }
    signals_to_main_thread(const signals_to_main_thread&) = delete;
    signals_to_main_thread& operator=(const signals_to_main_thread&) = delete;

    void begin(int width, int height) override {
        release();
        inner.begin(width, height);
    }
    void pixel(const vec3& average) override { inner.pixel(average); }
    void end() override { inner.end(); }

private:
    void release() {
        if (held) pthread_sigmask(SIG_SETMASK, &before, nullptr);
        held = false;
    }

    pixel_sink& inner;
    sigset_t before{};
    bool held = false;
};

render_result render_picture(const picture_settings& picture, const std::string& output,
                             image_format format, progress_style style, int threads,
                             bool with_stats) {
    demonstration demo(picture);
    camera& cam = demo.cam;

    progress_meter meter(style, std::cerr, cam.samples_per_pixel);
    // The library's own progress text, which this command replaces.
    std::ostream discarded(nullptr);

    const bool to_standard_output = is_standard_output(output);
    const std::string name = to_standard_output ? "standard output" : output;
    std::optional<output_file> file;
    try {
        if (!to_standard_output) file.emplace(output);
        std::ostream& stream = file ? file->stream() : std::cout;
        ppm_writer ppm(stream, name);
        png_writer png(stream, name);
        watched_sink watched(format == image_format::png ? static_cast<pixel_sink&>(png) : ppm,
                             meter);
        signals_to_main_thread sink(watched);
        parallel_settings settings;
        settings.threads = threads;
        settings.timed = with_stats;
        const parallel_stats stats =
            render_in_parallel(cam, demo.accelerated, sink, discarded, settings);
        if (with_stats) write_stats(std::cerr, stats, threads, cam.samples_per_pixel);
        // A signal after the last pixel (a reader of the figures that went
        // away among them) still keeps the file from its place.
        throw_if_stop_pending();
        if (file) file->commit();
        return {0, 0};
    } catch (const render_stopped&) {
        return stopped(meter, file, output, to_standard_output);
    } catch (const output_error& error) {
        // A write or an open cut short by a stop signal fails for that
        // reason alone.
        if (pending_stop_signal() != 0) return stopped(meter, file, output, to_standard_output);
        if (file) file->discard();
        meter.interrupt();
        std::cerr << program << error.what() << std::endl;
        return {1, 0};
    } catch (const std::bad_alloc&) {
        // From any thread of the render, every one joined by now; the
        // report allocates nothing.
        if (file) file->discard();
        meter.interrupt();
        std::cerr << program << "not enough memory for the render";
        if (file) std::cerr << "; " << output << " was not written";
        std::cerr << std::endl;
        return {1, 0};
    } catch (const std::system_error& error) {
        // The render's threads could not be started; those that were are
        // joined by now.
        if (file) file->discard();
        meter.interrupt();
        std::cerr << program << "cannot start the render's threads: " << error.code().message()
                  << std::endl;
        return {1, 0};
    } catch (const std::exception& error) {
        // Any other failure of a thread of the render: every thread is
        // joined by now.
        if (file) file->discard();
        meter.interrupt();
        std::cerr << program << "the render failed: " << error.what() << std::endl;
        return {1, 0};
    }
}

}  // namespace

std::optional<image_format> format_named_by(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    const std::size_t part = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot <= part) return image_format::ppm;
    const std::string extension = lower_case(output.substr(dot + 1));
    if (extension == "png") return image_format::png;
    if (extension == "ppm" || extension == "pnm" || extension.empty()) return image_format::ppm;
    return std::nullopt;
}

image_format format_for(const std::string& format_option, const std::string& output) {
    if (format_option == "png") return image_format::png;
    if (format_option == "ppm") return image_format::ppm;
    return format_named_by(output).value_or(image_format::ppm);
}

int cores_available() {
    // The kernel's mask may be larger than a cpu_set_t (more than
    // CPU_SETSIZE CPUs), which sched_getaffinity refuses with EINVAL: then
    // a larger one is asked for.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 20); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(
            CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0)
            return std::max(CPU_COUNT_S(size, set.get()), 1);
        if (errno != EINVAL) break;
    }
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

int threads_for(int option) {
    return option == 0 ? std::min(cores_available(), max_render_threads) : option;
}

void write_stats(std::ostream& out, const parallel_stats& stats, int threads,
                 int samples_per_pixel) {
    char line[160];
    if (threads <= 1) {
        out << "threads: 1 (no helpers: the main thread traced every sample)\n"
            << "samples: " << stats.samples << std::endl;
        return;
    }
    const int helpers = threads - 1;
    out << "threads: " << threads << " (" << helpers
        << (helpers == 1 ? " helper)\n" : " helpers)\n");
    const double samples = static_cast<double>(stats.samples);
    std::snprintf(line, sizeof line, "samples taken ready-made: %.1f%% of %llu\n",
                  stats.samples == 0 ? 0.0 : 100.0 * static_cast<double>(stats.reused) / samples,
                  static_cast<unsigned long long>(stats.samples));
    out << line;
    std::snprintf(line, sizeof line, "helper traces per picture sample: %.2f\n",
                  stats.samples == 0 ? 0.0 : static_cast<double>(stats.helper_samples) / samples);
    out << line;
    const std::uint64_t own = stats.samples - stats.reused;
    std::snprintf(line, sizeof line, "main thread's own samples per pixel: %.2f\n",
                  samples_per_pixel <= 0 || stats.samples == 0
                      ? 0.0
                      : static_cast<double>(own) * samples_per_pixel / samples);
    out << line;
    if (stats.chain_seconds > 0) {
        std::snprintf(
            line, sizeof line,
            "main thread's time: %.2f s: its own samples %.2f s, the rest (helpers' results, "
            "adding, writing) %.2f s\n",
            stats.chain_seconds, stats.chain_tracing_seconds,
            stats.chain_seconds - stats.chain_tracing_seconds);
        out << line;
        if (own > 0) {
            std::snprintf(line, sizeof line, "main thread's time per sample of its own: %.1f ns\n",
                          stats.chain_tracing_seconds * 1e9 / static_cast<double>(own));
            out << line;
        }
        if (stats.helper_samples > 0) {
            std::snprintf(line, sizeof line, "helpers' time per sample traced: %.1f ns\n",
                          stats.helper_seconds * 1e9 / static_cast<double>(stats.helper_samples));
            out << line;
        }
    }
    const double whole_samples = static_cast<double>(stats.whole_pixels) *
                                 static_cast<double>(std::max(samples_per_pixel, 0));
    if (whole_samples == 0) {
        out << "main thread's time per sample in pixels taken whole: no pixel was taken whole"
            << std::endl;
        return;
    }
    std::snprintf(line, sizeof line, "main thread's time per sample in pixels taken whole: %.1f ns",
                  stats.whole_pixel_seconds * 1e9 / whole_samples);
    out << line << std::endl;
}

CLI::App& render_command::add_to(CLI::App& tools) {
    CLI::App& render = *tools.add_subcommand("render",
                                             "Render the demonstration picture: the very bytes of "
                                             "minipath as PPM, or the same values as PNG; with "
                                             "--width, --samples-per-pixel or --bounces, the same "
                                             "scene's picture at those settings.");
    CLI::Option* output_option =
        render
            .add_option(
                "-o,--output", output,
                "Write the picture to FILE instead of standard output (- is standard output). "
                "The file is written whole or not at all: to a temporary file beside it, renamed "
                "into place once complete.")
            ->type_name("FILE");
    CLI::Option* format_option =
        render
            .add_option("-f,--format", format,
                        "ppm: plain-text PPM, as minipath writes; png: 8-bit RGB PNG with the same "
                        "values. Default: png for a FILE ending in .png, ppm for .ppm, .pnm or no "
                        "extension; a FILE with any other extension needs --format. A PNG is not "
                        "written to a terminal.")
            ->type_name("ppm|png")
            ->transform(CLI::IsMember({"ppm", "png"}, CLI::ignore_case).description(""));
    // The output and its format are checked together once both are read, so
    // that a name the format cannot come from is refused before any render.
    render.callback([this, output_option, format_option] {
        if (output_option->count() > 0 && output.empty())
            throw CLI::ValidationError("--output",
                                       "the name is empty: give a file, or - for standard output");
        if (format_option->count() == 0 && !format_named_by(output))
            throw CLI::ValidationError("--output", "'" + output +
                                                       "' is not a .ppm or .png name: give "
                                                       "--format ppm or png to write it as one");
        // As compressors refuse to: binary bytes would garble the terminal.
        if (format_for(format, output) == image_format::png && is_standard_output(output) &&
            isatty(STDOUT_FILENO))
            throw CLI::ValidationError("--format",
                                       "a PNG is not written to a terminal: redirect "
                                       "standard output, or give -o FILE");
    });
    picture.add_to(render);
    picture.add_seed_to(render);
    CLI::Option* progress =
        render.add_flag("--progress", plain_progress,
                        "Report progress as plain lines on standard error, one every three seconds "
                        "(by default progress is shown only where standard error is a terminal).");
    render.add_flag("-q,--quiet", quiet, "Report no progress at all.")->excludes(progress);
    render
        .add_option(
            "--threads", threads,
            "Trace on N threads, the main one included; 0, the default, is one for each core "
            "that this process may run on (its CPU affinity, as taskset sets it), up to " +
                std::to_string(max_render_threads) +
                ". 1 renders as minipath does, on one thread. Every N writes the same bytes.")
        ->type_name("N")
        ->transform(whole_number_from(0, max_render_threads));
    render.add_flag(
        "--stats", stats,
        "Once the picture is done, print on standard error how the threads shared the work: the "
        "threads (the main thread and its helpers); the share of the picture's samples that the "
        "main thread took ready-made from the helpers rather than tracing them itself; the samples "
        "that the helpers traced, taken or not, per sample of the picture; the samples a pixel "
        "that the main thread traced itself; its time, and how much of it went to the stretches "
        "of samples it traced itself (with its looks for helpers' results between them); its "
        "time per sample of its own, and the helpers' per sample they traced; and its time per "
        "sample in the pixels whose every sample it took ready-made, which is what taking a "
        "sample costs it. With one thread, only the threads and the samples.");
    render.footer(
        "Exit status: 0 done; 1 the picture could not be written, or not made for want of memory "
        "(nothing is left of a file); "
        "2 a usage error; 130 interrupted (SIGINT); 143 terminated (SIGTERM); 141 the reader of "
        "the picture or of the progress went away (SIGPIPE).");
    return render;
}

int render_command::run() {
    install_stop_signals();
    const render_result result =
        render_picture(picture, output, format_for(format, output),
                       style_for(plain_progress, quiet), threads_for(threads), stats);
    // Every file and object of the render is gone by now.
    if (result.stop_signal != 0) end_by_signal(result.stop_signal);
    return result.status;
}
