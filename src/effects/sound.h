// Sound components. Every sound is an audio source on a scene object found by name; these two
// add the background music that carries on across scene loads and a helper that starts or
// stops a named sound only when that changes something.
#pragma once

#include <string_view>

#include "platform/scene/behaviour.h"

namespace lr::game {

// Sits on the object whose audio source plays the music. The first one created lives until
// the process ends; a later copy (its scene loaded again) destroys its object at once, before
// its sound could start.
class BgSoundController : public Behaviour {
  LR_COMPONENT(BgSoundController)
 public:
  static inline BgSoundController* instance = nullptr;
  static BgSoundController* Instance() { return instance; }

  void awake() override;
  void onDestroy() override;
  void onApplicationQuit() override;
};

// Plays or stops a named sound without restarting or stopping it needlessly. Scenes may bind
// SoundPlaying and SoundStop to buttons with the sound's name as the argument.
class SoundController : public Behaviour {
  LR_COMPONENT(SoundController)
 public:
  static inline SoundController* inst = nullptr;
  // The live one; creates an object carrying one in the current scene when there is none.
  static SoundController& Inst();

  void awake() override;
  void onDestroy() override;
  void onApplicationQuit() override;

  void SoundPlaying(std::string_view SName);
  void SoundStop(std::string_view SName);
};

}  // namespace lr::game
