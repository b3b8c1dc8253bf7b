#pragma once
// Raised when the picture could not be written; the program then stops at
// once instead of rendering on into a stream that no longer takes its bytes.

#include <stdexcept>
#include <string>

class output_error : public std::runtime_error {
public:
    explicit output_error(const std::string& what) : std::runtime_error(what) {}
};
