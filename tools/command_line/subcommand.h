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

    // The status that its --help gives a failure of its own (a picture that
    // cannot be written, a file that cannot be read): what a failure that
    // run does not report itself ends with.
    virtual int failure_status() const = 0;
};

#include <exception>
#include <new>

// The last-resort report, "minipath-tools: WHAT", on standard error; also
// for main's failures before a subcommand is known.
void report_failure(const char* what) noexcept;

// For a subcommand that has written its listing to standard output: flushes
// it, and gives 0, or 1 after one line on standard error, "minipath-tools:
// cannot write the WHAT to standard output", when it did not take every
// byte (closed, or a full device).
int finish_standard_output(const char* what);

// Runs `work` and gives its status. Whatever escapes it (running out of
// memory where no nearer handler says more) is told in one line on standard
// error, and gives `failure_status`. Every object of the work, an output
// file's temporary file among them, is gone by the time it returns. The
// report itself allocates nothing, so it is made in the memory that is left.
template <class work_type>
int run_reporting_failure(work_type&& work, int failure_status) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        report_failure("not enough memory");
    } catch (const std::exception& error) {
        report_failure(error.what());
    } catch (...) {
        report_failure("an unknown failure");
    }
    return failure_status;
}

// Runs `command`, as above, with the status its --help gives a failure.
inline int run_reporting_failure(subcommand& command) noexcept {
    return run_reporting_failure([&command] { return command.run(); }, command.failure_status());
}
