#pragma once
// Reads one PPM picture, plain (P3) or raw (P6), as the netpbm format defines
// it:
//
//   - the magic number "P3" or "P6" as the first two bytes;
//   - whitespace, the width; whitespace, the height; whitespace, the maxval
//     (1 to 65535): decimal numbers, width and height 1 to 2147483647;
//     whitespace is any of space, tab, CR, LF, vertical tab and form feed,
//     and wherever it may stand in the header, a comment may too: from '#'
//     to the end of its line (CR or LF);
//   - P6: exactly one whitespace byte after the maxval (a comment there ends
//     with its line's end, which is that byte), then the samples, each one
//     byte, or two bytes, the most significant first, when maxval > 255;
//   - P3: decimal samples with whitespace, and comments too, between them;
//   - in both, red, green and blue for each pixel, the top row first and
//     each row from the left, every sample at most maxval.
//
// A file holds one picture: after its last sample only whitespace may
// follow (and comments, in P3). Anything else is reported, as a second
// picture or a stray pixel would otherwise go unseen.
//
// No allocation is larger than the input can fill: where the input's size
// is known, a header that asks for more samples than the bytes left can hold
// is refused at once; where it is not, the samples grow as they arrive.

#include "files/byte_source.h"
#include "pictures/picture_error.h"
#include "pictures/ppm_image.h"

// What is wrong with the input, in one line, without the input's name
// (which the caller puts in front). Byte positions count from 1.
class ppm_error : public picture_error {
public:
    using picture_error::picture_error;
};

ppm_image read_ppm(byte_source& in);
