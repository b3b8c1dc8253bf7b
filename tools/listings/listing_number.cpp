#include "listings/listing_number.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace listing {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t bits_of(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

std::optional<number_word> read_number(std::string_view word) {
    if (word.empty()) return std::nullopt;
    // strtod (in the C locale, which this program never leaves) skips leading
    // white space, which a word has none of, and stops at the character after the word at the
    // latest.
    char* end = nullptr;
    const double value = std::strtod(word.data(), &end);
    if (end != word.data() + word.size()) return std::nullopt;

    number_word read;
    read.value = value;
    const bool signed_word = word[0] == '-' || word[0] == '+';
    const std::string_view unsigned_part = word.substr(signed_word ? 1 : 0);
    const char first = unsigned_part.empty() ? '\0' : unsigned_part[0];
    if (first == 'i' || first == 'I' || first == 'n' || first == 'N') {
        read.spelling = number_spelling::not_finite;
    } else if (unsigned_part.size() > 1 && first == '0' &&
               (unsigned_part[1] == 'x' || unsigned_part[1] == 'X')) {
        read.spelling = number_spelling::hexadecimal;
    } else if (unsigned_part.find_first_not_of("0123456789") == std::string_view::npos &&
               is_digit(first)) {
        read.spelling = number_spelling::integer;
        read.negative = word[0] == '-';
        const std::size_t significant = unsigned_part.find_first_not_of('0');
        read.digits = significant == std::string_view::npos ? std::string_view()
                                                            : unsigned_part.substr(significant);
    } else {
        read.spelling = number_spelling::decimal;
    }
    return read;
}

bool exact_integer(const number_word& word) {
    return word.spelling == number_spelling::integer && word.digits.size() <= 15;
}

bool same_number(const number_word& a, const number_word& b) {
    if (exact_integer(a) && exact_integer(b))
        return a.negative == b.negative && a.digits == b.digits;
    if (std::isnan(a.value) || std::isnan(b.value))
        return std::isnan(a.value) && std::isnan(b.value);
    return bits_of(a.value) == bits_of(b.value);
}

std::optional<std::uint64_t> ulps_between(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    // The bits without the sign put the doubles of one sign in order of
    // magnitude; the two signs meet at zero.
    constexpr std::uint64_t magnitude_bits = ~(std::uint64_t{1} << 63);
    const std::uint64_t magnitude_a = bits_of(a) & magnitude_bits;
    const std::uint64_t magnitude_b = bits_of(b) & magnitude_bits;
    if (std::signbit(a) != std::signbit(b)) return magnitude_a + magnitude_b;  // each below 2^63
    return magnitude_a > magnitude_b ? magnitude_a - magnitude_b : magnitude_b - magnitude_a;
}

}  // namespace listing
