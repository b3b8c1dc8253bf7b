#pragma once
// The candidates of each tile of primary rays, as the world gives them.
//
// Every primary ray through a tile of pixels starts on the lens and passes,
// at parameter 1, through the tile's part of the plane of focus, so the rays
// of one tile form a narrow bundle. The camera describes that bundle and the
// world says what its rays may hit; the renderer then hands those candidates
// back with each primary ray of the tile. The tiles are asked within the
// candidates of their band of rows, whose own, wider bundle is asked as the
// rows come; each tile is asked when a pixel of it first is, so that a
// helper of the parallel render, which works on a few pixels of a wide
// band, keeps a few tiles rather than the whole band's.

#include <memory>
#include <vector>

#include "render/primary_ray_geometry.h"
#include "scene/world_interface.h"

class tile_candidates {
public:
    static constexpr int tile_size = 8;         // pixels along each side
    static constexpr int max_extent = 1 << 16;  // pixels; larger images ask the world plainly

    // The rays of an initialised camera (camera::primary_rays); the world
    // must outlive this object.
    tile_candidates(const primary_ray_geometry& rays, const world_interface& world);

    // The candidates for the primary rays of pixel (i, j), or nullptr when
    // the world has none (every object is a candidate) or the camera's
    // geometry cannot be bounded.
    const bundle_candidates* for_pixel(int i, int j);

    // The bundle of the primary rays of pixels [i0, i1] × [j0, j1].
    ray_bundle bundle_for(int i0, int i1, int j0, int j1) const;

private:
    const primary_ray_geometry rays;  // a copy, so that the camera need not outlive this
    const world_interface& world;
    bool usable = false;
    double origin_radius = 0;                    // the lens, with its rounding
    double rounding = 0;                         // the margin of every computed point
    int band = -1;                               // the row of tiles held
    std::unique_ptr<bundle_candidates> in_band;  // its candidates
    std::vector<std::unique_ptr<bundle_candidates>> band_tiles;  // its tiles', once asked
    std::vector<bool> asked;                                     // which tiles were asked
};
