#include "pixel_trace.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "materials/dielectric.h"
#include "materials/lambertian.h"
#include "materials/metal.h"
#include "random/random.h"
#include "render/pixel_sink.h"
#include "scene/material.h"

namespace {

// A double twice: shortest round-trip decimal, then C's hexadecimal form;
// NaN as "nan" in both, whatever its sign and payload.
std::string number(double v) {
    if (std::isnan(v)) return "nan nan";
    char decimal[64];
    const auto converted = std::to_chars(decimal, decimal + sizeof decimal, v);
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", v);
    return std::string(decimal, converted.ptr) + ' ' + hex;
}

std::string numbers(const vec3& v) {
    return number(v.x()) + ' ' + number(v.y()) + ' ' + number(v.z());
}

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
        events.write([&] {
            return "draw " + std::to_string(index) + ' ' + std::to_string(value) + ' ' +
                   number(fraction_of(value));
        });
        return value;
    }

private:
    event_log& events;
    random_source* previous;
};

// Stops the render once the pixels before (x, y) are done.
struct reached_the_pixel {};

class stop_before final : public pixel_sink {
public:
    explicit stop_before(long long pixel_index) : remaining(pixel_index) {}
    void begin(int, int) override {
        if (remaining == 0) throw reached_the_pixel();
    }
    void pixel(const vec3&) override {
        if (--remaining == 0) throw reached_the_pixel();
    }
    void end() override {}

private:
    long long remaining;
};

std::string material_of(const material* m) {
    if (const auto* matte = dynamic_cast<const lambertian*>(m))
        return "lambertian albedo " + numbers(matte->albedo);
    if (const auto* shiny = dynamic_cast<const metal*>(m))
        return "metal albedo " + numbers(shiny->albedo) + " roughness " + number(shiny->roughness);
    if (const auto* glass = dynamic_cast<const dielectric*>(m))
        return "dielectric refractive-index " + number(glass->refractive_index);
    return "other";
}

// The radiance estimate of the render loop, through the list itself, each
// member asked in insertion order as the list asks it, so that the hit's
// insertion index is known; the materials scatter as in the render loop.
class traced_path {
public:
    traced_path(const camera& c, const hittable_list& o, event_log& l)
        : cam(c), objects(o), log(l) {}

    vec3 color(const ray& r, int depth) const {
        if (depth <= 0) {
            log.write([] { return std::string("depth 0 black"); });
            return vec3(0, 0, 0);
        }
        log.write([&] {
            return "ray depth " + std::to_string(depth) + " origin " + numbers(r.origin()) +
                   " direction " + numbers(r.direction());
        });

        hit_record rec, working;
        double closest = infinity;
        long long index = -1;
        for (std::size_t i = 0; i < objects.items.size(); ++i) {
            if (objects.items[i]->hit(r, interval(0.001, closest), working)) {
                closest = working.t;
                rec = working;
                index = static_cast<long long>(i);
            }
        }
        const material* surface = index >= 0 ? rec.surface_material.get() : nullptr;
        if (surface == nullptr) {
            // The sky, by the camera's own code: a world with nothing in it.
            const vec3 sky = cam.ray_color(r, 1, hittable_list());
            log.write([&] { return "miss sky " + numbers(sky); });
            return sky;
        }
        log.write([&] {
            return "hit object " + std::to_string(index) + " t " + number(rec.t) + " point " +
                   numbers(rec.hit_point) + " normal " + numbers(rec.normal) + " front-face " +
                   (rec.from_outside ? "true" : "false") + " material " + material_of(surface);
        });
        ray scattered;
        vec3 attenuation(0, 0, 0);
        if (!surface->scatter(r, rec, attenuation, scattered)) {
            log.write([] { return std::string("absorbed"); });
            return vec3(0, 0, 0);
        }
        log.write([&] {
            return "scatter attenuation " + numbers(attenuation) + " origin " +
                   numbers(scattered.origin()) + " direction " + numbers(scattered.direction());
        });
        return attenuation * color(scattered, depth - 1);
    }

private:
    const camera& cam;
    const hittable_list& objects;
    event_log& log;
};

}  // namespace

quantized_color trace_pixel(camera& cam, const hittable_list& objects, const world_interface& fast,
                            int x, int y, int sample, std::ostream& out) {
    stop_before stop(static_cast<long long>(y) * cam.image_width + x);
    std::ostream discarded(nullptr);
    try {
        cam.render(fast, stop, discarded);
    } catch (const reached_the_pixel&) {
    }
    const std::uint64_t pixel_first = random_values_taken();

    // The samples' history waits until the first draw of the sample asked
    // about is known, which comes first.
    std::ostringstream history;
    event_log log{history, sample < 0};
    std::uint64_t sample_first = pixel_first;
    vec3 color_sum(0, 0, 0);
    {
        logged_sequence draws(log);
        const traced_path path(cam, objects, log);
        for (int s = 0; s < cam.samples_per_pixel; ++s) {
            log.on = sample < 0 || s == sample;
            if (s == sample) sample_first = random_values_taken();
            log.write([&] {
                return "sample " + std::to_string(s) + " first-draw " +
                       std::to_string(random_values_taken());
            });
            const ray r = cam.get_ray(x, y);
            const vec3 c = path.color(r, cam.max_bounces);
            log.write([&] { return "sample " + std::to_string(s) + " color " + numbers(c); });
            color_sum += c;
        }
    }
    const quantized_color values = quantize(cam.sample_weight * color_sum);

    out << "minipath-trace 1\n";
    out << "pixel " << x << ' ' << y << " first-draw " << pixel_first << '\n';
    if (sample >= 0) out << "sample " << sample << " first-draw " << sample_first << '\n';
    out << history.str();
    out << "pixel " << x << ' ' << y << ' ' << values.red << ' ' << values.green << ' '
        << values.blue << '\n';
    return values;
}
