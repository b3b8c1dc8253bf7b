#include "math/interval.h"

MINIPATH_NAMESPACE_BEGIN

const interval interval::empty(+infinity, -infinity);
const interval interval::universe(-infinity, +infinity);

MINIPATH_NAMESPACE_END
