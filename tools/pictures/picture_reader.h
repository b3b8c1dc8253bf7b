#pragma once
// Reads one picture, PPM or PNG, whichever its first bytes say it is, not
// its name: a file that begins as a PNG's signature does is read as a PNG
// (pictures/png_reader.h), any other as a PPM (pictures/ppm_reader.h).

#include "files/byte_source.h"
#include "pictures/ppm_image.h"

// Throws picture_error (pictures/picture_error.h), one line saying what is
// wrong; std::bad_alloc when there is not memory enough for the picture.
ppm_image read_picture(byte_source& in);
