#include "random/random.h"

#include <cstdlib>

namespace random_detail {

MINIPATH_CONSTANT_INIT thread_local source_kind kind = source_kind::undecided;
// Constant-initialised (its constructor is constexpr), so that it holds no
// values even for a draw made before dynamic initialisation; the first draw
// seeds and chooses it.
MINIPATH_CONSTANT_INIT thread_local additive_feedback_generator fast_copy(
    additive_feedback_generator::unseeded);

namespace {

MINIPATH_CONSTANT_INIT thread_local random_source* replacement = nullptr;
MINIPATH_CONSTANT_INIT thread_local bool seeded = false;  // fast_copy, for this thread
// This thread's own copy of rand while it draws from blocks.
MINIPATH_CONSTANT_INIT thread_local additive_feedback_generator own_copy(
    additive_feedback_generator::unseeded);

// The kind that draws fall back to when no replacement is installed: decided
// once, by the first thread that draws. The parallel render decides it (in
// continue_sequence) before it starts its threads.
source_kind library_kind = source_kind::undecided;
bool fast_allowed = true;
std::uint64_t c_library_taken = 0;  // values of rand itself taken

// Compares the copy with rand over its first values, then puts rand back at the
// start of its sequence (seeding with 1 is, by the C standard, the unseeded
// state). Both are then at their first value, whichever is chosen.
source_kind choose_library_kind() {
    if (!fast_allowed) return source_kind::c_library;
#if defined(__GLIBC__)
    additive_feedback_generator copy;
    bool same = true;
    for (int i = 0; i < 4096; ++i) {
        const int expected = std::rand();
        if (copy.next() != expected) same = false;
    }
    std::srand(1);
    return same ? source_kind::fast_copy : source_kind::c_library;
#else
    return source_kind::c_library;
#endif
}

// The copy shows its ready values only while it is the source in use. A
// thread's copy starts at the sequence's first value.
void select_kind() {
    if (library_kind == source_kind::undecided) library_kind = choose_library_kind();
    if (!seeded) {
        fast_copy.reseed(1);
        fast_copy.hold();
        seeded = true;
    }
    kind = replacement != nullptr ? source_kind::replaced : library_kind;
    if (kind == source_kind::fast_copy) {
        fast_copy.release();
    } else {
        fast_copy.hold();
    }
}

}  // namespace

int next_slow() {
    if (kind == source_kind::undecided) select_kind();
    switch (kind) {
        case source_kind::replaced:
            return replacement->next();
        case source_kind::fast_copy:
        case source_kind::blocks:
            return fast_copy.next();
        default:
            ++c_library_taken;
            return std::rand();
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

void restart_random_sequence() {
    using namespace random_detail;
    std::srand(1);
    c_library_taken = 0;
    fast_copy.reseed(1);
    fast_copy.hold();
    seeded = true;
    select_kind();
}

void allow_fast_random(bool allowed) {
    random_detail::fast_allowed = allowed;
    random_detail::library_kind = random_detail::source_kind::undecided;
    restart_random_sequence();
}

std::uint64_t random_values_taken() {
    using namespace random_detail;
    if (kind == source_kind::blocks) return fast_copy.taken();
    return library_kind == source_kind::fast_copy ? fast_copy.taken() : c_library_taken;
}

int next_sequence_value() {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    if (kind == source_kind::blocks) return fast_copy.next();
    if (library_kind != source_kind::fast_copy) {
        ++c_library_taken;
        return std::rand();
    }
    // The copy hides its values while a replacement is installed.
    if (kind == source_kind::replaced) fast_copy.release();
    const int value = fast_copy.next();
    if (kind == source_kind::replaced) fast_copy.hold();
    return value;
}

bool random_uses_fast_path() {
    using namespace random_detail;
    select_kind();
    return library_kind == source_kind::fast_copy;
}

void draw_from_blocks(block_source& source, std::uint64_t position) {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    if (kind != source_kind::blocks) {
        fast_copy.release();
        own_copy = fast_copy;
    }
    fast_copy.draw_from(&source, position);
    kind = source_kind::blocks;
}

void draw_own_sequence() {
    using namespace random_detail;
    if (kind != source_kind::blocks) return;
    fast_copy = own_copy;
    select_kind();
}

void resume_own_sequence(const sequence_continuation& rest) {
    using namespace random_detail;
    if (kind != source_kind::blocks) return;
    const std::uint64_t position = fast_copy.taken();
    if (rest.from_copy) {
        fast_copy = rest.copy;
        fast_copy.move_to(position);
    } else {
        fast_copy = own_copy;
        c_library_taken = rest.position();
    }
    fast_copy.hold();
    select_kind();
}

sequence_continuation continue_sequence() {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
    sequence_continuation rest;
    rest.next = random_values_taken();
    rest.from_copy = library_kind == source_kind::fast_copy;
    if (rest.from_copy) {
        rest.copy = kind == source_kind::blocks ? own_copy : fast_copy;
        rest.copy.release();
        rest.next = rest.copy.taken();
    }
    return rest;
}

void sequence_continuation::take_into(std::uint32_t* values, int count) {
    if (from_copy) {
        copy.take_into(values, count);
    } else {
        for (int i = count - 1; i >= 0; --i) values[i] = static_cast<std::uint32_t>(std::rand());
    }
    next += static_cast<std::uint64_t>(count);
}
