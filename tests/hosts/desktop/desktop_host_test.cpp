// The host's event handling, in process on SDL's window-less driver: events are pushed into
// SDL's queue as the system would deliver them.
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include <SDL.h>

#include "dummy_sdl_fixture.h"
#include "hosts/desktop/desktop_host.h"

namespace lr {
namespace {

class DesktopHostEvents : public test::DummySdlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DummySdlFixture::SetUp());
    openHost();
  }

  void push(SDL_Event e) { SDL_PushEvent(&e); }
  void mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  void finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  void key(Uint32 type, SDL_Scancode code, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    push(e);
  }
  void window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    push(e);
  }

};

TEST_F(DesktopHostEvents, MouseAndFingersDriveThePointerInDesignPixels) {
  mouseButton(SDL_MOUSEBUTTONDOWN, 256, 160);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_TRUE(host_->input().pointerDown);
  EXPECT_FLOAT_EQ(host_->input().pointer.x, 256);
  EXPECT_FLOAT_EQ(host_->input().pointer.y, 480);  // origin bottom-left

  // The mouse event SDL makes up for a touch does not count twice.
  mouseButton(SDL_MOUSEBUTTONUP, 0, 0, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERMOTION, 0.75f, 0.25f);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_TRUE(host_->input().pointerDown);
  EXPECT_FLOAT_EQ(host_->input().pointer.x, 768);
  EXPECT_FLOAT_EQ(host_->input().pointer.y, 480);

  finger(SDL_FINGERUP, 0.5f, 0.5f);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_FALSE(host_->input().pointerDown);
  EXPECT_FLOAT_EQ(host_->input().pointer.x, 512);
}

// Scripted input queues the events a mouse and keyboard would send; they must land on the
// design point they aim at in a window of any shape.
TEST_F(DesktopHostEvents, PushedInputLandsOnItsDesignPoint) {
  for (const auto& [w, h] : {std::pair{1024, 640}, std::pair{1500, 640}, std::pair{700, 900}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SDL_SetWindowSize(host_->window(), w, h);
    host_->pushPointer({300, 100}, true);
    ASSERT_TRUE(host_->pollEvents());
    EXPECT_TRUE(host_->input().pointerDown);
    EXPECT_NEAR(host_->input().pointer.x, 300, 2);  // within a window pixel
    EXPECT_NEAR(host_->input().pointer.y, 100, 2);
    host_->pushPointer({800, 500}, std::nullopt);  // a move keeps the button
    ASSERT_TRUE(host_->pollEvents());
    EXPECT_TRUE(host_->input().pointerDown);
    EXPECT_NEAR(host_->input().pointer.x, 800, 2);
    host_->pushPointer({800, 500}, false);
    host_->pushEscape(true);
    ASSERT_TRUE(host_->pollEvents());
    EXPECT_FALSE(host_->input().pointerDown);
    EXPECT_TRUE(host_->input().backDown);
    host_->pushEscape(false);
    ASSERT_TRUE(host_->pollEvents());
    EXPECT_FALSE(host_->input().backDown);
  }
}

TEST_F(DesktopHostEvents, EscapeAndSystemBackAreTheBackKey) {
  key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK);
  key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_TRUE(host_->input().backDown);  // the other key is still held
  key(SDL_KEYUP, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_FALSE(host_->input().backDown);
}

// Losing focus or being minimised pauses; a press held when the window went away is let go.
TEST_F(DesktopHostEvents, PausesWhileAwayAndClosingEndsTheLoop) {
  EXPECT_FALSE(host_->paused());
  mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_TRUE(host_->paused());
  EXPECT_FALSE(host_->wantsFrame());
  EXPECT_FALSE(host_->input().pointerDown);

  window(SDL_WINDOWEVENT_MINIMIZED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_TRUE(host_->paused());  // still minimised
  window(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(host_->pollEvents());
  EXPECT_FALSE(host_->paused());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(host_->pollEvents());
}

// An address the HTTP client refuses is answered without the network, by the next poll.
TEST_F(DesktopHostEvents, HttpAnswersWithANetworkErrorNextPoll) {
  host_->httpGet(7, "file:///etc/passwd", HttpKind::Text);
  std::vector<HttpReply> replies;
  host_->pollHttp(replies);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].id, 7u);
  EXPECT_TRUE(replies[0].networkError);
  replies.clear();
  host_->pollHttp(replies);
  EXPECT_TRUE(replies.empty());
}

}  // namespace
}  // namespace lr
