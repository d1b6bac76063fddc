// The window's floor: the same SDL window as the game's (1024 x 640, no OpenGL stack, a
// surface the picture is copied into) presenting a filled surface every 1/60 s, and nothing
// else. scripts/bench_window.py times it beside the game: what the game adds to start-up and
// memory is the difference.
//   laptop-rescue-window-floor [--until-time SECONDS] [--stats FILE]
// --stats writes {"first_frame_unix_ms":..., "frames":..., "peak_rss_kb":...}, the fields
// the game's --stats writes under the same names.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <SDL.h>

namespace {

double unixMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  double untilTime = 0.5;
  const char* statsFile = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--until-time") untilTime = std::atof(argv[i + 1]);
    else if (arg == "--stats") statsFile = argv[i + 1];
  }
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "window floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Laptop Rescue", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 640,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window || !SDL_GetWindowSurface(window)) {
    std::fprintf(stderr, "window floor: %s\n", SDL_GetError());
    return 1;
  }
  double firstFrameMs = 0;
  size_t frames = 0;
  const Uint64 start = SDL_GetTicks64();
  for (bool quit = false; !quit && static_cast<double>(SDL_GetTicks64() - start) / 1000.0 < untilTime;) {
    for (SDL_Event e; SDL_PollEvent(&e);) quit = quit || e.type == SDL_QUIT;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) break;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x8f, 0xd0, 0xff));
    SDL_UpdateWindowSurface(window);
    if (frames++ == 0) firstFrameMs = unixMs();
    SDL_Delay(16);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (statsFile) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    FILE* f = std::fopen(statsFile, "w");
    if (!f) return 1;
    std::fprintf(f, "{\"first_frame_unix_ms\":%.3f,\"frames\":%zu,\"peak_rss_kb\":%ld}\n", firstFrameMs, frames,
                 usage.ru_maxrss);
    std::fclose(f);
  }
  return 0;
}
