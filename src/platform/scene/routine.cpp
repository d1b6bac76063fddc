#include "platform/scene/routine.h"

#include <new>
#include <vector>

namespace lr::detail {

namespace {
// Free lists of 64-byte size classes up to 2 KiB; bigger frames go to the heap.
constexpr size_t kClass = 64;
constexpr size_t kClasses = 32;
struct FreeNode {
  FreeNode* next;
};
FreeNode* g_free[kClasses] = {};

size_t classOf(size_t n) { return (n + kClass - 1) / kClass; }
}  // namespace

void* routineFrameAlloc(size_t n) {
  const size_t c = classOf(n);
  if (c >= kClasses) return ::operator new(n);
  if (FreeNode* f = g_free[c]) {
    g_free[c] = f->next;
    return f;
  }
  return ::operator new(c * kClass);
}

void routineFrameFree(void* p, size_t n) noexcept {
  const size_t c = classOf(n);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeNode*>(p);
  f->next = g_free[c];
  g_free[c] = f;
}

}  // namespace lr::detail
