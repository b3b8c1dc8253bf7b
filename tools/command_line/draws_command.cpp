#include "command_line/draws_command.h"

#include <iostream>
#include <string>

#include "command_line/format_documents.h"
#include "command_line/whole_number.h"
#include "listings/draws_listing.h"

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
        ->check(whole_number_from(0, max_from));
    draws
        .add_option("--count", count,
                    "Print this many values, up to " + std::to_string(max_count) +
                        " (0 prints the first line alone). Default: 20.")
        ->type_name("N")
        ->check(whole_number_from(0, max_count));
    draws.footer("The format: " + format_document("listing-formats.md") +
                 "\nExit status: 0 done; 1 the draws could not be written; 2 a usage error.");
    return draws;
}

int draws_command::run() {
    write_draws(std::cout, from, count);
    return finish_standard_output("draws");
}
