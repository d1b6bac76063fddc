// Game-level telemetry: each operation makes exactly its analytics SDK calls, in order, with
// no checks of its own (texts are passed on as they are). Event identifiers join their parts
// with ":". Static, stateless; main thread only. Without an SDK in the process (headless
// runs) the calls go nowhere.
#pragma once

#include <cstdint>
#include <string_view>

namespace lr::game {

class Analytics {
 public:
  Analytics() = delete;

  static void initialize(bool val);  // the argument has no effect
  // A design event "eventCategory:eventName:value"; value in the shortest decimal text that
  // reads back as the same float (1 as "1", 0.1f as "0.1").
  static void LogEvent(std::string_view eventCategory, std::string_view eventName, float value);
  static void LogAdRevenue(std::string_view adType, std::string_view adNetworkName);
  static void Log_GameStart(std::string_view SceneSequnce);
  static void Log_Game_Play(std::string_view SceneSequnce);
  static void Log_Game_Complete(std::string_view SceneSequnce);
  static void rewardedVideoFailed(std::string_view scene, int32_t value);
  static void rewardGivenToUser(std::string_view scene, int32_t value);
  static void GameOver();
};

}  // namespace lr::game
