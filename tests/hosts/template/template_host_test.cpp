// The template host runs the runtime as any host does: a session over it steps frames, and
// the session makes its analytics SDK the process's only while it runs.
#include "hosts/template/template_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/session.h"

namespace lr {
namespace {

TEST(TemplateHost, ASessionOverItStepsFramesAndEndsCleanly) {
  ClassRegistry classes;
  TemplateHost host;
  {
    SessionSettings settings;
    settings.pictures = [](const std::string& path, std::string& error) -> std::optional<RgbaImage> {
      error = path + ": no pictures here";
      return std::nullopt;
    };
    Session session(classes, std::move(settings));
    Runtime& rt = session.start(host, {});
    EXPECT_NE(AnalyticsSdk::current(), nullptr);
    GameObject& box = rt.createObject("box", nullptr);
    box.setLocalPosition({1, 2, 0});
    for (int i = 0; i < 5; ++i) rt.step(1.0f / 60);
    EXPECT_NEAR(rt.time(), 5.0 / 60, 1e-5);
    EXPECT_EQ(rt.tryFind("box"), &box);
    EXPECT_TRUE(rt.fatalError().empty());
  }
  EXPECT_EQ(AnalyticsSdk::current(), nullptr);
}

}  // namespace
}  // namespace lr
