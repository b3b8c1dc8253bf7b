#include "render/ppm_writer.h"

#include <cerrno>
#include <cstring>

#include "render/color.h"
#include "render/output_error.h"

// errno is cleared before every write so that a failed one is reported with
// its own cause, not a stale one from the maths library.

void ppm_writer::begin(int width, int height) {
    errno = 0;
    out << "P3\n" << width << ' ' << height << "\n 255\n";
    if (!out) fail(errno);
}

void ppm_writer::pixel(const vec3& average) {
    errno = 0;
    write_color(out, average);
    if (!out) fail(errno);
}

void ppm_writer::end() {
    errno = 0;
    out.flush();
    if (!out) fail(errno);
}

void ppm_writer::fail(int error_number) const {
    std::string what = "cannot write the image to " + destination;
    if (error_number != 0) {
        what += ": ";
        what += std::strerror(error_number);
    }
    throw output_error(what);
}
