#pragma once
// Checks for the subcommands' options that take whole numbers.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

// The check of such an option's text, to give as its transform: decimal
// digits alone (a leading minus sign for the negative ones), nothing before
// or after them, from `least` to `most`, rewritten without leading zeros so
// that the option reads it as decimal. Anything else is refused with
// "'VALUE' is not a whole number from LEAST to MOST", which CLI11 puts after
// the option's name.
CLI::Validator whole_number_from(std::int64_t least, std::int64_t most);

// The same check, for an option whose range is known only once every option
// is read (a pixel of the picture that the settings give): the number that
// `value`, given to the option `name`, holds, or else CLI::ValidationError
// with the same words, a usage error.
std::int64_t whole_number_of(const std::string& name, const std::string& value, std::int64_t least,
                             std::int64_t most);

// The same words for a number already read (one of a pair that an option
// takes), once its range is known: CLI::ValidationError when `value`, given
// to the option `name`, lies outside `least` to `most`.
void check_in_range(const std::string& name, std::int64_t value, std::int64_t least,
                    std::int64_t most);
