#pragma once
// The words in which the listings (a pixel's trace, the scene, the random
// sequence) write numbers, materials and draws: one formatting for all, so
// that a port printing the same lines can diff any of them against ours.

#include <cstdint>
#include <string>

#include "math/vec3.h"
#include "scene/material.h"

namespace listing {

// A double twice: shortest round-trip decimal, then C's hexadecimal form;
// NaN as "nan" in both, whatever its sign and payload.
std::string number(double v);

// A vector's x, y and z, each as number() writes it.
std::string numbers(const vec3& v);

// A material's kind and parameters: "lambertian albedo A", "metal albedo A
// roughness R" or "dielectric refractive-index I"; "other" for any other.
std::string material_of(const material* m);

// The sequence's value number `index`, `value`, as "draw N V D": the index,
// rand's integer and the draw V / 2^31.
std::string draw(std::uint64_t index, int value);

}  // namespace listing
