/*
 * Fills a caller's array from whichever source was chosen at construction, keeping the position in
 * step.
 */
#include "random/sequence_continuation.h"

#include <cstdlib>

void sequence_continuation::take_into(std::uint32_t* values, int count) {
    if (from_copy) {
        copy.take_into(values, count);
    } else {
        // With count 3, successive calls fill values[2], values[1], then values[0].
        for (int i = count - 1; i >= 0; --i) values[i] = static_cast<std::uint32_t>(std::rand());
    }
    next += static_cast<std::uint64_t>(count);
}
