// The lines of a listing as the files that ports write hold them: with '\n'
// or "\r\n", a last line with or without its '\n', lines that cross the
// reader's buffer and the source's chunks; and the failures that end a
// reading, each naming the input.

#include "files/line_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "files/byte_source.h"
#include "pictures/ppm_reader.h"

namespace {

std::vector<std::string> lines_of(const std::string& bytes, std::size_t chunk) {
    memory_source source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false,
                         chunk);
    line_reader reader(source, "listing");
    std::vector<std::string> lines;
    for (std::string line; reader.next(line);) lines.push_back(line);
    return lines;
}

TEST(line_reader, gives_each_line_without_its_end) {
    const std::string crossing(100000, 'x');  // longer than the reader's buffer
    struct row {
        const char* why;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const row rows[] = {
        {"nothing", "", {}},
        {"one empty line", "\n", {""}},
        {"a last line without its newline", "a\nb", {"a", "b"}},
        {"carriage returns before the newlines, and only there",
         "a\r\nb\rc\r\n\r\n",
         {"a", "b\rc", ""}},
        {"a line longer than the buffer", "a\n" + crossing + "\nb\n", {"a", crossing, "b"}},
    };
    for (const row& r : rows)
        for (const std::size_t chunk : {SIZE_MAX, std::size_t{3}, std::size_t{1}})
            EXPECT_EQ(lines_of(r.bytes, chunk), r.lines) << r.why << ", chunks of " << chunk;
}

std::string failure_of(byte_source& source) {
    line_reader reader(source, "ours.trace");
    try {
        for (std::string line; reader.next(line);) {
        }
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(line_reader, refuses_a_line_too_long_for_a_listing) {
    const std::string longest(line_reader::longest_line, 'x');
    EXPECT_EQ(lines_of("a\n" + longest + "\n", SIZE_MAX).at(1).size(), line_reader::longest_line);

    const std::string bytes = "a\n" + longest + "x\n";
    memory_source source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true,
                         4096);
    EXPECT_EQ(failure_of(source), "ours.trace: line 2 is longer than " +
                                      std::to_string(line_reader::longest_line) +
                                      " bytes: not a listing");
}

// A source that gives a line, then fails as a file does when its disk does.
class failing_source final : public byte_source {
public:
    std::size_t read(unsigned char* into, std::size_t most) override {
        if (given) throw ppm_error("cannot read: Input/output error");
        given = true;
        into[0] = 'a';
        into[1] = '\n';
        return most < 2 ? most : 2;
    }
    std::optional<std::uint64_t> size() const override { return std::nullopt; }

private:
    bool given = false;
};

TEST(line_reader, names_the_input_whose_reading_fails) {
    failing_source source;
    EXPECT_EQ(failure_of(source), "ours.trace: cannot read: Input/output error");
}

}  // namespace
