#pragma once
// `minipath-tools pixels [--from X Y] [--count N]`: the picture's pixels in
// render order, one a line, each with its draws, its average before
// quantisation and the values written, for people who port the renderer and
// look for the first pixel whose draws part from ours.

#include <cstdint>
#include <utility>

#include "command_line/picture_settings.h"
#include "command_line/subcommand.h"

class pixels_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }

private:
    picture_settings picture;
    std::pair<int, int> from{0, 0};  // the first pixel listed: its column, then its row
    std::uint64_t count = 0;         // as given; without --count, to the picture's end
};
