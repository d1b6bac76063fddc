// Setters of the small sprite-toolkit and UI parts that the trace records.
#include "platform/scene/runtime.h"

namespace lr {

namespace {
// Null without an owner or runtime; the setters below still change their state then, just
// untraced.
Trace* traceOf(GameObject* owner) { return owner && owner->hasRuntime() ? &owner->runtime().trace() : nullptr; }
}  // namespace

void TapButton::setEnabled(bool on) {
  enabled_ = on;
  if (Trace* t = traceOf(owner)) t->event("button").str("object", owner->name()).boolean("enabled", on);
}

void UiButton::setInteractable(bool on) {
  interactable_ = on;
  if (Trace* t = traceOf(owner)) t->event("button").str("object", owner->name()).boolean("enabled", on);
}

void TextMesh::setText(std::string_view s) {
  // Equal text leaves no trace event, so setting it every frame is cheap.
  if (text_ == s) return;
  text_.assign(s);
  if (Trace* t = traceOf(owner)) t->event("text").str("object", owner->name()).str("text", s);
}

void UiImage::setEnabled(bool on) {
  enabled_ = on;
  if (Trace* t = traceOf(owner)) t->event("image").str("object", owner->name()).boolean("enabled", on);
}

void UiImage::setFillAmount(float f) { fill_ = f < 0 ? 0 : f > 1 ? 1 : f; }

void UiImage::setSprite(std::string_view name) {
  const int id = collection ? collection->find(name) : -1;
  // Thrown before any field changes, so a failed lookup keeps the picture shown so far.
  if (id < 0) throw LookupError("sprite", std::string(name));
  spriteId = id;
  // drawItems passes this id along with the image, so an earlier one must not stay with the new
  // sprite.
  textureId = 0;
}

void AudioSource::Play() {
  if (owner && owner->hasRuntime()) owner->runtime().audioPlay(*this);
}

void AudioSource::Stop() {
  if (owner && owner->hasRuntime()) owner->runtime().audioStop(*this);
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // The end time counts only for a one-shot sound under a runtime; otherwise the flag alone
  // decides.
  if (loop || !owner || !owner->hasRuntime()) return true;
  return owner->runtime().time() < endsAt_ - 1e-9;
}

void TextMesh::drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const {
  if (text_.empty()) return;
  DrawItem it;
  it.kind = DrawKind::Text;
  // Text: origin is the anchor (centre of the line), axes scaled to the glyph height.
  const Vec2 s = obj.worldScale();
  const Vec2 r = obj.right();
  const float h = size;
  it.origin = {world.tx, world.ty};
  // The object's right vector gives the rotation, and axisY is the same vector turned a quarter.
  // With size 0.5, scale (2, 1) and no rotation, axisX is (1, 0) and axisY is (0, 0.5).
  it.axisX = {r.x * h * s.x, r.y * h * s.x};
  it.axisY = {-r.y * h * s.y, r.x * h * s.y};
  it.tint = color;
  // Points at this mesh's own string, so the item must be used before the mesh goes or its text
  // changes.
  it.text = &text_;
  // Any value other than left or right counts as centre.
  it.align = align == "left" ? 0 : align == "right" ? 2 : 1;
  it.sortingOrder = sortingOrder;
  it.z = world.tz;
  it.order = obj.order();
  out.push_back(it);
}

void UiImage::drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const {
  if (!enabled_) return;
  DrawItem it;
  it.kind = DrawKind::Image;
  // Without a valid sprite the image is still drawn, with its own size and a centred pivot.
  const SpriteDef* def = collection && spriteId >= 0 && spriteId < static_cast<int>(collection->sprites.size())
                             ? &collection->sprites[static_cast<size_t>(spriteId)]
                             : nullptr;
  placeQuad(it, world, def ? def->size : size, def ? def->pivot : Vec2{0.5f, 0.5f}, obj.order());
  it.tint = color;
  if (def) {
    it.image = &def->image;
    it.shapeColor = def->color;
    it.shape = static_cast<uint8_t>(def->shape);
  }
  it.textureId = textureId;
  it.fill = fill_;
  it.fillMethod = static_cast<uint8_t>(fillMethod);
  it.sortingOrder = sortingOrder;
  out.push_back(it);
}

}  // namespace lr
