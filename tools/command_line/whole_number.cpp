/*
 * Reads whole numbers strictly and refuses the rest in one wording. The validator, for ranges
 * known in advance, returns the refusal as text to CLI11, while the two functions for ranges known
 * later throw it as a usage error.
 */
#include "command_line/whole_number.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace {

std::optional<std::int64_t> parsed(const std::string& value, std::int64_t least,
                                   std::int64_t most) {
    std::int64_t n = 0;
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, n);
    // from_chars skips no white space and takes no plus sign; stop == end refuses trailing text
    // such as the x of "12x". Empty text and numbers too large for 64 bits come back as errors.
    if (error == std::errc() && stop == end && n >= least && n <= most) return n;
    return std::nullopt;
}

std::string refusal(const std::string& value, std::int64_t least, std::int64_t most) {
    return "'" + value + "' is not a whole number from " + std::to_string(least) + " to " +
           std::to_string(most);
}

}  // namespace

CLI::Validator whole_number_from(std::int64_t least, std::int64_t most) {
    return CLI::Validator(
        [least, most](std::string& value) {
            const std::optional<std::int64_t> n = parsed(value, least, most);
            if (!n) return refusal(value, least, most);
            // Read as decimal from here on: the option's own conversion
            // would take a leading 0 for octal.
            value = std::to_string(*n);
            // To CLI11 an empty result means that the value passed.
            return std::string();
        },
        "");
}

std::int64_t whole_number_of(const std::string& name, const std::string& value, std::int64_t least,
                             std::int64_t most) {
    if (const std::optional<std::int64_t> n = parsed(value, least, most)) return *n;
    throw CLI::ValidationError(name, refusal(value, least, most));
}

void check_in_range(const std::string& name, std::int64_t value, std::int64_t least,
                    std::int64_t most) {
    if (value < least || value > most)
        throw CLI::ValidationError(name, refusal(std::to_string(value), least, most));
}
