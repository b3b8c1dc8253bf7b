// The PPM reader takes every form the netpbm format allows, reads the raw
// samples exactly (one byte, or two bytes most significant first), and
// refuses every malformed input with one line saying what is wrong, before
// it allocates more than the input can fill. Every case is read in each of
// the reader's ways: with the input's size known (a regular file) or not (a
// pipe), and with the bytes arriving whole, a few at a time, or one by one,
// so that every field crosses the edge of what has arrived somewhere.

#include "pictures/ppm_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// One way of feeding a case's bytes to the reader: whether the source tells its size beforehand,
// and how many bytes it hands over at a time, SIZE_MAX standing for the whole input at once.
struct reading_way {
    bool size_known;
    std::size_t chunk;
};

// Pieces of 3 bytes and of 1 split the fields at different places: "P3 255" comes as "P3 " and
// "255", or as six single bytes. With the size unknown, the reader can't hold the header against
// the input's length and finds a short input only where it ends, so some refusals below have two
// messages.
const reading_way reading_ways[] = {
    {true, SIZE_MAX}, {false, SIZE_MAX}, {true, 3}, {false, 3}, {false, 1}};

std::string describe(const reading_way& way) {
    return std::string(way.size_known ? "size known" : "size unknown") + ", " +
           (way.chunk == SIZE_MAX ? "whole" : std::to_string(way.chunk) + " bytes at a time");
}

// A new source for each call starts the reading at the first byte. The length is passed beside the
// pointer because raw samples may be zero bytes, which would end a C string early. A ppm_error
// goes through to the caller.
ppm_image read_bytes(const std::string& bytes, const reading_way& way) {
    memory_source source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         way.size_known, way.chunk);
    return read_ppm(source);
}

// The message read_ppm gives, or "" when it reads a picture.
std::string error_of(const std::string& bytes, const reading_way& way) {
    // Only ppm_error counts as a refusal. Another exception, such as std::bad_alloc from a header
    // that asks for too much, leaves this function and fails the test instead of passing for a
    // message.
    try {
        read_bytes(bytes, way);
    } catch (const ppm_error& error) {
        return error.what();
    }
    // No refused case expects an empty message, so malformed input that is read as a picture shows
    // up there as a mismatch.
    return "";
}

// A picture the reader must accept, with the header fields and samples it must give. The samples
// run row by row, red, green and blue for each pixel, 3 * width * height in number; sixteen bits
// hold the largest maxval, 65535.
struct valid_case {
    const char* label;
    std::string bytes;
    std::size_t width, height;
    unsigned maxval;
    std::vector<std::uint16_t> samples;
};

TEST(ppm_reader, reads_every_form_of_header_and_samples) {
    using namespace std::string_literals;
    // Literals with zero bytes need the s suffix: built from a plain pointer, the string would end
    // at the first zero, so "P6 1 1 255\n\0\0\0" would be 11 bytes long, not 14. A literal is cut
    // in two where a hex escape comes before a character that is itself a hex digit, as \x09
    // before 9, since the escape would take it in. In two-byte samples, \x01\x00 is 1 * 256 + 0 =
    // 256.
    const valid_case cases[] = {
        {"plain, as minipath writes",
         "P3\n2 1\n 255\n0 1 2\n253 254 255\n",
         2,
         1,
         255,
         {0, 1, 2, 253, 254, 255}},
        {"plain, no newline at the end", "P3 1 1 255 1 2 3", 1, 1, 255, {1, 2, 3}},
        {"plain, every kind of whitespace", "P3\t1\v1\f255\r1\n2 \t3\r\n", 1, 1, 255, {1, 2, 3}},
        {"comments wherever whitespace may be",
         "P3#a\n1#b\r1 # c\n255#d\n1#e\n2 #f\n3#g",
         1,
         1,
         255,
         {1, 2, 3}},
        {"a comment right after the magic number",
         "P3# P6 2 2 255\n1 1 255 7 8 9",
         1,
         1,
         255,
         {7, 8, 9}},
        {"leading zeros", "P3 01 001 0255 0001 02 0", 1, 1, 255, {1, 2, 0}},
        {"plain, maxval 1", "P3 2 1 1 0 1 0 1 1 1\n", 2, 1, 1, {0, 1, 0, 1, 1, 1}},
        {"plain, maxval 65535", "P3 1 1 65535 65535 0 258", 1, 1, 65535, {65535, 0, 258}},
        {"plain, three rows", "P3 1 3 9 1 2 3 4 5 6 7 8 9", 1, 3, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Raw samples are bytes: those that look like whitespace, a
        // comment's start or a digit are samples all the same.
        {"raw, samples that look like text",
         "P6 2 1 255\n\x20\x0a#\x09"
         "9\xff",
         2,
         1,
         255,
         {32, 10, 35, 9, 57, 255}},
        {"raw, one whitespace byte, then a sample that is whitespace",
         "P6 1 1 255\n\n\r ",
         1,
         1,
         255,
         {10, 13, 32}},
        {"raw, the whitespace after maxval a tab",
         "P6 1 1 255\t\x01\x02\x03",
         1,
         1,
         255,
         {1, 2, 3}},
        {"raw, a comment ending the header", "P6 1 1 255#x\n\n#\x05", 1, 1, 255, {10, 35, 5}},
        {"raw, a comment ending in CR", "P6 1 1 255#x\r\x01\x02\x03", 1, 1, 255, {1, 2, 3}},
        {"raw, zero bytes", "P6 1 1 255\n\0\0\0"s, 1, 1, 255, {0, 0, 0}},
        {"raw, maxval 255 is one byte a sample", "P6 1 1 255\n\x01\x02\x03", 1, 1, 255, {1, 2, 3}},
        {"raw, maxval 256 is two, most significant first",
         "P6 1 1 256\n\x01\x00\x00\x02\x00\xff"s,
         1,
         1,
         256,
         {256, 2, 255}},
        {"raw, maxval 65535",
         "P6 1 1 65535\n\xff\xff\x12\x34\x00\x01"s,
         1,
         1,
         65535,
         {65535, 0x1234, 1}},
        {"raw, maxval 1", "P6 1 1 1\n\x01\x00\x01"s, 1, 1, 1, {1, 0, 1}},
        {"raw, whitespace after the last sample",
         "P6 1 1 255\n\x01\x02\x03\n \t",
         1,
         1,
         255,
         {1, 2, 3}},
        {"plain, whitespace and comments after the last sample",
         "P3 1 1 255 1 2 3\n# the end\n\n",
         1,
         1,
         255,
         {1, 2, 3}},
    };
    for (const valid_case& c : cases) {
        for (const reading_way& way : reading_ways) {
            SCOPED_TRACE(std::string(c.label) + "; " + describe(way));
            // A refusal is caught inside the loops, so that it is recorded as one failure and the
            // remaining ways and cases still run.
            try {
                const ppm_image image = read_bytes(c.bytes, way);
                EXPECT_EQ(image.width, c.width);
                EXPECT_EQ(image.height, c.height);
                EXPECT_EQ(image.maxval, c.maxval);
                EXPECT_EQ(image.samples, c.samples);
            } catch (const ppm_error& error) {
                ADD_FAILURE() << "refused: " << error.what();
            }
        }
    }
}

// An input the reader must refuse, with the exact text of its message. The second message is for
// cases where the header, held against a known size, already shows that samples must be missing.
struct refused_case {
    const char* label;
    std::string bytes;
    std::string message;           // in every way of reading
    std::string message_if_known;  // where the size, known, tells sooner; empty: as message
};

// Some numbers are chosen to overflow: 184467440737095516160 is 10 * 2^64, which would wrap to 0
// in 64 bits, and 2147483647 x 2147483647 pixels at six bytes each take about 2.8e19 bytes, more
// than a 64-bit size can count. The spaces that end one truncated plain input get it past the
// check by size, so it has to be found short by reading.
TEST(ppm_reader, refuses_every_malformed_input_with_what_is_wrong) {
    using namespace std::string_literals;
    // The messages count bytes from 1 and samples from 0. In "P3 1 2 255 0 0 0 0 0 x" the x is
    // byte 22; sample 5 is pixel 5 / 3 = 1, which at width 1 is x=0 y=1, and 5 % 3 = 2 is blue.
    // The most samples that fit are one a byte or one per two bytes in raw form, and in plain form
    // half the bytes rounded up, a digit and a separator each: 8 hold 4 and 9 hold 5.
    const refused_case cases[] = {
        {"empty", "", "empty: not a PPM picture", ""},
        {"one byte", "P", "truncated: it ends inside the magic number", ""},
        {"a grey picture", "P5\n1 1\n255\n\0"s,
         "wrong magic number 'P5': not a PPM picture (P3 or P6)", ""},
        {"lower case", "p3 1 1 255 0 0 0", "wrong magic number 'p3': not a PPM picture (P3 or P6)",
         ""},
        {"a PNG", "\x89PNG\r\n", "wrong magic number byte 0x89 'P': not a PPM picture (P3 or P6)",
         ""},
        {"a byte that is not P", "\n", "wrong magic number byte 0x0a: not a PPM picture (P3 or P6)",
         ""},
        {"magic only", "P3", "truncated: it ends before the width", ""},
        {"magic and whitespace", "P6 \n", "truncated: it ends before the width", ""},
        {"no height", "P3 1\n", "truncated: it ends before the height", ""},
        {"no maxval", "P3 1 1", "truncated: it ends before maxval", ""},
        {"no whitespace after the magic number", "P31 1 255 0 0 0",
         "no whitespace before the width at byte 3, found '1'", ""},
        {"negative width", "P3 -1 1 255", "the width is negative, at byte 4", ""},
        {"negative height", "P6 1 -1 255", "the height is negative, at byte 6", ""},
        {"negative maxval", "P6 1 1 -255", "maxval is negative, at byte 8", ""},
        {"a word for the width", "P3 one 1 255", "the width is not a decimal number: 'o' at byte 4",
         ""},
        {"a plus sign", "P3 +1 1 255", "the width is not a decimal number: '+' at byte 4", ""},
        {"letters after digits", "P3 1 1x 255",
         "the height is not a decimal number: 'x' at byte 7, after its digits", ""},
        {"a decimal point", "P3 1 1 25.5",
         "maxval is not a decimal number: '.' at byte 10, after its digits", ""},
        {"zero width", "P3 0 1 255", "the width is 0", ""},
        {"zero height", "P6 1 0 255\n", "the height is 0", ""},
        {"width above 2^31 - 1", "P3 2147483648 1 255", "the width 2147483648 is above 2147483647",
         ""},
        {"a width of too many digits", "P3 184467440737095516160 1 255",
         "the width is above 2147483647", ""},
        {"maxval 0", "P3 1 1 0 0 0 0", "maxval 0 is not 1 to 65535", ""},
        {"maxval 65536", "P6 1 1 65536\n", "maxval 65536 is not 1 to 65535", ""},
        {"a maxval of too many digits", "P6 1 1 99999999999999999999999\n",
         "maxval is not 1 to 65535", ""},
        {"a comment without its end", "P3 1 # to the end", "truncated: it ends inside a comment",
         ""},
        {"raw, nothing after maxval", "P6 1 1 255", "truncated: it ends before the samples", ""},
        {"raw, a comment without its end after maxval", "P6 1 1 255#",
         "truncated: it ends inside a comment", ""},
        // Samples: above maxval, not numbers, too few, too many.
        {"plain, a sample above maxval", "P3 2 1 255 0 0 0 0 256 0",
         "sample 4 (x=1 y=0, green) is 256, above maxval 255", ""},
        {"plain, a sample of too many digits", "P3 1 1 65535 99999999999999999999 0 0",
         "sample 0 (x=0 y=0, red) is above maxval 65535", ""},
        {"plain, a negative sample", "P3 1 1 255 0 -1 0",
         "sample 1 (x=0 y=0, green) is negative, at byte 14", ""},
        {"plain, a word for a sample", "P3 1 2 255 0 0 0 0 0 x",
         "sample 5 (x=0 y=1, blue) is not a decimal number: 'x' at byte 22", ""},
        {"plain, letters after a sample", "P3 1 1 255 0 0 7up",
         "sample 2 (x=0 y=0, blue) is not a decimal number: 'u' at byte 17, after its digits", ""},
        {"raw, a sample above maxval", "P6 1 1 100\n\x64\x65\x00"s,
         "sample 1 (x=0 y=0, green) is 101, above maxval 100", ""},
        {"raw, a wide sample above maxval", "P6 1 1 1000\n\x03\xe8\x03\xe9\x00\x00"s,
         "sample 1 (x=0 y=0, green) is 1001, above maxval 1000", ""},
        {"plain, truncated with room to spare", "P3 2 1 255 1 2 3 4         ",
         "truncated: it ends after 4 of 6 samples, before sample 4 (x=1 y=0, green)", ""},
        {"plain, too short for its samples", "P3 2 1 255 1 2 3 4",
         "truncated: it ends after 4 of 6 samples, before sample 4 (x=1 y=0, green)",
         "truncated: 2 x 1 pixels are 6 samples, but the 8 bytes after the header hold at most 4"},
        {"raw, truncated", "P6 2 1 255\n\x01\x02\x03",
         "truncated: it ends after 3 of 6 samples, before sample 3 (x=1 y=0, red)",
         "truncated: 2 x 1 pixels are 6 samples, but the 3 bytes after the header hold at most 3"},
        {"raw, half of a wide sample", "P6 1 1 256\n\x00\x01\x00\x02\x00"s,
         "truncated: it ends after 2 of 3 samples, before sample 2 (x=0 y=0, blue)",
         "truncated: 1 x 1 pixels are 3 samples, but the 5 bytes after the header hold at most 2"},
        {"raw, no samples", "P6 1 1 255\n",
         "truncated: it ends after 0 of 3 samples, before sample 0 (x=0 y=0, red)",
         "truncated: 1 x 1 pixels are 3 samples, but the 0 bytes after the header hold at most 0"},
        {"plain, a sample too many", "P3 1 1 255 1 2 3 4",
         "more after the last sample: '4' at byte 18 (a file holds one picture)", ""},
        {"raw, a second picture", "P6 1 1 255\n\x01\x02\x03P6 1 1 255\n\x01\x02\x03",
         "more after the last sample: 'P' at byte 15 (a file holds one picture)", ""},
        {"raw, a comment after the last sample", "P6 1 1 255\n\x01\x02\x03\n#",
         "more after the last sample: '#' at byte 16 (a file holds one picture)", ""},
        // A header that asks for more than memory holds, or than the input
        // has: refused at once, or, where the size is unknown, once the
        // input ends, with no storage reserved for it.
        {"more pixels than memory holds", "P6 2147483647 2147483647 65535\n",
         "2147483647 x 2147483647 pixels are too many to hold", ""},
        {"a raw picture of petabytes in a few bytes",
         "P6 2000000000 2000000 65535\n\x00\x01\x00\x02"s,
         "truncated: it ends after 2 of 12000000000000000 samples, before sample 2 (x=0 y=0, blue)",
         "truncated: 2000000000 x 2000000 pixels are 12000000000000000 samples, but the 4 bytes "
         "after the header "
         "hold at most 2"},
        {"a plain picture of petabytes in a few bytes", "P3 2000000000 2000000 255\n1 2 3 4\n",
         "truncated: it ends after 4 of 12000000000000000 samples, before sample 4 (x=1 y=0, "
         "green)",
         "truncated: 2000000000 x 2000000 pixels are 12000000000000000 samples, but the 9 bytes "
         "after the header "
         "hold at most 5"},
    };
    for (const refused_case& c : cases) {
        for (const reading_way& way : reading_ways) {
            SCOPED_TRACE(std::string(c.label) + "; " + describe(way));
            // Both arms are strings of the case itself, so the reference binds to the chosen one
            // without a copy. An empty second message means that knowing the size changes nothing.
            const std::string& expected =
                way.size_known && !c.message_if_known.empty() ? c.message_if_known : c.message;
            EXPECT_EQ(error_of(c.bytes, way), expected);
        }
    }
}

// A picture written by independent code, read back: the same samples in
// every form, for sizes that cross the reader's buffer many times.
std::string as_raw(const ppm_image& image) {
    // The header ends in exactly one newline, since the reader takes one whitespace byte after
    // maxval and the rest as samples; a second newline would be read as a sample of 10.
    std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) +
                        "\n" + std::to_string(image.maxval) + "\n";
    for (const std::uint16_t sample : image.samples) {
        // The number of bytes follows maxval, not the sample: at maxval 256 a sample of 5 is still
        // two bytes, 0x00 0x05. At maxval 65535, 300 is 0x01 0x2c, the high byte first.
        if (image.maxval > 255) bytes += static_cast<char>(sample >> 8);
        bytes += static_cast<char>(sample & 0xff);
    }
    return bytes;
}

// Separators drawn from every kind the format allows, comments among them.
std::string as_plain(const ppm_image& image, std::mt19937& random) {
    // Each entry is enough to part two numbers, the comments too, since they end in a line end. A
    // comment may start right after a digit, as in "255#c", and the digits in " # 1 2 3\r" would
    // add samples if the reader took them for numbers.
    static const char* const separators[] = {" ",  "\n", "\t",   "\r\n",      "  ",
                                             "\v", "\f", "#c\n", " # 1 2 3\r"};
    const auto separator = [&] {
        return separators[std::uniform_int_distribution<std::size_t>(
            0, std::size(separators) - 1)(random)];
    };
    // The order in which these separators are drawn is left to the compiler, so the same seed may
    // lay out the header differently elsewhere; each layout is a valid one.
    std::string bytes = std::string("P3") + separator() + std::to_string(image.width) +
                        separator() + std::to_string(image.height) + separator() +
                        std::to_string(image.maxval);
    // A separator goes before each sample and none after the last, so the input ends on a digit
    // and the reader must take the end of the input as the end of the number.
    for (const std::uint16_t sample : image.samples) bytes += separator() + std::to_string(sample);
    return bytes;
}

TEST(ppm_reader, reads_back_what_independent_code_writes) {
    // The fixed seed makes the generator's sequence the same on each run, so a failure can be
    // repeated.
    std::mt19937 random(18);
    struct shape {
        std::size_t width, height;
        unsigned maxval;
    };
    // Maxval 255 and 256 lie on either side of the change from one byte to two in raw form. The
    // 300 x 200 picture has 180000 samples, far more than one piece of 4093 bytes can bring.
    for (const shape s : {shape{1, 1, 1}, shape{7, 3, 255}, shape{300, 200, 255},
                          shape{160, 90, 256}, shape{120, 100, 65535}, shape{33, 17, 1000}}) {
        ppm_image image;
        image.width = s.width;
        image.height = s.height;
        image.maxval = s.maxval;
        std::uniform_int_distribution<unsigned> value(0, s.maxval);
        for (std::size_t k = 0; k < 3 * s.width * s.height; ++k)
            image.samples.push_back(static_cast<std::uint16_t>(value(random)));
        const std::string forms[] = {as_raw(image), as_plain(image, random)};
        for (const std::string& bytes : forms) {
            // An odd piece size lets a piece end inside a two-byte sample: the 160 x 90 raw
            // picture has a header of 14 bytes, which leaves 4079 of the first 4093, 2039 samples
            // and a half.
            for (const reading_way& way : {reading_way{true, SIZE_MAX}, reading_way{false, 4093}}) {
                SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) +
                             ", maxval " + std::to_string(s.maxval) + ", " + bytes.substr(0, 2) +
                             "; " + describe(way));
                // No handler here: a refusal leaves the test as an exception, which GoogleTest
                // reports as a failure, and the shapes after it are not tried.
                const ppm_image read = read_bytes(bytes, way);
                EXPECT_EQ(read.width, image.width);
                EXPECT_EQ(read.height, image.height);
                EXPECT_EQ(read.maxval, image.maxval);
                // Compared inside EXPECT_TRUE, so a mismatch is reported without the samples being
                // printed.
                EXPECT_TRUE(read.samples == image.samples);
            }
        }
    }
}

}  // namespace
