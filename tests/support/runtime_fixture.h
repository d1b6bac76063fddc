// A runtime on the headless host, with objects built in code and the trace kept as JSON.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/scene/runtime.h"

namespace lr::test {

class RuntimeFixture : public ::testing::Test {
 protected:
  RuntimeFixture() {
    host.setEchoErrors(false);
  }

  // Call after registering test classes.
  void makeRuntime(RuntimeConfig config = {}) {
    rt = std::make_unique<Runtime>(host, classes, std::move(config));
    rt->trace().setSink([this](std::string_view line) { trace.push_back(nlohmann::json::parse(line)); });
  }

  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) rt->step(dt);
  }

  // Pointer at a world point, button down or up, for the next frame.
  void pointer(Vec3 world, bool down) {
    const Vec3 s = rt->camera().WorldToScreenPoint(world);
    host.inputState().pointer = {s.x, s.y};
    host.inputState().pointerDown = down;
  }

  GameObject& box(const std::string& name, Vec3 pos, Vec2 size = {1, 1}, GameObject* parent = nullptr) {
    GameObject& o = rt->createObject(name, parent);
    o.setLocalPosition(pos);
    o.collider = std::make_unique<BoxCollider>();
    o.collider->size = size;
    return o;
  }

  std::vector<nlohmann::json> events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& j : trace)
      if (j["ev"] == ev) out.push_back(j);
    return out;
  }

  HeadlessHost host;
  ClassRegistry classes;
  std::unique_ptr<Runtime> rt;
  std::vector<nlohmann::json> trace;
};

}  // namespace lr::test
