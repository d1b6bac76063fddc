/*
 * Turns trigger contact between brush and laptop into paint by raising the layer's opacity, the
 * value s6::update watches to detect a finished job.
 */
#include "stages/s6/s6_col.h"

#include "platform/scene/field_codec.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"

namespace lr::game {

const ClassInfo& s6_col::info() {
  static const ClassInfo ci = ClassBuilder<s6_col>("s6_col").build();
  return ci;
}

bool s6_col::brushOnLaptop(const GameObject& other) const {
  return gameObject().name() == "bcollider" && other.name() == "laptop";
}

void s6_col::onTriggerStay(GameObject& other) {
  if (!brushOnLaptop(other)) return;
  GameObject& layer = find("lp");
  const float a = alpha(layer);
  // A full layer takes no more paint and does not start the sound again before s6::update resets
  // it.
  if (a >= 1) return;
  AudioSource& sound = find("wp").mustAudio();
  if (!sound.isPlaying()) sound.Play();
  // No cap: the 201st step from 0 ends just above 1.
  setAlpha(layer, a + 0.005f);
}

void s6_col::onTriggerExit(GameObject& other) {
  if (brushOnLaptop(other)) find("wp").mustAudio().Stop();
}

}  // namespace lr::game
