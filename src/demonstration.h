#pragma once
// The whole run of the program: the demonstration scene and camera, the world
// that answers their queries, and the picture.

#include "variant_namespace.h"

MINIPATH_NAMESPACE_BEGIN

// Writes the demonstration picture to standard output and its progress to
// standard error. Gives the exit status: 0, or 1 when the picture could not
// be written (and then says why on standard error).
int render_demonstration();

MINIPATH_NAMESPACE_END
