// The host of a real window: SDL2 video, input and sound. Each frame's draw list is drawn by
// the software renderer into an RGBA picture at the window's drawable size (sharp on
// high-density screens, letterboxed to 16:10) and copied into the window's own surface. A
// window whose surface cannot be had (a lost display, a failed resize) is logged once and not
// drawn; every frame asks again, and drawing goes on when it is back. Losing the sound device
// is the mixer's (see SoundMixer).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "hosts/desktop/letterbox.h"
#include "hosts/desktop/sound_mixer.h"
#include "hosts/desktop/url_opener.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/analytics/event_file.h"
#include "platform/core/prefs_file.h"
#include "platform/host.h"
#include "hosts/native/curl_http.h"
#include "platform/render/software_renderer.h"

namespace lr {

class DesktopHost final : public Host {
 public:
  static constexpr int kWindowWidth = 1024, kWindowHeight = 640;

  // Opens the window and the sound device; null with `error` set when there is no window.
  // SDL's video must already be initialised.
  static std::unique_ptr<DesktopHost> open(SoftwareRenderer& renderer, std::string audioDir, std::string& error);
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Handles the pending window events; false once the window has been closed.
  bool pollEvents();
  // The window lost focus or was minimised: the game's time and sound stand still.
  bool paused() const { return !focused_ || minimised_; }
  bool quitCalled() const { return quitCalled_; }
  // Queue the events a mouse would send at a design point (motion, then a left-button press or
  // release when `buttonDown` is set) and an Escape key press or release. pollEvents() reads
  // them like any other, so scripted input takes the whole input path.
  void pushPointer(Vec2 design, std::optional<bool> buttonDown);
  void pushEscape(bool down);
  SDL_Window* window() const { return window_; }
  // The picture of the last presented frame, at the drawable size.
  const RgbaImage& picture() const { return picture_; }
  // Where the session's analytics lines go: the event file in the data folder. The host
  // outlives the session, so the session's end reaches the file before it is closed.
  AnalyticsSdk::Sink analyticsSink() {
    return [this](std::string line) { analyticsFile_.add(std::move(line)); };
  }
  // Seconds the last present() spent handing the picture to the window system: not the
  // game's own work.
  double lastPresentSeconds() const { return lastPresentSeconds_; }
  // Preferences for this run only (--pref): kept in memory; the user's file is not touched.
  void setPrefs(const std::map<std::string, int, std::less<>>& values);
  const SoundMixer& sound() const { return sound_; }
  // For tests: while on, the window's surface is unavailable, as after a lost display.
  void failSurfaceForTests(bool on) { surfaceFault_ = on; }

  // --- Host ---
  InputState input() override { return input_; }
  bool wantsFrame() const override { return !paused(); }
  void present(const DrawList& list) override;
  void preparePictures(const std::vector<std::string>& paths) override { renderer_.textures().preload(paths); }
  void playSound(unsigned voice, std::string_view clip, bool loop, float volume) override {
    sound_.play(voice, clip, loop, volume);
  }
  void stopSound(unsigned voice) override { sound_.stop(voice); }
  void pauseSounds(bool on) override {
    soundsHeld_ = on;
    sound_.setPaused(on || paused());
  }
  FileRead readPrefs() override;
  bool writePrefs(std::string_view contents) override;
  void preserveCorruptPrefs() override;
  void httpGet(uint64_t id, std::string_view url, HttpKind kind) override;
  void pollHttp(std::vector<HttpReply>& out) override;
  void openUrl(std::string_view url) override { opener_.open(url); }
  void quit() override { quitCalled_ = true; }
  // No check that could block a frame: the network is taken to be there.
  Reachability reachability() override { return Reachability::ViaLocalAreaNetwork; }
  void setFullScreen(bool on) override;
  void setCursorVisible(bool visible) override;
  void logInfo(std::string_view line) override;
  void logError(std::string_view line) override;

 private:
  DesktopHost(SDL_Window* window, SoftwareRenderer& renderer, std::string audioDir);
  Vec2 designPoint(float windowX, float windowY) const;
  void setFocus(bool focused, bool minimised);
  void drawingLost(const char* why);

  SDL_Window* window_;
  SoftwareRenderer& renderer_;
  RgbaImage picture_;
  SoundMixer sound_;
  UrlOpener opener_;
  std::optional<PrefsFile> prefs_;
  std::optional<std::string> runPrefs_;  // --pref's, in place of the file
  InputState input_;
  bool escapeDown_ = false, acBackDown_ = false;
  bool focused_ = true, minimised_ = false;
  bool soundsHeld_ = false;  // the runtime holds the sounds (a full-screen ad shows)
  bool quitCalled_ = false;
  CurlHttp http_;
  EventFile analyticsFile_;
  double lastPresentSeconds_ = 0;
  bool reportedSurfaceFormat_ = false;
  bool surfaceFault_ = false;
  bool drawingLost_ = false;  // logged; cleared by the next frame that reaches the window
};

}  // namespace lr
