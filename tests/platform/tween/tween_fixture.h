// An engine with objects built in code, a game clock, and every completion recorded as
// "method@seconds" (or "target:method@seconds" when the target is not the animated object).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/object_table.h"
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
    objects.add(o);
    if (parent) o.setParent(parent, false);
    o.setLocalPosition(pos);
    return o;
  }

  // Frees `old` without telling the engine and makes a new object at its index (a newer
  // generation), as the runtime does when it reuses a slot. The new object takes the freed
  // object's place in the pool of cores.
  GameObject& remake(GameObject& old, const std::string& name) {
    const ObjectId id = old.id();
    objects.remove(id);
    for (auto& o : objs) {
      if (o.get() != &old) continue;
      o.reset();
      o = std::make_unique<GameObject>(nullptr, ObjectId{id.index, id.gen + 1}, name);
      objects.add(*o);
      return *o;
    }
    throw std::logic_error("remake: not an object of this fixture");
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

  ObjectTable objects;
  TweenEngine eng{objects};
  std::vector<std::unique_ptr<GameObject>> objs;
  std::vector<std::string> calls;
  std::function<void(ObjectId, std::string_view)> onCompletion;
  float now = 0;
};

}  // namespace lr::test
