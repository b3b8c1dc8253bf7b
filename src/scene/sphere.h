#pragma once
// A sphere: the only geometric primitive of the scene.

#include <cmath>
#include <memory>
#include <utility>

#include "scene/hittable.h"
#include "scene/material.h"

// The parameter of the nearest intersection of r with the sphere (center,
// radius) that ray_t surrounds, in two phases: this one finds it and writes
// only `t`, so that a search over many spheres can keep the nearest cheaply;
// sphere::fill_record then writes the record for the one that wins.
//
// With to_center = center − origin, a point at(t) lies on the sphere where
//   a·t² − 2b·t + c = 0,  a = |direction|², b = direction · to_center,
//   c = |to_center|² − radius²,
// whose roots are (b ∓ √(b² − a·c)) / a; the nearer one is tried first, the
// farther one only when the nearer is refused. A discriminant that is not a
// number passes the sign test and then fails both range tests: a miss.
//
// The formula is written in two steps so that a search can look at the
// coefficients before it takes the square root; sphere_nearest_root is the
// two together.
struct sphere_coefficients {
    double a, b, c;
};

// `a` is |direction|², which a search over many spheres forms once per ray;
// `radius_squared` is radius * radius, which a search keeps per sphere.
inline sphere_coefficients sphere_coefficients_from(const vec3& center, double radius_squared,
                                                    const ray& r, double a) {
    const vec3 to_center = center - r.origin();
    const double b = dot(r.direction(), to_center);
    const double c = to_center.length_squared() - radius_squared;
    return {a, b, c};
}

inline sphere_coefficients sphere_coefficients_of(const vec3& center, double radius, const ray& r) {
    return sphere_coefficients_from(center, radius * radius, r, r.direction().length_squared());
}

// The roots for a discriminant already known not to be negative (or not a
// number), as a search that forms discriminants several at a time has them.
inline bool sphere_root_from(double a, double b, double discriminant, const interval& ray_t,
                             double& t) {
    const double s = std::sqrt(discriminant);
    double root = (b - s) / a;
    if (!ray_t.surrounds(root)) {
        root = (b + s) / a;
        if (!ray_t.surrounds(root)) return false;
    }
    t = root;
    return true;
}

inline double sphere_discriminant(const sphere_coefficients& k) { return k.b * k.b - k.a * k.c; }

inline bool sphere_root_of(const sphere_coefficients& k, const interval& ray_t, double& t) {
    const double discriminant = sphere_discriminant(k);
    if (discriminant < 0) return false;
    return sphere_root_from(k.a, k.b, discriminant, ray_t, t);
}

inline bool sphere_nearest_root(const vec3& center, double radius, const ray& r,
                                const interval& ray_t, double& t) {
    return sphere_root_of(sphere_coefficients_of(center, radius, r), ray_t, t);
}

class sphere final : public hittable {
public:
    // A negative radius, or one that is not a number, becomes 0.
    sphere(const vec3& at, double given_radius, std::shared_ptr<material> surface)
        : center(at), radius(std::fmax(given_radius, 0.0)), surface_material(std::move(surface)) {}
    ~sphere() override {}

    // Nothing is written until a root is accepted, so a miss leaves the record
    // exactly as it was.
    bool hit(const ray& r, interval ray_t, hit_record& rec) const override {
        double t;
        if (!sphere_nearest_root(center, radius, r, ray_t, t)) return false;
        fill_record(r, t, rec);
        return true;
    }

    // The record of a hit at parameter t.
    void fill_record(const ray& r, double t, hit_record& rec) const {
        fill_geometry(r, t, rec);
        rec.surface_material = surface_material;
    }

    // Every field of the record but the material. The outward normal divides
    // by the radius the vector way, multiplying by its reciprocal.
    void fill_geometry(const ray& r, double t, hit_record& rec) const {
        rec.t = t;
        rec.hit_point = r.at(rec.t);
        const vec3 outward_normal = (rec.hit_point - center) / radius;
        rec.set_face_normal(r, outward_normal);
    }

    const vec3 center;
    const double radius;  // never negative
    const std::shared_ptr<material> surface_material;
};
