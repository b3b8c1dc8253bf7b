#pragma once
// `minipath-tools trace X Y [--sample S]`: the whole history of one pixel of
// the demonstration picture, or of the picture at the settings given, for
// people who port or check the renderer.

#include <string>

#include "command_line/picture_settings.h"
#include "command_line/subcommand.h"

class trace_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }

private:
    picture_settings picture;
    // As given: the pixel's range follows from the settings, read after them.
    std::string x_given, y_given, sample_given;
    int x = 0;
    int y = 0;
    int sample = -1;  // -1: every sample
};
