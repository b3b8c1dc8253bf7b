#include "listings/listing_difference.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "listings/listing_line.h"
#include "listings/listing_number.h"
#include "listings/listing_text.h"

namespace listing {

namespace {

// A line quoted in a report is cut to about this many characters.
constexpr std::size_t longest_quote = 100;

std::string line_label(std::uint64_t number) { return "line " + std::to_string(number); }

// `line` whole, or, when long, its event and the part from `from` on (the
// field where it differs), cut short.
std::string quoted(std::string_view line, std::string_view event, std::size_t from) {
    if (line.size() <= longest_quote) return std::string(line);
    std::string text;
    if (from > event.size() + 1 && event.size() + 16 < longest_quote)
        text = std::string(event) + " ... ";
    const std::string_view rest = line.substr(from);
    const std::size_t room = longest_quote - text.size();
    if (rest.size() <= room) return text.append(rest);
    return text.append(rest.substr(0, room - 4)).append(" ...");
}

// A difference in the words themselves: the headline, then both lines.
std::string shape_report(const std::string& headline, std::string_view a, std::size_t a_from,
                         std::string_view b, std::size_t b_from, std::string_view event) {
    return headline + "\nA: " + quoted(a, event, a_from) + "\nB: " + quoted(b, event, b_from) +
           "\n";
}

// Which number of its field a value is: "origin x", "t", "number 2 of 5".
std::string place_of(const listing_field& field, bool is_event, std::size_t k, std::size_t count) {
    const std::string name = is_event ? std::string() : std::string(field.name) + ' ';
    if (count == 1) return is_event ? "the number" : std::string(field.name);
    if (count == 3 && !is_event) return name + "xyz"[k];
    return name + "number " + std::to_string(k + 1) + " of " + std::to_string(count);
}

std::string integer_text(const number_word& w) {
    return (w.negative ? "-" : "") + (w.digits.empty() ? std::string("0") : std::string(w.digits));
}

std::optional<std::int64_t> as_int64(const number_word& w) {
    if (w.digits.empty()) return 0;
    std::uint64_t magnitude = 0;
    const char* const end = w.digits.data() + w.digits.size();
    const auto [stop, error] = std::from_chars(w.digits.data(), end, magnitude);
    if (error != std::errc() || stop != end) return std::nullopt;
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return w.negative ? -value : value;
}

// Both values, and how far apart they are.
std::string values_report(const number_word& a, const number_word& b, bool as_integers) {
    if (as_integers) {
        std::string text = "A: " + integer_text(a) + "\nB: " + integer_text(b) + "\n";
        const std::optional<std::int64_t> first = as_int64(a);
        const std::optional<std::int64_t> second = as_int64(b);
        std::int64_t difference = 0;
        if (first && second && !__builtin_sub_overflow(*second, *first, &difference))
            text += "difference: B - A = " + std::to_string(difference) + "\n";
        return text;
    }
    std::string text = "A: " + number(a.value) + "\nB: " + number(b.value) + "\ndistance: ";
    const std::optional<std::uint64_t> ulps = ulps_between(a.value, b.value);
    if (!ulps) return text + "not finite\n";
    if (*ulps == 0) return text + "0 ulps, zeros of opposite signs\n";
    return text + std::to_string(*ulps) + (*ulps == 1 ? " ulp" : " ulps") +
           (b.value > a.value ? ", B the larger\n" : ", B the smaller\n");
}

// One comparison of a word of A's value with a word of B's.
struct form_comparison {
    const number_word* a;
    const number_word* b;
    const char* a_form;  // "decimal" or "%a"
    const char* b_form;
    bool same;
};

// How value `va` of A differs from `vb` of B, or nothing when they are the
// same: the headline's end (after "PLACE differs") and the report's values.
// Where both write both forms, each form is compared with its like, so that
// a listing compared with itself is the same even where its two forms
// disagree; where either writes one, that word must be the same number as
// each of the other's.
std::optional<std::string> value_difference(const listing_value& va, const listing_value& vb) {
    std::vector<form_comparison> comparisons;
    const auto compare = [&comparisons](const std::optional<number_word>& a, const char* a_form,
                                        const std::optional<number_word>& b, const char* b_form) {
        if (a && b) comparisons.push_back({&*a, &*b, a_form, b_form, same_number(*a, *b)});
    };
    const bool both_pairs = va.decimal && va.hexadecimal && vb.decimal && vb.hexadecimal;
    compare(va.hexadecimal, "%a", vb.hexadecimal, "%a");
    compare(va.decimal, "decimal", vb.decimal, "decimal");
    if (!both_pairs) {
        compare(va.hexadecimal, "%a", vb.decimal, "decimal");
        compare(va.decimal, "decimal", vb.hexadecimal, "%a");
    }

    const form_comparison* first_differing = nullptr;
    const form_comparison* agreeing = nullptr;
    for (const form_comparison& c : comparisons) {
        if (!c.same && first_differing == nullptr) first_differing = &c;
        if (c.same && agreeing == nullptr) agreeing = &c;
    }
    if (first_differing == nullptr) return std::nullopt;

    std::string which;
    if (agreeing != nullptr) {
        if (both_pairs) {
            which = std::string(" in its ") + first_differing->a_form + " form; the " +
                    agreeing->a_form + " forms agree";
        } else {
            // One side writes one form, which agrees with one of the other's.
            const bool a_has_two = va.decimal && va.hexadecimal;
            const char* const one = a_has_two ? "B" : "A";
            const char* const two = a_has_two ? "A" : "B";
            const char* const agrees = a_has_two ? agreeing->a_form : agreeing->b_form;
            const char* const differs =
                a_has_two ? first_differing->a_form : first_differing->b_form;
            which = std::string(": ") + one + "'s one form is " + two + "'s " + agrees +
                    " form, not its " + differs + " form";
        }
    }
    const bool as_integers = !va.hexadecimal && !vb.hexadecimal &&
                             exact_integer(*first_differing->a) &&
                             exact_integer(*first_differing->b);
    return which + "\n" + values_report(*first_differing->a, *first_differing->b, as_integers);
}

// The two fields' values, lined up. Where their counts differ in the usual
// reading, the other readings of either side or both (value_reading) are
// tried in turn, the fewest changed first; the first that lines them up is
// taken, and where none does, the usual reading stands and the counts are
// reported.
void line_up(const listing_field& fa, const listing_field& fb, std::vector<listing_value>& va,
             std::vector<listing_value>& vb) {
    using r = value_reading;
    static constexpr std::pair<r, r> readings[] = {
        {r::usual, r::usual},
        {r::integer_before_hexadecimal_paired, r::usual},
        {r::usual, r::integer_before_hexadecimal_paired},
        {r::not_finite_words_apart, r::usual},
        {r::usual, r::not_finite_words_apart},
        {r::integer_before_hexadecimal_paired, r::integer_before_hexadecimal_paired},
        {r::not_finite_words_apart, r::not_finite_words_apart},
    };
    for (const auto& [reading_a, reading_b] : readings) {
        va = values_of(fa.numbers, reading_a);
        vb = values_of(fb.numbers, reading_b);
        if (va.size() == vb.size()) return;
    }
    va = values_of(fa.numbers, r::usual);
    vb = values_of(fb.numbers, r::usual);
}

}  // namespace

std::optional<std::string> line_difference(std::uint64_t number, std::string_view a,
                                           std::string_view b) {
    if (a == b) return std::nullopt;
    const std::vector<listing_field> fields_a = read_fields(a);
    const std::vector<listing_field> fields_b = read_fields(b);
    const std::string label = line_label(number);
    if (fields_a.empty() || fields_b.empty()) {
        if (fields_a.empty() && fields_b.empty()) return std::nullopt;
        return shape_report(
            label + ": " + (fields_a.empty() ? "A" : "B") + "'s line has no words; the other's has",
            a, 0, b, 0, "");
    }
    const std::string_view event = fields_a[0].name;
    if (event != fields_b[0].name)
        return shape_report(label + ": the events differ: " + std::string(event) + " in A, " +
                                std::string(fields_b[0].name) + " in B",
                            a, 0, b, 0, "");

    const std::string where = label + ", " + std::string(event) + ": ";
    for (std::size_t k = 0;; ++k) {
        const bool a_ends = k == fields_a.size();
        const bool b_ends = k == fields_b.size();
        if (a_ends && b_ends) return std::nullopt;
        if (a_ends || b_ends) {
            const listing_field& more = a_ends ? fields_b[k] : fields_a[k];
            const std::size_t a_from = a_ends ? fields_a[k - 1].offset : more.offset;
            const std::size_t b_from = b_ends ? fields_b[k - 1].offset : more.offset;
            return shape_report(where + (a_ends ? "A" : "B") + " ends where " +
                                    (a_ends ? "B" : "A") + " goes on with " +
                                    std::string(more.name),
                                a, a_from, b, b_from, event);
        }
        const listing_field& fa = fields_a[k];
        const listing_field& fb = fields_b[k];
        if (fa.name != fb.name)
            return shape_report(where + "the word " + std::string(fa.name) + " in A is " +
                                    std::string(fb.name) + " in B",
                                a, fa.offset, b, fb.offset, event);

        std::vector<listing_value> va;
        std::vector<listing_value> vb;
        line_up(fa, fb, va, vb);
        const bool is_event = k == 0;
        if (va.size() != vb.size()) {
            const std::string owner = is_event ? std::string() : std::string(fa.name) + " has ";
            return shape_report(where + owner + std::to_string(va.size()) + " numbers in A, " +
                                    std::to_string(vb.size()) + " in B",
                                a, fa.offset, b, fb.offset, event);
        }
        for (std::size_t v = 0; v < va.size(); ++v) {
            const std::optional<std::string> difference = value_difference(va[v], vb[v]);
            if (difference)
                return where + place_of(fa, is_event, v, va.size()) + " differs" + *difference;
        }
    }
}

bool compare_listings(line_reader& a, line_reader& b, std::ostream& out) {
    std::string line_a;
    std::string line_b;
    for (std::uint64_t number = 1;; ++number) {
        const bool more_a = a.next(line_a);
        const bool more_b = b.next(line_b);
        if (!more_a && !more_b) {
            out << "the same: " << number - 1 << (number == 2 ? " line" : " lines") << '\n';
            return true;
        }
        if (!more_a || !more_b) {
            const std::vector<listing_field> fields = read_fields(more_a ? line_a : line_b);
            const std::string_view event = fields.empty() ? std::string_view() : fields[0].name;
            out << line_label(number) << ": " << (more_a ? "B" : "A") << " ends after line "
                << number - 1 << "; " << (more_a ? "A" : "B") << " goes on\n"
                << (more_a ? "A: " : "B: ") << quoted(more_a ? line_a : line_b, event, 0) << '\n';
            return false;
        }
        if (const std::optional<std::string> report = line_difference(number, line_a, line_b)) {
            out << *report;
            return false;
        }
    }
}

}  // namespace listing
