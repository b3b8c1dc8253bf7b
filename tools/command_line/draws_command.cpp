/*
 * Puts a window onto the random sequence on the command line: the parse fills in the start, the
 * length and the seed within their bounds, and the run restarts the sequence if a seed was given,
 * then lists the draws on standard output.
 */
#include "command_line/draws_command.h"

#include <iostream>
#include <string>

#include "command_line/format_documents.h"
#include "command_line/picture_settings.h"
#include "command_line/whole_number.h"
#include "listings/draws_listing.h"
#include "random/random.h"

CLI::App& draws_command::add_to(CLI::App& tools) {
    CLI::App& draws = *tools.add_subcommand(
        "draws",
        "Print the program's random sequence, one draw a line: the "
        "value's index, counted from the sequence's first value as trace counts it, rand's "
        "integer, and the draw, the integer divided by 2^31.");
    draws
        .add_option("--from", from,
                    "Begin at the value with this index, from 0 (the scene's first draw) up to " +
                        std::to_string(max_from) + ". Default: 0.")
        ->type_name("K")
        ->transform(whole_number_from(0, max_from));
    // Each range is checked by itself, not the sum of the two, so --from 10000000000 --count 20 is
    // accepted and asks for values past max_from.
    draws
        .add_option("--count", count,
                    "Print this many values, up to " + std::to_string(max_count) +
                        " (0 prints the first line alone). Default: 20.")
        ->type_name("N")
        ->transform(whole_number_from(0, max_count));
    draws
        .add_option("--seed", seed,
                    "List the sequence that srand(K) starts instead, K from 1 to " +
                        std::to_string(picture_settings::max_seed) +
                        ", counted from its first value, as trace --seed K counts it.")
        ->type_name("K")
        ->transform(whole_number_from(1, picture_settings::max_seed));
    draws.footer("The format: " + format_document("listing-formats.md") +
                 "\nExit status: 0 done; 1 the draws could not be written; 2 a usage error.");
    return draws;
}

int draws_command::run() {
    // The option refuses 0, so 0 here means that no seed was given. The cast loses nothing,
    // max_seed being the largest 32-bit value. The restart must precede the listing.
    if (seed != 0) start_seeded_sequence(static_cast<std::uint32_t>(seed));
    write_draws(std::cout, from, count);
    return finish_standard_output("draws");
}
