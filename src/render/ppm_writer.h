#pragma once
// The picture as a plain-text PPM image on a stream: the header, then one
// line per pixel (see write_color).

#include <ostream>
#include <string>
#include <utility>

#include "render/pixel_sink.h"

// Checks the stream after every write and throws output_error, naming
// `destination` and the cause, at the first that fails.
class ppm_writer final : public pixel_sink {
public:
    explicit ppm_writer(std::ostream& stream, std::string named = "standard output")
        : out(stream), destination(std::move(named)) {}

    void begin(int width, int height) override;
    void pixel(const vec3& average) override;
    void end() override;

private:
    [[noreturn]] void fail(int error_number) const;

    std::ostream& out;
    std::string destination;
};
