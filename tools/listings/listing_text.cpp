/*
 * Turns doubles, vectors, materials and draws into the listings' words. Every double passes
 * through number(), so all of them come out as the same pair of forms.
 */
#include "listings/listing_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "random/random.h"

namespace listing {

std::string number(double v) {
    // Settled before any conversion, since the library may write a NaN's sign or payload.
    if (std::isnan(v)) return "nan nan";
    char decimal[64];
    const auto converted = std::to_chars(decimal, decimal + sizeof decimal, v);
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", v);
    // to_chars writes no terminating zero, so converted.ptr marks where the decimal form ends.
    return std::string(decimal, converted.ptr) + ' ' + hex;
}

std::string numbers(const vec3& v) {
    return number(v.x()) + ' ' + number(v.y()) + ' ' + number(v.z());
}

std::string material_of(const material* m) {
    if (const auto* matte = dynamic_cast<const lambertian*>(m))
        return "lambertian albedo " + numbers(matte->albedo);
    if (const auto* shiny = dynamic_cast<const metal*>(m))
        return "metal albedo " + numbers(shiny->albedo) + " roughness " + number(shiny->roughness);
    if (const auto* glass = dynamic_cast<const dielectric*>(m))
        return "dielectric refractive-index " + number(glass->refractive_index);
    // A null pointer ends here too, because dynamic_cast gives null for it each time.
    return "other";
}

std::string draw(std::uint64_t index, int value) {
    return "draw " + std::to_string(index) + ' ' + std::to_string(value) + ' ' +
           number(fraction_of(value));
}

}  // namespace listing
