#include "command_line/subcommand.h"

#include <iostream>

void report_failure(const char* what) noexcept {
    // Standard error throws nothing (its exception mask is empty), and a
    // C string goes out without a copy.
    std::cerr << "minipath-tools: " << what << std::endl;
}
