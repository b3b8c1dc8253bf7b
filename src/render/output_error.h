#pragma once
// Raised when the picture could not be written; the program then stops at
// once instead of rendering on into a stream that no longer takes its bytes.

#include <stdexcept>
#include <string>

#include "variant_namespace.h"

MINIPATH_NAMESPACE_BEGIN

class output_error : public std::runtime_error {
public:
    explicit output_error(const std::string& what) : std::runtime_error(what) {}
};

MINIPATH_NAMESPACE_END
