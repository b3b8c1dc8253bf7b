#pragma once
// `minipath-tools trace X Y [--sample S]`: the whole history of one pixel of
// the demonstration picture, for people who port or check the renderer.

#include "command_line/subcommand.h"

class trace_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }

private:
    int x = 0;
    int y = 0;
    int sample = -1;  // -1: every sample
};
