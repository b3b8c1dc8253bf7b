#pragma once
// The demonstration scene as built, one object a line in insertion order,
// with the draws that made each (the format: docs/listing-formats.md), so
// that a port can list its own scene the same way and find, with diff, the
// first object where the two part: a port's faults are often upstream of
// any pixel.

#include <ostream>

#include "demo_scene.h"
#include "scene/hittable_list.h"

// A builder of the scene: build_demo_scene, or a copy of it with the same
// signature (a test's, with a fault planted), that tells `watcher` as each
// cell of its grid begins and ends.
using scene_builder = demo_materials (*)(hittable_list& world, grid_watcher* watcher);

// Builds the scene with `build` into a world of its own, watching the
// sequence's position and the world's size as each cell begins and ends,
// and writes "minipath-scene 1", one line per object (and per cell left
// empty), and a closing line with the objects and the draws in all. The
// draws are counted from where the sequence stands when it is called: from
// its first value in a new process, as the program's are. Every object must
// be a sphere (std::bad_cast otherwise).
void write_scene_listing(std::ostream& out, scene_builder build = build_demo_scene);
