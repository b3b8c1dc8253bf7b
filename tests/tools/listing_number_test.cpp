// Words of a listing read as numbers: what counts as one, and how far apart
// two doubles are. Which numbers are the same is shown, as a port meets it,
// in listing_difference_test, through whole lines.

#include "listings/listing_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using listing::number_spelling;

// Words that a careless reading would take for numbers, and that must stay
// words, since a field's name is the word before its numbers; and the
// spellings of numbers that must be read as such.
TEST(listing_number, tells_numbers_from_words) {
    struct row {
        const char* word;
        std::optional<number_spelling> spelling;  // nothing: not a number
        const char* why;
    };
    const row rows[] = {
        {"first-draw", std::nullopt, "a field's name with a minus sign in it"},
        {"1e", std::nullopt, "an exponent without digits"},
        {"e5", std::nullopt, "an exponent alone"},
        {"0x", std::nullopt, "a hexadecimal prefix alone"},
        {"0x1p", std::nullopt, "a binary exponent without digits"},
        {"nano", std::nullopt, "a word that begins as a NaN does"},
        {"infinite", std::nullopt, "a word that begins as an infinity does"},
        {"1.2.3", std::nullopt, "two points"},
        {"-", std::nullopt, "a sign alone"},
        {"4056", number_spelling::integer, "an index"},
        {"-0", number_spelling::integer, "shortest decimal of negative zero"},
        {"+7", number_spelling::integer, "a plus sign"},
        {".5", number_spelling::decimal, "no digit before the point"},
        {"5.", number_spelling::decimal, "no digit after it"},
        {"1.0E-5", number_spelling::decimal, "an upper case exponent"},
        {"1e999", number_spelling::decimal, "beyond the largest double: read as infinity"},
        {"0x10", number_spelling::hexadecimal, "hexadecimal without an exponent"},
        {"-0X1.8P+1", number_spelling::hexadecimal, "upper case %A"},
        {"Infinity", number_spelling::not_finite, "an infinity as Java writes it"},
        {"nan(0x8000)", number_spelling::not_finite, "a NaN with its payload"},
    };
    for (const row& r : rows) {
        // As in a line: the word is followed by the end of its string.
        const std::string word = r.word;
        const std::optional<listing::number_word> read = listing::read_number(word);
        ASSERT_EQ(read.has_value(), r.spelling.has_value()) << r.word << ": " << r.why;
        if (read) {
            EXPECT_EQ(read->spelling, *r.spelling) << r.word << ": " << r.why;
        }
    }
    // The word ends at white space, as strtod does: "1" of "1 2" alone.
    const std::string line = "1 2";
    EXPECT_TRUE(listing::read_number(std::string_view(line).substr(0, 1)).has_value());
}

TEST(listing_number, counts_the_doubles_between_two) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr double least = std::numeric_limits<double>::denorm_min();
    struct row {
        double a, b;
        std::optional<std::uint64_t> ulps;
        const char* why;
    };
    const row rows[] = {
        {1.0, std::nextafter(1.0, 2.0), 1, "neighbours"},
        {std::nextafter(1.0, 2.0), 1.0, 1, "either way round"},
        {1.0, 2.0, std::uint64_t{1} << 52, "a binade: 2^52 doubles"},
        {-0.0, 0.0, 0, "both zeros at one place"},
        {-least, least, 2, "across zero, zero counted once"},
        {-1.0, 1.0, 2 * std::uint64_t{0x3ff0000000000000}, "across zero, far"},
        {-largest, largest, 2 * std::uint64_t{0x7fefffffffffffff}, "the widest: no overflow"},
        {largest, inf, std::nullopt, "an infinity is not a finite step away"},
        {0.0, std::nan(""), std::nullopt, "nor is a NaN"},
    };
    for (const row& r : rows) EXPECT_EQ(listing::ulps_between(r.a, r.b), r.ulps) << r.why;
}

}  // namespace
