/*
 * Cuts a line into words, hangs each number on the name before it, and groups a field's numbers
 * into values of one or two forms. The numbers that read_fields gathers are what values_of takes,
 * and it asks two_forms about neighbouring words. Fields and integer digits are views into the
 * line, so its text must outlive them.
 */
#include "listings/listing_line.h"

namespace listing {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool is_hexadecimal(const number_word& w) { return w.spelling == number_spelling::hexadecimal; }

bool is_not_finite(const number_word& w) { return w.spelling == number_spelling::not_finite; }

// Whether `first`, then `second`, are one double's decimal and %a forms.
bool two_forms(const number_word& first, const number_word& second, value_reading reading) {
    if (is_hexadecimal(first)) return false;
    if (is_hexadecimal(second)) {
        if (first.spelling == number_spelling::decimal) return true;
        if (first.spelling == number_spelling::integer &&
            reading == value_reading::integer_before_hexadecimal_paired)
            return true;
    } else if (!is_not_finite(second)) {
        return false;
    }
    if (reading == value_reading::not_finite_words_apart && is_not_finite(first) &&
        is_not_finite(second))
        return false;
    // An integer before a %a word pairs here only on equal bits: "1 0x1p+0" is one value, "2
    // 0x1p+0" two.
    return same_number(first, second);
}

}  // namespace

std::vector<listing_field> read_fields(std::string_view line) {
    std::vector<listing_field> fields;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && is_space(line[at])) ++at;
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !is_space(line[end])) ++end;
        const std::string_view word = line.substr(at, end - at);
        // The event is never tried as a number, so a field already exists whenever back() is
        // called, even for a line that starts with "12".
        const std::optional<number_word> number = fields.empty() ? std::nullopt : read_number(word);
        if (number)
            fields.back().numbers.push_back(*number);
        else
            fields.push_back(listing_field{word, at, {}});
        at = end;
    }
    return fields;
}

std::vector<listing_value> values_of(const std::vector<number_word>& numbers,
                                     value_reading reading) {
    std::vector<listing_value> values;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const number_word& word = numbers[k];
        // Pairs are taken from the left, so in "0.5 0x1p-1 0x1p+0" the first two words make one
        // value and the third stands alone.
        if (k + 1 < numbers.size() && two_forms(word, numbers[k + 1], reading)) {
            values.push_back(listing_value{word, numbers[k + 1]});
            // Steps over the second form, which would otherwise be listed again as its own value.
            ++k;
        } else if (is_hexadecimal(word)) {
            values.push_back(listing_value{std::nullopt, word});
        } else {
            values.push_back(listing_value{word, std::nullopt});
        }
    }
    return values;
}

}  // namespace listing
