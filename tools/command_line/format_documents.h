#pragma once
// Where the documents of the listings' formats are, for the subcommands'
// --help to name: installed beside the program (cmake --install puts them
// in share/doc/minipath under the same prefix as bin/minipath-tools), or,
// for the program as built and not installed, in the source tree's docs/.

#include <string>

// The path of the document `file_name` ("trace-format.md"): the installed
// copy where the program runs from an installation that has it, else the
// source tree's.
std::string format_document(const std::string& file_name);
