#pragma once
// A check for an option that takes a whole number, for the subcommands'
// numeric options: decimal digits alone (a leading minus sign for the
// negative ones), nothing before or after them, from `least` to `most`.
// Anything else is refused with "'VALUE' is not a whole number from LEAST
// to MOST", which CLI11 puts after the option's name.

#include <CLI/CLI.hpp>
#include <cstdint>

CLI::Validator whole_number_from(std::int64_t least, std::int64_t most);
