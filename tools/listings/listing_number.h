#pragma once
// A word of a listing read as a number, as another program may have written
// it: an integer, a decimal or hexadecimal float in any language's usual
// spelling, an infinity or a NaN. Two such words are the same number when
// they name the same value: integers exactly, floats by their bits.

#include <cstdint>
#include <optional>
#include <string_view>

namespace listing {

// How a number is spelled, which says what it can be: an integer may be a
// count or the decimal form of a double; a %a form is always a double's.
enum class number_spelling {
    integer,      // digits with an optional sign: "4056", "-0", "+7"
    decimal,      // any other decimal float: "0.5", "1.0E-5", ".5", "1e999"
    hexadecimal,  // C's %a and its kin: "0x1.8p+1", "0x0.0p0", "-0X1P-1074"
    not_finite    // "inf", "-Infinity", "nan", "NaN", "-nan", "nan(0x1)"
};

struct number_word {
    number_spelling spelling = number_spelling::integer;
    double value = 0;  // the double nearest to the word, as strtod reads it
    // For an integer only: its sign and its digits without leading zeros
    // (empty for zero), which compare exactly (exact_integer).
    bool negative = false;
    std::string_view digits;
};

// `word` as a number, or nothing when it is not one whole: strtod must take
// every character. `word` must be followed in memory by a character that
// cannot continue a number (a space, a tab, the end of its string), as it is
// in the line it was cut from.
std::optional<number_word> read_number(std::string_view word);

// Whether `word` is an integer that every double holds exactly: at most 15
// digits, below 2^53. Longer digit strings may be the shortest decimal of a
// large double ("123456789012345680"), and compare as doubles do.
bool exact_integer(const number_word& word);

// Whether two words name the same number. Two exact integers compare as
// integers, a minus sign included, so "-0", the decimal form of negative
// zero, is not "0"; any other two by the bits of their doubles, except that
// every NaN is the same as every other, since the listings write none of a
// NaN's bits ("nan").
bool same_number(const number_word& a, const number_word& b);

// How many doubles lie from `a` to `b`: the distance of their places when
// every double is put in order from −infinity to +infinity, with both zeros
// at one place (so −0 and 0 are 0 apart, and the least positive and least
// negative subnormals 2). Nothing when either is not finite.
std::optional<std::uint64_t> ulps_between(double a, double b);

}  // namespace listing
