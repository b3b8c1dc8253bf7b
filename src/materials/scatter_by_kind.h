#pragma once
// Scattering without a virtual call for the three materials of this program.

#include <typeinfo>

#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "scene/material.h"

// The same result as surface.scatter(...), with the same draws. The three
// materials are final classes, so when the dynamic type is exactly one of them
// its scatter can be called directly and inlined into the caller's loop, which
// keeps the outputs in registers instead of passing them through memory.
//
// The type is recognised by the address of its type_info: one address is one
// type. A run-time library may hold two type_info objects for one type (across
// shared libraries); such a material, and every material of any other class,
// takes the virtual call, which is the behaviour all of them must have anyway.
// Always inlined: the radiance estimate that calls it is recursive, and left
// to itself the compiler keeps this as a call of its own, which gains nothing.
// For the same reason the matte and the metal scatter, which most rays take,
// are always inlined where they are called directly, here; the glass one,
// with its call of pow, is left to the compiler. The virtual call works on
// copies of the record and the outputs, which keeps the caller's record out
// of it: where the rest is inlined, the record can then stay in registers.
[[gnu::always_inline]] inline bool scatter_by_kind(const material& surface, const ray& r_in,
                                                   const hit_record& rec, vec3& attenuation,
                                                   ray& scattered) {
    const std::type_info* const type = &typeid(surface);
    if (type == &typeid(lambertian))
        return static_cast<const lambertian&>(surface).scatter(r_in, rec, attenuation, scattered);
    if (type == &typeid(metal))
        return static_cast<const metal&>(surface).scatter(r_in, rec, attenuation, scattered);
    if (type == &typeid(dielectric))
        return static_cast<const dielectric&>(surface).scatter(r_in, rec, attenuation, scattered);
    // A copy on purpose (see above), though nothing modifies it.
    const hit_record copy = rec;  // NOLINT(performance-unnecessary-copy-initialization)
    vec3 attenuation_out = attenuation;
    ray scattered_out = scattered;
    const bool kept = surface.scatter(r_in, copy, attenuation_out, scattered_out);
    attenuation = attenuation_out;
    scattered = scattered_out;
    return kept;
}
