#pragma once
// One subcommand of minipath-tools: what it adds to the command line, and
// what it does once the command line is parsed. Each lives in files of its
// own, and main lists them.

#include <CLI/CLI.hpp>

class subcommand {
public:
    virtual ~subcommand() = default;

    // Adds the subcommand with its description and options to `tools`,
    // bound to this object, and returns it.
    virtual CLI::App& add_to(CLI::App& tools) = 0;

    // Runs it with the options parsed; returns the exit status.
    virtual int run() = 0;
};
