#pragma once
// The C library's own rand, from its first value: the values number `first`
// to `first + count - 1`, stepped to by hand. What the program's sequence
// must give, for the tests that check it.

#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<int> rand_values(std::uint64_t first, std::uint64_t count) {
    std::srand(1);
    for (std::uint64_t i = 0; i < first; ++i) (void)std::rand();
    std::vector<int> values;
    for (std::uint64_t i = 0; i < count; ++i) values.push_back(std::rand());
    return values;
}
