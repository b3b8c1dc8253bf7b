#pragma once
// A range of doubles with the two tests that hit detection and colour output use.

#include "math/constants.h"

struct interval {
    double lower;  // excluded by surrounds; may exceed upper (interval::empty)
    double upper;  // included by surrounds; may be infinite

    constexpr interval(double min, double max) : lower(min), upper(max) {}

    // Open below and closed above, so that a search which narrows the upper end
    // to the nearest hit so far still accepts a later hit at exactly that
    // parameter: among equally near objects, the one added last wins.
    bool surrounds(double x) const { return lower < x && x <= upper; }

    // NaN fails both comparisons and passes through unchanged.
    double clamp(double x) const {
        if (x < lower) return lower;
        if (x > upper) return upper;
        return x;
    }

    static const interval empty;     // (+infinity, -infinity): surrounds nothing
    static const interval universe;  // (-infinity, +infinity): every finite value and +infinity
};
