/*
 * Every allocation through the operators new here passes one shared countdown before it reaches
 * malloc, and every delete goes to free. Arming sets that countdown, which allocations on all
 * threads then use up together, and it goes on falling below zero until disarmed.
 */
#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> only_one{false};
std::atomic<long long> countdown{0};
std::atomic<long long> thrown{0};

// fetch_sub gives the count before this allocation, so no two threads get the same one. After
// fail_from(2) the calls see 2, 1, 0, -1: two pass and the rest throw. After fail_only(2) just the
// call that sees 0 throws.
bool this_one_fails() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    const long long before = countdown.fetch_sub(1, std::memory_order_relaxed);
    if (before > 0) return false;
    if (only_one.load(std::memory_order_relaxed) && before < 0) return false;
    thrown.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The count of throws is zeroed here and not in disarm, so failed() can still be read after
// disarming.
void arm(long long n, bool single) {
    armed.store(false);
    thrown.store(0);
    countdown.store(n);
    only_one.store(single);
    armed.store(true);
}

}  // namespace

namespace failing_allocations {

void fail_from(long long n) { arm(n, false); }
void fail_only(long long n) { arm(n, true); }
void disarm() { armed.store(false); }
long long failed() { return thrown.load(); }

}  // namespace failing_allocations

// Every form that pairs with free, so that each allocation is released the
// way it was made (the sanitizers check that).
void* operator new(std::size_t size) {
    if (this_one_fails()) throw std::bad_alloc();
    // malloc may return null for zero bytes, which would look like memory run out.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
