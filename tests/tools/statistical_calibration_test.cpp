// Whether the statistical comparison tells a right port from a wrong one at
// a setting small enough to test: our own picture from other random numbers,
// and a port with its own generator, are consistent with the exact picture;
// each fault planted in the port differs, and the region that differs most
// lies where the fault acts.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/demonstration.h"
#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "math/constants.h"
#include "math/interval.h"
#include "pictures/exact_picture.h"
#include "ported_renderer.h"
#include "random/random.h"
#include "statistics/region_tests.h"
#include "statistics/statistical_sink.h"

namespace {

constexpr double significance = 0.001;  // the command's default

// The two settings that the tests vary; every picture has 50 bounces.
struct setting {
    int width;
    int samples_per_pixel;
    bool operator<(const setting& other) const {
        return width != other.width ? width < other.width
                                    : samples_per_pixel < other.samples_per_pixel;
    }
};
constexpr setting calibration{300, 50};

picture_settings settings_of(setting at) {
    picture_settings settings;
    settings.width = at.width;
    settings.samples_per_pixel = at.samples_per_pixel;
    settings.bounces = 50;
    return settings;
}

// Every pixel of a render as a sink that keeps the spread is given it, so
// that one render of the exact picture serves every comparison of a test.
class recorded_render final : public pixel_sink {
public:
    void begin(int w, int h) override {
        width = w;
        height = h;
    }
    bool keeps_spread() const override { return true; }
    void pixel_with_spread(const vec3& average, const vec3& sum_of_squares) override {
        averages.push_back(average);
        squares.push_back(sum_of_squares);
    }
    void pixel(const vec3&) override { FAIL() << "a pixel without its spread"; }
    void end() override {}

    // Gives `sink` the render again, call for call.
    void replay(pixel_sink& sink) const {
        sink.begin(width, height);
        ASSERT_TRUE(sink.keeps_spread());
        for (std::size_t p = 0; p < averages.size(); ++p)
            sink.pixel_with_spread(averages[p], squares[p]);
        sink.end();
    }

    int width = 0, height = 0;
    std::vector<vec3> averages, squares;
};

std::ostream& no_progress() {
    static std::ostream discarded(nullptr);
    return discarded;
}

// The unseeded exact picture at `at`, on one thread, rendered once per
// process.
const recorded_render& reference(setting at) {
    static std::map<setting, std::unique_ptr<recorded_render>> kept;
    std::unique_ptr<recorded_render>& recorded = kept[at];
    if (!recorded) {
        recorded = std::make_unique<recorded_render>();
        restart_random_sequence();
        render_exact_into(*recorded, settings_of(at), 1, progress_style::none, no_progress());
    }
    return *recorded;
}

ppm_image our_seeded_picture(std::int64_t seed) {
    picture_settings settings = settings_of(calibration);
    settings.seed = seed;
    restart_random_sequence();
    return render_exact_picture(settings, 1, progress_style::none, no_progress());
}

// The demonstration's world and camera for the port: the scene built from
// the sequence's start, as every render builds it.
const demonstration& demonstration_for_port(setting at) {
    static std::map<setting, std::unique_ptr<demonstration>> kept;
    std::unique_ptr<demonstration>& demo = kept[at];
    if (!demo) {
        restart_random_sequence();
        demo = std::make_unique<demonstration>(settings_of(at));
        demo->cam.initialize();
    }
    return *demo;
}

ppm_image ported_picture(setting at, std::uint64_t seed, planted_fault fault) {
    const demonstration& demo = demonstration_for_port(at);
    return render_ported(demo.accelerated, demo.cam, seed, fault);
}

// What compare --statistical decides for `theirs`, pictures at `at`.
region_verdict compared(setting at, const std::vector<ppm_image>& theirs) {
    const recorded_render& ours = reference(at);
    region_tests tests(static_cast<std::size_t>(ours.width), static_cast<std::size_t>(ours.height));
    statistical_sink sink(theirs, at.samples_per_pixel, tests);
    ours.replay(sink);
    return tests.verdict(significance);
}

// The surfaces on which a fault acts, as the centre ray of a pixel (no
// jitter, no lens) first meets them.
enum class surfaces { any_surface, matte, fuzzy_metal, glass };

bool centre_ray_meets(setting at, std::size_t x, std::size_t y, surfaces where) {
    const demonstration& demo = demonstration_for_port(at);
    const camera& cam = demo.cam;
    const vec3 centre = cam.first_pixel_center + static_cast<double>(x) * cam.pixel_step_u +
                        static_cast<double>(y) * cam.pixel_step_v;
    hit_record rec;
    const surface_hit found = demo.accelerated.nearest_surface(
        ray(cam.position, centre - cam.position), interval(0.001, infinity), rec);
    if (!found) return false;
    switch (where) {
        case surfaces::any_surface:
            return true;
        case surfaces::matte:
            return dynamic_cast<const lambertian*>(found.surface) != nullptr;
        case surfaces::glass:
            return dynamic_cast<const dielectric*>(found.surface) != nullptr;
        case surfaces::fuzzy_metal: {
            const auto* m = dynamic_cast<const metal*>(found.surface);
            return m != nullptr && m->roughness > 0;
        }
    }
    return false;
}

bool region_meets(setting at, const region& r, surfaces where) {
    for (std::size_t y = r.y_first; y <= r.y_last; ++y)
        for (std::size_t x = r.x_first; x <= r.x_last; ++x)
            if (centre_ray_meets(at, x, y, where)) return true;
    return false;
}

std::string described(const region& r) {
    std::ostringstream text;
    text << "region x " << r.x_first << ".." << r.x_last << ", y " << r.y_first << ".." << r.y_last
         << ", p " << r.channels[r.strongest_channel()].p() << ", adjusted p " << r.adjusted();
    return text.str();
}

// Our own picture from another sequence is the same renderer: no seed may
// raise an alarm (at 0.001, one in twenty tests of a family of twenty
// would be one in fifty).
class our_seeded_picture_test : public testing::TestWithParam<std::int64_t> {};

TEST_P(our_seeded_picture_test, is_consistent_with_the_reference) {
    const region_verdict verdict = compared(calibration, {our_seeded_picture(GetParam())});
    const region strongest = verdict.most_significant(1).front();
    std::cout << "seed " << GetParam() << ": " << described(strongest) << std::endl;
    EXPECT_FALSE(verdict.differs()) << described(strongest);
}

INSTANTIATE_TEST_SUITE_P(seeds_2_to_21, our_seeded_picture_test,
                         testing::Range<std::int64_t>(2, 22));

// The port without a fault draws from another generator altogether.
class fault_free_port_test : public testing::TestWithParam<std::uint64_t> {};

TEST_P(fault_free_port_test, is_consistent_with_the_reference) {
    const region_verdict verdict =
        compared(calibration, {ported_picture(calibration, GetParam(), planted_fault::none)});
    const region strongest = verdict.most_significant(1).front();
    std::cout << "port seed " << GetParam() << ": " << described(strongest) << std::endl;
    EXPECT_FALSE(verdict.differs()) << described(strongest);
}

INSTANTIATE_TEST_SUITE_P(generator_seeds, fault_free_port_test, testing::Values(1u, 77u, 4242u));

// Where the two renderers agree, a test's p must not come small more often
// than chance allows: no more than a fraction q of the finest regions' tests
// below q, for q of a tenth and a hundredth, with room for the regions'
// own scatter. (They come small less often: a byte's variance is never
// taken below a rounding error's, and the sky's bytes barely move.)
TEST_P(fault_free_port_test, gives_small_p_no_more_often_than_chance) {
    const region_verdict verdict =
        compared(calibration, {ported_picture(calibration, GetParam(), planted_fault::none)});
    std::size_t tests = 0, below_tenth = 0, below_hundredth = 0;
    for (const region& r : verdict.levels.front().regions) {
        for (const channel_test& test : r.channels) {
            ++tests;
            if (test.p() < 0.1) ++below_tenth;
            if (test.p() < 0.01) ++below_hundredth;
        }
    }
    const auto share = [tests](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(tests);
    };
    std::cout << "finest tests: " << tests << ", below 0.1: " << share(below_tenth)
              << ", below 0.01: " << share(below_hundredth) << std::endl;
    EXPECT_LT(share(below_tenth), 0.12);
    EXPECT_LT(share(below_hundredth), 0.015);
}

struct fault_case {
    planted_fault fault;
    // Where the first region listed must meet; none for a fault that acts on
    // every pixel alike.
    std::optional<surfaces> acts_on;
};

void PrintTo(const fault_case& c, std::ostream* out) { *out << name_of(c.fault); }

class planted_fault_test : public testing::TestWithParam<fault_case> {};

TEST_P(planted_fault_test, differs_where_the_fault_acts) {
    const fault_case c = GetParam();
    const region_verdict verdict = compared(calibration, {ported_picture(calibration, 1, c.fault)});
    const region strongest = verdict.most_significant(1).front();
    std::cout << name_of(c.fault) << ": " << verdict.differing_regions()
              << " differing regions; the first listed " << described(strongest) << std::endl;
    ASSERT_TRUE(verdict.differs());
    if (c.acts_on) {
        EXPECT_TRUE(region_meets(calibration, strongest, *c.acts_on)) << described(strongest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    faults, planted_fault_test,
    testing::Values(fault_case{planted_fault::no_gamma, std::nullopt},
                    fault_case{planted_fault::diffuse_in_unit_ball, surfaces::matte},
                    fault_case{planted_fault::rays_from_zero, surfaces::any_surface},
                    fault_case{planted_fault::glass_without_reflectance, surfaces::glass},
                    fault_case{planted_fault::metal_without_fuzz, surfaces::fuzzy_metal},
                    fault_case{planted_fault::five_bounces, surfaces::any_surface},
                    fault_case{planted_fault::lens_radius_doubled, surfaces::any_surface}),
    [](const testing::TestParamInfo<fault_case>& named) { return name_of(named.param.fault); });

// With several pictures of theirs, their own spread stands for theirs
// instead of ours.
struct several_case {
    planted_fault fault;
    bool differs;
};

void PrintTo(const several_case& c, std::ostream* out) { *out << name_of(c.fault); }

class several_pictures_test : public testing::TestWithParam<several_case> {};

TEST_P(several_pictures_test, decide_as_one_does) {
    const several_case c = GetParam();
    std::vector<ppm_image> theirs;
    for (const std::uint64_t seed : {11u, 12u, 13u})
        theirs.push_back(ported_picture(calibration, seed, c.fault));
    const region_verdict verdict = compared(calibration, theirs);
    const region strongest = verdict.most_significant(1).front();
    std::cout << "three of " << name_of(c.fault) << ": " << verdict.differing_regions()
              << " differing regions; the first listed " << described(strongest) << std::endl;
    EXPECT_EQ(verdict.differs(), c.differs) << described(strongest);
}

INSTANTIATE_TEST_SUITE_P(
    three_pictures, several_pictures_test,
    testing::Values(several_case{planted_fault::none, false},
                    several_case{planted_fault::glass_without_reflectance, true}),
    [](const testing::TestParamInfo<several_case>& named) { return name_of(named.param.fault); });

}  // namespace
