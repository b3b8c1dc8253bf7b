#include "command_line/whole_number.h"

#include <charconv>
#include <string>
#include <system_error>

CLI::Validator whole_number_from(std::int64_t least, std::int64_t most) {
    return CLI::Validator(
        [least, most](std::string& value) {
            std::int64_t n = 0;
            const char* const end = value.data() + value.size();
            const auto [stop, error] = std::from_chars(value.data(), end, n);
            if (error == std::errc() && stop == end && n >= least && n <= most)
                return std::string();
            return "'" + value + "' is not a whole number from " + std::to_string(least) + " to " +
                   std::to_string(most);
        },
        "");
}

void check_in_range(const std::string& name, std::int64_t value, std::int64_t least,
                    std::int64_t most) {
    if (value < least || value > most)
        throw CLI::ValidationError(name, "Value " + std::to_string(value) + " not in range " +
                                             std::to_string(least) + " to " + std::to_string(most));
}
