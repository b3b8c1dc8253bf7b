#pragma once
// libpng reports an error by a long jump to the last setjmp made on the
// png_struct. Each call into it is therefore made through call_libpng, from
// a frame that holds no object with a destructor; neither may any frame
// between the jump and that one (libpng's own, and the callbacks that fail
// by png_error), so that the jump skips no destructor.

#include <png.h>

#include <csetjmp>

// Gives false when libpng failed (its error callback has the reason).
template <typename call>
bool call_libpng(png_structp png, call&& make_call) {
    if (setjmp(png_jmpbuf(png))) return false;
    make_call();
    return true;
}
