#pragma once
// Checks for the subcommands' options that take whole numbers.

// The check of such an option's text: decimal digits alone (a leading minus
// sign for the negative ones), nothing before or after them, from `least`
// to `most`. Anything else is refused with "'VALUE' is not a whole number
// from LEAST to MOST", which CLI11 puts after the option's name.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

CLI::Validator whole_number_from(std::int64_t least, std::int64_t most);

// For a number whose range is known only once every option is read (a pixel
// of the picture that the settings give): throws CLI11's ValidationError,
// which reports a usage error, when `value` lies outside `least` to `most`,
// in CLI11's own range check's words after the option's `name`.
void check_in_range(const std::string& name, std::int64_t value, std::int64_t least,
                    std::int64_t most);
