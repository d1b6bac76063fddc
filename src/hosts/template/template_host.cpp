#include "hosts/template/template_host.h"

#include <cstdio>
#include <string>
#include <utility>

namespace lr {

// The frame's raw input state: pointer in design pixels (1024 x 640, origin bottom-left), button and back key held.
InputState TemplateHost::input() { return {}; }

// Whether this frame is shown; false lets the runtime skip building the draw list.
bool TemplateHost::wantsFrame() const { return true; }

// Shows the frame's draw list (already sorted); the list is good only during the call.
void TemplateHost::present(const DrawList& list) { (void)list; }

// The pictures (asset paths) of a scene about to show: read them now, not in the frame each first shows in.
void TemplateHost::preparePictures(const std::vector<std::string>& paths) { (void)paths; }

// Starts a clip on the runtime's voice id (replacing what that voice played), looping or once.
void TemplateHost::playSound(unsigned voice, std::string_view clip, bool loop, float volume) {
  (void)voice, (void)clip, (void)loop, (void)volume;
}

// Stops the voice; nothing when it is not playing.
void TemplateHost::stopSound(unsigned voice) { (void)voice; }

// Holds every sound where it is (true) and lets them go on again (false).
void TemplateHost::pauseSounds(bool paused) { (void)paused; }

// The preferences file as readLocalFile reads a kPrefsFile: `missing` when there is none, an error when refused.
FileRead TemplateHost::readPrefs() { return FileRead::none("no preferences storage"); }

// Replaces the preferences file atomically; false when it could not be written.
bool TemplateHost::writePrefs(std::string_view contents) {
  (void)contents;
  return false;
}

// Keeps a copy of an unreadable preferences file before writePrefs replaces it.
void TemplateHost::preserveCorruptPrefs() {}

// Starts an HTTP GET and returns at once; the reply (same id) comes through pollHttp in a later frame.
void TemplateHost::httpGet(uint64_t id, std::string_view url, HttpKind kind) {
  (void)kind;
  HttpReply& r = replies_.emplace_back();
  r.id = id;
  r.networkError = true;
  r.error = "no network here: " + std::string(url);
}

// Moves the replies finished since the last poll to `out`, on the main thread at the start of a frame.
void TemplateHost::pollHttp(std::vector<HttpReply>& out) {
  for (HttpReply& r : replies_) out.push_back(std::move(r));
  replies_.clear();
}

// Opens a web address outside the game (a browser, the store); the runtime has checked it first.
void TemplateHost::openUrl(std::string_view url) { (void)url; }

// The game asks to end; the host ends its loop after this frame.
void TemplateHost::quit() {}

// How the device reaches the network now.
Reachability TemplateHost::reachability() { return Reachability::NotReachable; }

// Full screen on or off, where the platform has windows.
void TemplateHost::setFullScreen(bool on) { (void)on; }

// Locks the screen to landscape, where the platform turns.
void TemplateHost::setOrientationLandscapeLeft() {}

// Shows or hides the system's pointer over the game.
void TemplateHost::setCursorVisible(bool visible) { (void)visible; }

// One line of the runtime's information log.
void TemplateHost::logInfo(std::string_view line) { (void)line; }

// One line of the runtime's error log (content errors name their file, line or object).
void TemplateHost::logError(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace lr
