/*
 * Checks how a list of named, loosely typed parameters becomes a TweenRequest. Each test passes
 * its list through build, which hands buildTweenRequest the kind of tween and an engine, needed to
 * turn path names into ids. Good lists are compared field by field or as whole requests, bad ones
 * by the exact error message. No tween is started here.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/lookup_error.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"

namespace lr {
namespace {

class BuildRequest : public ::testing::Test {
 protected:
  // Registers the one path the tests can name. Both members exist by the time this body runs.
  BuildRequest() { eng.setPath("go", {{0, 0, 0}, {1, 1, 0}}); }
  // The kind matters to the checks as well as to the result: a position or a path is accepted for
  // a move only.
  TweenRequest build(std::vector<TweenParam> params, TweenKind kind = TweenKind::Move) {
    return buildTweenRequest(kind, params, eng);
  }
  // Must stay above eng, which is constructed from it.
  ObjectTable objects;
  TweenEngine eng{objects};
};

TEST_F(BuildRequest, DefaultsWhenNothingIsGiven) {
  const TweenRequest r = build({});
  EXPECT_EQ(r.ease, Ease::easeOutExpo);
  EXPECT_EQ(r.time, 1.0f);
  EXPECT_EQ(r.delay, 0.0f);
  EXPECT_EQ(r.looptype, LoopType::none);
  EXPECT_FALSE(r.islocal);
  // For the axes this tests presence, not value: an x given as 0 would count as set. The engine
  // relies on the difference, since an absent axis keeps its start value.
  EXPECT_FALSE(r.x || r.y || r.z || r.speed || r.path || r.oncomplete || r.oncompletetarget);
}

// Spells the same request in two ways and compares the results whole. The mixed list also gives Z
// and DELAY as integers, which must arrive as the same floats.
TEST_F(BuildRequest, NamesMatchWithoutRegardToCase) {
  const ObjectId ctl{7, 2};
  const TweenRequest mixed = build({{"x", 1.5f},
                                    {"Z", 2},
                                    {"easeType", Ease::linear},
                                    {"loopType", LoopType::pingPong},
                                    {"onComplete", std::string("step2")},
                                    {"onCompleteTarget", ctl},
                                    {"Time", 0.5f},
                                    {"DELAY", 1},
                                    {"isLocal", true}});
  const TweenRequest lower = build({{"x", 1.5f},
                                    {"z", 2.0f},
                                    {"easetype", Ease::linear},
                                    {"looptype", LoopType::pingPong},
                                    {"oncomplete", std::string("step2")},
                                    {"oncompletetarget", ctl},
                                    {"time", 0.5f},
                                    {"delay", 1.0f},
                                    {"islocal", true}});
  EXPECT_EQ(mixed, lower);
  // A name dropped from both lists would still leave the requests equal, so a few fields are
  // checked on their own.
  EXPECT_EQ(mixed.z, 2.0f);
  EXPECT_FALSE(mixed.y);
  EXPECT_EQ(mixed.oncompletetarget, ctl);
}

// Eases and loop types arrive as enum values, as names in whatever case, or as plain integers. A
// number that fits no loop type is refused, as the 5 in the error table shows.
TEST_F(BuildRequest, EasesAndLoopsByNameOrNumber) {
  EXPECT_EQ(build({{"easetype", std::string("EaseOutBounce")}}).ease, Ease::easeOutBounce);
  EXPECT_EQ(build({{"easetype", 30}}).ease, Ease::easeOutElastic);
  EXPECT_EQ(build({{"looptype", std::string("pingPong")}}).looptype, LoopType::pingPong);
  EXPECT_EQ(build({{"looptype", 1}}).looptype, LoopType::loop);
}

TEST_F(BuildRequest, PositionPathAndSpeed) {
  const TweenRequest r = build({{"position", Vec3{1, 2, 3}}, {"speed", 4.0f}});
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.y, 2.0f);
  EXPECT_EQ(r.z, 3.0f);
  EXPECT_EQ(r.speed, 4.0f);
  // "GO" finds the path registered as "go", and the request holds its id, not its name.
  EXPECT_EQ(build({{"path", std::string("GO")}}).path, eng.findPath("go"));
  EXPECT_THROW(build({{"path", std::string("nowhere")}}), LookupError);
}

TEST_F(BuildRequest, BadParametersAreNamedInTheError) {
  // A parameter list, the kind it is built for and the full message expected. The message repeats
  // the name as the caller spelled it, so "easeType" keeps its capital although matching ignores
  // case.
  struct Bad {
    std::vector<TweenParam> params;
    TweenKind kind;
    const char* message;
  };
  const Bad cases[] = {
      {{{"colour", 1.0f}}, TweenKind::Move, "tween parameter \"colour\": unknown parameter"},
      {{{"time", std::string("long")}}, TweenKind::Move, "tween parameter \"time\": expected a number, got a string"},
      {{{"islocal", 1}}, TweenKind::Move, "tween parameter \"islocal\": expected a boolean, got an integer"},
      {{{"oncomplete", 3.0f}}, TweenKind::Move, "tween parameter \"oncomplete\": expected a method name, got a float"},
      {{{"easeType", std::string("easeOutQuad")}}, TweenKind::Move,
       "tween parameter \"easeType\": unknown ease \"easeOutQuad\""},
      {{{"loopType", 5}}, TweenKind::Move, "tween parameter \"loopType\": unknown loop type number 5"},
      {{{"speed", 0.0f}}, TweenKind::Rotate, "tween parameter \"speed\": must be above 0"},
      {{{"delay", -1.0f}}, TweenKind::Move, "tween parameter \"delay\": must not be negative"},
      {{{"x", std::nanf("")}}, TweenKind::Move, "tween parameter \"x\": not a finite number"},
      {{{"position", Vec3{0, 2, std::numeric_limits<float>::infinity()}}}, TweenKind::Move,
       "tween parameter \"position\": not a finite vector"},
      {{{"position", Vec3{}}}, TweenKind::Scale, "tween parameter \"position\": only a move takes a whole position"},
      {{{"path", std::string("go")}}, TweenKind::Rotate, "tween parameter \"path\": only a move follows a path"},
  };
  // The table also marks the limits of conversion: an integer passes as a number but not as a
  // boolean, and one infinite component spoils a whole vector. Speed must be above 0, since the
  // duration is the distance divided by it, while a delay of 0 is fine.
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.message);
    try {
      build(b.params, b.kind);
      // Reached only when build did not throw; without it a wrongly accepted list would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const TweenBuildError& e) {
      EXPECT_EQ(e.message, b.message);
    }
  }
}

}  // namespace
}  // namespace lr
