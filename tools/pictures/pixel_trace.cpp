#include "pictures/pixel_trace.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "files/watched_sink.h"
#include "listings/listing_text.h"
#include "random/random.h"
#include "render/pixel_sink.h"
#include "render/radiance.h"
#include "render/render_loop.h"
#include "scene/material.h"

namespace {

using listing::material_of;
using listing::number;
using listing::numbers;

// The history goes to a log that may be switched off, for the samples
// before the one asked about.
struct event_log {
    std::ostream& out;
    bool on = true;
    template <class line_of>
    void write(const line_of& line) {
        if (on) out << line() << '\n';
    }
};

// Passes the program's own sequence through and logs every value taken:
// its index, the integer, and the draw.
class logged_sequence final : public random_source {
public:
    explicit logged_sequence(event_log& log) : events(log), previous(set_random_source(this)) {}
    ~logged_sequence() override { set_random_source(previous); }
    logged_sequence(const logged_sequence&) = delete;
    logged_sequence& operator=(const logged_sequence&) = delete;

    int next() override {
        const std::uint64_t index = random_values_taken();
        const int value = next_sequence_value();
        events.write([&] { return listing::draw(index, value); });
        return value;
    }

private:
    event_log& events;
    random_source* previous;
};

// Writes what the radiance estimate tells of a path, one event a line.
class path_log {
public:
    explicit path_log(event_log& l) : log(&l) {}

    void depth_used_up() const {
        log->write([] { return std::string("depth 0 black"); });
    }
    void asked(const ray& r, int depth) const {
        log->write([&] {
            return "ray depth " + std::to_string(depth) + " origin " + numbers(r.origin()) +
                   " direction " + numbers(r.direction());
        });
    }
    void missed(const vec3& sky) const {
        log->write([&] { return "miss sky " + numbers(sky); });
    }
    void hit(const hit_record& rec, const surface_hit& found) const {
        log->write([&] {
            return "hit object " + std::to_string(found.object) + " t " + number(rec.t) +
                   " point " + numbers(rec.hit_point) + " normal " + numbers(rec.normal) +
                   " front-face " + (rec.from_outside ? "true" : "false") + " material " +
                   material_of(found.surface);
        });
    }
    void scattered(const vec3& attenuation, const ray& next) const {
        log->write([&] {
            return "scatter attenuation " + numbers(attenuation) + " origin " +
                   numbers(next.origin()) + " direction " + numbers(next.direction());
        });
    }
    void absorbed() const {
        log->write([] { return std::string("absorbed"); });
    }

private:
    event_log* log;
};

// Stops the render once pixel (x, y) is done.
struct reached_the_pixel {};

// The render loop's source up to pixel (x, y): the pixels before it as the
// render takes them, then that pixel's samples through the same estimate,
// observed, with every value drawn logged. Its samples' history waits until
// the first draw of the sample asked about is known, which comes first.
class traced_samples {
public:
    traced_samples(const camera& c, const world_interface& world, int x, int y, int sample)
        : events{history, sample < 0},
          cam(c),
          tiles(c.primary_rays(), world),
          plain(world),
          observed(world, path_log(events)),
          column(x),
          row(y),
          chosen(sample) {}

    void enter_pixel(int i, int j) {
        at_i = i;
        at_j = j;
        candidates = tiles.for_pixel(i, j);
        traced = i == column && j == row;
        if (!traced) return;
        pixel_first = random_values_taken();
        sample_first = pixel_first;
        draws.emplace(events);
    }
    vec3 sample(int s) {
        if (!traced) return plain.sample(cam, at_i, at_j, candidates);
        events.on = chosen < 0 || s == chosen;
        if (s == chosen) sample_first = random_values_taken();
        events.write([&] {
            return "sample " + std::to_string(s) + " first-draw " +
                   std::to_string(random_values_taken());
        });
        const vec3 c = observed.sample(cam, column, row, candidates);
        events.write([&] { return "sample " + std::to_string(s) + " color " + numbers(c); });
        return c;
    }
    void leave_pixel() {}

    // The values drawn are logged only while the pixel is traced.
    void stop_logging() { draws.reset(); }

    std::ostringstream history;
    std::uint64_t pixel_first = 0, sample_first = 0;

private:
    event_log events;
    const camera& cam;
    tile_candidates tiles;
    const radiance_estimate<> plain;
    const radiance_estimate<path_log> observed;
    int column, row, chosen;  // the pixel traced, and its sample asked about (or -1)
    int at_i = 0, at_j = 0;   // the pixel the loop is in
    bool traced = false;
    const bundle_candidates* candidates = nullptr;
    std::optional<logged_sequence> draws;
};

// Keeps pixel (x, y)'s values, then stops the render.
class stop_after final : public pixel_sink {
public:
    explicit stop_after(long long pixel_index) : remaining(pixel_index) {}
    void begin(int, int) override {}
    void pixel(const vec3& average) override {
        if (remaining-- == 0) {
            values = quantize(average);
            throw reached_the_pixel();
        }
    }
    void end() override {}

    quantized_color values{};

private:
    long long remaining;
};

// Tells the sink after it that the picture ends at row `rows`: the rows that
// the progress counts are those up to the pixel's.
class rows_up_to final : public pixel_sink {
public:
    rows_up_to(pixel_sink& writer, int rows) : inner(writer), last_row(rows) {}
    void begin(int width, int) override { inner.begin(width, last_row); }
    void pixel(const vec3& average) override { inner.pixel(average); }
    void end() override { inner.end(); }

private:
    pixel_sink& inner;
    int last_row;
};

}  // namespace

quantized_color trace_pixel(camera& cam, const world_interface& world, int x, int y, int sample,
                            std::ostream& out, progress_meter& progress) {
    cam.initialize();
    stop_after stop(static_cast<long long>(y) * cam.image_width + x);
    watched_sink watched(stop, progress);
    rows_up_to shown(watched, y + 1);
    std::ostream discarded(nullptr);
    traced_samples samples(cam, world, x, y, sample);
    try {
        render_loop(cam, samples, shown, discarded);
    } catch (const reached_the_pixel&) {
        progress.finish(progress_meter::clock::now());
    }
    samples.stop_logging();

    out << "minipath-trace 1\n";
    out << "pixel " << x << ' ' << y << " first-draw " << samples.pixel_first << '\n';
    if (sample >= 0) out << "sample " << sample << " first-draw " << samples.sample_first << '\n';
    out << samples.history.str();
    out << "pixel " << x << ' ' << y << ' ' << stop.values.red << ' ' << stop.values.green << ' '
        << stop.values.blue << '\n';
    return stop.values;
}

quantized_color trace_pixel(camera& cam, const world_interface& world, int x, int y, int sample,
                            std::ostream& out) {
    progress_meter none(progress_style::none, out, cam.samples_per_pixel);
    return trace_pixel(cam, world, x, y, sample, out, none);
}
