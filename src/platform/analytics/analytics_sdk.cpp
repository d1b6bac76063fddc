/*
 * Builds each analytics event as one JSON line and hands it to the sink at once, keeping no queue.
 * The event methods turn their arguments into text fields and pass them to emit, which adds the
 * time. The session flag only pairs start with end; events are sent whether or not a session is
 * open.
 */
#include "platform/analytics/analytics_sdk.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace lr {

namespace {

std::string_view statusName(ProgressionStatus s) { return s == ProgressionStatus::Start ? "start" : "complete"; }
std::string_view actionName(AdAction a) { return a == AdAction::FailedShow ? "failed_show" : "reward_received"; }
std::string_view typeName(AdType) { return "rewarded_video"; }

}  // namespace

int64_t AnalyticsSdk::wallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

AnalyticsSdk::AnalyticsSdk(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

AnalyticsSdk::~AnalyticsSdk() {
  endSession();
  // Only the installed instance clears the pointer, so destroying another one leaves the current
  // SDK in place.
  if (current_ == this) current_ = nullptr;
}

void AnalyticsSdk::emit(std::string_view ev,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  if (!sink_) return;
  // Keys in this order, so the file reads the same way every time.
  nlohmann::ordered_json j;
  j["ev"] = ev;
  for (const auto& [k, v] : fields) j[std::string(k)] = v;
  // An empty clock gives 0 here, since calling an empty std::function would throw.
  j["at"] = clock_ ? clock_() : 0;
  // Texts from game code may hold any bytes; broken UTF-8 is replaced, not thrown at the caller.
  sink_(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsSdk::initialize() {
  if (session_) return;
  session_ = true;
  emit("session_start", {});
}

void AnalyticsSdk::designEvent(std::string_view id) { emit("design", {{"id", id}}); }

void AnalyticsSdk::progressionEvent(ProgressionStatus status, std::string_view name) {
  emit("progression", {{"status", statusName(status)}, {"name", name}});
}

void AnalyticsSdk::adEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) {
  emit("ad", {{"action", actionName(action)}, {"type", typeName(type)}, {"sdk", sdkName}, {"placement", placement}});
}

void AnalyticsSdk::endSession() {
  if (!session_) return;
  // Cleared before the line is sent, so the destructor adds no second session_end after an
  // explicit call.
  session_ = false;
  emit("session_end", {});
}

}  // namespace lr
