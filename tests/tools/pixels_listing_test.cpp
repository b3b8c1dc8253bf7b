#include "listings/pixels_listing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "pictures/pixel_trace.h"
#include "random/random.h"
#include "render/color.h"
#include "render/pixel_sink.h"
#include "same_bits.h"
#include "tools/full_after.h"
#include "tools/text_lines.h"

// The listing of the pixels is the render itself, watched: each line holds
// the average that the picture's sink is given and the values quantised
// from it, and the pixels' ranges of draws follow one another from where the
// scene's end to where the render leaves the sequence, each the very draws
// that the pixel's trace shows.

namespace {

// The demonstration scene, its grid and camera, at a small size; the
// sequence stands where the picture's first draw does.
struct small_demonstration {
    hittable_list world;
    demo_materials materials;
    camera cam;

    small_demonstration() {
        restart_random_sequence();
        materials = build_demo_scene(world);
        configure_demo_camera(cam);
        cam.image_width = 31;  // 31 x 17: a row's end inside a tile of 8
        cam.samples_per_pixel = 3;
        cam.max_bounces = 4;
    }
};

constexpr int width = 31, height = 17;
constexpr std::uint64_t pixels = width * height;
constexpr std::uint64_t scene_draws = 4056;  // where the picture's first draw is

// One "pixel" line, read back.
struct listed_pixel {
    int x = -1, y = -1;
    std::uint64_t first_draw = 0, draws = 0;
    vec3 from_decimal, from_hex;  // the average, from each of its two forms
    quantized_color bytes{-1, -1, -1};
};

listed_pixel read_pixel(const std::string& line) {
    std::istringstream words(line);
    std::string pixel, draws, average, bytes;
    listed_pixel p;
    std::string decimal[3], hex[3];
    words >> pixel >> p.x >> p.y >> draws >> p.first_draw >> p.draws >> average;
    for (int c = 0; c < 3; ++c) words >> decimal[c] >> hex[c];
    words >> bytes >> p.bytes.red >> p.bytes.green >> p.bytes.blue;
    EXPECT_TRUE(words && words.peek() == EOF && pixel == "pixel" && draws == "draws" &&
                average == "average" && bytes == "bytes")
        << line;
    const auto parsed = [](const std::string* forms) {
        return vec3(std::strtod(forms[0].c_str(), nullptr), std::strtod(forms[1].c_str(), nullptr),
                    std::strtod(forms[2].c_str(), nullptr));
    };
    p.from_decimal = parsed(decimal);
    p.from_hex = parsed(hex);
    return p;
}

const char* const header[] = {"minipath-pixels 1", "picture 31 17 samples-per-pixel 3 bounces 4"};

// The listing of `window` in a new run, and where it leaves the sequence.
std::vector<std::string> listing_of(const pixel_window& window, std::uint64_t* left_at = nullptr) {
    small_demonstration demo;
    const sphere_grid grid(demo.world);
    std::ostringstream out;
    write_pixels(demo.cam, grid, window, out);
    if (left_at != nullptr) *left_at = random_values_taken();
    return lines_of(out.str());
}

// Every pixel's average as the picture's sink is given it.
class kept_averages final : public pixel_sink {
public:
    void begin(int, int) override {}
    void pixel(const vec3& average) override { averages.push_back(average); }
    void end() override {}
    std::vector<vec3> averages;
};

TEST(pixels_listing, lists_every_pixel_as_the_render_makes_it) {
    small_demonstration demo;
    const sphere_grid grid(demo.world);
    kept_averages picture;
    std::ostream discarded(nullptr);
    demo.cam.render(grid, picture, discarded);
    const std::uint64_t render_end = random_values_taken();
    ASSERT_EQ(picture.averages.size(), pixels);

    std::uint64_t listing_end = 0;
    const std::vector<std::string> lines = listing_of({0, 0, pixels}, &listing_end);
    ASSERT_EQ(lines.size(), pixels + 2);
    EXPECT_EQ(lines[0], header[0]);
    EXPECT_EQ(lines[1], header[1]);

    std::uint64_t next_draw = scene_draws;
    for (std::uint64_t k = 0; k < pixels; ++k) {
        const std::string& line = lines[k + 2];
        const listed_pixel p = read_pixel(line);
        EXPECT_EQ(p.x, static_cast<int>(k % width)) << line;
        EXPECT_EQ(p.y, static_cast<int>(k / width)) << line;
        // The ranges tile the sequence: no draw of a pixel is counted in
        // its neighbour's.
        EXPECT_EQ(p.first_draw, next_draw) << line;
        EXPECT_GE(p.draws, 3u * 2u) << line;  // at least each sample's jitter
        next_draw = p.first_draw + p.draws;

        const vec3& average = picture.averages[k];
        EXPECT_TRUE(same_bits(p.from_decimal, average)) << line;
        EXPECT_TRUE(same_bits(p.from_hex, average)) << line;
        const quantized_color written = quantize(average);
        EXPECT_EQ(p.bytes.red, written.red) << line;
        EXPECT_EQ(p.bytes.green, written.green) << line;
        EXPECT_EQ(p.bytes.blue, written.blue) << line;
    }
    EXPECT_EQ(next_draw, render_end);
    EXPECT_EQ(listing_end, render_end);
}

// The trace logs every value that a pixel draws, through a replacement of
// the sequence: an observer of its own, which must see each pixel begin
// where the listing says and take as many values.
TEST(pixels_listing, each_pixel_s_draws_are_the_ones_its_trace_shows) {
    const std::vector<std::string> lines = listing_of({0, 0, pixels});
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{8, 0}, std::pair{30, 3},
                               std::pair{12, 9}, std::pair{30, 16}}) {
        const listed_pixel p = read_pixel(lines[static_cast<std::size_t>(2 + y * width + x)]);
        small_demonstration demo;
        const sphere_grid grid(demo.world);
        std::ostringstream trace;
        trace_pixel(demo.cam, grid, x, y, -1, trace);
        const std::vector<std::string> traced = lines_of(trace.str());
        std::uint64_t draws = 0;
        for (const std::string& line : traced)
            if (line.rfind("draw ", 0) == 0) ++draws;
        EXPECT_EQ(traced[1], "pixel " + std::to_string(x) + ' ' + std::to_string(y) +
                                 " first-draw " + std::to_string(p.first_draw));
        EXPECT_EQ(draws, p.draws) << "pixel (" << x << ", " << y << ")";
    }
}

// A window lists the full listing's lines for its pixels, and the render
// stops after its last one: the sequence stands where that pixel's draws
// end, not at the picture's end.
TEST(pixels_listing, a_window_is_the_full_listing_s_part_and_ends_the_render) {
    const std::vector<std::string> full = listing_of({0, 0, pixels});
    struct row {
        pixel_window window;
        const char* what;
    };
    const row rows[] = {
        {{0, 0, 1}, "the first pixel alone"}, {{5, 3, 1}, "one pixel inside"},
        {{29, 2, 4}, "across a row's end"},   {{0, 16, 31}, "the last row"},
        {{30, 16, 1}, "the last pixel"},      {{0, 0, pixels}, "the whole picture"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::uint64_t left_at = 0;
        const std::vector<std::string> lines = listing_of(r.window, &left_at);
        const auto first = static_cast<std::size_t>(r.window.y * width + r.window.x);
        std::vector<std::string> expected(std::begin(header), std::end(header));
        expected.insert(expected.end(), full.begin() + 2 + static_cast<std::ptrdiff_t>(first),
                        full.begin() + 2 + static_cast<std::ptrdiff_t>(first + r.window.count));
        EXPECT_EQ(lines, expected);
        const listed_pixel last = read_pixel(lines.back());
        EXPECT_EQ(left_at, last.first_draw + last.draws);
    }
    // No pixel to list: the header alone, and nothing rendered.
    std::uint64_t left_at = 0;
    EXPECT_EQ(listing_of({7, 4, 0}, &left_at),
              std::vector<std::string>(std::begin(header), std::end(header)));
    EXPECT_EQ(left_at, scene_draws);
}

// A listing that cannot be written stops the render at the pixel whose line
// was refused, rather than run on to the picture's end.
TEST(pixels_listing, stops_at_the_first_line_the_stream_refuses) {
    const std::vector<std::string> full = listing_of({0, 0, pixels});
    const std::size_t room = 1000;  // the header and a few pixels
    std::size_t written = 0, refused = 0;
    while (written + full[refused].size() + 1 <= room) written += full[refused++].size() + 1;
    ASSERT_GE(refused, 3u);
    const listed_pixel first_refused = read_pixel(full[refused]);

    small_demonstration demo;
    const sphere_grid grid(demo.world);
    full_after device(room);
    std::ostream out(&device);
    write_pixels(demo.cam, grid, {0, 0, pixels}, out);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(random_values_taken(), first_refused.first_draw + first_refused.draws);
}

TEST(pixels_listing, refuses_a_window_outside_the_picture) {
    const pixel_window outside[] = {
        {width, 0, 1},       // past the last column
        {0, height, 1},      // past the last row
        {-1, 0, 1},          // before the first column
        {1, 0, pixels},      // one pixel past the end
        {30, 16, 2},         // from the last pixel, two
        {0, 0, UINT64_MAX},  // a count that would wrap
    };
    for (const pixel_window& window : outside) {
        small_demonstration demo;
        std::ostringstream out;
        EXPECT_THROW(write_pixels(demo.cam, demo.world, window, out), std::invalid_argument)
            << window.x << ' ' << window.y << ' ' << window.count;
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
