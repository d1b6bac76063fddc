// What every stage shares: the transition to the next scene, the stage-complete sequence,
// and direct calls of a controller method found through its object's name.
#pragma once

#include <string_view>

#include "platform/scene/runtime.h"

namespace lr::game {

// Plays "click", writes `nextScene` into GameManager.sceneNumber and loads the loading scene.
void goToScene(Behaviour& from, int nextScene);

// "ends" sound, "end" particles, then "next" slides to (x, y) after 1 s while it pulses.
void StageCompleteSequence(Behaviour& controller, float x, float y);

// Calls `fn` on the C component of the object named `objectName`; the trace records it as a
// direct call. Throws LookupError when the object or the component is missing.
template <class C>
void callController(Behaviour& from, std::string_view objectName, void (C::*fn)(), std::string_view method) {
  C& c = from.find(objectName).template component<C>();
  from.rt().traceCall(C::info().name, method, CallVia::Direct);
  (c.*fn)();
}

}  // namespace lr::game
