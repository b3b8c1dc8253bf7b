#pragma once
// A line of a listing as words, whatever listing it is: the first word is
// the event ("draw", "ray", "object", ...); after it, each word that is not
// a number names a field, and the numbers that follow it, up to the next
// such word, are that field's ("origin" and its six words). The numbers
// before the first name are the event's own ("draw N V D").

#include <cstddef>
#include <string_view>
#include <vector>

#include "listings/listing_number.h"

namespace listing {

struct listing_field {
    std::string_view name;             // the event itself for the first field
    std::size_t offset = 0;            // where the name begins in the line, for quoting it
    std::vector<number_word> numbers;  // in the order written
};

// The words of `line` (separated by spaces, tabs and other white space; a
// carriage return counts as white space), as fields; none for a line with
// no words. The first word is the event, whatever it reads as. The views
// point into `line`, which must end where its string does, or before
// white space, so that read_number may read the last word.
std::vector<listing_field> read_fields(std::string_view line);

// One number, written once or in both of the listings' forms: a double's
// shortest decimal (or any decimal form) followed by its %a form.
struct listing_value {
    // The form that is not %a's, or the value's only word when that is not
    // in hexadecimal; for a pair of non-finite words ("nan nan"), the first.
    std::optional<number_word> decimal;
    // The %a form, hexadecimal (or the second of "nan nan", "inf inf"), when
    // written.
    std::optional<number_word> hexadecimal;
};

// How a field's words are grouped into values where a word and the next
// may be one double's two forms or two numbers (a count followed by a
// double written in %a alone); the first reading is tried first.
enum class value_reading {
    // A word not in hexadecimal and the word after it are one double's two
    // forms when that word is %a's: a decimal float followed by a
    // hexadecimal one, whatever their values (a port's two forms may
    // disagree, and that is a difference to report, not a change of
    // shape); an integer followed by a hexadecimal or non-finite word, or a
    // non-finite word followed by another, when they are the same number (so
    // "1 0x1p+0" is one double, while a count followed by a double in %a
    // alone stays two values). Every other word is a value of its own.
    usual,
    // As usual, but an integer followed by a hexadecimal word is one double
    // whatever their values: its decimal form written with too few digits
    // ("3 0x1.7fffffffffffep+1").
    integer_before_hexadecimal_paired,
    // As usual, but two non-finite words in a row are two values even when
    // they are the same: what a listing that writes one form only means by
    // "nan nan".
    not_finite_words_apart,
};

// A field's numbers as values, read as `reading` says.
std::vector<listing_value> values_of(const std::vector<number_word>& numbers,
                                     value_reading reading);

}  // namespace listing
