#pragma once
// `minipath-tools scene`: the demonstration scene as built, one object a
// line, with the draws that made each, for people who port the renderer and
// check their scene before any pixel.

#include "command_line/subcommand.h"

class scene_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }
};
