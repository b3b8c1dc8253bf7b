// Writes the entries of the table of byte variances as a C++ source file,
// at build time: make_byte_variance_table FILE. Each entry is written in
// hexadecimal, so that the program reads the very double made here. Exit
// status 1, with one line, where an entry is not finite or FILE cannot be
// written whole.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <ios>

#include "statistics/byte_variance_grid.h"

int main(int argc, char** argv) {
    namespace grid = byte_variance_grid;
    if (argc != 2) {
        std::fputs("usage: make_byte_variance_table FILE\n", stderr);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Made by make_byte_variance_table when the program was built.\n"
           "#include \"statistics/byte_variance_grid.h\"\n\n"
           "const double byte_variance_grid::entries[byte_variance_grid::entry_count] = {\n"
        << std::hexfloat;
    for (std::size_t row = 0; row < grid::rows; ++row) {
        out << "// row " << row << '\n';
        for (std::size_t column = 0; column < grid::columns; ++column) {
            const double value = grid::entry(column, row);
            if (!std::isfinite(value)) {
                std::fprintf(stderr, "make_byte_variance_table: entry (%zu, %zu) is %g\n", column,
                             row, value);
                return 1;
            }
            out << value << (column % 4 == 3 ? ",\n" : ", ");
        }
        out << '\n';
    }
    out << "};\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_byte_variance_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
