/*
 * Runs the game in an SDL window: turns SDL events into an input state in design coordinates and
 * copies software-rendered pictures into the window's own surface. pollEvents drains the event
 * queue; pushPointer and pushEscape feed that same queue, so made-up input takes the path of real
 * input. Focus and minimise events go through setFocus, which pauses sound and lets go of held
 * input. present draws one list, and when the window cannot be drawn into, the game carries on.
 * Preferences live in a file, or in memory once setPrefs has been called.
 */
#include "hosts/desktop/desktop_host.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/prefs.h"

namespace lr {

namespace {
// A string_view need not end in a null, so the precision passes its length to fprintf.
void writeLine(std::FILE* f, std::string_view line) {
  std::fprintf(f, "%.*s\n", static_cast<int>(line.size()), line.data());
}
}  // namespace

std::unique_ptr<DesktopHost> DesktopHost::open(SoftwareRenderer& renderer, std::string audioDir, std::string& error) {
  // Our renderer draws every pixel at the window's size, so the window only needs the picture
  // copied into its own surface: no OpenGL stack (some 60 MB of memory for nothing) and no
  // scaling pass.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Window* window = SDL_CreateWindow("Laptop Rescue", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                        kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  // Asked for once here so that a window that cannot be drawn into fails at start, with a message,
  // and not at the first present. The surface belongs to the window and is never freed separately.
  if (!SDL_GetWindowSurface(window)) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<DesktopHost>(new DesktopHost(window, renderer, std::move(audioDir)));
}

DesktopHost::DesktopHost(SDL_Window* window, SoftwareRenderer& renderer, std::string audioDir)
    : window_(window),
      renderer_(renderer),
      sound_(
          std::move(audioDir), [this](std::string_view l) { logInfo(l); }, [this](std::string_view l) { logError(l); }),
      opener_([this](std::string_view l) { logError(l); }),
      analyticsFile_(EventFile::defaultPath(), [this](std::string_view l) { logError(l); }) {
  // With no default path prefs_ stays empty: reads then report no data folder and writes return
  // false.
  if (std::string path = PrefsFile::defaultPath(); !path.empty()) prefs_.emplace(std::move(path));
}

DesktopHost::~DesktopHost() {
  SDL_DestroyWindow(window_);
}

// Uses the window's size in SDL's window units, the units mouse events come in; on a high-density
// display the surface can have more pixels than that.
Vec2 DesktopHost::designPoint(float windowX, float windowY) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Letterbox::fit(w, h).toDesign({windowX, windowY});
}

// Callers pass the current value for the flag their event does not concern. Sound and input are
// touched only when the answer of paused() changes, and sound stays paused after a return while
// soundsHeld_ is set.
void DesktopHost::setFocus(bool focused, bool minimised) {
  const bool wasPaused = paused();
  focused_ = focused;
  minimised_ = minimised;
  if (paused() == wasPaused) return;
  sound_.setPaused(paused() || soundsHeld_);
  // A release that happens in another window never reaches this one.
  if (paused()) input_.pointerDown = input_.backDown = escapeDown_ = acBackDown_ = false;
}

// Returns false once a quit event was seen, but still drains the rest of the queue first.
bool DesktopHost::pollEvents() {
  opener_.reap();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: setFocus(false, minimised_); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: setFocus(true, minimised_); break;
          case SDL_WINDOWEVENT_MINIMIZED: setFocus(focused_, true); break;
          case SDL_WINDOWEVENT_RESTORED: setFocus(focused_, false); break;
          default: break;
        }
        break;
      case SDL_AUDIODEVICEREMOVED:
        // Capture devices such as microphones are ignored. For a removal SDL gives the device's
        // instance id, which tells the sound code which one went.
        if (!e.adevice.iscapture) sound_.deviceRemoved(e.adevice.which);
        break;
      case SDL_AUDIODEVICEADDED:
        if (!e.adevice.iscapture) sound_.deviceAdded();
        break;
      // Touches also arrive as synthetic mouse events; those are skipped, the finger events count.
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          input_.pointer = designPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          input_.pointer = designPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          input_.pointerDown = e.type == SDL_MOUSEBUTTONDOWN;
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // SDL gives finger positions as fractions of the window, so 0.5 in a window 800 wide
        // becomes 400 before the letterbox is undone.
        input_.pointer = designPoint(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        if (e.type != SDL_FINGERMOTION) input_.pointerDown = e.type == SDL_FINGERDOWN;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // The two back keys are tracked apart, so letting go of one while the other is held keeps
        // backDown true.
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) escapeDown_ = down;
        if (e.key.keysym.sym == SDLK_AC_BACK) acBackDown_ = down;
        input_.backDown = escapeDown_ || acBackDown_;
        break;
      }
      default: break;
    }
  }
  return open;
}

// Maps the opposite way to designPoint and rounds to whole window units. The motion event goes
// first, and without buttonDown it is the only one. The zeroed `which` differs from
// SDL_TOUCH_MOUSEID, so pollEvents does not skip these events.
void DesktopHost::pushPointer(Vec2 design, std::optional<bool> buttonDown) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Vec2 at = Letterbox::fit(w, h).toWindow(design);
  const auto x = static_cast<Sint32>(std::lround(at.x)), y = static_cast<Sint32>(std::lround(at.y));
  const Uint32 id = SDL_GetWindowID(window_);
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  if (!buttonDown) return;
  e = {};
  e.button.type = *buttonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = *buttonDown ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void DesktopHost::pushEscape(bool down) {
  SDL_Event e{};
  e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window_);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // pollEvents recognises Escape by this scancode, not by the sym below.
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
}

namespace {
// Copies an RGBA picture into a 32-bit surface whose channels are in the other byte order
// (the usual X11 and Windows layout): red and blue swap places, a word at a time, in a loop
// the compiler vectorises.
void copySwappingRedBlue(const RgbaImage& from, SDL_Surface& to) {
  const size_t w = static_cast<size_t>(from.width);
  for (int y = 0; y < from.height; ++y) {
    const uint8_t* src = from.pixels.data() + static_cast<size_t>(y) * w * 4;
    // Rows of the surface are `pitch` bytes apart, which may be more than four times the width, so
    // each row's start is computed afresh.
    uint8_t* dst = static_cast<uint8_t*>(to.pixels) + static_cast<size_t>(y) * static_cast<size_t>(to.pitch);
    for (size_t x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, src + x * 4, 4);
      // The mask keeps green and alpha in place while the outer two colours trade: 0xff332211
      // becomes 0xff112233.
      px = (px & 0xff00ff00u) | ((px & 0xffu) << 16) | ((px >> 16) & 0xffu);
      std::memcpy(dst + x * 4, &px, 4);
    }
  }
}
}  // namespace

// Logs only the first failure in a row; present clears the flag after a picture is shown, so a
// later loss is reported again.
void DesktopHost::drawingLost(const char* why) {
  if (std::exchange(drawingLost_, true)) return;
  logError(std::string("cannot draw into the window (") + why + "); the game goes on undrawn until the window is back");
}

void DesktopHost::present(const DrawList& list) {
  SDL_Surface* surface = nullptr;
  // Stands in for a failed call, with an error text set so that SDL_GetError below has something
  // to report.
  if (surfaceFault_)
    SDL_SetError("the window's surface is gone");
  else
    surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return drawingLost(SDL_GetError());
  // An empty surface has nothing to draw on; this frame is skipped without counting as a loss.
  if (surface->w <= 0 || surface->h <= 0) return;
  // The picture is kept between frames and allocated again only when the surface changes size.
  if (picture_.width != surface->w || picture_.height != surface->h) picture_ = RgbaImage(surface->w, surface->h);
  renderer_.render(list, picture_);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return drawingLost(SDL_GetError());
  const Uint32 format = surface->format->format;
  // Both formats hold blue in the lowest byte of the word and red in the third, so one swap serves
  // them; other formats go through SDL's slower general conversion.
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    copySwappingRedBlue(picture_, *surface);
  } else if (SDL_ConvertPixels(picture_.width, picture_.height, SDL_PIXELFORMAT_RGBA32, picture_.pixels.data(),
                               picture_.width * 4, format, surface->pixels, surface->pitch) != 0 &&
             !reportedSurfaceFormat_) {
    // Reported once, since the same format would fail on every frame; the frame still goes on to
    // the window update.
    reportedSurfaceFormat_ = true;
    logError(std::string("cannot show the picture in this window's pixel format: ") + SDL_GetError());
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  // Times only the handing over of the finished surface, not the rendering or copying before it.
  const Uint64 before = SDL_GetPerformanceCounter();
  const bool shown = SDL_UpdateWindowSurface(window_) == 0;
  lastPresentSeconds_ =
      static_cast<double>(SDL_GetPerformanceCounter() - before) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (!shown) return drawingLost(SDL_GetError());
  if (std::exchange(drawingLost_, false)) logInfo("drawing into the window again");
}

// Gives this run its own preferences in memory. Dropping prefs_ also keeps the saved file from
// being read, written or set aside from here on.
void DesktopHost::setPrefs(const std::map<std::string, int, std::less<>>& values) {
  runPrefs_ = Prefs::serialize(values);
  prefs_.reset();
}

FileRead DesktopHost::readPrefs() {
  if (runPrefs_) return FileRead::of(*runPrefs_);
  return prefs_ ? prefs_->read() : FileRead::none("no data folder");
}

// With run preferences set, the new contents replace them in memory, so a later readPrefs returns
// what was written.
bool DesktopHost::writePrefs(std::string_view contents) {
  if (!runPrefs_) return prefs_ && prefs_->write(contents);
  runPrefs_ = std::string(contents);
  return true;
}

void DesktopHost::preserveCorruptPrefs() {
  if (prefs_) prefs_->preserveCorrupt();
}

void DesktopHost::httpGet(uint64_t id, std::string_view url, HttpKind kind) { http_.get(id, url, kind); }

void DesktopHost::pollHttp(std::vector<HttpReply>& out) { http_.poll(out); }

void DesktopHost::setFullScreen(bool on) {
  // The desktop flavour of full screen keeps the display's resolution, and present picks up the
  // new surface size on its next call.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    logError(std::string("cannot change full screen: ") + SDL_GetError());
}

void DesktopHost::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void DesktopHost::logInfo(std::string_view line) { writeLine(stdout, line); }

void DesktopHost::logError(std::string_view line) { writeLine(stderr, line); }

}  // namespace lr
