// The parts block: handing parts to their object, and asking each part that draws for its
// draw items.
#include "platform/scene/parts.h"

#include "platform/scene/object.h"

namespace lr {

namespace {
// An empty part leaves the slot alone and counts no change. The owner is set before the move,
// because the move leaves part null.
template <class P>
void adoptPart(GameObject& obj, PartSlot<P>& slot, PartSlot<P>& part) {
  if (!part) return;
  part->owner = &obj;
  slot = std::move(part);
}
}  // namespace

// The collider and material get no owner here and are assigned even when null, so they replace
// whatever the block held.
void Parts::adopt(Parts&& from, GameObject& owner) {
  adoptPart(owner, sprite, from.sprite);
  adoptPart(owner, image, from.image);
  adoptPart(owner, text, from.text);
  adoptPart(owner, audio, from.audio);
  adoptPart(owner, particles, from.particles);
  adoptPart(owner, animator, from.animator);
  adoptPart(owner, tapButton, from.tapButton);
  adoptPart(owner, button, from.button);
  collider = std::move(from.collider);
  material = from.material;
}

void Parts::drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const {
  if (sprite) sprite->drawItems(obj, world, out);
  if (image) image->drawItems(obj, world, out);
  if (text) text->drawItems(obj, world, out);
  if (particles) particles->drawItems(obj, out);
}

void placeQuad(DrawItem& it, const Affine2& world, Vec2 size, Vec2 pivot, uint64_t order) {
  // For size (4, 2) and pivot (0.5, 0.5) the first corner is (-2, -1). The axes are differences of
  // mapped corners, so they carry turn and scale without the translation.
  const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
  const Vec3 a = world.apply({x0, y0, 0});
  const Vec3 b = world.apply({x0 + size.x, y0, 0});
  const Vec3 c = world.apply({x0, y0 + size.y, 0});
  it.origin = {a.x, a.y};
  it.axisX = {b.x - a.x, b.y - a.y};
  it.axisY = {c.x - a.x, c.y - a.y};
  it.z = world.tz;
  it.order = order;
}

}  // namespace lr
