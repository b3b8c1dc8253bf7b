#pragma once
// A stream buffer that takes `room` characters, then refuses every one, as
// a device that fills up does: for the tests of what a listing does when
// its output fails.

#include <cstddef>
#include <streambuf>

class full_after final : public std::streambuf {
public:
    explicit full_after(std::size_t characters) : room(characters) {}

private:
    int_type overflow(int_type c) override {
        if (room == 0) return traits_type::eof();
        --room;
        return c;
    }
    std::size_t room;
};
