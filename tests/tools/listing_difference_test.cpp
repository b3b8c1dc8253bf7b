// Two listings compared by value: a number is the same however a language
// writes it, and different whenever its bits are; the first difference is
// reported with its line, event and field, both values and their distance,
// or with both lines where the words themselves differ.

#include "listings/listing_difference.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "files/byte_source.h"
#include "files/line_reader.h"

namespace {

// The report on line 1, or "" when the lines are the same.
std::string report_of(const std::string& a, const std::string& b) {
    return listing::line_difference(1, a, b).value_or("");
}

// One number field, "t A" against "t B", each as a language writes doubles:
// C++'s shortest decimal and C's %a as the listings write them, Python's
// repr and float.hex, %.17g, Java's Double.toString and toHexString, Go's
// %x; and a port that writes either form alone.
TEST(listing_difference, compares_doubles_as_languages_write_them_by_their_bits) {
    // Each side is what follows the event word t, so it may hold several numbers, each in one form
    // or both. The last member only explains a failure.
    struct row {
        const char* a;
        const char* b;
        bool same;
        const char* why;
    };
    // Equality is that of the double a word rounds to: "0.1" and "0.10000000000000001" both give
    // 0x1.999999999999ap-4, while 0.30000000000000004 is the double after 0.3. 2^53 + 1 has no
    // double of its own and rounds to 2^53, so those two long integers are the same. NaNs are the
    // exception to comparing bits, as their sign and payload do not count. A decimal followed by
    // its %a form is one number, so "1 0x1p+0 2 0x1p+1" holds two, not four. A side that gives one
    // form must agree with both forms of the other.
    const row rows[] = {
        {"0x1.3438504cfd480p-8", "0x1.3438504cfd48p-8", true, "%a with a trailing zero"},
        {"0x0.0p+0", "0x0p+0", true, "Python's float.hex of zero, and C's"},
        {"0x0.0p0", "0", true, "Java's toHexString of zero"},
        {"0x1.3438504cfd48p-08", "0x1.3438504cfd48p-8", true, "Go's exponent of two digits"},
        {"0X1.8P+1", "3", true, "upper case %A"},
        {"0.1", "0.10000000000000001", true, "Python's repr, and %.17g"},
        {"1.0E-5", "1e-05", true, "Java's toString, and Python's repr"},
        {"1.0", "1", true, "Python's repr of a whole double, and shortest decimal"},
        {"1.2345678901234568E17", "123456789012345680", true,
         "Java, and shortest decimal in fixed notation, which is not the double's exact value"},
        {"4.9406564584124654e-324", "0x0.0000000000001p-1022", true,
         "the least subnormal: %.17g, and Java's hexadecimal form"},
        {"5e-324", "0x1p-1074", true, "the least subnormal: shortest, and %a"},
        {"-0.0", "-0", true, "negative zero: Python, and shortest"},
        {"NaN", "nan", true, "Java's NaN"},
        {"-nan", "nan", true, "glibc's printf of a NaN with its sign set"},
        {"nan(123)", "nan", true, "a payload, which the listings do not keep"},
        {"-Infinity", "-inf", true, "Java's infinity"},
        {"+1", "1", true, "a plus sign"},
        {"0.1 0x1.999999999999ap-4", "0x1.999999999999ap-4", true, "both forms, and %a alone"},
        {"0.1 0x1.999999999999ap-4", "0.1", true, "both forms, and the decimal alone"},
        {"1 0x1p+0 2 0x1p+1", "1.0 2.0", true, "integral doubles, both forms and Python's"},
        {"nan nan 1 0x1p+0 inf inf", "NaN 1.0 Infinity", true, "non-finite, in one form"},
        {"nan nan nan nan", "nan nan", true, "two NaNs in a row, in one form"},
        {"0x1p+0 2 0x1p+1", "1 2", true, "%a alone, where the next number is an integer"},

        {"-0", "0", false, "negative zero is not zero: its sign bit"},
        {"-0.0", "0x0p+0", false, "nor in another language's forms"},
        {"-0x0p+0", "0.0", false, "nor in %a"},
        {"0.30000000000000004", "0.3", false, "one ulp apart"},
        {"0x1.3438504cfd481p-8", "0x1.3438504cfd48p-8", false, "one ulp apart in %a"},
        {"inf", "-inf", false, "the infinities"},
        {"1.7976931348623157e308", "inf", false, "the largest double is not infinity"},
        {"nan", "0", false, "a NaN is no number"},
        {"9007199254740993", "9007199254740992", true,
         "digits past 2^53 are a double's decimal, and both name 2^53"},
        {"123456789012345680 0x1.b69b4ba630f35p+56", "123456789012345677 0x1.b69b4ba630f35p+56",
         true, "a large double's shortest decimal, and a longer one of the same double"},
        {"900719925474099", "900719925474098", false, "integers below 2^53 compare exactly"},
        {"0.1 0x1.999999999999bp-4", "0.1", false, "the decimal alone agrees with one form only"},
    };
    for (const row& r : rows) {
        const std::string report = report_of(std::string("t ") + r.a, std::string("t ") + r.b);
        // Only whether there is a report is checked here; its wording is the next test's matter.
        // The text is printed on failure, to show which difference was seen or, if empty, that
        // none was.
        EXPECT_EQ(report.empty(), r.same) << r.a << " against " << r.b << ": " << r.why << "\n"
                                          << report;
        // The same either way round.
        EXPECT_EQ(report_of(std::string("t ") + r.b, std::string("t ") + r.a).empty(), r.same)
            << r.b << " against " << r.a << ": " << r.why;
    }
}

// What the report says, as a user reads it: the place of the first
// difference, then both values and their distance, or both lines.
TEST(listing_difference, names_the_line_event_field_and_values_that_differ) {
    // The report is the whole text expected, down to its last newline, and "" where the lines must
    // count as the same.
    struct row {
        const char* why;
        std::string a, b;
        const char* report;
    };
    // The base line of the first two rows, which change one number of origin each. Its numbers are
    // pairs of decimal and %a, so 2 0x1p+1 is the second number, y.
    const std::string ray = "ray depth 50 origin 1 0x1p+0 2 0x1p+1 3 0x1.8p+1 direction 0 0x0p+0";
    // The values shown are worked out from the double compared, not copied from the line: where
    // only B's decimal changed, its line still has 0x1.999999999999ap-4, but the report shows
    // 0x1.99999999999a1p-4, the decimal's own double, and a1 - 9a in the last two digits is the 7
    // ulps. Integers of up to 15 digits differ by plain subtraction, as in 100000000000000 - (-11)
    // = 100000000000011. The one of 21 digits is compared as a double, and its distance from -11,
    // counted across zero, is above 2^63, so it needs all 64 bits unsigned.
    const row rows[] = {
        {"a vector's number, both forms differing: the value once a side", ray,
         "ray depth 50 origin 1 0x1p+0 2.0000000000000004 0x1.0000000000001p+1 3 0x1.8p+1 "
         "direction 0 0x0p+0",
         "line 1, ray: origin y differs\n"
         "A: 2 0x1p+1\n"
         "B: 2.0000000000000004 0x1.0000000000001p+1\n"
         "distance: 1 ulp, B the larger\n"},
        {"the %a form alone changed: the decimal forms agree, and the %a forms' values are shown",
         ray, "ray depth 50 origin 1 0x1p+0 2 0x1p+1 3 0x1.7fffffffffffep+1 direction 0 0x0p+0",
         "line 1, ray: origin z differs in its %a form; the decimal forms agree\n"
         "A: 3 0x1.8p+1\n"
         "B: 2.999999999999999 0x1.7fffffffffffep+1\n"
         "distance: 2 ulps, B the smaller\n"},
        {"the decimal form alone changed", "hit t 0.1 0x1.999999999999ap-4",
         "hit t 0.1000000000000001 0x1.999999999999ap-4",
         "line 1, hit: t differs in its decimal form; the %a forms agree\n"
         "A: 0.1 0x1.999999999999ap-4\n"
         "B: 0.1000000000000001 0x1.99999999999a1p-4\n"
         "distance: 7 ulps, B the larger\n"},
        {"one form against two that disagree", "hit t 0.1 0x1.999999999999bp-4", "hit t 0.1",
         "line 1, hit: t differs: B's one form is A's decimal form, not its %a form\n"
         "A: 0.10000000000000002 0x1.999999999999bp-4\n"
         "B: 0.1 0x1.999999999999ap-4\n"
         "distance: 1 ulp, B the smaller\n"},
        {"zeros of opposite signs", "scatter attenuation -0 -0x0p+0 1 0x1p+0 1 0x1p+0",
         "scatter attenuation 0.0 1.0 1.0",
         "line 1, scatter: attenuation x differs\n"
         "A: -0 -0x0p+0\n"
         "B: 0 0x0p+0\n"
         "distance: 0 ulps, zeros of opposite signs\n"},
        {"a value that is not finite", "miss sky nan nan", "miss sky 0.5 0x1p-1",
         "line 1, miss: sky differs\n"
         "A: nan nan\n"
         "B: 0.5 0x1p-1\n"
         "distance: not finite\n"},
        {"an integer of the event's own numbers", "draw 4056 30874969 0.0143 0x1.d71d59p-7",
         "draw 4058 30874969 0.0143 0x1.d71d59p-7",
         "line 1, draw: number 1 of 3 differs\n"
         "A: 4056\n"
         "B: 4058\n"
         "difference: B - A = 2\n"},
        {"the event's one number", "minipath-trace 1", "minipath-trace 2",
         "line 1, minipath-trace: the number differs\nA: 1\nB: 2\ndifference: B - A = 1\n"},
        {"a field of two numbers, and an integer of 15 digits", "object 1 cell -11 -11",
         "object 1 cell -11 100000000000000",
         "line 1, object: cell number 2 of 2 differs\nA: -11\nB: 100000000000000\n"
         "difference: B - A = 100000000000011\n"},
        {"digits past 2^53: a double's decimal, compared by its bits", "object 1 cell -11 -11",
         "object 1 cell -11 100000000000000000000",
         "line 1, object: cell number 2 of 2 differs\nA: -11 -0x1.6p+3\nB: 1e+20 "
         "0x1.5af1d78b58c4p+66\ndistance: 9528401977746492480 ulps, B the larger\n"},
        {"another event", "miss sky 1 0x1p+0", "hit object 0",
         "line 1: the events differ: miss in A, hit in B\nA: miss sky 1 0x1p+0\nB: hit object 0\n"},
        {"another word", "hit object 0 material lambertian albedo 0.5 0x1p-1",
         "hit object 0 material metal albedo 0.5 0x1p-1",
         "line 1, hit: the word lambertian in A is metal in B\n"
         "A: hit object 0 material lambertian albedo 0.5 0x1p-1\n"
         "B: hit object 0 material metal albedo 0.5 0x1p-1\n"},
        {"fewer numbers in a field", "ray origin 1 2 3 direction 4 5 6",
         "ray origin 1 2 direction 4 5 6",
         "line 1, ray: origin has 3 numbers in A, 2 in B\n"
         "A: ray origin 1 2 3 direction 4 5 6\nB: ray origin 1 2 direction 4 5 6\n"},
        {"fewer words at the end", "hit object 0 front-face true", "hit object 0",
         "line 1, hit: B ends where A goes on with front-face\n"
         "A: hit object 0 front-face true\nB: hit object 0\n"},
        {"a line with no words", "", "absorbed",
         "line 1: A's line has no words; the other's has\nA: \nB: absorbed\n"},
        {"white space of any kind and width, and a carriage return", "draw  1\t2 \r", "draw 1 2",
         ""},
        {"long lines: the event, then from the field that differs on, cut short",
         "hit object 0 t 1 0x1p+0 point " + std::string(100, '7') + " material lambertian",
         "hit object 0 t 1 0x1p+0 point " + std::string(100, '7') + " material metal",
         "line 1, hit: the word lambertian in A is metal in B\n"
         "A: hit ... lambertian\n"
         "B: hit ... metal\n"},
    };
    // Whole reports are compared, so a change to any wording, line break or choice of form in them
    // has to be made in the table too.
    for (const row& r : rows) EXPECT_EQ(report_of(r.a, r.b), r.report) << r.why;
}

// A quoted line that is too long is shortened in one of two ways, depending on where the
// difference lies: the middle is left out when the difference comes late, and the end is cut when
// it is the event itself.
TEST(listing_difference, cuts_a_long_quoted_line_at_the_length_of_a_line) {
    // The 200 digits make both lines too long to quote in full, and they are equal, so the first
    // difference is the count of numbers in radius.
    const std::string a = "object 1 center " + std::string(200, '1') + " radius 1";
    const std::string b = "object 1 center " + std::string(200, '1') + " radius 1 2";
    const std::string report = report_of(a, b);
    // After the event, the quotation resumes at the field's name, not at the extra number, so that
    // the reader sees which field the numbers belong to.
    EXPECT_EQ(report,
              "line 1, object: radius has 1 numbers in A, 2 in B\n"
              "A: object ... radius 1\n"
              "B: object ... radius 1 2\n");
    // Here the events differ, so there is nothing before the difference to leave out. The
    // quotation keeps the start and ends in " ...": 7 characters of "object ", 89 digits and 4 for
    // the ending make 100. B's line is short and stays whole.
    const std::string c = "object " + std::string(200, '2');
    EXPECT_EQ(report_of(c, "ray"), "line 1: the events differ: object in A, ray in B\nA: object " +
                                       std::string(89, '2') + " ...\nB: ray\n");
}

// Whole listings, read a line at a time from bytes in memory.
std::string compare(const std::string& a, const std::string& b, bool& same) {
    // The sources are given pointers to the strings' own bytes, so a and b must stay alive and
    // unchanged until the comparison is done; as parameters they outlast this call. Each reader
    // draws on its own source, which is therefore declared before it.
    memory_source source_a(reinterpret_cast<const unsigned char*>(a.data()), a.size(), true);
    memory_source source_b(reinterpret_cast<const unsigned char*>(b.data()), b.size(), true);
    line_reader reader_a(source_a, "A");
    line_reader reader_b(source_b, "B");
    std::ostringstream out;
    // The verdict goes to the caller through same, and the text through the returned string, so
    // that a test can check one against the other.
    same = listing::compare_listings(reader_a, reader_b, out);
    return out.str();
}

// Line numbers count from 1 and go up together in both listings, so a listing that ends early is
// reported at the first line that it lacks.
TEST(listing_difference, reports_the_first_line_that_differs_and_listings_of_other_lengths) {
    struct row {
        const char* why;
        std::string a, b;
        bool same;
        const char* report;
    };
    const row rows[] = {
        {"the same by value", "minipath-draws 1\ndraw 0 1 0.5 0x1p-1\n",
         "minipath-draws 1\r\ndraw 0 1 0.5", true, "the same: 2 lines\n"},
        {"one line", "absorbed\n", "absorbed\n", true, "the same: 1 line\n"},
        {"empty", "", "", true, "the same: 0 lines\n"},
        {"the first difference only", "a 1\nb 2\nc 3\n", "a 1\nb 5\nc 6\n", false,
         "line 2, b: the number differs\nA: 2\nB: 5\ndifference: B - A = 3\n"},
        {"A goes on", "a 1\nb 2\n", "a 1\n", false,
         "line 2: B ends after line 1; A goes on\nA: b 2\n"},
        {"B goes on, with a blank line", "a 1\n", "a 1\n\n", false,
         "line 2: A ends after line 1; B goes on\nB: \n"},
    };
    for (const row& r : rows) {
        // Starts as the wrong answer, so that a comparison that never set it would fail the check
        // below.
        bool same = !r.same;
        // This call must come before the check of same, since it is what sets it.
        EXPECT_EQ(compare(r.a, r.b, same), r.report) << r.why;
        EXPECT_EQ(same, r.same) << r.why;
    }
}

}  // namespace
