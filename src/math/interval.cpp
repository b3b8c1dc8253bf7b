#include "math/interval.h"

const interval interval::empty(+infinity, -infinity);
const interval interval::universe(-infinity, +infinity);
