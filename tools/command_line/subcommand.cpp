#include "command_line/subcommand.h"

#include <iostream>

void report_failure(const char* what) noexcept {
    // Standard error throws nothing (its exception mask is empty), and a
    // C string goes out without a copy.
    std::cerr << "minipath-tools: " << what << std::endl;
}

int finish_standard_output(const char* what) {
    std::cout.flush();
    if (std::cout) return 0;
    std::cerr << "minipath-tools: cannot write the " << what << " to standard output" << std::endl;
    return 1;
}
