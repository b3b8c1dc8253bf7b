#include "materials/scatter_by_kind.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw_script.h"
#include "same_bits.h"

namespace {

// Neither of the three kinds: its own scatter must run, not one of theirs.
class fixed_tint final : public material {
public:
    bool scatter(const ray&, const hit_record& rec, vec3& attenuation,
                 ray& scattered) const override {
        attenuation = vec3(0.25, 0.5, 0.75);
        scattered = ray(rec.hit_point, vec3(0, 0, 1));
        return true;
    }
};

// Of a class derived from a class that is not final: dispatch by exact type
// must not take it for its base.
class tinting_base : public material {
public:
    bool scatter(const ray&, const hit_record&, vec3& attenuation, ray&) const override {
        attenuation = vec3(1, 1, 1);
        return true;
    }
};
class darker_tint final : public tinting_base {
public:
    bool scatter(const ray&, const hit_record&, vec3& attenuation, ray& scattered) const override {
        attenuation = vec3(0.125, 0.125, 0.125);
        scattered = ray(vec3(7, 7, 7), vec3(1, 0, 0));
        return false;
    }
};

struct outcome {
    bool scatters;
    vec3 attenuation;
    ray scattered;
    std::size_t draws;
};

// One scatter with a fixed script of draws, through the given call. The
// outputs start from values no material writes, so "wrote nothing" shows.
template <class call>
outcome scatter_once(const call& scatter) {
    // enough for every material here: a unit vector of squared length 0.56 first
    scripted_draws draws{0.7, 0.2, 0.6, 0.1, 0.9, 0.3};
    hit_record rec;
    rec.hit_point = vec3(1, 2, 3);
    rec.normal = vec3(0, 1, 0);
    rec.from_outside = true;
    const ray incoming(vec3(0, 5, 0), vec3(0.5, -1, 0.25));
    outcome result{false, vec3(-9, -9, -9), ray(vec3(-9, -9, -9), vec3(-9, -9, -9)), 0};
    result.scatters = scatter(incoming, rec, result.attenuation, result.scattered);
    result.draws = draws.used;
    return result;
}

// Out of line, so that the compiler knows the dynamic type here no more than
// in a render (where it knows it, it warns about the branches of the other
// kinds, which cannot run).
[[gnu::noinline]] outcome dispatched_once(const material& surface) {
    return scatter_once([&](const ray& in, const hit_record& rec, vec3& a, ray& s) {
        return scatter_by_kind(surface, in, rec, a, s);
    });
}

// For every kind of material, the dispatch gives the very bits, result and
// number of draws that the material's own virtual scatter gives.
TEST(scatter_by_kind, gives_what_the_virtual_scatter_gives) {
    struct row {
        std::string what;
        std::shared_ptr<material> surface;
    };
    const row rows[] = {
        {"lambertian", std::make_shared<lambertian>(vec3(0.1, 0.2, 0.3))},
        {"metal", std::make_shared<metal>(vec3(0.7, 0.6, 0.5), 0.3)},
        {"metal, absorbing", std::make_shared<metal>(vec3(0.7, 0.6, 0.5), -1.0)},
        {"dielectric", std::make_shared<dielectric>(1.5)},
        {"the base class, which absorbs and writes nothing", std::make_shared<material>()},
        {"another final class", std::make_shared<fixed_tint>()},
        {"a class derived from another", std::make_shared<darker_tint>()},
    };
    for (const row& r : rows) {
        const material& surface = *r.surface;
        const outcome by_kind = dispatched_once(surface);
        const outcome virtual_call =
            scatter_once([&](const ray& in, const hit_record& rec, vec3& a, ray& s) {
                return surface.scatter(in, rec, a, s);
            });
        EXPECT_EQ(by_kind.scatters, virtual_call.scatters) << r.what;
        EXPECT_TRUE(same_bits(by_kind.attenuation, virtual_call.attenuation)) << r.what;
        EXPECT_TRUE(same_bits(by_kind.scattered.origin(), virtual_call.scattered.origin()))
            << r.what;
        EXPECT_TRUE(same_bits(by_kind.scattered.direction(), virtual_call.scattered.direction()))
            << r.what;
        EXPECT_EQ(by_kind.draws, virtual_call.draws) << r.what;
    }
}

// The rows above would also pass if a material were dispatched to a kind with
// the same outputs by chance; these pin down that each unknown class really
// ran its own code.
TEST(scatter_by_kind, other_classes_run_their_own_scatter) {
    const material base;
    const outcome absorbed = dispatched_once(base);
    EXPECT_FALSE(absorbed.scatters);
    EXPECT_EQ(absorbed.attenuation.x(), -9.0) << "the base writes nothing";
    EXPECT_EQ(absorbed.draws, 0u);

    const darker_tint derived;
    const outcome darker = dispatched_once(derived);
    EXPECT_FALSE(darker.scatters);
    EXPECT_EQ(darker.attenuation.y(), 0.125) << "the derived class's override, not its base's";
    EXPECT_EQ(darker.scattered.origin().z(), 7.0);
}

}  // namespace
