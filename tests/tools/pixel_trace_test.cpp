#include "pictures/pixel_trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accel/sphere_grid.h"
#include "demo_scene.h"
#include "random/random.h"
#include "render/pixel_sink.h"
#include "tools/text_lines.h"

// A trace runs the render loop up to one pixel and observes the radiance
// estimate there, through the world that the render asks: its last line
// must be the picture's pixel, for every pixel, and its draws the
// sequence's own.

namespace {

// The demonstration scene and camera at a small size.
struct small_demonstration {
    hittable_list world;
    demo_materials materials;
    camera cam;

    small_demonstration() {
        restart_random_sequence();
        materials = build_demo_scene(world);
        configure_demo_camera(cam);
        cam.image_width = 40;
        cam.samples_per_pixel = 3;
    }
};

class kept_values final : public pixel_sink {
public:
    void begin(int, int) override {}
    void pixel(const vec3& average) override { values.push_back(quantize(average)); }
    void end() override {}
    std::vector<quantized_color> values;
};

std::string trace_of(int x, int y, int sample, quantized_color* values = nullptr) {
    small_demonstration demo;
    const sphere_grid grid(demo.world);
    std::ostringstream out;
    const quantized_color v = trace_pixel(demo.cam, grid, x, y, sample, out);
    if (values != nullptr) *values = v;
    return out.str();
}

// What the primary ray of a sample meets, from the line after its ray.
std::string first_meeting(const std::vector<std::string>& lines) {
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k].rfind("ray depth", 0) != 0) continue;
        const std::string& next = lines[k + 1];
        if (next.rfind("miss", 0) == 0) return "sky";
        std::istringstream words(next);
        std::string word, object;
        words >> word >> word >> object;  // "hit object N"
        const std::size_t material = next.find(" material ");
        const std::string kind =
            next.substr(material + 10, next.find(' ', material + 10) - material - 10);
        return object == "0"              ? "ground"
               : std::stoi(object) >= 484 ? "large " + kind
                                          : "small " + kind;
    }
    return "none";
}

// The grid names the object hit as the list numbers it, so a trace through
// either is the same, line for line, object indices included.
TEST(pixel_trace, the_grid_and_the_list_give_the_same_trace) {
    bool hits = false;
    for (const int y : {0, 5, 12, 21}) {
        small_demonstration through_grid;
        const sphere_grid grid(through_grid.world);
        std::ostringstream from_grid;
        trace_pixel(through_grid.cam, grid, 17, y, -1, from_grid);

        small_demonstration through_list;
        std::ostringstream from_list;
        trace_pixel(through_list.cam, through_list.world, 17, y, -1, from_list);
        hits = hits || from_grid.str().find("hit object") != std::string::npos;
        EXPECT_EQ(from_grid.str(), from_list.str()) << "row " << y;
    }
    EXPECT_TRUE(hits) << "the pixels traced must meet objects";
}

TEST(pixel_trace, every_pixel_ends_with_the_picture_s_values_and_the_sequence_s_draws) {
    small_demonstration demo;
    const sphere_grid grid(demo.world);
    kept_values picture;
    std::ostream discarded(nullptr);
    demo.cam.render(grid, picture, discarded);
    const int width = demo.cam.image_width, height = demo.cam.image_height;
    ASSERT_EQ(picture.values.size(), static_cast<std::size_t>(width * height));

    std::set<std::string> met;
    int failures = 0;
    for (int y = 0; y < height && failures < 5; ++y) {
        for (int x = 0; x < width && failures < 5; ++x) {
            quantized_color traced{};
            const std::vector<std::string> lines = lines_of(trace_of(x, y, -1, &traced));
            const quantized_color& expected =
                picture.values[static_cast<std::size_t>(y * width + x)];
            const std::string last = "pixel " + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                                     std::to_string(expected.red) + ' ' +
                                     std::to_string(expected.green) + ' ' +
                                     std::to_string(expected.blue);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines.front(), "minipath-trace 1");
            if (lines.back() != last) {
                ++failures;
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << lines.back()
                              << ", the picture: " << last;
            }
            EXPECT_EQ(traced.red, expected.red);

            // The draws are consecutive from the pixel's first, and each is
            // its integer divided by 2^31, in both forms.
            std::istringstream header(lines[1]);
            std::string word;
            long long first = -1;
            header >> word >> word >> word >> word >> first;  // "pixel X Y first-draw N"
            long long next = first;
            for (const std::string& line : lines) {
                if (line.rfind("draw ", 0) != 0) continue;
                std::istringstream words(line);
                long long index = 0, value = 0;
                std::string decimal, hex;
                words >> word >> index >> value >> decimal >> hex;
                EXPECT_EQ(index, next++) << line;
                EXPECT_EQ(std::strtod(decimal.c_str(), nullptr),
                          static_cast<double>(value) / 2147483648.0)
                    << line;
                EXPECT_EQ(std::strtod(hex.c_str(), nullptr),
                          static_cast<double>(value) / 2147483648.0)
                    << line;
            }
            met.insert(first_meeting(lines));
        }
    }
    // The small picture shows every kind of surface, so every kind of hit
    // line was held to the picture above.
    for (const char* kind : {"sky", "ground", "small lambertian", "small metal", "small dielectric",
                             "large lambertian", "large metal", "large dielectric"})
        EXPECT_EQ(met.count(kind), 1u) << kind;
}

// One sample's trace is that sample's part of the whole pixel's, its first
// draw given after the pixel's, and the pixel's line the same.
TEST(pixel_trace, one_sample_is_its_part_of_the_whole_trace) {
    for (const auto& [x, y] : {std::pair{5, 3}, std::pair{20, 15}, std::pair{39, 21}}) {
        const std::vector<std::string> whole = lines_of(trace_of(x, y, -1));
        for (int sample = 0; sample < 3; ++sample) {
            SCOPED_TRACE(::testing::Message()
                         << "pixel (" << x << ", " << y << ") sample " << sample);
            const std::vector<std::string> one = lines_of(trace_of(x, y, sample));
            const std::string opening = "sample " + std::to_string(sample) + " first-draw";
            const std::string closing = "sample " + std::to_string(sample) + " color";
            std::vector<std::string> part;
            bool inside = false;
            for (const std::string& line : whole) {
                if (line.rfind(opening, 0) == 0) inside = true;
                if (inside) part.push_back(line);
                if (line.rfind(closing, 0) == 0) inside = false;
            }
            ASSERT_FALSE(part.empty());
            ASSERT_EQ(one.size(), part.size() + 4);  // header, pixel, sample, ..., pixel
            EXPECT_EQ(one[0], whole[0]);
            EXPECT_EQ(one[1], whole[1]);
            EXPECT_EQ(one[2], part.front());
            EXPECT_EQ(std::vector<std::string>(one.begin() + 3, one.end() - 1), part);
            EXPECT_EQ(one.back(), whole.back());
        }
    }
}

}  // namespace
