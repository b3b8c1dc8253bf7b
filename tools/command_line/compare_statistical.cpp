// compare --statistical: whether their pictures and the exact picture at the
// settings converge to the same image.

#include <algorithm>
#include <iostream>
#include <new>
#include <optional>
#include <vector>

#include "command_line/compare_command.h"
#include "command_line/render_command.h"
#include "command_line/report_picture.h"
#include "statistics/region_tests.h"
#include "statistics/significance_picture.h"
#include "statistics/statistical_report.h"
#include "statistics/statistical_sink.h"

namespace {

constexpr const char* program = "minipath-tools: ";
// In the unnamed namespace, so these names stay apart from the enum of the same name that the
// exact comparison uses; the values mean the same to a caller.
enum status { consistent = 0, differs = 1, trouble = 2 };

const char* name_of(const std::string& path) {
    return path == "-" ? "standard input" : path.c_str();
}

}  // namespace

// Gathers their pictures in the order A, B, MORE, then renders ours through a sink that feeds the
// region tests, and asks for the verdict once the render is complete.
int compare_command::run_statistical() {
    std::vector<std::string> names{first};
    if (!second.empty()) names.push_back(second);
    names.insert(names.end(), more.begin(), more.end());
    // Counts over all the names, so "-" as A and again in MORE is caught as well.
    if (std::count(names.begin(), names.end(), "-") > 1) {
        std::cerr << program << "standard input is given twice, and can be read only once"
                  << std::endl;
        return trouble;
    }

    // Theirs are read, and their sizes checked, before ours is rendered.
    const camera cam = picture.initialized_camera();
    const auto width = static_cast<std::size_t>(cam.image_width);
    const auto height = static_cast<std::size_t>(cam.image_height);
    std::vector<ppm_image> theirs;
    for (const std::string& name : names) {
        std::optional<ppm_image> read = read_named_picture(name);
        // The first picture that fails ends the command, with its reason already printed.
        if (!read) return trouble;
        if (read->width != width || read->height != height) {
            std::cerr << program << name_of(name) << ": " << read->width << 'x' << read->height
                      << ", not the settings' " << width << 'x' << height << std::endl;
            return trouble;
        }
        if (read->maxval != 255) {
            std::cerr << program << name_of(name) << ": maxval " << read->maxval
                      << ", not 255: the comparison takes 8-bit pictures, as the renderer "
                         "writes them"
                      << std::endl;
            return trouble;
        }
        theirs.push_back(std::move(*read));
    }

    // Declared outside the try block to outlive the tests. Each way past that block without a
    // return has set it, so it is dereferenced below without a check.
    std::optional<region_verdict> verdict;
    try {
        // The tests come first, since the sink is given them to fill and must not outlive them.
        region_tests tests(width, height);
        statistical_sink ours(theirs, cam.samples_per_pixel, tests, threads_for(threads));
        // The render reports its own lack of memory; the handler below is for the tests, the sink
        // and the verdict.
        if (!render_exact_into(ours)) return trouble;
        verdict = tests.verdict(significance);
    } catch (const std::bad_alloc&) {
        std::cerr << program << "not enough memory for the comparison" << std::endl;
        return trouble;
    }

    write_statistical_report(std::cout, *verdict, {theirs.size(), cam.samples_per_pixel});
    // Chosen before the flush, which may still turn it into 2.
    int outcome = verdict->differs() ? differs : consistent;
    if (!report_written()) outcome = trouble;
    if (diff_image.empty()) return outcome;
    // front() exists, because `names` starts with A and each name read adds one picture; the
    // regions are thus drawn over A.
    const auto make = [&] { return make_significance_picture(*verdict, theirs.front()); };
    if (!write_report_picture(make, diff_image, "the significance picture")) outcome = trouble;
    return outcome;
}
