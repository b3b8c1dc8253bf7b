#include "scene/sphere.h"

// With to_center = center - origin, a point at(t) lies on the sphere where
//   a·t² − 2b·t + c = 0,  a = |direction|², b = direction · to_center,
//   c = |to_center|² − radius²,
// whose roots are (b ∓ √(b² − a·c)) / a; the nearer one is tried first. Nothing
// is written until a root is accepted, so a miss leaves the record as it was.
// A discriminant that is not a number passes the sign test and then fails both
// range tests, so it is a miss.
bool sphere::hit(const ray& r, interval ray_t, hit_record& rec) const {
    const vec3 to_center = center - r.origin();
    const double a = r.direction().length_squared();
    const double b = dot(r.direction(), to_center);
    const double c = to_center.length_squared() - radius * radius;

    const double discriminant = b * b - a * c;
    if (discriminant < 0) return false;

    const double s = std::sqrt(discriminant);
    double root = (b - s) / a;
    if (!ray_t.surrounds(root)) {
        root = (b + s) / a;
        if (!ray_t.surrounds(root)) return false;
    }

    rec.t = root;
    rec.hit_point = r.at(rec.t);
    const vec3 outward_normal = (rec.hit_point - center) / radius;
    rec.set_face_normal(r, outward_normal);
    rec.surface_material = surface_material;
    return true;
}
