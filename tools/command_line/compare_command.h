#pragma once
// `minipath-tools compare A [B]`: whether two pictures, PPM or PNG, are the
// same and, where they are not, where they first differ and by how much;
// without B, A is compared with the exact demonstration picture, rendered
// in memory at the settings given (the demonstration's by default) on as
// many threads as asked, once A's size is known to be the picture's.
// Exit status as cmp's: 0 identical, 1 different, 2 trouble.
//
// With --statistical, the pictures are all another renderer's, each from its
// own random numbers, and the question is whether they and the exact picture
// at the settings converge to the same image (statistics/region_tests.h):
// 0 consistent, 1 differs, 2 trouble.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "command_line/picture_settings.h"
#include "command_line/subcommand.h"
#include "pictures/ppm_image.h"
#include "render/pixel_sink.h"

class compare_command final : public subcommand {
public:
    CLI::App& add_to(CLI::App& tools) override;
    int run() override;
    int failure_status() const override { return 2; }

private:
    // compare --statistical.
    int run_statistical();
    // Renders the exact picture at the settings into `sink`; false, once the
    // reason is on standard error, where it could not.
    bool render_exact_into(pixel_sink& sink) const;
    // The picture in `path`, or nothing once the reason is on standard error.
    static std::optional<ppm_image> read_named_picture(const std::string& path);
    // Flushes the report; false, once that is said on standard error, when
    // standard output did not take it.
    bool report_written() const;
    // Reports pictures of different sizes, and that no difference picture
    // is written; gives the status.
    int report_sizes_differ(std::size_t width_a, std::size_t height_a, std::size_t width_b,
                            std::size_t height_b) const;

    picture_settings picture;       // of the exact picture
    int threads = 0;                // for the exact picture; 0: cores_available()
    std::string first;              // A; "-" is standard input
    std::string second;             // B; empty: the exact picture
    std::string diff_image;         // empty: none
    std::vector<std::string> more;  // with --statistical, further pictures of theirs
    bool statistical = false;
    double significance = 0.001;  // family-wise, with --statistical
};
