#pragma once
// Two listings compared by value rather than by text (the format of the
// report: docs/diff-trace.md): every number compares as the number it names,
// however it is written, and the first line that differs is named with its
// event, its field and, for a number, both values and how far apart they
// are, so that a port's listing can be checked against ours whatever its
// language writes doubles like.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "files/line_reader.h"

namespace listing {

// Whether line `number` (from 1) of A, `a`, and of B, `b`, are the same
// line: the same words, where every number is the same number as the
// other's (listing_number.h). Nothing when they are; otherwise the report,
// one or more lines, each ending in a newline. `a` and `b` must end where
// their strings do (read_fields).
std::optional<std::string> line_difference(std::uint64_t number, std::string_view a,
                                           std::string_view b);

// Reads A and B a line at a time, up to the first difference (a line
// that differs, or one listing that goes on where the other has ended), and
// writes its report to `out`, or "the same: N lines". Gives whether they are
// the same. What a reader throws goes through.
bool compare_listings(line_reader& a, line_reader& b, std::ostream& out);

}  // namespace listing
