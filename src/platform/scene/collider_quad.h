// The runtime's own geometry of colliders, shared by the trigger step and the hit test:
// a collider's corners in world units, and whether a collider takes part at all.
#pragma once

#include "platform/core/math.h"

namespace lr {

class GameObject;

// A collider's corners in world units (Runtime::quads_); complete before the runtime's
// constructor, which destroys the member vector should it throw.
struct Quad {
  Vec2 p[4];
};

// The world corners of `o`'s collider, which it must have.
Quad colliderQuad(const GameObject& o);
// An enabled collider on a live, active object.
bool collidable(const GameObject& o);

}  // namespace lr
