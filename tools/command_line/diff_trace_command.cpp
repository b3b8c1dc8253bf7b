/*
 * Compares two listings by value and reports the first difference. run() opens both files, wraps
 * each in a line reader and lets listing::compare_listings() write into a string, which goes to
 * standard output only after the comparison has ended without an error. A failure to open, read or
 * write is told on standard error and gives status 2.
 */
#include "command_line/diff_trace_command.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "command_line/format_documents.h"
#include "files/file_source.h"
#include "files/line_reader.h"
#include "listings/listing_difference.h"

namespace {

constexpr const char* program = "minipath-tools: ";

enum status { same = 0, different = 1, trouble = 2 };

std::string name_of(const std::string& path) { return path == "-" ? "standard input" : path; }

// The file at `path` opened, or nothing once the reason is on standard error.
std::optional<file_source> open_listing(const std::string& path) {
    try {
        // Built in place inside the optional that is returned, so the open file is neither copied
        // nor moved.
        return std::optional<file_source>(std::in_place, path);
    } catch (const std::runtime_error& error) {
        std::cerr << program << name_of(path) << ": " << error.what() << std::endl;
    }
    return std::nullopt;
}

}  // namespace

CLI::App& diff_trace_command::add_to(CLI::App& tools) {
    CLI::App& diff_trace = *tools.add_subcommand(
        "diff-trace",
        "Compare two listings (trace, scene, draws, or any in their manner) by value: every "
        "number as the number it names, in shortest decimal, %a or any language's spelling, "
        "doubles by their bits. Names the first line that differs, its event and its field, with "
        "both values and their distance in units in the last place.");
    diff_trace.add_option("A", first, "The first listing; - is standard input.")
        ->required()
        ->type_name("FILE");
    diff_trace.add_option("B", second, "The second listing; - is standard input.")
        ->required()
        ->type_name("FILE");
    diff_trace.footer(
        "How numbers and fields are read, and the report: " + format_document("diff-trace.md") +
        "\nPrints \"the same: N lines\", or the first difference: \"line L, EVENT: FIELD "
        "differs\", "
        "then A's and B's values in shortest decimal and %a and their distance in ulps, or, where "
        "the words themselves differ, both lines. Exit status: 0 the same, 1 different, 2 trouble "
        "(a file that cannot be read, a usage error).");
    return diff_trace;
}

int diff_trace_command::run() {
    // Only "-" is checked: one file named twice is simply opened twice.
    if (first == "-" && second == "-") {
        std::cerr << program << "B: standard input is A already, and can be read only once"
                  << std::endl;
        return trouble;
    }
    // A is opened before B, so where neither can be opened only A's reason is printed.
    std::optional<file_source> source_a = open_listing(first);
    if (!source_a) return trouble;
    std::optional<file_source> source_b = open_listing(second);
    if (!source_b) return trouble;

    // The sources are declared before the readers and so are destroyed after them. The readers are
    // given the names because the handler below adds none to the message.
    line_reader a(*source_a, name_of(first));
    line_reader b(*source_b, name_of(second));
    // The report is written once the difference is known, so that a file that
    // fails to be read on the way leaves one line on standard error alone.
    std::ostringstream report;
    bool identical = false;
    try {
        identical = listing::compare_listings(a, b, report);
    } catch (const std::runtime_error& error) {
        std::cerr << program << error.what() << std::endl;
        return trouble;
    }

    // Cleared so that a reason is added only if the write or flush below set one.
    errno = 0;
    std::cout << report.str();
    std::cout.flush();
    // Checked after the flush, when a full disk or a closed output shows; even equal listings then
    // give 2.
    if (!std::cout) {
        std::cerr << program << "cannot write to standard output"
                  << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string())
                  << std::endl;
        return trouble;
    }
    return identical ? same : different;
}
