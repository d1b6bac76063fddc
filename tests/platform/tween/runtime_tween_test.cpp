// The engine inside a runtime: objects that die take their tweens with them, and the
// trace shows each tween's life.
#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

namespace lr {
namespace {

class RuntimeTween : public test::RuntimeFixture {
 protected:
  RuntimeTween() { makeRuntime(); }
  std::vector<std::string> ops(const std::string& object) const {
    std::vector<std::string> out;
    for (const auto& e : events("tween")) {
      if (e["object"] != object) continue;
      std::string op = e["op"];
      if (e.contains("reason")) {
        op += '/';
        op += e["reason"].get<std::string>();
      }
      out.push_back(op);
    }
    return out;
  }
};

TEST_F(RuntimeTween, DestroyedObjectsTakeTheirTweensWithThem) {
  GameObject& parent = rt->createObject("parent");
  GameObject& child = rt->createObject("child", &parent);
  GameObject& other = rt->createObject("other");
  rt->tweens().MoveTo(child, {.x = 3, .time = 1});
  rt->tweens().ScaleTo(parent, {.x = 2, .time = 1, .looptype = LoopType::pingPong});
  rt->tweens().MoveTo(other, {.x = 1, .time = 0.5f, .oncomplete = "nothing", .oncompletetarget = parent.id()});
  frames(6);
  rt->Destroy(parent);  // children included, at the end of the frame
  frames(60);
  EXPECT_EQ(rt->tweens().running(), 0u);
  EXPECT_EQ(ops("child"), (std::vector<std::string>{"request", "start", "removed/destroyed"}));
  EXPECT_EQ(ops("parent"), (std::vector<std::string>{"request", "start", "removed/destroyed"}));
  // The completion's target is gone: the call finds nobody and nothing breaks.
  EXPECT_EQ(ops("other"), (std::vector<std::string>{"request", "start", "complete"}));
  EXPECT_EQ(other.position().x, 1.0f);
}

}  // namespace
}  // namespace lr
