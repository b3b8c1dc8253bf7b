#pragma once
// Test seams over the random sequence: replay chosen draws, or record the real ones.

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "random/random.h"

// The raw value that makes random_double() return `d`; exact for multiples of 2^-31.
inline int raw_for(double d) { return static_cast<int>(d * 2147483648.0); }

// Replays a fixed list of draws given as the doubles random_double() should
// return, and fails the test loudly if the code under test draws more.
class scripted_draws : public random_source {
public:
    scripted_draws(std::initializer_list<double> draws)
        : scripted_draws(std::vector<double>(draws)) {}
    explicit scripted_draws(const std::vector<double>& draws) {
        for (double d : draws) values.push_back(raw_for(d));
        previous = set_random_source(this);
    }
    ~scripted_draws() override { set_random_source(previous); }
    scripted_draws(const scripted_draws&) = delete;
    scripted_draws& operator=(const scripted_draws&) = delete;

    int next() override {
        if (used == values.size()) throw std::logic_error("more draws than scripted");
        return values[used++];
    }

    std::size_t used = 0;  // draws taken so far

private:
    std::vector<int> values;
    random_source* previous;
};

// Passes the C library's sequence through, from its first value, and keeps a
// copy of every draw taken while it is installed.
class recorded_draws : public random_source {
public:
    recorded_draws() {
        restart_random_sequence();
        previous = set_random_source(this);
    }
    ~recorded_draws() override { set_random_source(previous); }
    recorded_draws(const recorded_draws&) = delete;
    recorded_draws& operator=(const recorded_draws&) = delete;

    int next() override {
        const int value = std::rand();
        values.push_back(value);
        return value;
    }

    double draw(std::size_t index) const { return values.at(index) / 2147483648.0; }

    std::vector<int> values;

private:
    random_source* previous;
};
