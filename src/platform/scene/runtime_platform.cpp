// Runtime: the modal frame and what holds the game (a full-screen ad's overlay, the
// parental gate, held sounds), and the platform services: logs, addresses, quitting,
// downloaded textures, reachability, the window, the cursor and sound voices.
#include "platform/scene/runtime.h"

#include "platform/net/web_address.h"
#include "platform/render/texture_store.h"
#include "platform/ui/parental_gate.h"

namespace lr {

void Runtime::setModal(bool on) {
  if (on == modal_) return;
  modal_ = on;
  trace_.event("modal").boolean("on", on);
  holdSounds();
}

bool Runtime::held() const { return modal_ || gate_->isOpen(); }

// Sounds hold while a full-screen ad or the gate holds the game, once however many do.
void Runtime::holdSounds() {
  if (held() == soundsHeld_) return;
  soundsHeld_ = held();
  host_.pauseSounds(soundsHeld_);
}

// A frame under a full-screen ad or the parental gate: game time stands still and no scene
// phase runs; the overlay gets the frame, and the top layer (the gate when open, else the
// overlay) the pointer. The back key closes the gate on its release and is otherwise
// swallowed, so that none fires when the layer goes.
void Runtime::modalStep(float dt) {
  dt_ = 0;
  trace_.setClock(time_, frame_);
  if (overlay_) overlay_->beginFrame(dt);
  input_ = host_.input();
  const bool backReleased = prevBackDown_ && !input_.backDown;
  prevBackDown_ = input_.backDown;
  backUp_ = backDownEdge_ = false;
  const bool down = input_.pointerDown;
  const bool pressEdge = down && !prevPointerDown_, releaseEdge = !down && prevPointerDown_;
  prevPointerDown_ = down;
  if (pressEdge || releaseEdge) pressed_ = {};  // the scene's press does not outlive the overlay
  if (gate_->isOpen()) {
    if (backReleased) gate_->back();
    gate_->pointer(input_.pointer, down, pressEdge, releaseEdge);
  } else if (overlay_) {
    overlay_->pointer(input_.pointer, down, pressEdge, releaseEdge);
  }
  if (host_.wantsFrame()) {
    buildDrawList();
    host_.present(drawList_);
  }
}

// ---------------------------------------------------------------- platform

void Runtime::info(std::string_view line) {
  trace_.event("log").str("text", line);
  host_.logInfo(line);
}

void Runtime::error(std::string_view line) {
  trace_.event("error").str("text", line);
  host_.logError(line);
}

void Runtime::OpenURL(std::string_view url) {
  if (!isOpenableAddress(url)) {
    error("openUrl: refused an address that is not http or https: " + std::string(url));
    return;
  }
  if (config_.familyMode)
    gate_->ask(url);
  else
    openAddress(url);
}

void Runtime::openAddress(std::string_view url) {
  trace_.event("open_url").str("url", url);
  host_.openUrl(url);
}

void Runtime::Quit() {
  trace_.event("quit");
  notifyQuitting();
  quit_ = true;
  host_.quit();
}

void Runtime::notifyQuitting() {
  if (quittingNotified_) return;
  quittingNotified_ = true;
  for (auto& fn : quittingHooks_) fn();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* c = behaviours_[i];
    if (!c->removed_) dispatch(c->classInfo().name, "onApplicationQuit", [&] { c->onApplicationQuit(); });
  }
}

void Runtime::dropTexture(unsigned id) {
  if (textures_) textures_->drop(id);
}

unsigned Runtime::addTexture(int width, int height, std::vector<uint8_t> rgba) {
  const unsigned id = nextTexture_++;
  trace_.event("texture").integer("id", id).integer("width", width).integer("height", height);
  if (textures_) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels = std::move(rgba);
    textures_->put(id, std::move(img));
  }
  return id;
}

Reachability Runtime::internetReachability() { return host_.reachability(); }

void Runtime::setFullScreen(bool on) { host_.setFullScreen(on); }

void Runtime::setOrientationLandscapeLeft() { host_.setOrientationLandscapeLeft(); }

void Runtime::setCursorVisible(bool v) {
  cursorVisible_ = v;
  host_.setCursorVisible(v);
}

void Runtime::audioPlay(AudioSource& src) {
  if (src.playing_) host_.stopSound(src.hostVoice_);
  src.hostVoice_ = nextVoice_++;
  src.playing_ = true;
  src.endsAt_ = time_ + src.length;
  host_.playSound(src.hostVoice_, src.clip, src.loop, src.volume);
  trace_.event("sound").str("object", src.owner ? std::string_view(src.owner->name_) : std::string_view()).str("op", "play");
}

void Runtime::audioStop(AudioSource& src) {
  if (!src.isPlaying()) {
    src.playing_ = false;
    return;
  }
  src.playing_ = false;
  host_.stopSound(src.hostVoice_);
  trace_.event("sound").str("object", src.owner ? std::string_view(src.owner->name_) : std::string_view()).str("op", "stop");
}

}  // namespace lr
