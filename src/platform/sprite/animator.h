// Sprite animations: named clips of frames (sprite names of the object's collection),
// played once or looping; a once-clip calls its completion handler when it ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lr {

class Behaviour;
class GameObject;

struct SpriteClip {
  std::string name;
  std::vector<std::string> frames;
  float fps = 10;
  bool loop = false;
};

class SpriteAnimator {
 public:
  using Completed = std::function<void(SpriteAnimator& animator, const SpriteClip& clip)>;

  GameObject* owner = nullptr;
  std::vector<SpriteClip> clips;
  std::string defaultClip;
  bool playOnStart = false;

  void Play();                        // the default clip
  void Play(std::string_view clip);   // throws LookupError("clip", name)
  void Stop();
  bool isPlaying() const { return playing_; }
  const SpriteClip* currentClip() const { return current_ >= 0 ? &clips[current_] : nullptr; }
  // Replaces any handler; `owner` and `label` name it in the dispatch boundary.
  void setCompletedHandler(Behaviour* owner, std::string label, Completed fn);

  // Advanced by the runtime once per frame.
  void advance(float dt);

 private:
  int current_ = -1;
  float time_ = 0;
  int frame_ = -1;
  bool playing_ = false;
  Behaviour* handlerOwner_ = nullptr;
  std::string handlerLabel_;
  Completed completed_;
  void showFrame(int frame);
};

}  // namespace lr
