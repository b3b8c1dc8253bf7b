// minipath-tools: the companion of minipath, with subcommands. minipath
// itself keeps its contract (no arguments, the PPM on standard output); what
// users expect beyond it (options, files, PNG, progress) comes here.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "command_line/compare_command.h"
#include "command_line/diff_trace_command.h"
#include "command_line/draws_command.h"
#include "command_line/pixels_command.h"
#include "command_line/render_command.h"
#include "command_line/scene_command.h"
#include "command_line/subcommand.h"
#include "command_line/trace_command.h"

namespace {

constexpr const char* name = "minipath-tools";

// One line saying what is wrong, then the usage of the (sub)command whose
// options were being read, on standard error.
void report_usage_error(const CLI::App& tools, const CLI::ParseError& error) {
    const CLI::App* current = &tools;
    std::string path = name;
    for (auto selected = current->get_subcommands(); !selected.empty();
         selected = current->get_subcommands()) {
        current = selected.front();
        path += " " + current->get_name();
    }

    // An argument left over where the subcommand should be is what is
    // wrong, rather than the subcommand that is missing because of it.
    std::string what = error.what();
    const std::vector<std::string> left = tools.remaining();
    if (current == &tools && !left.empty()) {
        const bool option = !left.front().empty() && left.front()[0] == '-';
        what = (option ? "unknown option: " : "unknown subcommand: ") + left.front();
    }
    for (char& c : what)
        if (c == '\n') c = ' ';
    std::cerr << name << ": " << what << '\n'
              << CLI::Formatter().make_usage(current, path) << "Run '" << path
              << " --help' for more information." << std::endl;
}

// CLI11's --help puts an option's description on the line below it where
// the left column (the names, the value's type, "Excludes: ...") fills the
// column's width. The column is made as wide as the widest left column of
// the command and every subcommand, two spaces more, so that every
// description starts beside its option, and at the same place in every
// subcommand's help.
void fit_help_columns(CLI::App& tools) {
    const auto formatter = std::make_shared<CLI::Formatter>();
    std::size_t widest = formatter->get_column_width();
    const auto fit = [&formatter, &widest](const CLI::App& app) {
        for (const CLI::Option* option : app.get_options()) {
            const bool positional = !option->nonpositional();
            const std::string left = formatter->make_option_name(option, positional) +
                                     formatter->make_option_opts(option);
            widest = std::max(widest, left.size() + 4);  // two spaces before it, two after
        }
    };
    fit(tools);
    const std::vector<CLI::App*> commands = tools.get_subcommands({});
    for (const CLI::App* command : commands) {
        fit(*command);
        widest = std::max(widest, command->get_display_name(true).size() + 4);
    }
    formatter->column_width(widest);
    tools.formatter(formatter);
    for (CLI::App* command : commands) command->formatter(formatter);
}

int run_tools(int argc, char** argv) {
    CLI::App tools(
        "The companion of minipath: its demonstration picture with the options, formats and "
        "progress that a user expects.",
        name);
    tools.set_version_flag("--version", std::string(name) + " " + MINIPATH_VERSION);
    tools.require_subcommand(1);

    std::vector<std::unique_ptr<subcommand>> commands;
    commands.push_back(std::make_unique<render_command>());
    commands.push_back(std::make_unique<trace_command>());
    commands.push_back(std::make_unique<compare_command>());
    commands.push_back(std::make_unique<scene_command>());
    commands.push_back(std::make_unique<draws_command>());
    commands.push_back(std::make_unique<pixels_command>());
    commands.push_back(std::make_unique<diff_trace_command>());
    std::vector<std::pair<const CLI::App*, subcommand*>> added;
    added.reserve(commands.size());
    for (const auto& command : commands) added.emplace_back(&command->add_to(tools), command.get());
    fit_help_columns(tools);

    try {
        tools.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end the parse this way too, with status 0.
        if (error.get_exit_code() == 0) return tools.exit(error);
        report_usage_error(tools, error);
        return 2;
    }
    for (const auto& [app, command] : added)
        if (app->parsed()) return run_reporting_failure(*command);
    return 2;  // require_subcommand leaves no way here
}

}  // namespace

int main(int argc, char** argv) {
    // What fails before a subcommand runs (memory for the command line, its
    // parse) ends with 2, the status that every subcommand's --help gives a
    // failure of the command line. Caught here, it unwinds like any other.
    return run_reporting_failure([argc, argv] { return run_tools(argc, argv); }, 2);
}
