#pragma once
// A check for an option that takes a whole number, for the subcommands'
// numeric options: decimal digits alone (a leading minus sign for the
// negative ones), nothing before or after them, from `least` to `most`.
// Anything else is refused with "'VALUE' is not a whole number from LEAST
// to MOST", which CLI11 puts after the option's name.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

CLI::Validator whole_number_from(std::int64_t least, std::int64_t most);

// The same check, for an option whose range is known only once every option
// is read (a pixel of the picture that the settings give): the number that
// `value`, given to the option `name`, holds, or else CLI::ValidationError
// with the same words, a usage error.
std::int64_t whole_number_of(const std::string& name, const std::string& value, std::int64_t least,
                             std::int64_t most);
