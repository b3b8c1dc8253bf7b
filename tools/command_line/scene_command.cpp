/*
 * Registers the subcommand that lists the scene, which takes no options of its own, and sends the
 * listing to standard output.
 */
#include "command_line/scene_command.h"

#include <iostream>

#include "command_line/format_documents.h"
#include "listings/scene_listing.h"

CLI::App& scene_command::add_to(CLI::App& tools) {
    CLI::App& scene = *tools.add_subcommand(
        "scene",
        "Print the demonstration scene as built, one object a line in the order the world holds "
        "them: its index, its cell of the grid, centre, radius and "
        "material, and the draws that made it; the cells left empty have lines of their own.");
    scene.footer("The format: " + format_document("listing-formats.md") +
                 "\nExit status: 0 done; 1 the scene could not be written; 2 a usage error.");
    return scene;
}

int scene_command::run() {
    write_scene_listing(std::cout);
    // Failed writes leave their mark in the stream's state, so one check after the final flush
    // covers the whole listing.
    return finish_standard_output("scene");
}
