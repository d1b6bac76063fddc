// A dense stream of running tweens of one kind and one ease, as parallel arrays, so the
// frame's arithmetic is one branch-free loop the compiler vectorises. Only the plain case
// lives here (started, not paused, not waiting, not on a path, not a value); the engine
// keeps every other tween on its side list. Entries are unordered: each carries its
// request number, and the engine removes an entry by moving the last one into its place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/scene/object_id.h"
#include "platform/tween/ease_eval.h"

// The streams' loops built twice on x86-64 with GCC, for AVX2 (eight lanes) and the base
// instruction set, the one to run chosen when the program loads. Neither contracts a
// multiply and an add, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LR_TWEEN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LR_TWEEN_CLONES
#endif

namespace lr {

// c ? a : b, as bit operations: with both operands already computed the vectoriser keeps
// it a select (a plain ?: lets the compiler move the work into a branch, which it may not
// then run speculatively while floating-point traps are honoured).
inline float pick(bool c, float a, float b) {
  const uint32_t m = 0u - static_cast<uint32_t>(c);
  // The builtin behind std::bit_cast: the browser build's standard library has no <bit> cast.
  return __builtin_bit_cast(float, (__builtin_bit_cast(uint32_t, a) & m) | (__builtin_bit_cast(uint32_t, b) & ~m));
}

struct TweenStream {
  std::vector<ObjectId> id;
  std::vector<float> sx, sy, sz;  // start
  std::vector<float> dx, dy, dz;  // target - start
  std::vector<float> elapsed, invDuration, duration;
  std::vector<float> backward;  // 1 on the return half of a ping-pong, else 0
  std::vector<uint64_t> seq;    // request number: the engine's walk order
  std::vector<uint32_t> slot;   // the tween's slot in the engine's pool
  size_t size() const { return n_; }

  void push(uint32_t s, ObjectId obj, uint64_t n, Vec3 start, Vec3 delta, float e, float inv, float dur, bool back) {
    if (n_ == slot.size()) forEach([&](auto& v) { v.resize(std::max<size_t>(64, 2 * n_)); });
    const size_t k = n_++;
    id[k] = obj;
    sx[k] = start.x, sy[k] = start.y, sz[k] = start.z;
    dx[k] = delta.x, dy[k] = delta.y, dz[k] = delta.z;
    elapsed[k] = e, invDuration[k] = inv, duration[k] = dur;
    backward[k] = back ? 1.0f : 0.0f;
    seq[k] = n;
    slot[k] = s;
  }

  // Removes entry k; returns the slot of the entry moved into its place (or none).
  uint32_t swapRemove(size_t k) {
    const size_t last = --n_;
    const uint32_t moved = k == last ? UINT32_MAX : slot[last];
    forEach([&](auto& v) { v[k] = v[last]; });
    return moved;
  }

  // The lowest request number among entries that reach their end within dt (UINT64_MAX for
  // none). The test is the engine's own, `elapsed + dt + slack >= duration`.
  LR_TWEEN_CLONES uint64_t firstDue(float dt, float slack) const {
    const size_t n = size();
    const float* __restrict e = elapsed.data();
    const float* __restrict d = duration.data();
    uint32_t any = 0;
    for (size_t k = 0; k < n; ++k) any |= static_cast<uint32_t>(e[k] + dt + slack >= d[k]);
    if (!any) return UINT64_MAX;
    uint64_t first = UINT64_MAX;
    for (size_t k = 0; k < n; ++k)
      if (e[k] + dt + slack >= d[k]) first = std::min(first, seq[k]);
    return first;
  }

  // The ease at p, as ease_detail::evaluate gives it, without a branch for the eases a
  // vector loop can run.
  template <Ease E>
  static float ease(float p) {
    if constexpr (E == Ease::linear) {
      return p;
    } else if constexpr (E == Ease::easeOutExpo) {
      const float v = 1.0f - ease_detail::exp2Neg(-10.0f * p);
      return pick(p >= 1, 1.0f, v);
    } else {
      return ease_detail::evaluate(E, p);
    }
  }

  // Values of entries [from, from + count) after dt, into x, y, z, with the same arithmetic
  // as the engine's step of one tween, so the results are equal to the last bit. Their
  // elapsed time moves on by dt; `before` keeps the old one for the entries the caller
  // does not step after all.
  template <Ease E>
  LR_TWEEN_CLONES void values(size_t from, size_t count, float dt, float* __restrict x, float* __restrict y, float* __restrict z,
              float* __restrict before) {
    float* __restrict e = elapsed.data() + from;
    const float* __restrict inv = invDuration.data() + from;
    const float* __restrict back = backward.data() + from;
    const float *__restrict ax = sx.data() + from, *__restrict ay = sy.data() + from, *__restrict az = sz.data() + from;
    const float *__restrict bx = dx.data() + from, *__restrict by = dy.data() + from, *__restrict bz = dz.data() + from;
    for (size_t k = 0; k < count; ++k) {
      const float u = (e[k] + dt) * inv[k];
      const float t = pick(1.0f < u, 1.0f, u);  // std::min(u, 1.0f)
      const float p = pick(back[k] != 0, 1 - t, t);
      const float f = ease<E>(p);
      x[k] = ax[k] + bx[k] * f;
      y[k] = ay[k] + by[k] * f;
      z[k] = az[k] + bz[k] * f;
      before[k] = e[k];
      e[k] = e[k] + dt;
    }
  }

 private:
  template <class F>
  void forEach(F&& f) {
    f(id), f(sx), f(sy), f(sz), f(dx), f(dy), f(dz);
    f(elapsed), f(invDuration), f(duration), f(backward), f(seq), f(slot);
  }
  // Entries in use; the arrays are longer (they grow together, by doubling), so a push
  // checks one capacity, not thirteen.
  size_t n_ = 0;
};

}  // namespace lr
