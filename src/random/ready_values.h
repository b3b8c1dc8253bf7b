#pragma once
// The values of the random sequence made and not yet taken, as a thread's
// draws see them: whichever source makes them (the copy of rand, or a cursor
// over another thread's blocks), a draw tests one count and takes one value.

#include <cstdint>
#include <cstring>

class ready_values {
public:
    // The most values that a source makes at once, and the most that a
    // caller may look at ahead of taking them.
    static constexpr int most_made = 256;
    static constexpr int max_look_ahead = 16;

    // None ready; constant, so that a thread-local one needs no initialising.
    constexpr ready_values() = default;

    int count() const { return ready; }
    // The next value; at least one must be ready.
    int take() { return static_cast<int>(values[--ready]); }

    // The next `n` ready values at once (at least that many must be ready),
    // not yet taken: the first to be taken is the last of the block.
    // drop(n) then takes the n of them that come first (the highest n
    // indexes); take_block does both.
    const std::uint32_t* peek(int n) const { return values + ready - n; }
    void drop(int n) { ready -= n; }
    const std::uint32_t* take_block(int n) {
        ready -= n;
        return values + ready;
    }

    // For the source that makes the values. None ready.
    void clear() { ready = 0; }
    // The first `n` values of the array ready again (values[n - 1] first),
    // for a source that knows them still to be the ones it wrote there.
    void show(int n) { ready = n; }
    // `n` new values, written by make(values) as values[n - 1] down to
    // values[0], in place of those at hand. make writes nothing if it throws,
    // and then nothing changes.
    template <typename make_values>
    void replace(int n, make_values&& make) {
        make(values);
        ready = n;
    }
    // As replace, but the values at hand (at most max_look_ahead of them)
    // stay, to be taken before the new ones: for a caller that looks further
    // ahead than what is ready.
    template <typename make_values>
    void add_behind(int n, make_values&& make) {
        const int left = ready;
        std::uint32_t kept[max_look_ahead];
        std::memcpy(kept, values, static_cast<std::size_t>(left) * sizeof values[0]);
        make(values);
        std::memcpy(values + n, kept, static_cast<std::size_t>(left) * sizeof values[0]);
        ready = n + left;
    }

private:
    int ready = 0;  // values left: values[ready - 1] down to values[0], in the order taken
    std::uint32_t values[most_made + max_look_ahead] = {};
};
