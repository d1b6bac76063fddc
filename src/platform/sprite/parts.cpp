// Setters of the small sprite-toolkit and UI parts that the trace records.
#include "platform/scene/runtime.h"

namespace lr {

namespace {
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
  if (id < 0) throw LookupError("sprite", std::string(name));
  spriteId = id;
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
  if (loop || !owner || !owner->hasRuntime()) return true;
  return owner->runtime().time() < endsAt_ - 1e-9;
}

}  // namespace lr
