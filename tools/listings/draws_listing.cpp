/*
 * Lists a run of the random sequence, numbering each draw by how many values were taken before it.
 */
#include "listings/draws_listing.h"

#include <stdexcept>

#include "listings/listing_text.h"
#include "random/random.h"

void write_draws(std::ostream& out, std::uint64_t from, std::uint64_t count) {
    const std::uint64_t taken = random_values_taken();
    if (taken > from)
        throw std::logic_error("the random sequence stands past the first draw to list");
    // With 3 values taken and from at 10, 7 are skipped; the check above keeps this unsigned
    // subtraction from wrapping.
    skip_random_values(from - taken);

    out << "minipath-draws 1\n";
    for (std::uint64_t i = 0; i < count && out; ++i) {
        // Read in its own statement because the draw moves the count on, and arguments have no
        // fixed order of evaluation.
        const std::uint64_t index = random_values_taken();
        out << listing::draw(index, next_sequence_value()) << '\n';
    }
}
