#include "platform/tween/tween_engine.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>

#include "platform/core/lookup_error.h"
#include "platform/core/trace.h"
#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
#include "platform/tween/ease_eval.h"
#include "platform/tween/no_case.h"
#include "platform/tween/tween_stream.h"
#include "platform/ui/image.h"

namespace lr {

namespace {
// Frame steps summed in float fall short by a few ulps (60 steps of 1/60 make 0.9999997):
// a tween or delay this close to its end ends in this frame rather than the next.
constexpr float kTimeSlack = 1e-5f;
}  // namespace

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint64_t kNoEvent = UINT64_MAX;
constexpr size_t kBlock = 256;  // stream entries whose values are computed at once

// What a slot animates; Value is the fill amount of a UI image.
enum Kind : uint8_t { kMove, kRotate, kScale, kValue };
static_assert(kMove == static_cast<uint8_t>(TweenKind::Move) && kRotate == static_cast<uint8_t>(TweenKind::Rotate) &&
              kScale == static_cast<uint8_t>(TweenKind::Scale));
const char* kindName(uint8_t k) { return k == kValue ? "value" : tweenKindName(static_cast<TweenKind>(k)); }

enum Flag : uint8_t {
  kDead = 1,       // removed; the slot is freed when the walk lists are compacted
  kPaused = 2,
  kWaiting = 4,    // counting down a delay
  kStarted = 8,    // start values read; compared by the conflict rule from now on
  kBackward = 16,  // the return half of a ping-pong
  kLocal = 32,
  kPath = 64,
};

// The dense streams, one for each kind (move, rotate, scale) and ease; then the side list.
constexpr Ease kEases[] = {Ease::easeOutSine, Ease::easeOutExpo, Ease::linear,
                           Ease::easeInBounce, Ease::easeOutBounce, Ease::easeOutElastic};
constexpr size_t kEaseCount = std::size(kEases);
constexpr uint8_t kStreams = 3 * kEaseCount;
constexpr uint8_t kSide = kStreams;  // paused, waiting, path and value tweens
constexpr uint8_t kNoList = 255;     // dead
uint8_t streamOf(uint8_t kind, Ease e) {
  const auto k = static_cast<size_t>(std::find(std::begin(kEases), std::end(kEases), e) - std::begin(kEases));
  assert(k < kEaseCount);
  return static_cast<uint8_t>(kind * kEaseCount + k);
}
// The field of the object's core that a stream of each kind writes when the object has no
// parent (a world rotation is then the local one).
constexpr Vec3 ObjectCore::*kFields[] = {&ObjectCore::pos, &ObjectCore::euler, &ObjectCore::scale};

// The points a path tween runs through: the path's own, with the object's start position in
// front when it was not at the first point.
struct PathPoints {
  const std::vector<Vec3>* pts = nullptr;
  Vec3 head;
  bool hasHead = false;

  size_t size() const { return pts->size() + (hasHead ? 1 : 0); }
  Vec3 at(size_t k) const { return hasHead ? (k == 0 ? head : (*pts)[k - 1]) : (*pts)[k]; }
  // Control point j of the spline: the points with a mirrored point added at each end.
  Vec3 control(size_t j) const {
    const size_t n = size();
    if (j == 0) return n > 1 ? at(0) * 2 - at(1) : at(0);
    if (j > n) return n > 1 ? at(n - 1) * 2 - at(n - 2) : at(n - 1);
    return at(j - 1);
  }
};

// Uniform Catmull-Rom through the points; each section takes an equal share of u in [0, 1].
Vec3 pathPoint(const PathPoints& p, float u) {
  const size_t n = p.size();
  if (n < 2) return p.at(0);
  const auto sections = static_cast<int>(n - 1);
  const float s = u * static_cast<float>(sections);
  const auto i = static_cast<size_t>(std::clamp(static_cast<int>(std::floor(s)), 0, sections - 1));
  const float t = s - static_cast<float>(i);
  const Vec3 p0 = p.control(i), p1 = p.control(i + 1), p2 = p.control(i + 2), p3 = p.control(i + 3);
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// The adjustment of a rotation target against the reported angle, so a turn goes the
// short way unless the target is more than half a turn beyond.
float adjustAngle(float target, float current) {
  const float d = target - current;
  if (d < -180) return 360 + target;
  if (d > 180) return target - 360;
  return target;
}

}  // namespace

struct TweenEngine::Impl {
  // Read and written every frame; kept small and contiguous.
  struct Hot {
    ObjectId id;  // the animated object (a value tween's: the image's owner)
    Vec3 start;
    Vec3 delta;  // target - start
    float elapsed = 0;  // while in a stream, the stream's copy is the one kept up to date
    float duration = 0;
    float invDuration = 0;
    uint8_t kind = kMove;
    Ease ease = Ease::easeOutExpo;
    LoopType loop = LoopType::none;
    uint8_t flags = 0;
    uint8_t list = kNoList;  // a stream, the side list, or none once dead
    uint32_t pos = 0;        // index in that list
    uint64_t seq = 0;        // request number: the order of the frame's walk
  };
  // Everything else. Stored in fixed chunks so its addresses survive pool growth: a
  // completion may start tweens while the engine still reads the completing slot.
  struct Cold {
    TweenRequest req;
    uint32_t prev = kNone, next = kNone;  // the object's tween list
    float wait = 0;                       // remaining delay
    Vec3 target;
    // The path's points as they were when requested; shared with the path table, so a
    // path replaced or cleared meanwhile does not change a running tween.
    std::shared_ptr<const std::vector<Vec3>> pathPts;
    PathPoints path;
    UiImage* image = nullptr;
    std::function<void()> onValue;
  };
  static constexpr uint32_t kChunkBits = 8;
  static constexpr uint32_t kChunk = 1u << kChunkBits;

  struct Path {
    std::string name;
    std::shared_ptr<const std::vector<Vec3>> points;
  };

  TweenEngine& self;
  const ObjectTable& objects;
  std::vector<Hot> hot;
  std::vector<std::unique_ptr<Cold[]>> coldChunks;
  std::vector<uint32_t> order;  // slots walked by update, in request order
  std::vector<uint32_t> added;  // requested during update; walked from the next frame
  std::vector<uint32_t> freeSlots;
  std::vector<Path> paths;
  TweenStream streams[kStreams];
  std::vector<uint32_t> side;
  std::vector<uint32_t> inOrder;  // a frame's tweens before the first event, stepped one by one
  std::vector<uint32_t> gone;     // found with their objects gone before the first event
  uint64_t nextSeq = 0;
  size_t live = 0;
  size_t deadListed = 0;  // dead slots still in `order` or `added`
  bool updating = false;

  Impl(TweenEngine& e, const ObjectTable& o) : self(e), objects(o) {}

  Cold& cold(uint32_t i) { return coldChunks[i >> kChunkBits][i & (kChunk - 1)]; }
  const Cold& cold(uint32_t i) const { return coldChunks[i >> kChunkBits][i & (kChunk - 1)]; }

  void grow(size_t n) {
    hot.reserve(n);
    while (coldChunks.size() * kChunk < n) coldChunks.push_back(std::make_unique<Cold[]>(kChunk));
    order.reserve(n);
    added.reserve(n);
    freeSlots.reserve(n);
    side.reserve(n);
    inOrder.reserve(n);
    gone.reserve(n);
  }

  uint32_t allocSlot() {
    if (!freeSlots.empty()) {
      const uint32_t i = freeSlots.back();
      freeSlots.pop_back();
      return i;
    }
    const auto i = static_cast<uint32_t>(hot.size());
    hot.emplace_back();
    if (coldChunks.size() * kChunk <= i) coldChunks.push_back(std::make_unique<Cold[]>(kChunk));
    return i;
  }

  void releaseSlot(uint32_t i) {
    Cold& c = cold(i);
    c.pathPts.reset();
    c.path = {};
    c.onValue = nullptr;
    c.image = nullptr;
    hot[i] = Hot{};
    freeSlots.push_back(i);
  }

  // Drops dead slots from the walk lists, keeping request order, and frees them.
  void compact() {
    size_t w = 0;
    for (uint32_t i : order) {
      if (hot[i].flags & kDead)
        releaseSlot(i);
      else
        order[w++] = i;
    }
    order.resize(w);
    for (uint32_t i : added) {
      if (hot[i].flags & kDead)
        releaseSlot(i);
      else
        order.push_back(i);
    }
    added.clear();
    deadListed = 0;
  }

  // Where a tween belongs by its state: the stream of its kind and ease while it simply runs.
  uint8_t listFor(const Hot& h) const {
    if (h.flags & kDead) return kNoList;
    const bool plain = (h.flags & kStarted) && !(h.flags & (kPaused | kWaiting | kPath)) && h.kind != kValue;
    return plain ? streamOf(h.kind, h.ease) : kSide;
  }

  void file(uint32_t i) {
    Hot& h = hot[i];
    if (h.list == kSide) {
      h.pos = static_cast<uint32_t>(side.size());
      side.push_back(i);
    } else if (h.list != kNoList) {
      TweenStream& s = streams[h.list];
      h.pos = static_cast<uint32_t>(s.size());
      s.push(i, h.id, h.seq, h.start, h.delta, h.elapsed, h.invDuration, h.duration, h.flags & kBackward);
    }
  }

  void unfile(uint32_t i) {
    Hot& h = hot[i];
    uint32_t moved = kNone;
    if (h.list == kSide) {
      moved = side.back() == i ? kNone : side.back();
      side[h.pos] = side.back();
      side.pop_back();
    } else if (h.list != kNoList) {
      h.elapsed = streams[h.list].elapsed[h.pos];
      moved = streams[h.list].swapRemove(h.pos);
    }
    if (moved != kNone) hot[moved].pos = h.pos;
    h.list = kNoList;
  }

  // Moves a tween to the list its state calls for; run after each change of its flags.
  // No list is walked by index while this can run (see update).
  void refile(uint32_t i) {
    const uint8_t to = listFor(hot[i]);
    if (to == hot[i].list) return;
    unfile(i);
    hot[i].list = to;
    file(i);
  }

  float elapsedOf(uint32_t i) const {
    const Hot& h = hot[i];
    return h.list < kStreams ? streams[h.list].elapsed[h.pos] : h.elapsed;
  }
  void setElapsed(uint32_t i, float e) {
    Hot& h = hot[i];
    (h.list < kStreams ? streams[h.list].elapsed[h.pos] : h.elapsed) = e;
  }

  void link(uint32_t i, GameObject& obj) {
    uint32_t& head = obj.tweenHead_;
    Cold& c = cold(i);
    c.prev = kNone;
    c.next = head;
    if (head != kNone) cold(head).prev = i;
    head = i;
  }

  void unlink(uint32_t i) {
    Cold& c = cold(i);
    if (c.prev != kNone)
      cold(c.prev).next = c.next;
    else if (ObjectCore* core = objects.core(hot[i].id))
      core->tweenHead = c.next;  // a gone object's list is reached from nowhere any more
    if (c.next != kNone) cold(c.next).prev = c.prev;
    c.prev = c.next = kNone;
  }

  // Takes a tween out at once (without its completion); the slot is freed later.
  void kill(uint32_t i) {
    unlink(i);
    hot[i].flags |= kDead;
    refile(i);
    --live;
    ++deadListed;
  }

  void remove(uint32_t i, const char* reason) {
    traceTween(i, "removed", [&](Trace::Event& ev) { ev.str("reason", reason); });
    kill(i);
  }

  // Outside update, a long run of removals is compacted so freed slots come back.
  void maybeCompact() {
    if (!updating && deadListed > 32 && deadListed * 2 > order.size() + added.size()) compact();
  }

  // One "tween" trace line; `extra` adds the fields of the operation.
  template <class F>
  void traceTween(uint32_t i, const char* op, F&& extra) {
    Trace* t = self.trace_;
    if (!t || !t->enabled()) return;
    const Hot& h = hot[i];
    auto ev = t->event("tween");
    ev.str("op", op);
    if (const GameObject* o = objects.object(h.id)) ev.str("object", o->name());
    ev.str("kind", kindName(h.kind));
    extra(ev);
  }
  void traceTween(uint32_t i, const char* op) {
    traceTween(i, op, [](Trace::Event&) {});
  }

  void tracePath(Trace::Event& ev, const Cold& c) const {
    const auto p = static_cast<size_t>(c.req.path.index);
    if (c.req.path && p < paths.size()) ev.str("path", paths[p].name);
  }

  void traceRequest(uint32_t i) {
    traceTween(i, "request", [&](Trace::Event& ev) {
      const Cold& c = cold(i);
      if (hot[i].kind == kValue) {
        ev.vec("target", &c.target.x, 1);
      } else if (hot[i].flags & kPath) {
        tracePath(ev, c);
      } else {
        const float nan = std::nanf("");
        const float v[3] = {c.req.x.value_or(nan), c.req.y.value_or(nan), c.req.z.value_or(nan)};
        ev.vec("target", v, 3);  // absent axes are written as null
      }
    });
  }

  void traceStart(uint32_t i) {
    traceTween(i, "start", [&](Trace::Event& ev) {
      const Cold& c = cold(i);
      ev.vec("target", &c.target.x, hot[i].kind == kValue ? 1 : 3);
      tracePath(ev, c);
    });
  }

  // `core` (and, where a step needs it, the object) is the tween's object, resolved for this
  // step; it holds until a completion runs.
  Vec3 read(const Hot& h) const {
    const GameObject& o = *objects.object(h.id);
    const bool local = h.flags & kLocal;
    switch (h.kind) {
      case kMove: return local ? o.localPosition() : o.position();
      case kRotate: return local ? o.localEulerAngles() : o.eulerAngles();
      case kScale: return o.localScale();
      default: return {};
    }
  }

  void write(uint32_t i, ObjectCore& core, Vec3 v) {
    Hot& h = hot[i];
    switch (h.kind) {
      case kMove:
        if ((h.flags & kLocal) || !core.parent)
          core.pos = v;
        else
          objects.object(h.id)->setPosition(v);
        break;
      case kRotate:
        if (h.flags & kLocal)
          core.euler = v;
        else
          objects.object(h.id)->setEulerAngles(v);
        break;
      case kScale: core.scale = v; break;
      case kValue: cold(i).image->setFillAmount(v.x); break;
    }
  }

  // The value at eased progress f (forward: 0 = start, 1 = target).
  Vec3 valueAt(uint32_t i, float f) {
    const Hot& h = hot[i];
    if (h.flags & kPath) return pathPoint(cold(i).path, f);
    return h.start + h.delta * f;
  }

  // Reads the start values, resolves the target and the duration, and applies the conflict
  // rule. Returns false when the new tween gave way to an identical running one.
  bool begin(uint32_t i, const ObjectCore& core) {
    Hot& h = hot[i];
    Cold& c = cold(i);
    h.flags |= kStarted;
    float distance = 0;
    if (h.flags & kPath) {
      PathPoints& p = c.path;
      p.pts = c.pathPts.get();
      p.head = read(h);
      p.hasHead = p.pts->empty() || (p.pts->front() - p.head).length() > 1e-5f;
      const size_t n = p.size();
      for (size_t k = 1; k < n; ++k) distance += (p.at(k) - p.at(k - 1)).length();
      h.start = p.at(0);
      c.target = p.at(n - 1);
    } else {
      h.start = read(h);
      c.target = {c.req.x.value_or(h.start.x), c.req.y.value_or(h.start.y), c.req.z.value_or(h.start.z)};
      if (h.kind == kRotate)
        c.target = {adjustAngle(c.target.x, h.start.x), adjustAngle(c.target.y, h.start.y),
                    adjustAngle(c.target.z, h.start.z)};
      distance = (c.target - h.start).length();
    }
    h.delta = c.target - h.start;
    if (c.req.speed) {
      assert(*c.req.speed > 0);
      h.duration = distance / *c.req.speed;
    } else {
      h.duration = std::max(0.0f, c.req.time);
    }
    h.invDuration = h.duration > 0 ? 1 / h.duration : 0;
    refile(i);

    // Conflict rule against started tweens of the same kind on this object.
    for (uint32_t j = core.tweenHead; j != kNone;) {
      const uint32_t next = cold(j).next;
      if (j != i && hot[j].kind == h.kind && (hot[j].flags & kStarted)) {
        if (cold(j).req == c.req) {
          remove(i, "conflict");
          return false;
        }
        remove(j, "conflict");
      }
      j = next;
    }

    traceStart(i);
    return true;
  }

  uint32_t add(GameObject& obj, uint8_t kind, TweenRequest&& req) {
    const uint32_t i = allocSlot();
    assert(objects.object(obj.id()) == &obj && "a tweened object is listed in the object table");
    Hot& h = hot[i];
    h.id = obj.id();
    h.kind = kind;
    h.ease = req.ease;
    h.loop = req.looptype;
    h.flags = 0;
    h.seq = nextSeq++;
    if (req.islocal) h.flags |= kLocal;
    if (kind == kMove && req.path) h.flags |= kPath;
    Cold& c = cold(i);
    c.wait = req.delay;
    c.req = std::move(req);
    link(i, obj);
    ++live;
    (updating ? added : order).push_back(i);
    return i;  // listed by the caller once it knows whether the tween waits or runs
  }

  void request(GameObject& obj, TweenKind kind, TweenRequest&& req) {
    req.kind = kind;
    if (kind != TweenKind::Move) req.path = {};
    if (req.path && static_cast<size_t>(req.path.index) >= paths.size())
      throw LookupError("path", "#" + std::to_string(req.path.index));
    const uint32_t i = add(obj, static_cast<uint8_t>(kind), std::move(req));
    if (hot[i].flags & kPath) cold(i).pathPts = paths[static_cast<size_t>(cold(i).req.path.index)].points;
    traceRequest(i);
    if (cold(i).wait > 0) {
      hot[i].flags |= kWaiting;
      refile(i);
    } else
      begin(i, obj.core());
  }

  // Sets the exact end value of this run, prepares the next repetition and calls the
  // completion. `over` is the time past the end, carried into the next repetition.
  void finish(uint32_t i, ObjectCore& core, float over) {
    Hot& h = hot[i];
    Cold& c = cold(i);
    const bool backward = h.flags & kBackward;
    write(i, core, backward ? h.start : c.target);
    if (h.loop == LoopType::none) {
      kill(i);
      traceTween(i, "complete");
    } else {
      if (h.loop == LoopType::pingPong) {
        h.flags ^= kBackward;
        if (h.list < kStreams) streams[h.list].backward[h.pos] = (h.flags & kBackward) ? 1.0f : 0.0f;
      }
      if (c.req.delay > 0) {
        h.flags |= kWaiting;
        refile(i);
        h.elapsed = 0;
        c.wait = c.req.delay - over;
      } else {
        setElapsed(i, std::min(over, h.duration));
      }
    }
    // `c` stays put while the completion runs (cold storage never moves, and the slot is
    // not reused before the walk lists are compacted); `h` may move, so it is not used.
    if (h.kind == kValue) {
      if (c.onValue) c.onValue();
    } else if (c.req.oncomplete && self.completion_) {
      const ObjectId target = c.req.oncompletetarget ? c.req.oncompletetarget : h.id;
      self.completion_(target, *c.req.oncomplete);
    }
  }

  // Advances a started, running tween by dt.
  void advance(uint32_t i, ObjectCore& core, float dt) {
    Hot& h = hot[i];
    const float e = elapsedOf(i) + dt;
    if (e + kTimeSlack >= h.duration) {
      finish(i, core, std::max(0.0f, e - h.duration));
      return;
    }
    setElapsed(i, e);
    const float f = e * h.invDuration;
    write(i, core, valueAt(i, ease_detail::evaluate(h.ease, (h.flags & kBackward) ? 1 - f : f)));
  }

  // A tween counting down its delay; on reaching zero it starts (or repeats) and runs the
  // rest of the frame's time.
  void wait(uint32_t i, ObjectCore& core, float dt) {
    Cold& c = cold(i);
    c.wait -= dt;
    if (c.wait > kTimeSlack) return;
    const float over = std::max(0.0f, -c.wait);
    c.wait = 0;
    hot[i].flags &= static_cast<uint8_t>(~kWaiting);
    refile(i);
    if (!(hot[i].flags & kStarted) && !begin(i, core)) return;
    advance(i, core, over);
  }

  // One tween's step of the frame, every rule applied. A tween whose object is gone is
  // removed, or, with `goneFound`, listed there to be removed in request order.
  void step(uint32_t i, float dt, std::vector<uint32_t>* goneFound) {
    Hot& h = hot[i];
    // A completion earlier in the frame may have paused, stopped or deactivated this
    // tween, or destroyed its object.
    if (h.flags & kDead) return;
    ObjectCore* core = objects.core(h.id);
    if (!core) {
      if (goneFound)
        goneFound->push_back(i);
      else
        remove(i, "gone");
      return;
    }
    if (h.flags & kPaused) return;
    if (!core->active || (core->parent && !objects.object(h.id)->activeInHierarchy())) return;
    if (h.flags & kWaiting) {
      wait(i, *core, dt);
      return;
    }
    const float e = elapsedOf(i) + dt;
    if (e + kTimeSlack >= h.duration) {
      finish(i, *core, std::max(0.0f, e - h.duration));
      return;
    }
    setElapsed(i, e);
    const float t = std::min(e * h.invDuration, 1.0f);
    write(i, *core, valueAt(i, ease_detail::evaluate(h.ease, (h.flags & kBackward) ? 1 - t : t)));
  }

  // Whether a side-list tween may do more this frame than move its own object: start,
  // end, or repeat. Errs toward yes; the walk in request order handles every case.
  bool mayAct(uint32_t i, float dt) const {
    const Hot& h = hot[i];
    if (h.flags & kPaused) return false;
    if (h.flags & kWaiting) return !(cold(i).wait - dt > kTimeSlack);
    return h.elapsed + dt + kTimeSlack >= h.duration;
  }

  // Entries of stream `k` requested before `first` take their step: the values in blocks,
  // then each written to its object's core. An object in a hierarchy (whose world values
  // depend on others), inactive or gone is left to `inOrder`, for the full step of one tween.
  template <Ease E, bool kAll>
  void advanceStream(uint8_t k, float dt, uint64_t first) {
    TweenStream& s = streams[k];
    const ObjectTable::Cores cores = objects.cores();
    Vec3 ObjectCore::*const field = kFields[k / kEaseCount];
    const size_t n = s.size();
    const ObjectId* ids = s.id.data();
    const uint64_t* seq = s.seq.data();
    float* el = s.elapsed.data();
    float x[kBlock], y[kBlock], z[kBlock], before[kBlock];
    uint32_t rest[kBlock];
    for (size_t base = 0; base < n; base += kBlock) {
      const size_t count = std::min(kBlock, n - base);
      s.values<E>(base, count, dt, x, y, z, before);
      size_t r = 0;
      for (size_t j = 0; j < count; ++j) {
        const size_t e = base + j;
        ObjectCore* core = cores(ids[e]);
        if ((kAll || seq[e] < first) && core && core->active && !core->parent && !core->hasChildren) {
          core->*field = Vec3{x[j], y[j], z[j]};
        } else {
          el[e] = before[j];  // not stepped here after all
          if (kAll || seq[e] < first) rest[r++] = s.slot[e];
        }
      }
      inOrder.insert(inOrder.end(), rest, rest + r);
    }
  }

  template <Ease E>
  void advanceStream(uint8_t k, float dt, uint64_t first) {
    if (first == kNoEvent)
      advanceStream<E, true>(k, dt, first);
    else
      advanceStream<E, false>(k, dt, first);
  }

  void advanceStream(uint8_t k, float dt, uint64_t first) {
    if (streams[k].size() == 0) return;
    switch (kEases[k % kEaseCount]) {
      case Ease::easeOutSine: return advanceStream<Ease::easeOutSine>(k, dt, first);
      case Ease::easeOutExpo: return advanceStream<Ease::easeOutExpo>(k, dt, first);
      case Ease::linear: return advanceStream<Ease::linear>(k, dt, first);
      case Ease::easeInBounce: return advanceStream<Ease::easeInBounce>(k, dt, first);
      case Ease::easeOutBounce: return advanceStream<Ease::easeOutBounce>(k, dt, first);
      case Ease::easeOutElastic: return advanceStream<Ease::easeOutElastic>(k, dt, first);
    }
  }

  // The first position in `order` of a tween requested at or after `first`.
  size_t orderFrom(uint64_t first) const {
    return static_cast<size_t>(
        std::lower_bound(order.begin(), order.end(), first, [&](uint32_t i, uint64_t n) { return hot[i].seq < n; }) -
        order.begin());
  }

  // Side-list tweens and stream entries left to one-by-one steps, in request order: a
  // tween in a hierarchy sees its ancestors as the walk in request order would show them.
  void stepInOrder(float dt) {
    std::sort(inOrder.begin(), inOrder.end(), [&](uint32_t a, uint32_t b) { return hot[a].seq < hot[b].seq; });
    for (uint32_t i : inOrder) step(i, dt, &gone);
    inOrder.clear();
  }

  void removeGone() {
    std::sort(gone.begin(), gone.end(), [&](uint32_t a, uint32_t b) { return hot[a].seq < hot[b].seq; });
    for (uint32_t i : gone)
      if (!(hot[i].flags & kDead)) remove(i, "gone");
    gone.clear();
  }

  void removeAllOf(GameObject& obj, const char* reason) {
    for (uint32_t j = obj.tweenHead_; j != kNone;) {
      const uint32_t next = cold(j).next;
      remove(j, reason);
      j = next;
    }
    maybeCompact();
  }

  void setPausedAll(GameObject& obj, bool paused) {
    for (uint32_t j = obj.tweenHead_; j != kNone; j = cold(j).next) {
      if (paused)
        hot[j].flags |= kPaused;
      else
        hot[j].flags &= static_cast<uint8_t>(~kPaused);
      refile(j);
    }
  }

  const Path* findPath(std::string_view name) const {
    for (const Path& p : paths)
      if (equalsNoCase(p.name, name)) return &p;
    return nullptr;
  }
};

TweenEngine::TweenEngine(const ObjectTable& objects) : impl_(new Impl(*this, objects)) {}

// Objects are not touched here: they may be gone already.
TweenEngine::~TweenEngine() { delete impl_; }

void TweenEngine::MoveTo(GameObject& obj, TweenRequest req) { impl_->request(obj, TweenKind::Move, std::move(req)); }
void TweenEngine::RotateTo(GameObject& obj, TweenRequest req) {
  impl_->request(obj, TweenKind::Rotate, std::move(req));
}
void TweenEngine::ScaleTo(GameObject& obj, TweenRequest req) { impl_->request(obj, TweenKind::Scale, std::move(req)); }
void TweenEngine::start(GameObject& obj, const TweenRequest& req) { impl_->request(obj, req.kind, TweenRequest(req)); }

void TweenEngine::Pause(GameObject& obj) { impl_->setPausedAll(obj, true); }
void TweenEngine::Resume(GameObject& obj) { impl_->setPausedAll(obj, false); }
void TweenEngine::Stop(GameObject& obj) { impl_->removeAllOf(obj, "stop"); }
void TweenEngine::objectDestroyed(GameObject& obj) { impl_->removeAllOf(obj, "destroyed"); }

void TweenEngine::clear() {
  Impl& m = *impl_;
  for (const auto* list : {&m.order, &m.added})
    for (uint32_t i : *list)
      if (!(m.hot[i].flags & Flag::kDead)) m.kill(i);
  if (!m.updating) m.compact();
}

void TweenEngine::ValueTo(GameObject& owner, UiImage& image, float to, float time, Ease ease,
                          std::function<void()> onComplete) {
  Impl& m = *impl_;
  const uint32_t i = m.add(owner, kValue, TweenRequest{.time = time, .ease = ease});
  Impl::Hot& h = m.hot[i];
  Impl::Cold& c = m.cold(i);
  c.image = &image;
  c.onValue = std::move(onComplete);
  h.start = {image.fillAmount(), 0, 0};
  c.target = {to, 0, 0};
  h.delta = c.target - h.start;
  h.duration = std::max(0.0f, time);
  h.invDuration = h.duration > 0 ? 1 / h.duration : 0;
  h.flags |= Flag::kStarted;
  m.refile(i);
  m.traceRequest(i);
  m.traceStart(i);
}

void TweenEngine::update(float dt) {
  Impl& m = *impl_;
  assert(!m.updating && "TweenEngine::update is not reentrant");
  m.updating = true;
  // Tweens step in request order, but only what a tween does beyond moving its own object
  // (starting, ending, repeating, with their completions) can reach another, and that is
  // rare. So the first tween that may do so is found first. Every tween requested before it
  // steps in bulk, in the streams, if its object is outside any hierarchy (so no order can
  // matter); the others among them step one by one in request order, and so, from the first
  // that may act on, does every tween. No stream or side list changes until that last walk.
  // `order` does not change during the walk: tweens requested meanwhile go to `added`.
  uint64_t first = kNoEvent;
  for (const TweenStream& s : m.streams) first = std::min(first, s.firstDue(dt, kTimeSlack));
  for (uint32_t i : m.side)
    if (m.mayAct(i, dt)) first = std::min(first, m.hot[i].seq);
  for (uint8_t k = 0; k < kStreams; ++k) m.advanceStream(k, dt, first);
  for (uint32_t i : m.side)
    if (m.hot[i].seq < first) m.inOrder.push_back(i);
  m.stepInOrder(dt);
  m.removeGone();
  const size_t n = m.order.size();
  for (size_t r = first == kNoEvent ? n : m.orderFrom(first); r < n; ++r) m.step(m.order[r], dt, nullptr);
  m.updating = false;
  if (m.deadListed > 0 || !m.added.empty()) m.compact();
}

void TweenEngine::setPath(std::string name, std::vector<Vec3> points) {
  auto shared = std::make_shared<const std::vector<Vec3>>(std::move(points));
  for (Impl::Path& p : impl_->paths)
    if (equalsNoCase(p.name, name)) {
      p.points = std::move(shared);
      return;
    }
  impl_->paths.push_back({std::move(name), std::move(shared)});
}

void TweenEngine::clearPaths() { impl_->paths.clear(); }

PathId TweenEngine::findPath(std::string_view name) const {
  const Impl::Path* p = impl_->findPath(name);
  return p ? PathId{static_cast<int32_t>(p - impl_->paths.data())} : PathId{};
}

PathId TweenEngine::path(std::string_view name) const {
  const PathId id = findPath(name);
  if (!id) throw LookupError("path", std::string(name));
  return id;
}

const std::vector<Vec3>& TweenEngine::pathPoints(PathId id) const {
  assert(id && static_cast<size_t>(id.index) < impl_->paths.size());
  return *impl_->paths[static_cast<size_t>(id.index)].points;
}

size_t TweenEngine::running() const { return impl_->live; }

size_t TweenEngine::runningOn(const GameObject& obj) const {
  size_t n = 0;
  for (uint32_t j = obj.tweenHead_; j != kNone; j = impl_->cold(j).next) ++n;
  return n;
}

void TweenEngine::reserve(size_t n) { impl_->grow(n); }

}  // namespace lr
