#pragma once
// The spheres that the primary rays of each tile of pixels may hit.
//
// Every primary ray through a tile of pixels starts on the lens and passes,
// at parameter 1, through the tile's part of the plane of focus, so the rays
// of one tile form a narrow bundle and only a few spheres lie in its way.
// The renderer asks just those few about a primary ray instead of walking the
// whole grid; every answer is the one the grid, and so the list, would give.
// The tiles are worked out a band of rows at a time, as the rows come, each
// from the few spheres that the band's own, wider bundle may hit.

#include <vector>

#include "scene/sphere_grid.h"
#include "variant_namespace.h"

MINIPATH_NAMESPACE_BEGIN

class camera;

class tile_candidates {
public:
    static constexpr int tile_size = 8;         // pixels along each side
    static constexpr int max_extent = 1 << 16;  // pixels; larger images use the grid

    // The camera must be initialised; both must outlive this object.
    tile_candidates(const camera& cam, const sphere_grid& grid);

    // The candidates for the primary rays of pixel (i, j), or nullptr when
    // the camera's geometry is not finite and the grid must answer instead.
    const std::vector<sphere_group>* for_pixel(int i, int j);

    // The bundle of the primary rays of pixels [i0, i1] × [j0, j1].
    ray_bundle bundle_for(int i0, int i1, int j0, int j1) const;

private:
    const camera& cam;
    const sphere_grid& grid;
    bool usable = false;
    double origin_radius = 0;  // the lens, with its rounding
    double rounding = 0;       // the margin of every computed point
    int band = -1;             // the row of tiles held
    std::vector<std::vector<sphere_group>> band_tiles;
};

MINIPATH_NAMESPACE_END
