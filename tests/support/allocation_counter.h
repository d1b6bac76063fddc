// Counts every heap allocation of the test program: include it in exactly one file of a test
// executable (it replaces the global operator new and delete), then compare heapAllocations()
// before and after the frames under test.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace lr::test {
inline std::atomic<long> g_heapAllocations{0};
inline long heapAllocations() { return g_heapAllocations.load(std::memory_order_relaxed); }
}  // namespace lr::test

// The counting operator new hands out malloc'd blocks, so free is the matching release; with
// everything inlined GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  lr::test::g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
