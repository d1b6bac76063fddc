// Audio source: a clip on an object. Playing restarts it from the beginning; the runtime
// keeps the playing state itself (clip length and game time), so it is the same on every host.
#pragma once

#include <string>

namespace lr {

class GameObject;

class AudioSource {
 public:
  GameObject* owner = nullptr;
  std::string clip;     // clip name under the asset folder's audio/
  float length = 1;     // seconds of the clip
  bool loop = false;
  float volume = 1;
  bool playOnAwake = false;

  void Play();
  void Stop();
  bool isPlaying() const;

 private:
  friend class Runtime;
  bool playing_ = false;
  double endsAt_ = 0;  // game time at which a non-looping clip ends
  unsigned hostVoice_ = 0;
};

}  // namespace lr
