#pragma once
// The lines of a byte_source, one at a time, for the tools that read
// listings: a buffer at a time, so that a listing of any length takes only
// the memory of its longest line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_source.h"

class line_reader {
public:
    // A listing's line is a few hundred characters; anything near this is
    // some other file, and is refused before it fills the memory.
    static constexpr std::size_t longest_line = std::size_t{1} << 20;

    // Reads `source`, which must outlive the reader; `name` is what its
    // errors call it ("ours.trace", "standard input").
    line_reader(byte_source& source, std::string name);

    // The next line into `line`, without its '\n' nor a '\r' before it (a
    // last line without a '\n' is a line too); false at the end. Throws
    // std::runtime_error, "NAME: cannot read: CAUSE" when the source fails,
    // or "NAME: line N is longer than ... bytes: not a listing".
    bool next(std::string& line);

private:
    byte_source& source;
    std::string name;
    std::vector<unsigned char> buffer;
    std::size_t next_byte = 0;  // the first byte of `buffer` not yet taken
    std::size_t filled = 0;     // how many bytes of `buffer` hold input
    bool at_end = false;        // the source has given its last byte
    std::uint64_t lines = 0;    // how many lines have been given
};
