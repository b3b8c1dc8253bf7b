#pragma once
// `minipath-tools render`: the demonstration picture, the very bytes that
// minipath writes, as PPM or PNG, to standard output or safely to a file,
// with progress on standard error.

#include <string>

#include "subcommand.h"

enum class image_format { ppm, png };

// The format given by --format ("ppm" or "png"), or, when none is given,
// the one the output's name asks for: PNG for a name ending in ".png" in
// any case, PPM for every other name and for standard output.
image_format format_for(const std::string& format_option, const std::string& output);

class render_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;

private:
    std::string output;  // empty or "-": standard output
    std::string format;  // empty: from the output's name
    bool plain_progress = false;
    bool quiet = false;
};
