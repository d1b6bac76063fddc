/*
 * Builds the finish screen once, in start(), from the choices GameManager carries over from stage
 * 6, and after that only answers its buttons. The record is read and not changed here. Two
 * handlers leave for the menu or stage 1, and the third opens the store page.
 */
#include "flow/s8.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/store_page.h"
#include "platform/scene/field_codec.h"
#include "stages/framework/stage.h"

namespace lr::game {

const ClassInfo& s8::info() {
  static const ClassInfo ci = ClassBuilder<s8>("s8")
                                  .field("lap", &s8::lap)
                                  .field("home", &s8::home)
                                  .field("replay", &s8::replay)
                                  .field("rate", &s8::rate)
                                  .method("goh", &s8::goh)
                                  .method("gor", &s8::gor)
                                  .method("rateus", &s8::rateus)
                                  .build();
  return ci;
}

void s8::start() {
  static constexpr const char* kColours[] = {"green", "redd", "pink"};  // cs 1, 2, 3
  const GameManager& gm = GameManager::Instance();
  // The default cs of 2 gives index 1, "redd". A value outside 1 to 3 leaves the sprite the scene
  // set.
  if (gm.cs >= 1 && gm.cs <= 3) get(lap).mustSprite().setSprite(kColours[gm.cs - 1]);

  find("ends").mustAudio().Play();
  find("end").mustParticles().Play();

  TweenEngine& tw = rt().tweens();
  // The delays of 0, 0.5 and 1 s stagger the three moves; the last lands 3.1 s after the start,
  // and autoplay waits 3.3 s before it taps.
  tw.MoveTo(get(rate), {.x = -0.17f, .y = -2.31f, .time = 2.1f, .ease = Ease::easeOutBounce});
  tw.MoveTo(get(home), {.x = -2.8f, .y = -2.17f, .time = 2.1f, .delay = 0.5f, .ease = Ease::easeOutBounce});
  tw.MoveTo(get(replay), {.x = 2.5f, .y = -2.24f, .time = 2.1f, .delay = 1, .ease = Ease::easeOutBounce});

  // wn is 1 to 3, so 2 gives "d2".
  find("ww").mustSprite().setSprite("d" + std::to_string(gm.wn));
}

void s8::goh() { goToScene(*this, SceneIndex::MainMenu); }

void s8::gor() { goToScene(*this, SceneIndex::Stage1); }

void s8::rateus() { openStorePage(*this); }

}  // namespace lr::game
