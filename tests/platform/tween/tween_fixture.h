// An engine with objects built in code, a game clock, and every completion recorded as
// "method@seconds" (or "target:method@seconds" when the target is not the animated object).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/tween/tween_engine.h"

namespace lr::test {

class TweenFixture : public ::testing::Test {
 protected:
  TweenFixture() {
    eng.setCompletion([this](ObjectId target, std::string_view method) {
      char at[32];
      std::snprintf(at, sizeof at, "@%g", static_cast<double>(now));
      calls.push_back(objectName(target) + ":" + std::string(method) + at);
      if (onCompletion) onCompletion(target, method);
    });
  }
  ~TweenFixture() override { eng.clear(); }

  GameObject& make(const std::string& name, Vec3 pos = {}, GameObject* parent = nullptr) {
    objs.push_back(std::make_unique<GameObject>(nullptr, ObjectId{static_cast<uint32_t>(objs.size() + 1), 1}, name));
    GameObject& o = *objs.back();
    if (parent) o.setParent(parent, false);
    o.setLocalPosition(pos);
    return o;
  }

  std::string objectName(ObjectId id) const {
    for (const auto& o : objs)
      if (o->id() == id) return o->name();
    return "?";
  }

  // Advances the engine n frames of dt (binary fractions keep the clock exact).
  void step(float dt, int n = 1) {
    for (int i = 0; i < n; ++i) {
      now += dt;
      eng.update(dt);
    }
  }

  TweenEngine eng;
  std::vector<std::unique_ptr<GameObject>> objs;
  std::vector<std::string> calls;
  std::function<void(ObjectId, std::string_view)> onCompletion;
  float now = 0;
};

}  // namespace lr::test
