#include "listings/scene_listing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "listings/listing_text.h"
#include "random/random.h"
#include "scene/sphere.h"

namespace {

// A stretch of the build, from one mark of the watcher to the next: a cell
// of the grid, or the build before the grid, between two cells or after it.
struct stretch {
    bool in_grid;  // a cell's, rather than one outside the grid
    int a, b;      // the cell, for a stretch in the grid
    // Its draws: the sequence's values from first_draw up to, not
    // including, end_draw.
    std::uint64_t first_draw, end_draw;
    // The objects it added: the world's from first_object up to, not
    // including, end_object.
    std::size_t first_object, end_object;
};

// Cuts the build into stretches at the watcher's marks.
class stretch_recorder final : public grid_watcher {
public:
    explicit stretch_recorder(const hittable_list& world) : built(world) { open(false, 0, 0); }

    void cell_begins(int a, int b) override {
        close();
        open(true, a, b);
    }
    void cell_ends(int, int) override {
        close();
        open(false, 0, 0);
    }

    // The stretches, the last one closed where the build ended.
    std::vector<stretch> finish() {
        close();
        return stretches;
    }

private:
    void open(bool in_grid, int a, int b) {
        current = {in_grid, a, b, random_values_taken(), 0, built.items.size(), 0};
    }
    void close() {
        current.end_draw = random_values_taken();
        current.end_object = built.items.size();
        stretches.push_back(current);
    }

    const hittable_list& built;
    stretch current{};
    std::vector<stretch> stretches;
};

std::string cell_of(const stretch& s) {
    return "cell " + std::to_string(s.a) + ' ' + std::to_string(s.b);
}

std::string draws_of(std::uint64_t first, std::uint64_t count) {
    return "draws " + std::to_string(first) + ' ' + std::to_string(count);
}

}  // namespace

void write_scene_listing(std::ostream& out, scene_builder build) {
    hittable_list world;
    stretch_recorder recorder(world);
    build(world, &recorder);  // the spheres hold their materials
    const std::vector<stretch> stretches = recorder.finish();

    out << "minipath-scene 1\n";
    for (const stretch& s : stretches) {
        if (s.in_grid && s.first_object == s.end_object)
            out << "skipped " << cell_of(s) << ' '
                << draws_of(s.first_draw, s.end_draw - s.first_draw) << '\n';
        // A stretch's draws go with its first object, and any later one is
        // listed with none, where they end: a cell makes one sphere at most,
        // and the builder draws nothing outside the grid, so the three
        // feature spheres, one stretch, have none.
        for (std::size_t k = s.first_object; k < s.end_object; ++k) {
            const auto& ball = dynamic_cast<const sphere&>(*world.items[k]);
            const bool first = k == s.first_object;
            out << "object " << k << (s.in_grid ? ' ' + cell_of(s) : std::string()) << " center "
                << listing::numbers(ball.center) << " radius " << listing::number(ball.radius)
                << " material " << listing::material_of(ball.surface_material.get()) << ' '
                << draws_of(first ? s.first_draw : s.end_draw,
                            first ? s.end_draw - s.first_draw : 0)
                << '\n';
        }
    }
    out << "built objects " << world.items.size() << ' '
        << draws_of(stretches.front().first_draw,
                    stretches.back().end_draw - stretches.front().first_draw)
        << '\n';
}
