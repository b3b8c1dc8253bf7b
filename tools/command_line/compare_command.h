#pragma once
// `minipath-tools compare A [B]`: whether two PPM pictures are the same and,
// where they are not, where they first differ and by how much; without B,
// A is compared with the exact demonstration picture, rendered in memory at
// the settings given (the demonstration's by default).
// Exit status as cmp's: 0 identical, 1 different, 2 trouble.

#include <string>

#include "command_line/picture_settings.h"
#include "command_line/subcommand.h"

class compare_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 2; }

private:
    picture_settings picture;  // of the exact picture
    std::string first;         // A; "-" is standard input
    std::string second;        // B; empty: the exact picture
    std::string diff_image;    // empty: none
};
