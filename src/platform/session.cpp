/*
 * Builds a session in two steps, the texture store at construction and the rest in start(), and
 * undoes the second step in reverse order in end(), which the destructor also runs.
 */
#include "platform/session.h"

#include <cassert>
#include <utility>

namespace lr {

Session::Session(const ClassRegistry& classes, SessionSettings settings)
    : classes_(classes),
      settings_(std::move(settings)),
      textures_(settings_.pictures, settings_.runtime.assetsDir, settings_.textureError) {}

Session::~Session() { end(); }

void Session::end() {
  adServer_.reset();
  runtime_.reset();
  // Clears the process-wide pointer only while it is still this session's, so an SDK set current
  // later stays.
  if (analytics_ && AnalyticsSdk::current() == &*analytics_) AnalyticsSdk::setCurrent(nullptr);
  analytics_.reset();
}

Runtime& Session::start(Host& host, AnalyticsSdk::Sink analytics) {
  assert(!runtime_ && "a session starts once");
  analytics_.emplace([sink = std::move(analytics)](std::string line) {
    if (sink) sink(std::move(line));
  });
  AnalyticsSdk::setCurrent(&*analytics_);
  runtime_ = std::make_unique<Runtime>(host, classes_, settings_.runtime);
  runtime_->setTextureStore(&textures_);
  adServer_ = std::make_unique<ads::HouseAdServer>(*runtime_, std::move(settings_.adnet));
  return *runtime_;
}

}  // namespace lr
