// Runtime: calls by name (the dispatch boundary that logs a failed lookup), delayed calls
// (Invoke) and routines, and the frame phase that runs those that are due.
#include "platform/scene/runtime.h"

#include <algorithm>

namespace lr {

// Runs component methods by their text names, at once through callMethod or later through Invoke,
// and carries coroutines from one wait to the next. A named call is looked up in the component's
// class info, traced and run inside dispatch, so a LookupError ends that call alone. Delayed calls
// and routines sit in lists that timersPhase walks; while walkingTimers_ is set, new entries go to
// the Added lists and killed ones are only flagged, which keeps the walked lists still. The end of
// the walk merges and sweeps them.
const char* callViaName(CallVia via) {
  switch (via) {
    case CallVia::Tween: return "tween";
    case CallVia::Invoke: return "invoke";
    case CallVia::Routine: return "routine";
    case CallVia::Tap: return "tap";
    case CallVia::Direct: return "direct";
    case CallVia::Loader: return "loader";
  }
  return "direct";
}

// ---------------------------------------------------------------- calls by name

void Runtime::reportLookupError(const LookupError& e, std::string_view cls, std::string_view method) {
  std::string line = e.what();
  line += " (in ";
  line += cls;
  line += '.';
  line += method;
  line += ')';
  error(line);
}

// A null `arg` selects the `call` form, anything else `call1`; a component that has the method
// only in the other form is passed over and not counted. The count rises before the call, so one
// that ends in a LookupError still counts and the walk goes on.
int Runtime::callMethod(GameObject& obj, std::string_view method, const std::string_view* arg, CallVia via) {
  int n = 0;
  // Index walk: a called method may add components to this object.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Behaviour* c = obj.components_[i].get();
    if (c->removed_) continue;
    const MethodInfo* m = c->classInfo().method(method);
    if (!m || !(arg ? static_cast<bool>(m->call1) : static_cast<bool>(m->call))) continue;
    ++n;
    traceCall(c->classInfo().name, method, via);
    dispatch(c->classInfo().name, method, [&] {
      if (arg)
        m->call1(*c, *arg);
      else
        m->call(*c);
    });
  }
  return n;
}

int Runtime::callMethod(GameObject& obj, std::string_view method, CallVia via) {
  return callMethod(obj, method, nullptr, via);
}

int Runtime::callMethod(GameObject& obj, std::string_view method, std::string_view arg, CallVia via) {
  return callMethod(obj, method, &arg, via);
}

void Runtime::traceCall(std::string_view cls, std::string_view method, CallVia via) {
  trace_.event("call").str("class", cls).str("method", method).str("via", callViaName(via));
}

// A negative delay counts as zero: at time_ 2.0 a delay of -1 gives due 2.0. The name is not
// checked here; one the class lacks is dropped silently when due.
void Runtime::Invoke(Behaviour& owner, std::string_view method, float delay) {
  Delayed d{owner.object_->id_, &owner, std::string(method), time_ + std::max(0.0f, delay)};
  (walkingTimers_ ? delayedAdded_ : delayed_).push_back(std::move(d));
}

void Runtime::StartCoroutine(Behaviour& owner, Routine routine, std::string_view name) {
  // From here on the released handle has to be either destroyed or queued, or its coroutine frame
  // leaks.
  Routine::Handle h = routine.release();
  if (!h) return;
  RunningRoutine r{owner.object_->id_, &owner, h, std::string(name)};
  if (owner.removed_ || owner.object_->destroyPending_ || !owner.object_->activeInHierarchy()) {
    h.destroy();
    return;
  }
  // A routine runs at once up to its first wait.
  resumeRoutine(r);
  if (r.handle) (walkingTimers_ ? routinesAdded_ : routines_).push_back(std::move(r));
}

void Runtime::resumeRoutine(RunningRoutine& r) {
  auto& p = r.handle.promise();
  p.waitKind = WaitKind::None;
  r.handle.resume();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const LookupError& e) {
      reportLookupError(e, r.component->classInfo().name, r.name);
    }
  }
  // The empty handle tells both callers that the routine is over; one that failed is never resumed
  // again.
  if (r.handle.done() || p.error) {
    r.handle.destroy();
    r.handle = {};
    return;
  }
  switch (p.waitKind) {
    case WaitKind::Seconds: r.due = time_ + std::max(0.0f, p.waitSeconds); break;
    case WaitKind::Frame:
    // The 1e-9 lies within the 1e-6 slack of timersPhase, so the routine is due at the next walk
    // that reaches it.
    case WaitKind::None: r.due = time_ + 1e-9; break;
    // `due` is not used for this kind: timersPhase asks http_ whether the request is done.
    case WaitKind::Http: r.due = 0; break;
  }
}

// A null `component` stops everything the object owns, otherwise only that component's entries.
void Runtime::killOwnedBy(ObjectId id, Behaviour* component) {
  auto kill = [&](auto& list) {
    for (auto& d : list)
      if (d.owner == id && (!component || d.component == component)) d.dead = true;
  };
  kill(delayed_);
  kill(delayedAdded_);
  kill(routines_);
  kill(routinesAdded_);
  // Erasing during the walk would shift entries under timersPhase's index, so it sweeps at its end
  // instead.
  if (!walkingTimers_) sweepTimers();
}

// Destroying N objects visits the timers once, not once for each object: at the end of the
// batch, whatever an object that is gone now owned stops.
void Runtime::killOrphanedTimers() {
  auto kill = [&](auto& list) {
    for (auto& d : list)
      if (!get(d.owner)) d.dead = true;
  };
  kill(delayed_);
  kill(delayedAdded_);
  kill(routines_);
  kill(routinesAdded_);
  if (!walkingTimers_) sweepTimers();
}

void Runtime::sweepTimers() {
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.dead; }),
                 delayed_.end());
  for (auto* list : {&routines_, &routinesAdded_})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](RunningRoutine& r) {
                                 if (!r.dead && r.handle) return false;
                                 // Dropping a list entry does not free the coroutine, so a killed
                                 // routine's frame is destroyed here.
                                 if (r.handle) r.handle.destroy();
                                 r.handle = {};
                                 return true;
                               }),
                list->end());
}

void Runtime::timersPhase() {
  walkingTimers_ = true;
  for (size_t i = 0; i < delayed_.size(); ++i) {
    if (delayed_[i].dead || delayed_[i].due > time_ + 1e-6) continue;
    Delayed& d = delayed_[i];
    // Marked before the checks and the call, so the entry is used up whether or not the method
    // runs.
    d.dead = true;
    Behaviour* c = d.component;
    GameObject* o = get(d.owner);
    if (!o || c->removed_ || o->destroyPending_) continue;
    const MethodInfo* m = c->classInfo().method(d.method);
    if (!m || !m->call) continue;
    traceCall(c->classInfo().name, d.method, CallVia::Invoke);
    const std::string method = d.method;  // the list may grow while the method runs
    dispatch(c->classInfo().name, method, [&] { m->call(*c); });
  }
  for (size_t i = 0; i < routines_.size(); ++i) {
    RunningRoutine& r = routines_[i];
    if (r.dead || !r.handle) continue;
    GameObject* owner = get(r.owner);
    if (!owner || owner->destroyPending_ || r.component->removed_) {
      r.dead = true;
      continue;
    }
    const auto kind = r.handle.promise().waitKind;
    const bool due = kind == WaitKind::Http ? http_->isDone(r.handle.promise().waitHttp) : r.due <= time_ + 1e-6;
    if (!due) continue;
    RunningRoutine copy = r;  // resume may add routines, which never moves routines_ while walking
    resumeRoutine(copy);
    // Only these fields are copied back, so a `dead` flag set on the entry while the routine ran
    // survives and the sweep destroys its frame.
    routines_[i].due = copy.due;
    routines_[i].handle = copy.handle;
    if (!copy.handle) routines_[i].dead = true;
  }
  walkingTimers_ = false;
  for (auto& d : delayedAdded_) delayed_.push_back(std::move(d));
  delayedAdded_.clear();
  for (auto& r : routinesAdded_) routines_.push_back(std::move(r));
  routinesAdded_.clear();
  // Comes after the merge so that entries killed while still in the Added lists go too.
  sweepTimers();
}

}  // namespace lr
