#include "render/tile_candidates.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const vec3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

tile_candidates::tile_candidates(const primary_ray_geometry& camera_rays, const world_interface& w)
    : rays(camera_rays), world(w) {
    origin_radius = !rays.from_lens
                        ? 0.0
                        : std::sqrt(rays.disk_u.length_squared() + rays.disk_v.length_squared());
    // A lens point p.x·disk_u + p.y·disk_v with |p| < 1 lies within that
    // radius (Cauchy–Schwarz). A computed origin, sample point or direction
    // differs from its exact value by a few units in the last place of
    // these magnitudes; the margin is far larger.
    rounding = 0x1p-40 * (rays.position.length() + rays.first_pixel_center.length() +
                          (rays.image_width + 1.0) * rays.pixel_step_u.length() +
                          (rays.image_height + 1.0) * rays.pixel_step_v.length() +
                          rays.disk_u.length() + rays.disk_v.length());
    // Images wider or taller than max_extent are left to the world: their
    // bands would hold too many tiles, and their bundles would be too wide
    // to rule anything out.
    usable = finite(rays.position) && finite(rays.first_pixel_center) &&
             finite(rays.pixel_step_u) && finite(rays.pixel_step_v) &&
             std::isfinite(origin_radius) && std::isfinite(rounding) && rays.image_width > 0 &&
             rays.image_width <= max_extent && rays.image_height <= max_extent;
}

ray_bundle tile_candidates::bundle_for(int i0, int i1, int j0, int j1) const {
    // Pixel i's samples lie at i + x for x in [-0.5, 0.5) along pixel_step_u,
    // and likewise for rows. (No sum of indices overflows: images beyond
    // max_extent never get here.)
    const double center_i = 0.5 * (i0 + i1), center_j = 0.5 * (j0 + j1);
    const double half_i = 0.5 * (i1 - i0 + 1), half_j = 0.5 * (j1 - j0 + 1);
    ray_bundle b;
    b.origin_center = rays.position;
    b.origin_radius = origin_radius + rounding;
    b.target_center =
        rays.first_pixel_center + center_i * rays.pixel_step_u + center_j * rays.pixel_step_v;
    b.target_radius =
        half_i * rays.pixel_step_u.length() + half_j * rays.pixel_step_v.length() + rounding;
    return b;
}

const bundle_candidates* tile_candidates::for_pixel(int i, int j) {
    if (!usable) return nullptr;
    const int row = j / tile_size;
    const int j0 = row * tile_size, j1 = std::min(j0 + tile_size, rays.image_height) - 1;
    if (row != band) {
        band = row;
        in_band = world.candidates(bundle_for(0, rays.image_width - 1, j0, j1), nullptr);
        const auto columns =
            static_cast<std::size_t>((rays.image_width + tile_size - 1) / tile_size);
        band_tiles.clear();
        band_tiles.resize(columns);
        asked.assign(columns, false);
    }
    const int column = i / tile_size;
    const auto k = static_cast<std::size_t>(column);
    if (!asked[k]) {
        const int i0 = column * tile_size, i1 = std::min(i0 + tile_size, rays.image_width) - 1;
        band_tiles[k] = world.candidates(bundle_for(i0, i1, j0, j1), in_band.get());
        asked[k] = true;
    }
    return band_tiles[k].get();
}
