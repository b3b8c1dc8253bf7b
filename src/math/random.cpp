#include "math/random.h"

#include <cstdlib>

namespace random_detail {

source_kind kind = source_kind::undecided;
// Constant-initialised (its constructor is constexpr), so that it holds no
// values even for a draw made before dynamic initialisation; the first draw
// seeds and chooses it.
additive_feedback_generator fast_copy(additive_feedback_generator::unseeded);

namespace {

random_source* replacement = nullptr;

// The kind that draws fall back to when no replacement is installed.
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
    fast_copy.reseed(1);
    fast_copy.hold();
    return same ? source_kind::fast_copy : source_kind::c_library;
#else
    return source_kind::c_library;
#endif
}

// The copy shows its ready values only while it is the source in use.
void select_kind() {
    if (library_kind == source_kind::undecided) library_kind = choose_library_kind();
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
    select_kind();
}

void allow_fast_random(bool allowed) {
    random_detail::fast_allowed = allowed;
    random_detail::library_kind = random_detail::source_kind::undecided;
    restart_random_sequence();
}

std::uint64_t random_values_taken() {
    using namespace random_detail;
    return library_kind == source_kind::fast_copy ? fast_copy.taken() : c_library_taken;
}

int next_sequence_value() {
    using namespace random_detail;
    if (kind == source_kind::undecided) select_kind();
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
