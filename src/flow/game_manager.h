// The cross-scene state record: one per process, created on first use, never reset.
#pragma once

#include <cstdint>

namespace lr::game {

class GameManager {
 public:
  static GameManager& Instance() {
    if (!instance) instance = new GameManager();  // lives until the process ends
    return *instance;
  }
  static inline GameManager* instance = nullptr;

  int32_t s6p = 0;               // stage 6: a paint job completed in this visit
  int32_t cs = 2;                // colour chosen in stage 6: 1 green, 2 red, 3 pink
  int32_t oy = 0;                // stage 6: the wallpaper was picked in this visit
  int32_t wn = 1;                // wallpaper chosen in stage 6, 1 to 3
  int32_t sceneNumber = 0;       // build index the loading scene opens next
  int32_t currentaddnumber = 0;  // first halves of the loading bar since the process started
};

// Build indexes of the scenes.
namespace SceneIndex {
constexpr int MainMenu = 0;
constexpr int Stage1 = 1;
constexpr int Stage7 = 7;
constexpr int Finish = 8;
constexpr int Loading = 9;
}  // namespace SceneIndex

}  // namespace lr::game
