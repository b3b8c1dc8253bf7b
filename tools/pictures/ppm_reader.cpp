#include "pictures/ppm_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t largest_dimension = 2147483647;
constexpr std::uint64_t largest_maxval = 65535;
// Numbers are read exactly up to here; a longer one is only known to be larger.
constexpr std::uint64_t largest_read = 999999999999999999;

constexpr int end_of_input = -1;

bool is_whitespace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool ends_line(int c) { return c == '\n' || c == '\r'; }
bool is_printable(int c) { return c > ' ' && c < 0x7f; }

// A byte as a message shows it: 'x' when printable, else its hex value, so
// that the message stays one line of text whatever the input holds.
std::string shown(int c) {
    if (c == end_of_input) return "the end of the input";
    if (is_printable(c)) return std::string("'") + static_cast<char>(c) + "'";
    static const char digits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned>(c) & 0xffu;
    return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 15];
}

struct number {
    std::uint64_t value = 0;
    bool too_long = false;  // more than largest_read; value is then meaningless
};

class reader {
public:
    explicit reader(byte_source& source) : in(source), total(source.size()), buffer(1 << 16) {}

    ppm_image read() {
        ppm_image image;
        const bool plain = read_magic();
        image.width = static_cast<std::size_t>(dimension("the width"));
        image.height = static_cast<std::size_t>(dimension("the height"));
        image.maxval = static_cast<unsigned>(read_maxval());
        if (!plain) end_raw_header();

        // width and height are below 2^31, so this stays below 2^64.
        const std::uint64_t count = 3 * static_cast<std::uint64_t>(image.width) * image.height;
        check_fits(image, count, plain);
        if (plain) {
            read_plain_samples(image, count);
        } else {
            read_raw_samples(image, count);
        }
        check_nothing_follows(plain);
        return image;
    }

private:
    int peek() {
        if (at == end && !refill()) return end_of_input;
        return buffer[at];
    }

    int get() {
        const int c = peek();
        if (c != end_of_input) {
            ++at;
            ++taken;
        }
        return c;
    }

    bool refill() {
        if (ended) return false;
        at = 0;
        end = in.read(buffer.data(), buffer.size());
        ended = end == 0;
        return !ended;
    }

    // The position of the next byte, counting from 1.
    std::string here() const { return "at byte " + std::to_string(taken + 1); }

    [[noreturn]] static void fail(const std::string& what) { throw ppm_error(what); }

    bool read_magic() {
        const int first = get();
        if (first == end_of_input) fail("empty: not a PPM picture");
        const int second = get();
        if (first == 'P' && (second == '3' || second == '6')) return second == '3';
        if (first == 'P' && second == end_of_input)
            fail("truncated: it ends inside the magic number");
        std::string found;
        if (is_printable(first) && is_printable(second)) {
            found = std::string("'") + static_cast<char>(first) + static_cast<char>(second) + "'";
        } else {
            found = shown(first);
            if (second != end_of_input) found += " " + shown(second);
        }
        fail("wrong magic number " + found + ": not a PPM picture (P3 or P6)");
    }

    // Skips whitespace and comments; gives whether there was any. A
    // comment may end with the input only where the picture is complete.
    bool skip_separators(bool comments, bool complete = false) {
        bool skipped = false;
        for (;;) {
            const int c = peek();
            if (is_whitespace(c)) {
                get();
            } else if (c == '#' && comments) {
                skip_comment(complete);
            } else {
                return skipped;
            }
            skipped = true;
        }
    }

    // From '#' to the end of its line, that end included.
    void skip_comment(bool complete = false) {
        for (int c = get(); !ends_line(c); c = get()) {
            if (c != end_of_input) continue;
            if (complete) return;
            fail("truncated: it ends inside a comment");
        }
    }

    // A decimal number where the header has `what`, after its whitespace.
    number header_field(const char* what) {
        const bool separated = skip_separators(true);
        if (peek() == end_of_input) fail(std::string("truncated: it ends before ") + what);
        if (!separated)
            fail(std::string("no whitespace before ") + what + " " + here() + ", found " +
                 shown(peek()));
        return decimal([what] { return std::string(what); });
    }

    // Digits, which must end where whitespace, a comment or the input does.
    // `what` names the field for a message; it is called only for one, as
    // a sample's name takes longer to make than the sample to read.
    template <typename name>
    number decimal(name&& what) {
        int c = peek();
        if (c == '-') fail(what() + " is negative, " + here());
        if (!is_digit(c)) fail(what() + " is not a decimal number: " + shown(c) + " " + here());
        number n;
        for (; is_digit(c); c = peek()) {
            get();
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (n.value > (largest_read - digit) / 10) n.too_long = true;
            if (!n.too_long) n.value = n.value * 10 + digit;
        }
        if (c != end_of_input && !is_whitespace(c) && c != '#')
            fail(what() + " is not a decimal number: " + shown(c) + " " + here() +
                 ", after its digits");
        return n;
    }

    std::uint64_t dimension(const char* what) {
        const number n = header_field(what);
        if (n.too_long || n.value > largest_dimension)
            fail(std::string(what) + (n.too_long ? "" : " " + std::to_string(n.value)) +
                 " is above " + std::to_string(largest_dimension));
        if (n.value == 0) fail(std::string(what) + " is 0");
        return n.value;
    }

    std::uint64_t read_maxval() {
        const number n = header_field("maxval");
        if (n.too_long || n.value == 0 || n.value > largest_maxval)
            fail("maxval" + (n.too_long ? "" : " " + std::to_string(n.value)) +
                 " is not 1 to 65535");
        return n.value;
    }

    // The single whitespace byte between the maxval and the samples.
    void end_raw_header() {
        const int c = get();
        if (c == end_of_input) fail("truncated: it ends before the samples");
        if (c == '#') skip_comment();
    }

    // Refuses, before anything is allocated, a header that asks for more
    // samples than the input holds, where its size is known.
    void check_fits(const ppm_image& image, std::uint64_t count, bool plain) const {
        const std::string pixels =
            std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
        if (count > std::vector<std::uint16_t>().max_size()) fail(pixels + " are too many to hold");
        if (!total) return;
        const std::uint64_t left = *total > taken ? *total - taken : 0;
        // A raw sample is one or two bytes; a plain one is at least a digit,
        // and all but the last are followed by a separator.
        const std::uint64_t room =
            plain ? left / 2 + left % 2 : left / (image.maxval > 255 ? 2 : 1);
        if (count > room)
            fail("truncated: " + pixels + " are " + std::to_string(count) + " samples, but the " +
                 std::to_string(left) + " bytes after the header hold at most " +
                 std::to_string(room));
    }

    // Where sample k is: "sample 7 (x=2 y=0, green)".
    static std::string sample_name(const ppm_image& image, std::uint64_t k) {
        static const char* const channels[] = {"red", "green", "blue"};
        const std::uint64_t pixel = k / 3;
        return "sample " + std::to_string(k) + " (x=" + std::to_string(pixel % image.width) +
               " y=" + std::to_string(pixel / image.width) + ", " + channels[k % 3] + ")";
    }

    [[noreturn]] static void fail_truncated(const ppm_image& image, std::uint64_t count) {
        const std::uint64_t k = image.samples.size();
        fail("truncated: it ends after " + std::to_string(k) + " of " + std::to_string(count) +
             " samples, before " + sample_name(image, k));
    }

    static void keep(ppm_image& image, std::uint64_t value, bool too_long) {
        if (too_long || value > image.maxval)
            fail(sample_name(image, image.samples.size()) + " is" +
                 (too_long ? "" : " " + std::to_string(value) + ",") + " above maxval " +
                 std::to_string(image.maxval));
        image.samples.push_back(static_cast<std::uint16_t>(value));
    }

    // Storage is reserved whole only where check_fits has held the count
    // to the bytes there are; otherwise it grows with the samples read.
    void reserve_for(ppm_image& image, std::uint64_t count) const {
        if (total) image.samples.reserve(static_cast<std::size_t>(count));
    }

    void read_raw_samples(ppm_image& image, std::uint64_t count) {
        reserve_for(image, count);
        const bool wide = image.maxval > 255;
        while (image.samples.size() < count) {
            const int high = get();
            if (high == end_of_input) fail_truncated(image, count);
            auto value = static_cast<std::uint64_t>(high);
            if (wide) {
                const int low = get();
                if (low == end_of_input) fail_truncated(image, count);
                value = value << 8 | static_cast<std::uint64_t>(low);
            }
            keep(image, value, false);
        }
    }

    // The common plain samples: each whitespace, one to five digits of a
    // value not above maxval, and whitespace after them, all in the buffer.
    // They are read here, as many as follow one another up to `count` in
    // all, without the checks of each byte, to the same bytes and values as
    // the general path; anything else is left to that path, from where this
    // one stopped.
    void read_common_plain_samples(ppm_image& image, std::uint64_t count) {
        const unsigned char* const bytes = buffer.data();
        const std::size_t last = end;
        const std::uint64_t maxval = image.maxval;
        std::vector<std::uint16_t>& samples = image.samples;
        std::size_t k = at;
        while (samples.size() < count) {
            std::size_t j = k;
            while (j < last && is_whitespace(bytes[j])) ++j;
            const std::size_t first_digit = j;
            std::uint64_t value = 0;
            while (j < last && j - first_digit < 6 && is_digit(bytes[j]))
                value = value * 10 + static_cast<std::uint64_t>(bytes[j++] - '0');
            const std::size_t digits = j - first_digit;
            if (digits == 0 || digits > 5 || j == last || !is_whitespace(bytes[j]) ||
                value > maxval)
                break;
            samples.push_back(static_cast<std::uint16_t>(value));
            k = j;
        }
        taken += k - at;
        at = k;
    }

    void read_plain_samples(ppm_image& image, std::uint64_t count) {
        reserve_for(image, count);
        for (;;) {
            read_common_plain_samples(image, count);
            if (image.samples.size() == count) break;
            skip_separators(true);
            if (peek() == end_of_input) fail_truncated(image, count);
            const number n = decimal([&image] { return sample_name(image, image.samples.size()); });
            keep(image, n.value, n.too_long);
        }
    }

    void check_nothing_follows(bool plain) {
        skip_separators(plain, true);
        const int c = peek();
        if (c != end_of_input)
            fail("more after the last sample: " + shown(c) + " " + here() +
                 " (a file holds one picture)");
    }

    byte_source& in;
    std::optional<std::uint64_t> total;  // the input's size, where known
    std::vector<unsigned char> buffer;
    std::size_t at = 0;       // next byte in buffer
    std::size_t end = 0;      // bytes in buffer
    bool ended = false;       // the source has said it has no more
    std::uint64_t taken = 0;  // bytes taken from the input so far
};

}  // namespace

ppm_image read_ppm(byte_source& in) { return reader(in).read(); }
