#pragma once
// The program's random sequence from some position on, for another thread
// to make: the copy of rand, moved to that position, or rand itself, whose
// own state stands there.

#include <cstdint>

#include "random/rand_recurrence.h"

class sequence_continuation {
public:
    // The copy of rand's values from `from`'s position on.
    explicit sequence_continuation(const rand_recurrence& from)
        : from_copy(true), copy(from), next(from.position()) {}
    // rand's own values, the next of which is the one at `position`.
    explicit sequence_continuation(std::uint64_t position)
        : from_copy(false), copy(rand_recurrence::unseeded), next(position) {}

    // The position of the next value.
    std::uint64_t position() const { return next; }
    // The next `count` values, the first in values[count - 1].
    void take_into(std::uint32_t* values, int count);

    // The copy of rand that makes the values, at position(); nullptr where
    // rand itself does.
    const rand_recurrence* recurrence() const { return from_copy ? &copy : nullptr; }

private:
    bool from_copy;
    rand_recurrence copy;
    std::uint64_t next;
};
