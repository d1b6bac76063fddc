// The browser host: the page's canvas, pointer, keys, Web Audio, localStorage and fetch.
// The draw list is drawn at the design size with WebGL on the canvas, or, where the browser
// has no WebGL, by the software renderer into a picture that the page puts on the canvas with
// its 2D context; the page's CSS scales and letterboxes it. The page's script (web/boot.js,
// the `LR` object) does the browser side of every call made here.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/webgl_renderer.h"
#include "platform/host.h"
#include "platform/render/software_renderer.h"

namespace lr {

class WebHost final : public Host {
 public:
  // Draws with `gl` when there is one, else with `software`.
  WebHost(SoftwareRenderer& software, WebGlRenderer* gl);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // The page is in portrait or hidden: the game's time and sound stand still.
  bool paused() const;
  // Sets the state of the one pointer (touch or mouse), in design pixels, origin bottom-left.
  void pointer(Vec2 design, bool down);
  // Whether the coming step's frame is drawn (a run of several steps per shown frame draws
  // only its last one).
  void setDrawing(bool on) { drawing_ = on; }
  // Escape, from the page's key events.
  void escape(bool down) {
    escapeDown_ = down;
    backPressed_ = backPressed_ || down;
  }
  // The browser's back gesture: the back key is down for the next frame and up after it.
  void backGesture() { backPressed_ = true; }
  // The next frame shown is drawn by both renderers and both pictures go to the page
  // (LR.compared), to check that they agree.
  void compareNext() { compare_ = true; }

  // Preferences for this run only (?pref=): kept in memory; the stored ones are neither
  // read nor written.
  void setPrefs(const std::map<std::string, int, std::less<>>& values);

  // --- Host ---
  InputState input() override;
  bool wantsFrame() const override { return drawing_ && !paused(); }
  void present(const DrawList& list) override;
  // Queued; after each shown frame from the next on, the queue's pictures are read into the
  // texture store and uploaded, about kAheadBytes of pixels a frame, so that the frame a scene
  // opens in finds them ready and no frame pays for a whole scene's.
  void preparePictures(const std::vector<std::string>& paths) override;
  static constexpr size_t kAheadBytes = size_t{1} << 20;
  void playSound(unsigned voice, std::string_view clip, bool loop, float volume) override;
  void stopSound(unsigned voice) override;
  FileRead readPrefs() override;
  bool writePrefs(std::string_view contents) override;
  void preserveCorruptPrefs() override;
  void httpGet(uint64_t id, std::string_view url, HttpKind kind) override;
  void pollHttp(std::vector<HttpReply>& out) override;
  void openUrl(std::string_view url) override;
  void quit() override;
  Reachability reachability() override;
  // The page already fills the screen; browsers allow full screen only from a gesture.
  void setFullScreen(bool) override {}
  void setCursorVisible(bool visible) override;
  void logInfo(std::string_view line) override;
  void logError(std::string_view line) override;

  // A reply from the page's fetch, queued for the next frame.
  void httpDone(HttpReply reply) { replies_.push_back(std::move(reply)); }

 private:
  SoftwareRenderer& renderer_;
  WebGlRenderer* gl_;
  RgbaImage picture_;
  InputState input_;
  // Went down since the last frame: a press and its release between two frames still count.
  bool pressed_ = false, backPressed_ = false;
  bool escapeDown_ = false;
  bool drawing_ = true;
  bool compare_ = false;
  std::vector<HttpReply> replies_;
  std::deque<std::string> ahead_;
  bool queued_ = false;  // in this frame: its own work (a scene load) is enough for it
  std::optional<std::string> runPrefs_;  // ?pref='s, in place of localStorage
  void getAhead();
};

}  // namespace lr
