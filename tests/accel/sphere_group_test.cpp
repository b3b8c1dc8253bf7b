#include "accel/sphere_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "accel/candidate_answer.h"
#include "accel/lane_forms.h"
#include "accel/sphere_grid.h"
#include "scene/random_probes.h"

// The group test of sphere_group.h against the sphere's own formula: four
// lanes at a time it must find, bit for bit, the root the formula finds for
// each sphere, and the outward test may drop a sphere only when the formula
// refuses it. Both are probed where rounding decides between a hit and a
// miss.

namespace {

#if MINIPATH_FOUR_WIDE_LANES
// The four-lane outward test's mask for the lanes' coefficients b and c; for
// a processor with AVX only.
[[gnu::target("avx")]] unsigned four_lane_outward_mask(const sphere_search& search,
                                                       const double (&b)[4], const double (&c)[4]) {
    return static_cast<unsigned>(
        _mm256_movemask_pd(search.moves_away(_mm256_loadu_pd(b), _mm256_loadu_pd(c))));
}
#endif

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// 10^e for e uniform in [low, high].
double log_uniform(generator& rng, double low, double high) {
    return std::pow(10.0, uniform(rng, low, high));
}

double random_sign(generator& rng) { return rng() % 2 == 0 ? 1.0 : -1.0; }

vec3 random_in_box(generator& rng, double half_side) {
    return vec3(uniform(rng, -half_side, half_side), uniform(rng, -half_side, half_side),
                uniform(rng, -half_side, half_side));
}

// A unit vector square to v.
vec3 square_to(const vec3& v, generator& rng) { return unit_vector(cross(v, random_unit(rng))); }

// A signed hair: the rim is missed (> 0) or cut (< 0) by `scale` times a
// relative offset between 1e-16 and 1e-8, the range where the formula's
// rounding decides between a hit and a miss.
double hair(generator& rng, double scale) {
    return random_sign(rng) * scale * log_uniform(rng, -16, -8);
}

// A ray from `origin` aimed at a point just off the rim of the sphere, as
// seen from the origin, with its direction scaled by `length`.
ray grazing(generator& rng, const vec3& center, double radius, const vec3& origin, double length) {
    const vec3 to_center = center - origin;
    const vec3 side = square_to(to_center, rng);
    const vec3 rim = center + (radius + hair(rng, radius + to_center.length())) * side;
    return ray(origin, unit_vector(rim - origin) * length);
}

double random_radius(generator& rng, std::initializer_list<double> radii) {
    return radii.begin()[rng() % radii.size()];
}

// One sphere and the rays that probe it.
struct probe {
    vec3 center;
    double radius;
    std::vector<ray> rays;
};

using probe_maker = probe (*)(generator&);

// Grazing rays from anywhere in the fast domain's box, of every length.
probe grazing_from_far_origins(generator& rng) {
    probe p{random_in_box(rng, 100), random_radius(rng, {0, 1e-9, 0.2, 1, 1e3}), {}};
    for (int i = 0; i < 8; ++i)
        p.rays.push_back(grazing(rng, p.center, p.radius, random_in_box(rng, 1024),
                                 std::ldexp(1.0, static_cast<int>(rng() % 61) - 30)));
    return p;
}

// Centres as far out as the grid accepts, seen from origins up to 1024 away
// on each axis: the largest coefficients and their largest roundings.
probe large_centres(generator& rng) {
    const double radius = random_radius(rng, {0, 1e-9, 1, 1e3, 1e5});
    vec3 center;
    for (int k = 0; k < 3; ++k)
        center[k] = random_sign(rng) * (uniform(rng, 0x1p19, 0x1p20 - radius) - 0.01);
    probe p{center, radius, {}};
    for (int i = 0; i < 8; ++i)
        p.rays.push_back(
            grazing(rng, p.center, p.radius, random_in_box(rng, 1024), uniform(rng, 0.5, 2)));
    return p;
}

// A small sphere close to an origin near the edge of the fast domain: small
// differences of large coordinates.
probe near_an_origin_far_out(generator& rng) {
    vec3 origin;
    for (int k = 0; k < 3; ++k) origin[k] = random_sign(rng) * uniform(rng, 1000, 1024);
    const double radius = random_radius(rng, {1e-9, 1e-4, 1e-3, 0.01});
    const double distance = radius + log_uniform(rng, -4, -1);
    probe p{origin + distance * random_unit(rng), radius, {}};
    for (int i = 0; i < 8; ++i) {
        const vec3 from =
            i % 2 == 0 ? origin : origin + log_uniform(rng, -4, -2) * random_unit(rng);
        p.rays.push_back(grazing(rng, p.center, p.radius, from, uniform(rng, 0.5, 2)));
    }
    return p;
}

// Directions whose components have wildly different magnitudes, down to
// 2^-40 and up to 2^40, with the sphere placed against the ray rather than
// the ray aimed at the sphere.
probe mixed_direction_scales(generator& rng) {
    vec3 direction;
    for (int k = 0; k < 3; ++k) {
        const int exponent = static_cast<int>(rng() % 81) - 40;
        // the edges of the domain exactly, now and then
        const double mantissa = rng() % 4 == 0 ? 1.0 : uniform(rng, 1, 2 - 0x1p-20);
        direction[k] = random_sign(rng) * std::ldexp(mantissa, exponent);
        if (std::fabs(direction[k]) > 0x1p40) direction[k] = random_sign(rng) * 0x1p40;
    }
    const vec3 origin = random_in_box(rng, 1024);
    const double radius = random_radius(rng, {0, 1e-9, 0.2, 100});
    const double along = log_uniform(rng, -3, 3.3) / direction.length();  // up to ~2000 away
    const vec3 at = origin + along * direction;
    const vec3 side = square_to(direction, rng);
    probe p{at + (radius + hair(rng, radius + (at - origin).length())) * side, radius, {}};
    p.rays.push_back(ray(origin, direction));
    // the same line from a little before and a little after
    for (double f : {0.5, 0.999, 1.001})
        p.rays.push_back(ray(origin + (along * (1 - f)) * direction, direction));
    return p;
}

// Rays that start on the surface (as computed in doubles), a hair off it,
// or inside, leaving in any direction, and nearly tangent ones.
probe from_the_surface_and_inside(generator& rng) {
    const double radius = random_radius(rng, {1e-9, 0.2, 1, 1e3, 1e5});
    const vec3 n = random_unit(rng);
    probe p{random_in_box(rng, 1000) - radius * n, radius, {}};
    const vec3 start = p.center + radius * n;
    for (int i = 0; i < 8; ++i) {
        vec3 origin = start;
        if (i % 4 == 1) origin = p.center + (radius * (1 + hair(rng, 1))) * n;
        if (i % 4 == 2) origin = p.center + (radius * uniform(rng, 0, 1)) * n;
        vec3 direction = random_unit(rng);
        if (i % 4 == 3)
            direction = square_to(n, rng) + (random_sign(rng) * log_uniform(rng, -12, -2)) * n;
        if (std::fabs(origin.x()) > 1024 || std::fabs(origin.y()) > 1024 ||
            std::fabs(origin.z()) > 1024)
            origin = start;
        p.rays.push_back(ray(origin, direction * log_uniform(rng, -6, 6)));
    }
    return p;
}

// The demonstration scene's shapes: the ground, a radius 1000 sphere whose
// top is at the origin, the small spheres of radius 0.2 on it and the three
// of radius 1; seen from around the camera, and from the ground itself with
// rays that skim it.
probe demo_shapes(generator& rng) {
    probe p{vec3(uniform(rng, -11, 11), 0.2, uniform(rng, -11, 11)), 0.2, {}};
    switch (rng() % 4) {
        case 0:
            p = {vec3(0, -1000, 0), 1000, {}};
            break;
        case 1:
            p = {vec3(4 * static_cast<double>(rng() % 3) - 4, 1, 0), 1, {}};
            break;
        default:
            break;
    }
    for (int i = 0; i < 8; ++i) {
        if (p.radius == 1000 && i % 2 == 0) {
            // from a point of the ground, skimming it
            const vec3 n =
                unit_vector(vec3(uniform(rng, -0.02, 0.02), 1, uniform(rng, -0.02, 0.02)));
            const vec3 origin = p.center + p.radius * n;
            const vec3 direction =
                square_to(n, rng) + (random_sign(rng) * log_uniform(rng, -9, -2)) * n;
            p.rays.push_back(ray(origin, direction));
            continue;
        }
        const vec3 eye =
            i % 3 == 0 ? vec3(13, 2, 3) + 0.05 * random_unit(rng)
                       : vec3(uniform(rng, -12, 12), uniform(rng, 0, 3), uniform(rng, -12, 12));
        p.rays.push_back(grazing(rng, p.center, p.radius, eye, uniform(rng, 0.1, 20)));
    }
    return p;
}

struct probe_set {
    hittable_list world;
    std::vector<probe> probes;
};

probe_set make_probes(probe_maker make, unsigned seed, int count) {
    generator rng(seed);
    probe_set out;
    const auto surface = std::make_shared<material>();
    for (int i = 0; i < count; ++i) {
        out.probes.push_back(make(rng));
        out.world.add(
            std::make_shared<sphere>(out.probes.back().center, out.probes.back().radius, surface));
    }
    return out;
}

std::string describe(const vec3& center, double radius, const ray& r) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "centre (%a, %a, %a) radius %a, origin (%a, %a, %a) direction (%a, %a, %a)",
                  center.x(), center.y(), center.z(), radius, r.origin().x(), r.origin().y(),
                  r.origin().z(), r.direction().x(), r.direction().y(), r.direction().z());
    return text;
}

struct probe_case {
    const char* name;
    probe_maker make;
};

const probe_case probe_cases[] = {
    {"grazing from far origins", grazing_from_far_origins},
    {"large centres", large_centres},
    {"near an origin far out", near_an_origin_far_out},
    {"mixed direction scales", mixed_direction_scales},
    {"from the surface and inside", from_the_surface_and_inside},
    {"the demonstration scene's shapes", demo_shapes},
};

// What the search over one group must find: each lane's sphere through the
// formula, the nearest root winning and the later lane (the later insertion
// index) on a tie.
struct lane_answer {
    int index = -1;
    double t = 0;
};

lane_answer formula_answer(const probe_set& set, std::size_t first, const ray& r,
                           const interval& range) {
    lane_answer best;
    double upper = range.upper;
    for (std::size_t i = first; i < first + 4 && i < set.probes.size(); ++i) {
        double t;
        if (sphere_nearest_root(set.probes[i].center, set.probes[i].radius, r,
                                interval(range.lower, upper), t)) {
            best = {static_cast<int>(i), t};
            upper = t;
        }
    }
    return best;
}

// Every ray of every probe, through the group that holds its sphere, in
// groups packed by the grid itself (the last one with an unused lane), for
// the renderer's bounds and for upper bounds at the answer and just short of
// it: the same sphere and the same root, bit for bit, or no hit at all. The
// lanes kept, and their values, are also the same in the form for
// processors without SSE2, and in the four-lane form where AVX runs.
TEST(sphere_group, finds_each_lane_the_root_of_the_formula) {
    const bool four_wide_here = lane_forms_here().size() == 2;
    unsigned seed = 17;
    for (const probe_case& c : probe_cases) {
        SCOPED_TRACE(c.name);
        const probe_set set = make_probes(c.make, ++seed, 2999);
        const sphere_grid grid(set.world);
        ASSERT_TRUE(grid.accelerated());
        const std::vector<sphere_group> groups = every_sphere_packed(grid);
        ASSERT_EQ(groups.size(), (set.probes.size() + 3) / 4);
        ASSERT_EQ(groups.back().index[3], -1);
        std::size_t asked = 0, hits = 0, failures = 0;
        for (std::size_t i = 0; i < set.probes.size() && failures < 10; ++i) {
            const std::size_t first = i / 4 * 4;
            const sphere_group& g = groups[i / 4];
            ASSERT_EQ(g.source[i % 4], set.world.items[i].get());
            for (const ray& r : set.probes[i].rays) {
                if (!sphere_grid::within_fast_domain(r, interval(0, inf))) continue;
                const lane_answer whole = formula_answer(set, first, r, interval(0, inf));
                std::vector<interval> ranges = {interval(0, inf), interval(0.001, inf)};
                if (whole.index >= 0) {
                    ranges.emplace_back(0, whole.t);
                    ranges.emplace_back(0, std::nextafter(whole.t, 0.0));
                }
                for (const interval& range : ranges) {
                    ++asked;
                    const lane_answer expected = formula_answer(set, first, r, range);
                    sphere_search search(r, range);
                    // the two forms of the lanes' coefficients, every lane,
                    // kept or not
                    double plain_b[4], plain_discriminant[4];
                    const unsigned plain =
                        search.lanes_that_may_hit_one_by_one(g, plain_b, plain_discriminant);
                    for (const bool four_wide : {false, true}) {
                        if (four_wide && !four_wide_here) continue;
                        double b[4], discriminant[4];
                        const unsigned lanes =
                            four_wide ? search.lanes_that_may_hit<true>(g, b, discriminant)
                                      : search.lanes_that_may_hit(g, b, discriminant);
                        bool same_lanes = lanes == plain;
                        for (int lane = 0; same_lanes && lane < 4; ++lane)
                            same_lanes = same_bits(b[lane], plain_b[lane]) &&
                                         same_bits(discriminant[lane], plain_discriminant[lane]);
                        if (!same_lanes) {
                            ++failures;
                            ADD_FAILURE()
                                << (four_wide ? "four" : "two") << " lanes a register: lanes "
                                << lanes << " against " << plain << " lane by lane: "
                                << describe(set.probes[i].center, set.probes[i].radius, r);
                        }
                    }
                    search.test(g);
                    hits += expected.index >= 0;
                    const bool same =
                        search.best_index == expected.index &&
                        (expected.index < 0
                             ? same_bits(search.best_t, range.upper)
                             : same_bits(search.best_t, expected.t) &&
                                   search.best_source ==
                                       set.world.items[static_cast<std::size_t>(expected.index)]
                                           .get());
                    if (!same) {
                        ++failures;
                        ADD_FAILURE()
                            << "formula: sphere " << expected.index << " t = " << expected.t
                            << ", group: sphere " << search.best_index << " t = " << search.best_t
                            << ": " << describe(set.probes[i].center, set.probes[i].radius, r);
                    }
                }
            }
        }
        EXPECT_GT(hits, asked / 5) << "too few hits to say anything";
    }
}

// Rays for the outward test: most of them leave a surface outwards, where
// the test skips the square root, and many start a hair inside and leave,
// whose far root is just above or below the lower bound.
struct outward_probe {
    vec3 center;
    double radius;
    ray r;
};

outward_probe leaving_a_surface(generator& rng, double lower) {
    const double radius = random_radius(rng, {1e-9, 1e-3, 0.2, 1, 1e3, 1e5});
    const vec3 n = random_unit(rng);
    const vec3 center = random_in_box(rng, 1000) - radius * n;
    vec3 origin = center + radius * n;
    const double length = log_uniform(rng, -9, 6);
    vec3 direction;
    switch (rng() % 4) {
        case 0:  // n plus a random unit vector: mostly outwards, some inwards
            direction = n + random_unit(rng);
            break;
        case 1:  // nearly tangent, either side
            direction = square_to(n, rng) + (random_sign(rng) * log_uniform(rng, -14, -1)) * n;
            break;
        default: {
            // from a depth that puts the exit root at about f times the lower
            // bound (inside) or just behind the origin (outside)
            direction = n + 0.9 * random_unit(rng);
            const double cosine = dot(unit_vector(direction), n);
            const double depth = uniform(rng, 0.05, 4) * lower * length * cosine;
            origin = center + (radius - random_sign(rng) * depth) * n;
            break;
        }
    }
    return {center, radius, ray(origin, unit_vector(direction) * length)};
}

struct outward_case {
    const char* name;
    double lower;
};

// A lower bound below 2^-64 turns the test off; 0 is the smallest the fast
// path takes.
const outward_case outward_cases[] = {
    {"the renderer's lower bound", 0.001}, {"a small lower bound", 1e-6},
    {"a lower bound of 1", 1.0},           {"the smallest lower bound tested", 0x1p-64},
    {"below the test's range", 0x1p-66},   {"zero", 0.0},
};

// Through the search itself: for every probe, the search over the sphere's
// lane alone must find exactly the formula's root, or nothing when the
// formula refuses. The outward test may skip the formula only when the
// formula would refuse.
TEST(sphere_group, outward_test_skips_only_spheres_the_formula_refuses) {
    unsigned seed = 40;
    for (const outward_case& c : outward_cases) {
        SCOPED_TRACE(c.name);
        generator rng(++seed);
        std::vector<outward_probe> probes;
        hittable_list world;
        const auto surface = std::make_shared<material>();
        for (int i = 0; i < 20000; ++i) {
            probes.push_back(leaving_a_surface(rng, c.lower == 0 ? 0.001 : c.lower));
            world.add(
                std::make_shared<sphere>(probes.back().center, probes.back().radius, surface));
        }
        std::size_t in_domain = 0, skipped = 0, accepted = 0, accepted_near_lower = 0, failures = 0;
        for (std::size_t i = 0; i < probes.size() && failures < 10; ++i) {
            const outward_probe& p = probes[i];
            if (!sphere_grid::within_fast_domain(p.r, interval(c.lower, inf))) continue;
            ++in_domain;
            // the sphere alone in its group
            const auto* s = static_cast<const sphere*>(world.items[i].get());
            const std::vector<sphere_group> alone =
                sphere_grid::grouped({{s, static_cast<int>(i), s->radius}});
            sphere_search search(p.r, interval(c.lower, inf));
            // Counted only to show that these probes meet the outward
            // condition often (the group test's two-lane form decides as the
            // plain one does; see the next test); the check below does not
            // depend on it.
            const sphere_coefficients k = sphere_coefficients_of(p.center, p.radius, p.r);
            skipped += search.moves_away(k);

            search.test(alone[0]);
            double t = -1;
            const bool exact = sphere_root_of(k, interval(c.lower, inf), t);
            accepted += exact;
            accepted_near_lower += exact && t <= 4 * c.lower;
            const bool found = search.best_index >= 0;
            if (found != exact || (exact && !same_bits(search.best_t, t))) {
                ++failures;
                ADD_FAILURE() << "formula " << exact << " t = " << t << ", search " << found
                              << " t = " << search.best_t << ": "
                              << describe(p.center, p.radius, p.r);
            }
        }
        EXPECT_GT(in_domain, probes.size() * 17 / 20);
        EXPECT_GT(accepted, probes.size() / 10);
        if (c.lower >= 0x1p-64) {
            EXPECT_GT(skipped, probes.size() / 10) << "the outward test must be exercised";
            EXPECT_GT(accepted_near_lower, probes.size() / 100)
                << "exit roots near the lower bound";
        }
    }
}

// The outward test's claim is about the coefficients alone: wherever its
// condition holds, the formula refuses. Rays seldom reach the condition's
// corner (beta near a·k2 and c near −beta·k1 at once), so coefficients are
// drawn there directly, over many magnitudes of a. Beyond the corner, with
// beta up to ten times the bound, the formula does accept some exit roots
// above the lower bound: the bound on beta is not slack. The form that the
// group test uses, two lanes at a time, must agree with the plain one on
// every draw, on both sides of the corner, with the other lane holding
// coefficients of any sign, signed zeros and NaN; and so must the form that
// takes four lanes at a time, where the processor has AVX.
TEST(sphere_group, outward_condition_implies_a_refusal_up_to_its_corner) {
    generator rng(2718);
#if MINIPATH_FOUR_WIDE_LANES
    generator lanes_rng(3141);
    const bool four_wide_here = lane_forms_here().size() == 2;
#endif
    for (double lower : {0.001, 1e-6, 1.0, 0x1p-64, 1e10}) {
        std::size_t inside = 0, beyond_accepted = 0, failures = 0;
        for (int i = 0; i < 200000 && failures < 10; ++i) {
            // a query whose |direction|² is the a of the draw
            const ray r(vec3(0, 0, 0), vec3(std::sqrt(log_uniform(rng, -20, 20)), 0, 0));
            const sphere_search search(r, interval(lower, inf));
            const double a = search.a;
            const double beta =
                log_uniform(rng, -3, 0) * (i % 2 == 0 ? 1.0 : 10.0) * a * search.outward_k2;
            const double c = -beta * search.outward_k1 * (1 - log_uniform(rng, -16, 0));
            const sphere_coefficients k{a, -beta, c};
            double t = -1;
            const bool accepted = sphere_root_of(k, interval(lower, inf), t);
            const bool away = search.moves_away(k);
#if defined(__SSE2__)
            const double specials[] = {0.0, -0.0, nan};
            auto any_value = [&](generator& g) {
                if (g() % 8 == 0) return specials[g() % 3];
                return random_sign(g) * log_uniform(g, -20, 20) * (beta + 1e-300);
            };
            const sphere_coefficients other{a, any_value(rng), any_value(rng)};
            const unsigned lanes = static_cast<unsigned>(_mm_movemask_pd(
                search.moves_away(_mm_set_pd(other.b, k.b), _mm_set_pd(other.c, k.c))));
            const unsigned plain =
                static_cast<unsigned>(away) | static_cast<unsigned>(search.moves_away(other)) << 1;
            if (lanes != plain) {
                ++failures;
                ADD_FAILURE() << "two lanes at a time: " << lanes << ", plain: " << plain << "; a "
                              << a << " beta " << beta << " c " << c << ", other b " << other.b
                              << " c " << other.c;
            }
#endif
#if MINIPATH_FOUR_WIDE_LANES
            // and four at a time, the draw in each lane in turn, beside the
            // other lane's coefficients and two more (from their own
            // generator, so that this build sees the same draws as the others)
            const int at = i % 4;
            double b4[4], c4[4];
            unsigned plain4 = 0;
            for (int lane = 0, filler = 0; lane < 4; ++lane) {
                sphere_coefficients q = k;
                if (lane != at) {
                    q = filler == 0
                            ? other
                            : sphere_coefficients{a, any_value(lanes_rng), any_value(lanes_rng)};
                    ++filler;
                }
                b4[lane] = q.b;
                c4[lane] = q.c;
                plain4 |= static_cast<unsigned>(search.moves_away(q)) << lane;
            }
            const unsigned lanes4 =
                four_wide_here ? four_lane_outward_mask(search, b4, c4) : plain4;
            if (lanes4 != plain4) {
                ++failures;
                ADD_FAILURE() << "four lanes at a time: " << lanes4 << ", plain: " << plain4
                              << "; a " << a << ", lanes (b, c): (" << b4[0] << ", " << c4[0]
                              << ") (" << b4[1] << ", " << c4[1] << ") (" << b4[2] << ", " << c4[2]
                              << ") (" << b4[3] << ", " << c4[3] << ")";
            }
#endif
            if (away) {
                ++inside;
                if (accepted) {
                    ++failures;
                    ADD_FAILURE() << "lower " << lower << ": a " << a << " beta " << beta << " c "
                                  << c << " accepted t = " << t;
                }
            } else {
                beyond_accepted += accepted;
            }
        }
        EXPECT_GT(inside, 100000u) << lower;
        EXPECT_GT(beyond_accepted, 0u) << lower;
    }
}

}  // namespace
