#include "math/interval.h"

// Constant-initialized (the constructor is constexpr), so that no code runs
// for them before main: in the AVX2 compilation that code could hold AVX
// instructions, and run on a processor without them.
const interval interval::empty(+infinity, -infinity);
const interval interval::universe(-infinity, +infinity);
