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

    // Whether the sink keeps each pixel's spread as well: the loop then adds
    // the squares of the samples' colours beside the colours themselves, and
    // gives each pixel through pixel_with_spread instead of pixel. Asked
    // once, after begin.
    virtual bool keeps_spread() const { return false; }
    // A pixel's average, as pixel is given it, and the sum of its samples'
    // squared colours, channel by channel, added in sample order.
    virtual void pixel_with_spread(const vec3& average, const vec3& sum_of_squares) {
        (void)sum_of_squares;
        pixel(average);
    }
};
