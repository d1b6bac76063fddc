/*
 * Keeps one component of each of two classes reachable through a static pointer. awake() claims
 * the pointer when it is free, and onDestroy() and onApplicationQuit() clear it only when it names
 * the component being removed. The classes differ in how they treat a second copy:
 * BgSoundController destroys the copy's object, while SoundController leaves it in place and keeps
 * the first pointer.
 */
#include "effects/sound.h"

#include <cassert>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"

namespace lr::game {

// The static pointers are let go when their component goes and when the application quits,
// so a later runtime in the same process (the tests run many) never sees a dead one.

const ClassInfo& BgSoundController::info() {
  static const ClassInfo ci = ClassBuilder<BgSoundController>("BgSoundController").build();
  return ci;
}

void BgSoundController::awake() {
  if (instance && instance != this) {
    // instance still names the first component here, so the onDestroy() of this copy does not
    // clear it.
    rt().Destroy(gameObject());
    return;
  }
  instance = this;
  rt().DontDestroyOnLoad(gameObject());
}

void BgSoundController::onDestroy() {
  if (instance == this) instance = nullptr;
}

void BgSoundController::onApplicationQuit() { onDestroy(); }

const ClassInfo& SoundController::info() {
  static const ClassInfo ci = ClassBuilder<SoundController>("SoundController")
                                  .method("SoundPlaying", &SoundController::SoundPlaying)
                                  .method("SoundStop", &SoundController::SoundStop)
                                  .build();
  return ci;
}

SoundController& SoundController::Inst() {
  if (!inst) {
    Runtime* rt = Runtime::current();
    assert(rt && "SoundController::Inst needs a running runtime");
    // The return below dereferences inst, which awake() sets, so this relies on AddComponent
    // running awake() before it returns.
    rt->AddComponent<SoundController>(rt->createObject("SoundController"));
  }
  return *inst;
}

void SoundController::awake() {
  // A second component still works when a button is bound to it, since SoundPlaying and SoundStop
  // look the sound up by name and do not use inst.
  if (!inst) inst = this;
}

void SoundController::onDestroy() {
  if (inst == this) inst = nullptr;
}

void SoundController::onApplicationQuit() { onDestroy(); }

void SoundController::SoundPlaying(std::string_view SName) {
  AudioSource& audio = find(SName).mustAudio();
  if (!audio.isPlaying()) audio.Play();
}

void SoundController::SoundStop(std::string_view SName) {
  AudioSource& audio = find(SName).mustAudio();
  if (audio.isPlaying()) audio.Stop();
}

}  // namespace lr::game
