#pragma once
// Three doubles for points, directions and linear RGB colours.
//
// Every operation rounds each addition and multiplication on its own, in the
// order written here; sums of three products associate as (x + y) + z. The
// image depends on these orders to the last bit, so none of them may change.

#include <cmath>

class vec3 {
public:
    double e[3];  // x, y, z (red, green, blue for colours), contiguous

    vec3() : e{0.0, 0.0, 0.0} {}
    vec3(double x, double y, double z) : e{x, y, z} {}

    double x() const { return e[0]; }
    double y() const { return e[1]; }
    double z() const { return e[2]; }

    // Sign flips only: -(+0.0) is -0.0 and NaN stays NaN.
    vec3 operator-() const { return vec3(-e[0], -e[1], -e[2]); }

    // Unchecked: callers pass 0, 1 or 2.
    double& operator[](int i) { return e[i]; }
    double operator[](int i) const { return e[i]; }

    vec3& operator+=(const vec3& v) {
        e[0] = e[0] + v.e[0];
        e[1] = e[1] + v.e[1];
        e[2] = e[2] + v.e[2];
        return *this;
    }

    double length_squared() const { return (e[0] * e[0] + e[1] * e[1]) + e[2] * e[2]; }
    double length() const { return std::sqrt(length_squared()); }

    // True only when every component is strictly below 1e-8 in magnitude.
    bool near_zero() const {
        const double threshold = 1e-8;
        return std::fabs(e[0]) < threshold && std::fabs(e[1]) < threshold &&
               std::fabs(e[2]) < threshold;
    }

    // Three draws of the random sequence in a row: the first becomes z, then y,
    // then x; the second form maps each draw to [min, max). Defined inline
    // with the sequence, in random/random_vectors.h, which their callers
    // include: a vector is a value, and knows nothing of where draws come from.
    static inline vec3 random();
    static inline vec3 random(double min, double max);
};

inline vec3 operator+(const vec3& u, const vec3& v) {
    return vec3(u.e[0] + v.e[0], u.e[1] + v.e[1], u.e[2] + v.e[2]);
}

inline vec3 operator-(const vec3& u, const vec3& v) {
    return vec3(u.e[0] - v.e[0], u.e[1] - v.e[1], u.e[2] - v.e[2]);
}

// Component-wise product, used to tint colours.
inline vec3 operator*(const vec3& u, const vec3& v) {
    return vec3(u.e[0] * v.e[0], u.e[1] * v.e[1], u.e[2] * v.e[2]);
}

inline vec3 operator*(double t, const vec3& v) { return vec3(t * v.e[0], t * v.e[1], t * v.e[2]); }

inline vec3 operator*(const vec3& v, double t) { return t * v; }

// The scalar is inverted once and multiplied in, which rounds differently from
// three divisions: (5, 0, 0) / 3 has x one unit in the last place below 5.0 / 3.
inline vec3 operator/(const vec3& v, double t) {
    const double r = 1.0 / t;
    return r * v;
}

inline double dot(const vec3& u, const vec3& v) {
    return (u.e[0] * v.e[0] + u.e[1] * v.e[1]) + u.e[2] * v.e[2];
}

inline vec3 cross(const vec3& u, const vec3& v) {
    return vec3(u.e[1] * v.e[2] - u.e[2] * v.e[1], u.e[2] * v.e[0] - u.e[0] * v.e[2],
                u.e[0] * v.e[1] - u.e[1] * v.e[0]);
}

// The zero vector gives three NaNs (0 times an infinite reciprocal).
inline vec3 unit_vector(const vec3& v) { return v / v.length(); }
