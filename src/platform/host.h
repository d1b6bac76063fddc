// The narrow interface between the runtime and a host (headless, desktop window, browser).
// Hosts report raw input state and carry out side effects; everything else - objects,
// components, tweens, triggers, routines - is the runtime's and the same on every host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/local_file.h"
#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace lr {

// Raw input state of one frame; the runtime derives press and release edges from it.
struct InputState {
  Vec2 pointer;          // screen pixels at the design size 1024 x 640, origin bottom-left
  bool pointerDown = false;
  bool backDown = false;  // the back key (Escape on desktops)
};

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

enum class HttpKind : uint8_t { Text, Image };

struct HttpReply {
  uint64_t id = 0;
  bool networkError = false;  // no answer at all (refused, timed out, over a limit, undecodable)
  int status = 0;             // HTTP status when there was an answer
  std::string error;          // text of the failure, for logs
  std::string body;           // text bodies
  // Decoded picture of image requests, RGBA8.
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual InputState input() = 0;
  // Whether this frame will be shown; a host that shows nothing (a headless run between
  // screenshots) saves the runtime building the draw list.
  virtual bool wantsFrame() const { return true; }
  virtual void present(const DrawList& list) = 0;
  // The pictures (asset paths) of the scene just loaded, or of one about to be
  // (Runtime::prepareScene), so that a host which draws can read them now rather than in the
  // frame where each first shows.
  virtual void preparePictures(const std::vector<std::string>& paths) { (void)paths; }

  // Sound: the runtime keeps play state; hosts only make the noise. Voice ids are the runtime's.
  virtual void playSound(unsigned voice, std::string_view clip, bool loop, float volume) = 0;
  virtual void stopSound(unsigned voice) = 0;
  // Holds every sound where it is (a full-screen ad shows) and lets them go on again.
  virtual void pauseSounds(bool paused) { (void)paused; }

  // The preferences file, read as readLocalFile reads a kPrefsFile: `missing` when there is
  // none, an error when it was refused (not a regular file, too large).
  virtual FileRead readPrefs() = 0;
  // Replaces the preferences file atomically; false when it could not be written.
  virtual bool writePrefs(std::string_view contents) = 0;
  // Keeps a copy of an unreadable preferences file before it is replaced.
  virtual void preserveCorruptPrefs() {}

  // HTTP GET; the reply comes back through pollHttp, on the main thread, at the start of a frame.
  virtual void httpGet(uint64_t id, std::string_view url, HttpKind kind) = 0;
  virtual void pollHttp(std::vector<HttpReply>& out) = 0;

  virtual void openUrl(std::string_view url) = 0;
  virtual void quit() = 0;
  virtual Reachability reachability() = 0;
  virtual void setFullScreen(bool on) = 0;
  virtual void setOrientationLandscapeLeft() {}
  virtual void setCursorVisible(bool visible) = 0;

  // The runtime's information and error logs, as text lines.
  virtual void logInfo(std::string_view line) = 0;
  virtual void logError(std::string_view line) = 0;
};

}  // namespace lr
