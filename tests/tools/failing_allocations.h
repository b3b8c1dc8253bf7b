#pragma once
// The test binary's operator new, which can be told to fail: from the n-th
// allocation on, or at the n-th only, counted from the arming call, on any
// thread. Disarmed, it is malloc's. (The aligned forms are the library's.)

namespace failing_allocations {

// Allocation n (0: the next one) and every later one throw std::bad_alloc.
void fail_from(long long n);
// Allocation n alone throws.
void fail_only(long long n);
// None fail.
void disarm();
// How many have thrown since the last arming.
long long failed();

}  // namespace failing_allocations
