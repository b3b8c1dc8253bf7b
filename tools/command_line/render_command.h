#pragma once
// `minipath-tools render`: the demonstration picture, the very bytes that
// minipath writes, as PPM or PNG, to standard output or safely to a file,
// with progress on standard error, on as many threads as asked.

#include <optional>
#include <ostream>
#include <string>

#include "command_line/picture_settings.h"
#include "command_line/subcommand.h"
#include "render/parallel_render.h"

enum class image_format { ppm, png };

// The format that the output's name asks for, by its extension (what
// follows the last dot of its last part, unless that dot begins the part),
// in any case: PNG for ".png", PPM for ".ppm" and ".pnm", and PPM for a name
// without one (standard output, a device, a pipe). Nothing for any other
// extension, a format that render does not write.
std::optional<image_format> format_named_by(const std::string& output);

// The format given by --format ("ppm" or "png"), or, when none is given,
// the one the output's name asks for, PPM where it asks for none that
// render writes (the command line refuses such a name without --format).
image_format format_for(const std::string& format_option, const std::string& output);

// The cores that this process may run on: the CPUs of its affinity mask
// (as taskset or a container's cpuset leaves it), not all the machine's.
int cores_available();

// The most threads that --threads takes, and the most that its default
// gives. More would find no work: the helpers work at most a few hundred
// pixels ahead of the main thread.
constexpr int max_render_threads = 1024;

// The threads that --threads N asks for: N itself, or for 0 one for each
// core that this process may run on, up to max_render_threads.
int threads_for(int option);

// What --stats prints once the picture is done, a figure a line: how many
// threads traced, and, with helpers, how much of their work the main thread
// took and what taking it cost.
void write_stats(std::ostream& out, const parallel_stats& stats, int threads,
                 int samples_per_pixel);

class render_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }

private:
    picture_settings picture;
    std::string output;  // empty or "-": standard output
    std::string format;  // empty: from the output's name
    bool plain_progress = false;
    bool quiet = false;
    int threads = 0;  // 0: cores_available()
    bool stats = false;
};
