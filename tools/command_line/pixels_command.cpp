/*
 * Lists a run of the picture's pixels, chosen by a first pixel and a count. The options' own
 * ranges come from the largest picture allowed, since the real size is unknown until every option
 * is read. A callback at the end of the parse then checks the window against the actual picture
 * and settles the count, so that the run can pass both on as they are.
 */
#include "command_line/pixels_command.h"

#include <iostream>
#include <string>

#include "command_line/demonstration.h"
#include "command_line/format_documents.h"
#include "command_line/whole_number.h"
#include "listings/pixels_listing.h"
#include "render/camera.h"

namespace {

// The pixels of the largest picture that the settings allow.
std::int64_t most_pixels() {
    // Only the width is raised, as the samples and bounces have no part in the number of pixels.
    picture_settings largest;
    largest.width = picture_settings::max_width;
    const camera cam = largest.initialized_camera();
    return static_cast<std::int64_t>(cam.image_width) * cam.image_height;
}

}  // namespace

CLI::App& pixels_command::add_to(CLI::App& tools) {
    CLI::App& pixels = *tools.add_subcommand(
        "pixels",
        "Print the picture's pixels in render order, one a line: "
        "where its draws begin in the random sequence, counted as trace counts them, how many "
        "it takes, its average before gamma and quantisation, and the values the picture "
        "writes for it.");
    // One range serves both numbers, so it is the wider one, the columns'. A row of 5000 passes
    // here even though the tallest picture has about 4320 rows; the callback refuses it.
    CLI::Option* first =
        pixels
            .add_option("--from", from,
                        "Begin at pixel (X, Y), X from 0 at the left, Y from 0 at the top row; "
                        "the pixels before it are rendered, not printed. Default: 0 0.")
            ->type_name("X Y")
            ->transform(whole_number_from(0, picture_settings::max_width - 1));
    CLI::Option* how_many =
        pixels
            .add_option("--count", count,
                        "Print this many pixels, from 1 to those from --from to the picture's "
                        "end, and stop the render there. Default: to the picture's end.")
            ->type_name("N")
            ->transform(whole_number_from(1, most_pixels()));
    picture.add_to(pixels);
    picture.add_seed_to(pixels);
    // The window is checked against the picture that the settings give,
    // once all of them are read.
    pixels.callback([this, first, how_many] {
        const camera cam = picture.initialized_camera();
        // Without --from the window starts at 0 0, which lies in every picture, so there is
        // nothing to check.
        if (first->count() > 0) {
            check_in_range("--from X", from.first, 0, cam.image_width - 1);
            check_in_range("--from Y", from.second, 0, cam.image_height - 1);
        }
        // The rows from Y down, less the pixels of row Y that come before X. In a picture of 1200
        // by 675, --from 100 2 leaves 673 * 1200 - 100 = 807500. The checks above keep this at 1
        // or more: the last pixel, 1199 674, leaves 1200 - 1199 = 1.
        const std::int64_t remaining =
            static_cast<std::int64_t>(cam.image_height - from.second) * cam.image_width -
            from.first;
        if (how_many->count() > 0)
            check_in_range("--count", static_cast<std::int64_t>(count), 1, remaining);
        else
            count = static_cast<std::uint64_t>(remaining);
    });
    pixels.footer("The format: " + format_document("listing-formats.md") +
                  "\nExit status: 0 done; 1 the pixels could not be written; 2 a usage error.");
    return pixels;
}

int pixels_command::run() {
    demonstration demo(picture);
    write_pixels(demo.cam, demo.accelerated, pixel_window{from.first, from.second, count},
                 std::cout);
    return finish_standard_output("pixels");
}
