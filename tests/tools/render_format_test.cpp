// Which format `render` writes: --format when given, else the output's name.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "command_line/render_command.h"

namespace {

struct format_case {
    const char* format_option;
    const char* output;
    image_format expected;
};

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
                      format_case{"ppm", "picture.png", image_format::ppm}));

}  // namespace
