/*
 * Translates game events into analytics SDK calls. The public operations either call the SDK
 * directly or go through the small helpers, each of which looks up the current SDK afresh and
 * quietly does nothing when there is none. Design events get their identifier from join() and
 * their number from decimal().
 */
#include "monetization/analytics.h"

#include <charconv>
#include <string>
#include <utility>

#include "platform/analytics/analytics_sdk.h"

namespace lr::game {

namespace {

// An empty part still gets its separator: "GameStart", "" and "1" become "GameStart::1".
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!std::exchange(first, false)) out += ':';
    out += p;
  }
  return out;
}

std::string decimal(float v) {
  // The shortest form of a float fits easily in 32 bytes. to_chars writes no terminator, so r.ptr
  // marks the end of the text.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back the same
  return std::string(buf, r.ptr);
}

void adEvent(AdAction action, std::string_view scene, int32_t value) {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current())
    sdk->adEvent(action, AdType::RewardedVideo, scene, std::to_string(value));
}

void progression(ProgressionStatus status, std::string_view name) {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current()) sdk->progressionEvent(status, name);
}

}  // namespace

void Analytics::initialize(bool) {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current()) sdk->initialize();
}

void Analytics::LogEvent(std::string_view eventCategory, std::string_view eventName, float value) {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current()) sdk->designEvent(join({eventCategory, eventName, decimal(value)}));
}

void Analytics::LogAdRevenue(std::string_view adType, std::string_view adNetworkName) {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current()) sdk->designEvent(join({"AdsShown", adType, adNetworkName, "1"}));
}

// One start gives two SDK calls in this order: for "L3", a Start progression named "L3", then the
// design event "GameStart:L3:1".
void Analytics::Log_GameStart(std::string_view SceneSequnce) {
  progression(ProgressionStatus::Start, SceneSequnce);
  LogEvent("GameStart", SceneSequnce, 1);
}

void Analytics::Log_Game_Play(std::string_view SceneSequnce) { LogEvent("GameProgress", SceneSequnce, 1); }

void Analytics::Log_Game_Complete(std::string_view SceneSequnce) {
  progression(ProgressionStatus::Complete, SceneSequnce);
  LogEvent("GameComplete", SceneSequnce, 1);
}

void Analytics::rewardedVideoFailed(std::string_view scene, int32_t value) {
  adEvent(AdAction::FailedShow, scene, value);
}

void Analytics::rewardGivenToUser(std::string_view scene, int32_t value) {
  adEvent(AdAction::RewardReceived, scene, value);
}

void Analytics::GameOver() {
  if (AnalyticsSdk* sdk = AnalyticsSdk::current()) sdk->endSession();
}

}  // namespace lr::game
