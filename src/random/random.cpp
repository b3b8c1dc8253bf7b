#include "random/random.h"

#include <cstdlib>

#include "random/rand_recurrence.h"

namespace random_detail {

MINIPATH_CONSTANT_INIT thread_local source_kind kind = source_kind::undecided;
// Constant-initialised, so that no values are ready even for a draw made
// before dynamic initialisation; the first draw seeds and chooses the source.
MINIPATH_CONSTANT_INIT thread_local ready_values ready;
MINIPATH_CONSTANT_INIT thread_local block_cursor cursor;

namespace {

MINIPATH_CONSTANT_INIT thread_local random_source* replacement = nullptr;
MINIPATH_CONSTANT_INIT thread_local bool seeded = false;  // own, for this thread
// This thread's copy of rand. While it is the source beneath (no blocks
// are drawn from), the values it made and that are not yet taken are the
// ready or hidden ones; while blocks are, it has made none of those.
MINIPATH_CONSTANT_INIT thread_local rand_recurrence own(rand_recurrence::unseeded);
// The values that were ready when a replacement was installed: they stay
// in ready's array, to be ready again, and no draw sees them meanwhile.
MINIPATH_CONSTANT_INIT thread_local int hidden = 0;

static_assert(rand_recurrence::block <= ready_values::most_made,
              "a block of the copy of rand fills the ready values");

// The kind that draws fall back to when no replacement is installed: decided
// once, by the first thread that draws. The parallel render decides it (in
// continue_sequence) before it starts its threads.
source_kind library_kind = source_kind::undecided;
bool fast_allowed = true;
std::uint64_t c_library_taken = 0;  // values of rand itself taken

// Whether the copy seeded with `seed` gives rand's values after srand(seed),
// over its first 4096; rand is left seeded with `seed` again, at its first
// value.
bool copy_matches_rand(std::uint32_t seed) {
    rand_recurrence copy(seed);
    std::srand(seed);
    bool same = true;
    for (int i = 0; i < 4096; ++i) {
        const int expected = std::rand();
        if (copy.next() != expected) same = false;
    }
    std::srand(seed);
    return same;
}

// Compares the copy with rand over its first values, which puts rand back at
// the start of its sequence (seeding with 1 is, by the C standard, the
// unseeded state). Both are then at their first value, whichever is chosen.
source_kind choose_library_kind() {
    if (!fast_allowed) return source_kind::c_library;
#if defined(__GLIBC__)
    return copy_matches_rand(1) ? source_kind::fast_copy : source_kind::c_library;
#else
    return source_kind::c_library;
#endif
}

// The source that gives the program's sequence here: blocks while this
// thread draws from them, otherwise the library's kind.
source_kind beneath() { return cursor.reading() ? source_kind::blocks : library_kind; }

// The position of the copy's next value to be taken.
std::uint64_t own_position() {
    if (cursor.reading()) return own.position();
    return own.position() - static_cast<std::uint64_t>(ready.count() + hidden);
}

// The source in use: a replacement while one is installed, else the one
// beneath, whose ready values a replacement hides and its removal shows.
void select_kind() {
    if (library_kind == source_kind::undecided) library_kind = choose_library_kind();
    if (!seeded) {
        own.reseed(1);
        seeded = true;
    }
    const source_kind chosen = replacement != nullptr ? source_kind::replaced : beneath();
    if (chosen == kind) return;
    if (chosen == source_kind::replaced) {
        hidden = ready.count();
        ready.clear();
    } else if (kind == source_kind::replaced) {
        ready.show(hidden);
        hidden = 0;
    }
    kind = chosen;
}

// The source chosen again after the one beneath has changed, with no value
// ready or hidden.
void reselect_kind() {
    hidden = 0;
    ready.clear();
    kind = source_kind::undecided;
    select_kind();
}

// Both rand and this thread's copy at the first value of the sequence that
// srand(seed) starts, with nothing ready or taken.
void start_at(std::uint32_t seed) {
    std::srand(seed);
    c_library_taken = 0;
    cursor.stop(ready);
    own.reseed(seed);
    seeded = true;
    reselect_kind();
}

}  // namespace

int next_slow() {
    if (kind == source_kind::undecided) select_kind();
    switch (kind) {
        case source_kind::replaced:
            return replacement->next();
        case source_kind::fast_copy:
            ready.replace(rand_recurrence::block,
                          [](std::uint32_t* values) { own.extend(values); });
            return ready.take();
        case source_kind::blocks:
            return cursor.next(ready);
        default:
            ++c_library_taken;
            return std::rand();
    }
}

void make_ready(int count) {
    if (kind == source_kind::blocks) {
        cursor.make_ready(count, ready);
    } else if (kind == source_kind::fast_copy && ready.count() < count &&
               count <= ready_values::max_look_ahead) {
        ready.add_behind(rand_recurrence::block, [](std::uint32_t* values) { own.extend(values); });
    }
}

}  // namespace random_detail

random_source* set_random_source(random_source* source) {
    using namespace random_detail;
    random_source* previous = replacement;
    replacement = source;
    select_kind();
    return previous;
}

void start_seeded_sequence(std::uint32_t seed) {
    using namespace random_detail;
    // Whether the copy can stand for rand is decided on rand's own start,
    // before rand is seeded otherwise.
    if (library_kind == source_kind::undecided) library_kind = choose_library_kind();
    // The copy stands for rand at this seed too only if it seeds as rand
    // does: checked as at the start.
    if (library_kind == source_kind::fast_copy && !copy_matches_rand(seed))
        library_kind = source_kind::c_library;
    start_at(seed);
}

void restart_random_sequence() { random_detail::start_at(1); }

void allow_fast_random(bool allowed) {
    random_detail::fast_allowed = allowed;
    random_detail::library_kind = random_detail::source_kind::undecided;
    restart_random_sequence();
}

std::uint64_t random_values_taken() {
    using namespace random_detail;
    if (cursor.reading()) return cursor.position(ready) - static_cast<std::uint64_t>(hidden);
    return library_kind == source_kind::fast_copy ? own_position() : c_library_taken;
}

int next_sequence_value() {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    if (kind != source_kind::replaced) return next_random_value();
    // The source beneath the replacement gives the value, from its hidden
    // values first.
    const source_kind from = beneath();
    if (from == source_kind::c_library) {
        ++c_library_taken;
        return std::rand();
    }
    ready.show(hidden);
    kind = from;
    const int value = next_random_value();
    kind = source_kind::replaced;
    hidden = ready.count();
    ready.clear();
    return value;
}

void skip_random_values(std::uint64_t count) {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    // Beneath a replacement, the values it hides are the sequence's next:
    // shown for the skip, and what is then ready hidden again.
    const bool replaced = kind == source_kind::replaced;
    if (replaced) {
        ready.show(hidden);
        hidden = 0;
        kind = beneath();
    }
    if (kind == source_kind::blocks) {
        seek_draw(cursor.position(ready) + count);
    } else if (kind == source_kind::fast_copy) {
        const std::uint64_t target = own_position() + count;
        ready.clear();
        own.move_to(target);
    } else {
        for (std::uint64_t i = 0; i < count; ++i) (void)std::rand();
        c_library_taken += count;
    }
    if (replaced) {
        kind = source_kind::replaced;
        hidden = ready.count();
        ready.clear();
    }
}

bool random_uses_fast_path() {
    using namespace random_detail;
    select_kind();
    return library_kind == source_kind::fast_copy;
}

void draw_from_blocks(block_source& source, std::uint64_t position) {
    using namespace random_detail;
    select_kind();
    if (!cursor.reading() && library_kind == source_kind::fast_copy) own.move_to(own_position());
    cursor.draw_from(source, position, ready);
    reselect_kind();
}

void draw_own_sequence() {
    using namespace random_detail;
    if (!cursor.reading()) return;
    cursor.stop(ready);
    reselect_kind();
}

void resume_own_sequence(const sequence_continuation& rest) {
    using namespace random_detail;
    if (!cursor.reading()) return;
    const std::uint64_t position = random_values_taken();
    cursor.stop(ready);
    if (const rand_recurrence* copy = rest.recurrence()) {
        own = *copy;
        own.move_to(position);
    } else {
        c_library_taken = rest.position();
    }
    reselect_kind();
}

sequence_continuation continue_sequence() {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    if (library_kind != source_kind::fast_copy) return sequence_continuation(c_library_taken);
    rand_recurrence copy = own;
    copy.move_to(own_position());
    return sequence_continuation(copy);
}
