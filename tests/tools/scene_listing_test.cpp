#include "listings/scene_listing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo_scene.h"
#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "random/random.h"
#include "random/random_vectors.h"
#include "same_bits.h"
#include "scene/hittable_list.h"
#include "scene/sphere.h"
#include "tools/text_lines.h"

// The listing of the scene tells a porter which draws made which object: its
// lines must be the world's objects, in the world's order, bit for bit, and
// its ranges of draws the ones that the builder really took, so that a draw
// taken out of order shows first at the object it makes.

namespace {

// The listing made by `build`, from the sequence's first value.
std::vector<std::string> listing_by(scene_builder build) {
    restart_random_sequence();
    std::ostringstream out;
    write_scene_listing(out, build);
    return lines_of(out.str());
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words that follow `key` in `words`, `count` of them.
std::vector<std::string> after(const std::vector<std::string>& words, const std::string& key,
                               std::size_t count) {
    for (std::size_t k = 0; k + count < words.size(); ++k) {
        if (words[k] != key) continue;
        const auto from = words.begin() + static_cast<std::ptrdiff_t>(k) + 1;
        return {from, from + static_cast<std::ptrdiff_t>(count)};
    }
    ADD_FAILURE() << "no '" << key << "' with " << count << " words after it";
    return std::vector<std::string>(count);
}

// A double written twice: the hexadecimal form read back, and the decimal
// form must give the same bits.
double listed_double(const std::string& decimal, const std::string& hex) {
    const double value = std::strtod(hex.c_str(), nullptr);
    EXPECT_EQ(std::strtod(decimal.c_str(), nullptr), value) << decimal << ' ' << hex;
    return value;
}
vec3 listed_vec3(const std::vector<std::string>& w) {
    return vec3(listed_double(w[0], w[1]), listed_double(w[2], w[3]), listed_double(w[4], w[5]));
}

// The draws "draws F C" that close a line.
struct draw_range {
    std::uint64_t first, count;
};
draw_range range_of(const std::vector<std::string>& words) {
    const std::vector<std::string> range = after(words, "draws", 2);
    return {std::stoull(range[0]), std::stoull(range[1])};
}

// --- A copy of build_demo_scene, with a fault planted on request ----------

enum class fault {
    none,
    x_jitter_before_z,        // the cell's x jitter drawn second, z third
    roughness_before_albedo,  // a metal's roughness drawn before its colour
    colour_filled_x_first,    // a diffuse colour's first vector filled x, y, z
};
struct planted_fault {
    fault kind = fault::none;
    bool every_cell = false;
    int a = 0, b = 0;  // the cell, unless every cell
};
planted_fault planted;  // read by the copy below; each test sets it

bool faulty(int a, int b) {
    return planted.kind != fault::none &&
           (planted.every_cell || (a == planted.a && b == planted.b));
}

demo_materials misordered_scene(hittable_list& world, grid_watcher* watcher) {
    demo_materials kept;
    kept.ground_surface = std::make_shared<lambertian>(vec3(0.5, 0.5, 0.5));
    world.add(std::make_shared<sphere>(vec3(0, -1000, 0), 1000, kept.ground_surface));

    const vec3 metal_sphere_foot(4, 0.2, 0);
    for (int a = -11; a < 11; a++) {
        for (int b = -11; b < 11; b++) {
            if (watcher != nullptr) watcher->cell_begins(a, b);
            const bool wrong = faulty(a, b);
            const double choose_material = random_double();
            double z = 0, x = 0;
            if (wrong && planted.kind == fault::x_jitter_before_z) {
                x = a + 0.9 * random_double();
                z = b + 0.9 * random_double();
            } else {
                z = b + 0.9 * random_double();
                x = a + 0.9 * random_double();
            }
            const vec3 cell_center(x, 0.2, z);

            if ((cell_center - metal_sphere_foot).length() > 0.9) {
                std::shared_ptr<material> sphere_material;
                if (choose_material < 0.8) {
                    vec3 first;
                    if (wrong && planted.kind == fault::colour_filled_x_first) {
                        const double first_x = random_double();
                        const double first_y = random_double();
                        const double first_z = random_double();
                        first = vec3(first_x, first_y, first_z);
                    } else {
                        first = vec3::random();
                    }
                    const vec3 second = vec3::random();
                    sphere_material = std::make_shared<lambertian>(first * second);
                } else if (choose_material < 0.95) {
                    if (wrong && planted.kind == fault::roughness_before_albedo) {
                        const double roughness = random_double(0.0, 0.5);
                        const vec3 albedo = vec3::random(0.5, 1.0);
                        sphere_material = std::make_shared<metal>(albedo, roughness);
                    } else {
                        const vec3 albedo = vec3::random(0.5, 1.0);
                        const double roughness = random_double(0.0, 0.5);
                        sphere_material = std::make_shared<metal>(albedo, roughness);
                    }
                } else {
                    sphere_material = std::make_shared<dielectric>(1.5);
                }
                world.add(std::make_shared<sphere>(cell_center, 0.2, sphere_material));
            }
            if (watcher != nullptr) watcher->cell_ends(a, b);
        }
    }

    kept.glass = std::make_shared<dielectric>(1.5);
    world.add(std::make_shared<sphere>(vec3(0, 1, 0), 1.0, kept.glass));
    kept.matte = std::make_shared<lambertian>(vec3(0.4, 0.2, 0.1));
    world.add(std::make_shared<sphere>(vec3(-4, 1, 0), 1.0, kept.matte));
    kept.polished_metal = std::make_shared<metal>(vec3(0.7, 0.6, 0.5), 0.0);
    world.add(std::make_shared<sphere>(vec3(4, 1, 0), 1.0, kept.polished_metal));
    return kept;
}

// The index of the first line at or after `from` whose words include
// `material` (an object of a cell with that material).
std::size_t first_line_with(const std::vector<std::string>& lines, const std::string& material,
                            std::size_t from) {
    for (std::size_t k = from; k < lines.size(); ++k)
        if (lines[k].rfind("object ", 0) == 0 && lines[k].find(" cell ") != std::string::npos &&
            lines[k].find(" material " + material + ' ') != std::string::npos)
            return k;
    ADD_FAILURE() << "no cell of " << material << " after line " << from;
    return 0;
}

// A porter's listing differs first at the first object that a draw taken
// out of order makes: the draws before it are the same values, in the same
// places, and so are the lines. Planted in one cell of a copy of the builder
// (its jitter, a metal's roughness and colour, a diffuse colour's first
// vector), or in every cell; with no fault, the copy lists as the builder
// does, so the listing takes the builder it is given.
TEST(scene_listing, a_misordered_draw_shows_first_at_the_object_it_makes) {
    const std::vector<std::string> real = listing_by(build_demo_scene);
    ASSERT_GT(real.size(), 400u);

    struct row {
        fault kind;
        bool every_cell;
        // The cell to plant it in: the first at or after line `from` that
        // holds this material; in every cell, `from` is the first grid line.
        const char* material;
        std::size_t from;
        const char* why;
    };
    const row rows[] = {
        {fault::none, true, "", 0, "a faithful copy: the same listing"},
        {fault::x_jitter_before_z, true, "", 2, "in every cell: the first grid sphere"},
        {fault::x_jitter_before_z, false, "lambertian", 200, "one diffuse cell mid-grid"},
        {fault::x_jitter_before_z, false, "dielectric", 100, "one glass cell"},
        {fault::roughness_before_albedo, false, "metal", 300, "one metal cell"},
        {fault::colour_filled_x_first, false, "lambertian", 420, "one diffuse cell, late"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        planted = {r.kind, r.every_cell, 0, 0};
        std::size_t expected = r.from;  // the line of the first object made wrong
        if (!r.every_cell) {
            expected = first_line_with(real, r.material, r.from);
            const std::vector<std::string> cell = after(words_of(real[expected]), "cell", 2);
            planted.a = std::stoi(cell[0]);
            planted.b = std::stoi(cell[1]);
        }
        const std::vector<std::string> misordered = listing_by(misordered_scene);
        ASSERT_EQ(misordered.size(), real.size());
        std::size_t first_difference = 0;
        while (first_difference < real.size() &&
               real[first_difference] == misordered[first_difference])
            ++first_difference;
        if (r.kind == fault::none) {
            EXPECT_EQ(first_difference, real.size()) << misordered[first_difference];
        } else {
            ASSERT_LT(first_difference, real.size());
            EXPECT_EQ(first_difference, expected) << "ours:   " << real[first_difference]
                                                  << "\ncopy's: " << misordered[first_difference];
        }
    }
    planted = {};
}

// The first line names the format; the ground and the three feature spheres
// have their known centres, radii and materials, bit for bit, and no draws
// of their own: the ground's are where the sequence starts, the features'
// where the grid left it. The last line counts the objects and the draws.
TEST(scene_listing, the_header_the_ground_and_the_feature_spheres) {
    const std::vector<std::string> lines = listing_by(build_demo_scene);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines.front(), "minipath-scene 1");
    EXPECT_EQ(lines[1],
              "object 0 center 0 0x0p+0 -1000 -0x1.f4p+9 0 0x0p+0 radius 1000 0x1.f4p+9 "
              "material lambertian albedo 0.5 0x1p-1 0.5 0x1p-1 0.5 0x1p-1 draws 0 0");
    const std::size_t n = lines.size();
    EXPECT_EQ(lines[n - 4],
              "object 484 center 0 0x0p+0 1 0x1p+0 0 0x0p+0 radius 1 0x1p+0 "
              "material dielectric refractive-index 1.5 0x1.8p+0 draws 4056 0");
    EXPECT_EQ(lines[n - 3],
              "object 485 center -4 -0x1p+2 1 0x1p+0 0 0x0p+0 radius 1 0x1p+0 "
              "material lambertian albedo 0.4 0x1.999999999999ap-2 0.2 0x1.999999999999ap-3 "
              "0.1 0x1.999999999999ap-4 draws 4056 0");
    EXPECT_EQ(lines[n - 2],
              "object 486 center 4 0x1p+2 1 0x1p+0 0 0x0p+0 radius 1 0x1p+0 "
              "material metal albedo 0.7 0x1.6666666666666p-1 0.6 0x1.3333333333333p-1 "
              "0.5 0x1p-1 roughness 0 0x0p+0 draws 4056 0");
    EXPECT_EQ(lines.back(), "built objects 487 draws 0 4056");
}

// Every object line is the world's object at the index it gives, as a build
// without a watcher makes it: indices 0, 1, 2, ... in insertion order, and
// centre, radius and material bit for bit. The grid's lines (objects and
// skipped cells together) name the 484 cells once each, in the builder's
// order, a outside b, and each sphere lies in the cell it names.
TEST(scene_listing, each_object_line_is_the_world_s_object_at_its_index) {
    const std::vector<std::string> lines = listing_by(build_demo_scene);
    restart_random_sequence();
    hittable_list world;
    build_demo_scene(world);

    std::size_t next_object = 0;
    int cells = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = words_of(line);
        if (w.empty() || (w[0] != "object" && w[0] != "skipped")) continue;
        SCOPED_TRACE(line);
        if (w[0] == "skipped" || line.find(" cell ") != std::string::npos) {
            const std::vector<std::string> cell = after(w, "cell", 2);
            EXPECT_EQ(std::stoi(cell[0]), -11 + cells / 22);
            EXPECT_EQ(std::stoi(cell[1]), -11 + cells % 22);
            ++cells;
        }
        if (w[0] == "skipped") continue;

        ASSERT_EQ(std::stoul(w[1]), next_object);
        ASSERT_LT(next_object, world.items.size());
        const auto& s = dynamic_cast<const sphere&>(*world.items[next_object++]);
        EXPECT_TRUE(same_bits(listed_vec3(after(w, "center", 6)), s.center));
        const std::vector<std::string> radius = after(w, "radius", 2);
        EXPECT_TRUE(same_bits(listed_double(radius[0], radius[1]), s.radius));
        if (line.find(" cell ") != std::string::npos) {
            const std::vector<std::string> cell = after(w, "cell", 2);
            EXPECT_GE(s.center.x(), std::stoi(cell[0]));
            EXPECT_LT(s.center.x(), std::stoi(cell[0]) + 0.9);
            EXPECT_GE(s.center.z(), std::stoi(cell[1]));
            EXPECT_LT(s.center.z(), std::stoi(cell[1]) + 0.9);
        }

        const std::string kind = after(w, "material", 1)[0];
        const material* m = s.surface_material.get();
        if (const auto* matte = dynamic_cast<const lambertian*>(m)) {
            EXPECT_EQ(kind, "lambertian");
            EXPECT_TRUE(same_bits(listed_vec3(after(w, "albedo", 6)), matte->albedo));
        } else if (const auto* shiny = dynamic_cast<const metal*>(m)) {
            EXPECT_EQ(kind, "metal");
            EXPECT_TRUE(same_bits(listed_vec3(after(w, "albedo", 6)), shiny->albedo));
            const std::vector<std::string> roughness = after(w, "roughness", 2);
            EXPECT_TRUE(same_bits(listed_double(roughness[0], roughness[1]), shiny->roughness));
        } else {
            const auto& glass = dynamic_cast<const dielectric&>(*m);
            EXPECT_EQ(kind, "dielectric");
            const std::vector<std::string> index = after(w, "refractive-index", 2);
            EXPECT_TRUE(same_bits(listed_double(index[0], index[1]), glass.refractive_index));
        }
    }
    EXPECT_EQ(next_object, world.items.size());
    EXPECT_EQ(cells, 484);
}

// The lines' ranges of draws follow one another from the sequence's first
// value, with no gap and no overlap, and end where the build leaves the
// sequence, where the picture's first draw is. Each range is the one that
// made its line: its first draw chose the material (9 draws for diffuse, 7
// for metal, 3 for glass or an empty cell), its second and third placed the
// sphere, z then x, as rand's own values show.
TEST(scene_listing, the_draw_ranges_tile_the_scene_s_draws) {
    const std::vector<std::string> lines = listing_by(build_demo_scene);
    restart_random_sequence();
    hittable_list world;
    build_demo_scene(world);
    const std::uint64_t after_build = random_values_taken();
    EXPECT_EQ(after_build, 4056u);

    std::srand(1);
    std::vector<double> draws;
    for (std::uint64_t i = 0; i < after_build; ++i) draws.push_back(std::rand() / 2147483648.0);

    std::uint64_t next = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = words_of(line);
        if (w.empty() || (w[0] != "object" && w[0] != "skipped")) continue;
        SCOPED_TRACE(line);
        const draw_range range = range_of(w);
        ASSERT_EQ(range.first, next);
        next += range.count;
        if (line.find(" cell ") == std::string::npos) {
            EXPECT_EQ(range.count, 0u);
            continue;
        }
        ASSERT_LE(range.first + range.count, draws.size());
        const double choose = draws[range.first];
        const std::uint64_t expected_count = w[0] == "skipped" ? 3
                                             : choose < 0.8    ? 9
                                             : choose < 0.95   ? 7
                                                               : 3;
        EXPECT_EQ(range.count, expected_count);
        if (w[0] == "skipped") continue;
        const std::vector<std::string> cell = after(w, "cell", 2);
        const vec3 center = listed_vec3(after(w, "center", 6));
        EXPECT_EQ(center.z(), std::stoi(cell[1]) + 0.9 * draws[range.first + 1]);
        EXPECT_EQ(center.x(), std::stoi(cell[0]) + 0.9 * draws[range.first + 2]);
    }
    EXPECT_EQ(next, after_build);
    EXPECT_EQ(range_of(words_of(lines.back())).count, after_build);
}

}  // namespace
