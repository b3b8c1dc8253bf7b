// Which format `render` writes: --format when given, else the output's name.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "command_line/render_command.h"

namespace {

// An empty `format_option` stands for --format not given, an empty `output` for no --output.
struct format_case {
    const char* format_option;
    const char* output;
    image_format expected;
};

// Names both inputs when a case fails; GoogleTest looks for it in the namespace of format_case.
void PrintTo(const format_case& c, std::ostream* out) {
    *out << "--format '" << c.format_option << "' --output '" << c.output << "'";
}

class render_format : public ::testing::TestWithParam<format_case> {};

TEST_P(render_format, follows_the_option_then_the_name) {
    const format_case c = GetParam();
    EXPECT_EQ(format_for(c.format_option, c.output), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, render_format,
    ::testing::Values(format_case{"", "", image_format::ppm},  // standard output
                      format_case{"", "-", image_format::ppm},
                      format_case{"", "picture.ppm", image_format::ppm},
                      format_case{"", "picture.png", image_format::png},
                      format_case{"", "PICTURE.PNG", image_format::png},
                      format_case{"", "dir/picture.Png", image_format::png},
                      format_case{"", "picture.png.ppm", image_format::ppm},
                      format_case{"", "picture.png~", image_format::ppm},
                      format_case{"", "png", image_format::ppm},  // no extension
                      format_case{"", "picturepng", image_format::ppm},
                      format_case{"", "picture", image_format::ppm},
                      format_case{"png", "", image_format::png},  // the option wins
                      format_case{"png", "picture.ppm", image_format::png},
                      format_case{"ppm", "picture.png", image_format::ppm},
                      format_case{"png", "picture.jpg", image_format::png},
                      format_case{"ppm", "frame.0001", image_format::ppm}));

// What the name alone asks for, by the extension of its last part: nothing
// for an extension of a format that render does not write, which the
// command line then refuses unless --format is given.
struct name_case {
    const char* output;
    std::optional<image_format> expected;
};

void PrintTo(const name_case& c, std::ostream* out) { *out << "--output '" << c.output << "'"; }

class format_named_by_name : public ::testing::TestWithParam<name_case> {};

TEST_P(format_named_by_name, is_the_extension_s_or_none) {
    const name_case c = GetParam();
    EXPECT_EQ(format_named_by(c.output), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, format_named_by_name,
    ::testing::Values(
        name_case{"", image_format::ppm},  // standard output
        name_case{"-", image_format::ppm}, name_case{"picture.ppm", image_format::ppm},
        name_case{"PICTURE.PNM", image_format::ppm},
        name_case{"dir/picture.Png", image_format::png},
        name_case{"picture", image_format::ppm},  // no extension
        name_case{"/dev/stdout", image_format::ppm},
        name_case{"dir.d/picture", image_format::ppm},  // a dot in a folder's name
        name_case{".png", image_format::ppm},           // a hidden file
        name_case{"dir/.png", image_format::ppm}, name_case{"picture.", image_format::ppm},
        name_case{"picture.jpg", std::nullopt}, name_case{"PICTURE.JPEG", std::nullopt},
        name_case{"picture.png~", std::nullopt}, name_case{"picture.png.gz", std::nullopt},
        name_case{"frame.0001", std::nullopt}, name_case{"dir.png/picture.tiff", std::nullopt}));

}  // namespace
