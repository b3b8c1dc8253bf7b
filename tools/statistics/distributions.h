#pragma once
// The distributions that the comparison takes its tails from, in double
// precision throughout: the library's default carries doubles in long
// double, which the x87 unit computes, several times slower, and which Arm
// lacks, with no gain at the tails that the tests reach.

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace statistics {

using in_double = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using normal = boost::math::normal_distribution<double, in_double>;
using students_t = boost::math::students_t_distribution<double, in_double>;

}  // namespace statistics
