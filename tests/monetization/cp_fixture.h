// Cross-promotion scenes built in the test (entries, tiles) and run on the headless host,
// either with canned answers or over real HTTP to a server on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "monetization/cp_manager.h"
#include "monetization/register_monetization.h"
#include "hosts/native/curl_http.h"
#include "hosts/native/png_io.h"
#include "platform/render/texture_store.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"

namespace lr::test {

inline nlohmann::json cpEntry(const std::string& text, const std::string& status, const std::string& image) {
  return {{"name", "app"}, {"TextUrl", text}, {"statusUrl", status}, {"ImageUrl", image}};
}

inline nlohmann::json cpManagerObject(const std::vector<nlohmann::json>& entries) {
  return {{"name", "cp"},
          {"persistent", true},
          {"components", {{{"class", "cpManager"}, {"fields", {{"_links", entries}}}}}}};
}

// A tile "tileN" whose image "rawN" carries the button and the first child "badgeN".
inline nlohmann::json cpTileObject(int n, int cpId, float x) {
  const std::string k = std::to_string(n);
  nlohmann::json raw = {{"name", "raw" + k},
                        {"image", {{"size", {1.2, 1.2}}}},
                        {"button", {{"target", "tile" + k}, {"method", "OpenLink"}, {"interactable", false}}},
                        {"children", {{{"name", "badge" + k}, {"active", false}}}}};
  return {{"name", "tile" + k},
          {"position", {x, 0}},
          {"components", {{{"class", "LoadCp"}, {"fields", {{"CpID", cpId}, {"YourRawImage", "raw" + k}}}}}},
          {"children", {raw}}};
}

class CpTest : public ::testing::Test {
 protected:
  CpTest() {
    host.setEchoErrors(false);
    config.familyMode = false;  // the plain rules: a tile opens its link at once
    game::registerMonetizationClasses(classes);
  }

  void useLiveHttp() {
    live = std::make_unique<CurlHttp>();
    host.setLiveHttp(live.get());
  }

  void makeRuntime() {
    rt = std::make_unique<Runtime>(host, classes, config);
    rt->setTextureStore(&textures);
    rt->trace().setSink([this](std::string_view line) { trace.push_back(nlohmann::json::parse(line)); });
  }

  // Writes the scenes and opens the first; scenes are named s0, s1, ...
  void loadScenes(const std::vector<std::vector<nlohmann::json>>& objectsPerScene) {
    if (!rt) makeRuntime();
    std::vector<SceneEntry> entries;
    for (size_t i = 0; i < objectsPerScene.size(); ++i) {
      const std::string name = "s" + std::to_string(i);
      nlohmann::json scene = {{"name", name}, {"objects", objectsPerScene[i]}};
      entries.push_back({name, dir.write(name + ".json", scene.dump())});
    }
    rt->setBuildScenes(entries);
    rt->LoadScene(0);
  }

  void frame() { rt->step(1.0f / 60); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Steps frames (with a short sleep, so real answers can arrive) until `done`; false after 15 s.
  template <class F>
  bool until(F&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Until no routine waits for a download any more.
  bool settled() {
    return until([&] { return rt->frame() > 1 && rt->http().inFlight() == 0; });
  }

  GameObject& obj(const std::string& name) {
    GameObject* found = nullptr;
    rt->forEachObject([&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  std::vector<game::Links>& links() { return game::cpManager::instance->_links; }

  // A tile is shown when its image is on with a picture, its button works and its badge is up.
  bool shown(int n) {
    const std::string k = std::to_string(n);
    GameObject& raw = obj("raw" + k);
    return raw.image->enabled() && raw.image->textureId != 0 && raw.button->interactable() &&
           obj("badge" + k).activeInHierarchy();
  }
  bool hidden(int n) {
    const std::string k = std::to_string(n);
    GameObject& raw = obj("raw" + k);
    return !raw.image->enabled() && !raw.button->interactable() && !obj("badge" + k).activeSelf();
  }

  // A press and release over the tile's image, two frames.
  void tap(int n) {
    const Vec3 s = rt->camera().WorldToScreenPoint(obj("raw" + std::to_string(n)).position());
    host.inputState().pointer = {s.x, s.y};
    host.inputState().pointerDown = true;
    frame();
    host.inputState().pointerDown = false;
    frame();
  }

  size_t requestsOf(const std::string& url) const {
    size_t n = 0;
    for (const auto& r : host.requests()) n += r.url == url;
    return n;
  }
  size_t infoCount(const std::string& line) const {
    size_t n = 0;
    for (const auto& l : host.infoLines()) n += l == line;
    return n;
  }

  RuntimeConfig config;
  TempDir dir;
  HeadlessHost host;
  std::unique_ptr<CurlHttp> live;
  ClassRegistry classes;
  TextureStore textures{readPng};
  std::unique_ptr<Runtime> rt;
  std::vector<nlohmann::json> trace;
};

}  // namespace lr::test
