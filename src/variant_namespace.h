#pragma once
// The program is compiled once for every processor of its architecture and,
// on x86-64, once more for processors with AVX2; main picks one of the two at
// startup (see main.cpp). Each compilation keeps all of its code in an inline
// namespace of its own, baseline or avx2. The linker keeps one copy of each
// inline function and template instance of a given name, whichever object
// it meets first, and a caller of the baseline must never be handed a copy
// compiled for AVX2: with a namespace apiece, no name of our code in the one
// is a name in the other. (Instances of the standard library's templates on
// its own types, std::vector<double> say, have one name in both; the
// baseline library comes first on the link line, so its copies are the ones
// kept, and tests/e2e/baseline_is_portable.sh checks the executable for any
// function within the baseline's reach that holds an AVX instruction.)
// Inline, so that the code and its tests name everything as if the
// namespace were not there.

#ifndef MINIPATH_VARIANT
#define MINIPATH_VARIANT baseline
#endif

#define MINIPATH_NAMESPACE_BEGIN inline namespace MINIPATH_VARIANT {
#define MINIPATH_NAMESPACE_END }  // namespace MINIPATH_VARIANT
