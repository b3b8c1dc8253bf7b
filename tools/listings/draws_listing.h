#pragma once
// The program's random sequence as a listing (the format:
// docs/listing-formats.md): one draw a line, written as a pixel's trace
// writes its draws, so that a port can print its own sequence the same way
// and find, with diff, the first value where the two part.

#include <cstdint>
#include <ostream>

// Writes "minipath-draws 1", then the sequence's values number `from` to
// `from + count - 1` (counted from its first value, as a new process draws
// it), one "draw N V D" line each: the program's own sequence, also while a
// replacement source is installed. Gets there by moving this thread's
// sequence on (skip_random_values), so it must not stand past `from`:
// std::logic_error if it does. Leaves the sequence after the last value
// written. Stops at the first line that `out` fails to take.
void write_draws(std::ostream& out, std::uint64_t from, std::uint64_t count);
