/*
 * Overwrites the GameManager in place with a default-built one and clears a static flag.
 */
#include "game/fresh_start.h"

#include "flow/game_manager.h"
#include "monetization/ad_handler.h"

namespace lr::game {

void resetProcessState() {
  GameManager::Instance() = GameManager{};
  GameConstants::firstTimeCheck = false;
}

}  // namespace lr::game
