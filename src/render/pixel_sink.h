#pragma once
// Where the render loop puts the picture it makes.

#include "math/vec3.h"

// Told the picture's size, then given every pixel's average colour (linear,
// before gamma and quantisation), the top row first and each row from the
// left, then told that the picture is complete. A sink that cannot take a
// pixel throws, and the render stops there.
class pixel_sink {
public:
    virtual ~pixel_sink() = default;
    virtual void begin(int width, int height) = 0;
    virtual void pixel(const vec3& average) = 0;
    virtual void end() = 0;
};
