// The starting point of a new host: every call of the Host interface (platform/host.h),
// stubbed, each with its contract in one line. Copy this folder, rename the class, and fill
// each call in with the platform's own; the runtime needs nothing else from a host.
// A build compiles it (tests/hosts/template), so the list cannot fall behind the interface.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace lr {

class TemplateHost final : public Host {
 public:
  InputState input() override;
  bool wantsFrame() const override;
  void present(const DrawList& list) override;
  void preparePictures(const std::vector<std::string>& paths) override;

  void playSound(unsigned voice, std::string_view clip, bool loop, float volume) override;
  void stopSound(unsigned voice) override;
  void pauseSounds(bool paused) override;

  FileRead readPrefs() override;
  bool writePrefs(std::string_view contents) override;
  void preserveCorruptPrefs() override;

  void httpGet(uint64_t id, std::string_view url, HttpKind kind) override;
  void pollHttp(std::vector<HttpReply>& out) override;

  void openUrl(std::string_view url) override;
  void quit() override;
  Reachability reachability() override;
  void setFullScreen(bool on) override;
  void setOrientationLandscapeLeft() override;
  void setCursorVisible(bool visible) override;

  void logInfo(std::string_view line) override;
  void logError(std::string_view line) override;

 private:
  std::vector<HttpReply> replies_;  // answered requests, handed over at the next poll
};

}  // namespace lr
