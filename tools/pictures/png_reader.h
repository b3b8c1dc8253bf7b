#pragma once
// Reads one PNG picture, held whole in memory, with libpng, into the samples
// that a PPM gives: red, green and blue for each pixel, with the maxval of
// the file's own depth, so that values compare as the fractions they stand
// for.
//
//   - 16-bit RGB: maxval 65535, each value as stored;
//   - 8-bit RGB: maxval 255, each value as stored;
//   - a palette: each pixel its entry's colour (8 bits, maxval 255);
//   - grey: the grey value in all three channels; grey of 1, 2 or 4 bits
//     is widened to 8 bits as libpng widens it (v times 255, 85 or 17),
//     which is the same fraction on maxval 255;
//   - alpha (an alpha channel, or a palette's or a colour's transparency):
//     left out, so that every colour compares as stored, whatever its
//     opacity;
//   - interlaced or not alike. No gamma, colour profile or significant-bits
//     chunk changes a value.
//
// A file holds one picture: it ends with the chunk that ends the picture
// (IEND), and nothing may follow it.

#include <cstddef>

#include "pictures/ppm_image.h"

// Whether the first `length` bytes (1 to 8 of them) are the start of the
// signature that every PNG file begins with.
bool starts_as_png(const unsigned char* bytes, std::size_t length);

// Throws picture_error (pictures/picture_error.h), one line saying what is
// wrong, for a file that is not a whole, sound PNG; std::bad_alloc when
// there is not memory enough for the picture.
ppm_image read_png(const unsigned char* bytes, std::size_t length);
