// The analytics SDK: design, progression and ad events and the session's start and end, each
// made into one JSON line for a sink (the event file on devices). A line holds the event and
// the time it was made, nothing else: no device identifier and nothing about the player.
//
//   {"ev":"design","id":"GameStart:s3:1","at":1766466000123}
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lr {

enum class ProgressionStatus { Start, Complete };
enum class AdAction { FailedShow, RewardReceived };
enum class AdType { RewardedVideo };

class AnalyticsSdk {
 public:
  using Sink = std::function<void(std::string line)>;
  // Milliseconds since 1970 (UTC), for the lines' "at".
  using Clock = std::function<int64_t()>;
  static int64_t wallClockMs();

  explicit AnalyticsSdk(Sink sink, Clock clock = wallClockMs);
  // A session still open ends here, so a quit without an end call still closes it.
  ~AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  // Starts a session; a second call while one is open does nothing.
  void initialize();
  void designEvent(std::string_view id);
  void progressionEvent(ProgressionStatus status, std::string_view name);
  void adEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement);
  // Ends the session; nothing when none is open.
  void endSession();

  // The process's SDK, installed by the host that has somewhere to write; null when none,
  // and events then go nowhere.
  static AnalyticsSdk* current() { return current_; }
  static void setCurrent(AnalyticsSdk* sdk) { current_ = sdk; }

 private:
  void emit(std::string_view ev, std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

  static inline AnalyticsSdk* current_ = nullptr;
  Sink sink_;
  Clock clock_;
  bool session_ = false;
};

}  // namespace lr
