#include "math/interval.h"

MINIPATH_NAMESPACE_BEGIN

// Constant-initialized (the constructor is constexpr), so that no code runs
// for them before main: in the AVX2 compilation that code could hold AVX
// instructions, and run on a processor without them.
const interval interval::empty(+infinity, -infinity);
const interval interval::universe(-infinity, +infinity);

MINIPATH_NAMESPACE_END
