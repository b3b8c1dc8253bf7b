#include "command_line/subcommand.h"

#include <exception>
#include <iostream>
#include <new>

void report_failure(const char* what) noexcept {
    // Standard error throws nothing (its exception mask is empty), and a
    // C string goes out without a copy.
    std::cerr << "minipath-tools: " << what << std::endl;
}

int run_reporting_failure(subcommand& command) noexcept {
    try {
        return command.run();
    } catch (const std::bad_alloc&) {
        report_failure("not enough memory");
    } catch (const std::exception& error) {
        report_failure(error.what());
    } catch (...) {
        report_failure("an unknown failure");
    }
    return command.failure_status();
}
