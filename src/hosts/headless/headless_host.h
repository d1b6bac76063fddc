// The host the tests and the runner use: no device, no clock of its own, nothing read from or
// written to the user's files. Input is whatever the script last set; HTTP replies come from a
// table the caller fills; side effects (addresses opened, quit, cursor, logs) are recorded.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/prefs_file.h"
#include "platform/host.h"
#include "hosts/native/curl_http.h"

namespace lr {

class HeadlessHost final : public Host {
 public:
  struct Request {
    uint64_t id = 0;
    std::string url;
    HttpKind kind = HttpKind::Text;
  };

  // --- set-up ---
  // Initial preferences (as from `--pref KEY=INT`); without any the host has no preferences file.
  void setPrefs(const std::map<std::string, int, std::less<>>& values);
  void setReachability(Reachability r) { reachability_ = r; }
  // Keeps the preferences in a real file instead of in memory (the file outlives the host).
  void setPrefsFile(PrefsFile* file) { prefsFile_ = file; }
  // Every GET of `url` is answered with `reply` (its id filled in) at the start of the next
  // frame. A URL without an entry, or any URL while not reachable, gets a network error.
  void respond(std::string url, HttpReply reply) { responders_[std::move(url)] = std::move(reply); }
  // Sends GETs over the real network through `client` instead of the table (`--net live`);
  // replies then come in whatever frame they finish, so such runs are not repeatable.
  void setLiveHttp(CurlHttp* client) { live_ = client; }
  // Error lines also go to stderr (the runner's default); tests can turn that off.
  void setEchoErrors(bool on) { echoErrors_ = on; }

  // --- input, written by the runner from the script ---
  InputState& inputState() { return input_; }

  // --- what happened ---
  // The last presented frame. Its text and image pointers point into the runtime's objects
  // and stay valid until the next step.
  const DrawList& lastFrame() const { return lastFrame_ ? *lastFrame_ : empty_; }
  uint64_t framesPresented() const { return framesPresented_; }
  const std::optional<std::string>& prefsContents() const { return prefs_; }
  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  bool quitCalled() const { return quitCalled_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool fullScreen() const { return fullScreen_; }
  bool soundsPaused() const { return soundsPaused_; }
  const std::vector<std::string>& infoLines() const { return info_; }
  const std::vector<std::string>& errorLines() const { return errors_; }
  // The pictures the runtime last asked to have ready (preparePictures).
  const std::vector<std::string>& lastPrepared() const { return prepared_; }

  // --- Host ---
  // Whether the runtime builds and presents the frame (on by default; the runner turns it on
  // only for frames it takes a picture of).
  void setCapture(bool on) { capture_ = on; }

  InputState input() override { return input_; }
  bool wantsFrame() const override { return capture_; }
  void present(const DrawList& list) override;
  void preparePictures(const std::vector<std::string>& paths) override { prepared_ = paths; }
  void playSound(unsigned, std::string_view, bool, float) override {}
  void stopSound(unsigned) override {}
  void pauseSounds(bool paused) override { soundsPaused_ = paused; }
  FileRead readPrefs() override {
    if (prefsFile_) return prefsFile_->read();
    return prefs_ ? FileRead::of(*prefs_) : FileRead::none("no preferences");
  }
  bool writePrefs(std::string_view contents) override;
  void preserveCorruptPrefs() override {
    if (prefsFile_) prefsFile_->preserveCorrupt();
  }
  void httpGet(uint64_t id, std::string_view url, HttpKind kind) override;
  void pollHttp(std::vector<HttpReply>& out) override;
  void openUrl(std::string_view url) override { openedUrls_.emplace_back(url); }
  void quit() override { quitCalled_ = true; }
  Reachability reachability() override { return reachability_; }
  void setFullScreen(bool on) override { fullScreen_ = on; }
  void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void logInfo(std::string_view line) override { info_.emplace_back(line); }
  void logError(std::string_view line) override;

 private:
  InputState input_;
  const DrawList* lastFrame_ = nullptr;
  DrawList empty_;
  uint64_t framesPresented_ = 0;
  std::optional<std::string> prefs_;
  PrefsFile* prefsFile_ = nullptr;
  Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
  std::map<std::string, HttpReply, std::less<>> responders_;
  CurlHttp* live_ = nullptr;
  std::vector<HttpReply> queued_;
  std::vector<Request> requests_;
  std::vector<std::string> openedUrls_;
  bool quitCalled_ = false;
  bool cursorVisible_ = true;
  bool fullScreen_ = false;
  bool soundsPaused_ = false;
  bool echoErrors_ = true;
  bool capture_ = true;
  std::vector<std::string> info_;
  std::vector<std::string> errors_;
  std::vector<std::string> prepared_;
};

}  // namespace lr
