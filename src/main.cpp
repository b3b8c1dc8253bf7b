// minipath renders one fixed demonstration scene and writes it to standard
// output as a plain-text PPM image, with its progress on standard error.
//
// The picture is a pure function of the C library's random sequence and of
// the order of every floating-point operation, so a given C library always
// gives the same bytes. The program takes no arguments (any given are ignored)
// and reads nothing.
//
// On x86-64 everything but this file is compiled twice: once for every
// processor, and once for processors with AVX2, whose wider registers make
// the same operations, lane for lane, in fewer instructions. Both give the
// same bytes; the processor chooses which one runs.

#include "demonstration.h"

#ifndef MINIPATH_AVX2_VARIANT
#define MINIPATH_AVX2_VARIANT 0
#endif

#if MINIPATH_AVX2_VARIANT
// demonstration.h's function as the AVX2 compilation names it, in a
// namespace of its own (see variant_namespace.h).
inline namespace avx2 {
int render_demonstration();
}
#endif

int main() {
#if MINIPATH_AVX2_VARIANT
    // Reported only where the operating system also keeps the wider
    // registers across task switches.
    if (__builtin_cpu_supports("avx2")) return avx2::render_demonstration();
#endif
    return baseline::render_demonstration();
}
