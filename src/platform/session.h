// One game session: the runtime over a host, the texture store it draws from, the house-ad
// server and the analytics SDK, made in one place and in one order for every host.
//
// A host's renderer needs the texture store before the host exists, and the runtime needs
// the host: so the session is made first (the store), the host over its store, then start()
// makes the rest over the host.
//
//   Session session(classes, {.runtime = ..., .pictures = readPng});
//   SoftwareRenderer renderer(session.textures(), ...);
//   MyHost host(renderer);
//   Runtime& rt = session.start(host, host.analyticsSink());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ads/house_ads.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/render/texture_store.h"
#include "platform/scene/runtime.h"

namespace lr {

struct SessionSettings {
  RuntimeConfig runtime;
  TextureStore::PictureReader pictures;  // the host layer's picture reader
  std::function<void(std::string_view)> textureError;  // pictures that cannot be read
  ads::HouseAdSettings adnet;
};

class Session {
 public:
  Session(const ClassRegistry& classes, SessionSettings settings);
  // Ends what start() made, then lets the texture store go.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  TextureStore& textures() { return textures_; }
  // Makes the analytics SDK over `analytics` (where its lines go; null: nowhere) and makes it
  // the process's, makes the runtime over `host`, gives it the texture store and starts the
  // house-ad server. Once per session.
  Runtime& start(Host& host, AnalyticsSdk::Sink analytics);
  Runtime& runtime() { return *runtime_; }
  // The ad server goes first, then the runtime, then the SDK (which ends its analytics
  // session). A host made after the session (over its texture store) calls this before it
  // goes itself; nothing when the session has not started or has ended.
  void end();

 private:
  const ClassRegistry& classes_;
  SessionSettings settings_;
  TextureStore textures_;
  std::optional<AnalyticsSdk> analytics_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<ads::HouseAdServer> adServer_;
};

}  // namespace lr
