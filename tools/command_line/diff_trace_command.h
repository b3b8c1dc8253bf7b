#pragma once
// `minipath-tools diff-trace A B`: whether two listings (a trace, the scene,
// the draws, or any listing in their manner) are the same by value, every
// number compared as the number it names however it is written, and where
// they are not, the first line, event and field that differ, with both
// values (docs/diff-trace.md). Exit status as diff's: 0 the same, 1
// different, 2 trouble.

#include <string>

#include "command_line/subcommand.h"

class diff_trace_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 2; }

private:
    std::string first;   // A; "-" is standard input
    std::string second;  // B; likewise, when A is not
};
