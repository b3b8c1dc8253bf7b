/*
 * Cuts a byte source into lines through one buffer: next takes bytes from next_byte up to a
 * newline and refills when next_byte reaches filled, so a line may be pieced together over several
 * reads.
 */
#include "files/line_reader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

line_reader::line_reader(byte_source& source_to_read, std::string input_name)
    : source(source_to_read), name(std::move(input_name)), buffer(std::size_t{1} << 16) {}

bool line_reader::next(std::string& line) {
    line.clear();
    bool any = false;  // a byte of this line, its '\n' included, has been taken
    for (;;) {
        if (next_byte == filled) {
            if (at_end) break;
            try {
                filled = source.read(buffer.data(), buffer.size());
            } catch (const std::runtime_error& error) {
                throw std::runtime_error(name + ": " + error.what());
            }
            next_byte = 0;
            if (filled == 0) {
                // Remembered so that later calls do not read the source again after its end.
                at_end = true;
                break;
            }
        }
        const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(next_byte);
        const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(filled);
        const auto newline = std::find(begin, end, '\n');
        // Checked before appending, so line never grows past longest_line; lines counts finished
        // lines, hence the + 1 in the message.
        if (line.size() + static_cast<std::size_t>(newline - begin) > longest_line)
            throw std::runtime_error(name + ": line " + std::to_string(lines + 1) +
                                     " is longer than " + std::to_string(longest_line) +
                                     " bytes: not a listing");
        line.append(begin, newline);
        any = true;
        next_byte = static_cast<std::size_t>(newline - buffer.begin());
        if (newline != end) {
            ++next_byte;
            break;
        }
    }
    // An empty line still sets any through its newline, so false means that nothing was left.
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lines;
    return true;
}
