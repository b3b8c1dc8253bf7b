#pragma once
// `minipath-tools draws [--from K] [--count N] [--seed K]`: the program's random
// sequence, one draw a line, for people who port the renderer and check
// their random numbers first.

#include <cstdint>

#include "command_line/subcommand.h"

class draws_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 1; }

    // The bounds of --from and --count. The copy of rand steps over some two
    // billion values a second, so the farthest start is seconds away; rand
    // itself, where it is the source, takes a minute or so to get there.
    static constexpr std::int64_t max_from = 10'000'000'000;
    static constexpr std::int64_t max_count = 10'000'000;

private:
    std::uint64_t from = 0;
    std::uint64_t count = 20;
    std::int64_t seed = 0;  // 0: the program's own sequence
};
