#include "math/interval.h"

// Constant-initialized (the constructor is constexpr): they hold their values
// before any code runs, whatever the order in which files are initialized.
const interval interval::empty(+infinity, -infinity);
const interval interval::universe(-infinity, +infinity);
