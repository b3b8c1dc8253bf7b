#pragma once
// What is wrong with a picture that is read (a PPM or a PNG file, or the
// file itself), in one line of text, without the input's name, which the
// caller puts in front.

#include <stdexcept>

class picture_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
