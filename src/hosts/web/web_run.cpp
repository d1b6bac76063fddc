#include "hosts/web/web_run.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/web/canvas_glyphs.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_pictures.h"
#include "hosts/web/webgl_renderer.h"
#include "platform/ads/house_ads.h"
#include "platform/core/in_quotes.h"
#include "platform/core/prefs.h"
#include "platform/net/web_address.h"
#include "platform/render/software_renderer.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "platform/session.h"

// `opened`: the name of the scene the frame opened (read its file, made its objects, took up
// its pictures), or null. `textureBytes`: what the texture store keeps, `pixelBytes` the
// part of it in memory here rather than on the GPU only.
EM_JS(void, lr_js_frame_work, (double ms, const char* opened, double textureBytes, double pixelBytes),
      { LR.frameWork(ms, opened ? UTF8ToString(opened) : null, textureBytes, pixelBytes); });
EM_JS(void, lr_js_finished, (int code), { LR.finished(code); });
EM_JS(void, lr_js_trace, (const char* line, int len), { console.log(UTF8ToString(line, len)); });
EM_JS(void, lr_js_analytics, (const char* line, int len), { LR.analytics(UTF8ToString(line, len)); });

namespace lr {

namespace {

constexpr double kMaxFrameTime = 0.1;  // a longer stall (a hidden tab) is not replayed as one step
constexpr float kFixedStep = 1.0f / 60;

struct WebOptions {
  bool autoplay = false;
  bool trace = false;
  bool software = false;
  bool webglGeneral = false;
  int steps = 1;
  bool familyMode = LR_FAMILY_MODE != 0;
  std::map<std::string, int, std::less<>> prefs;  // --pref KEY=INT: this run's, in place of the stored ones
  ads::HouseAdSettings adnet;                     // --adnet KEY=VALUE
  std::string error;                              // what is wrong with the options, naming the option
  std::string cpBase;  // the page's cp/ folder, which serves the cross-promotion feed
};

// --pref and --adnet as the headless runner takes them, with its checks and messages, so a
// headless run repeats on the page; false after setting o.error.
bool settingArg(std::string_view arg, const char* value, WebOptions& o) {
  const std::string_view v = value ? value : "";
  if (v.empty() || v.starts_with("--")) {
    o.error = std::string(arg) + " needs a value";
    return false;
  }
  if (std::string why = arg == "--pref" ? Prefs::set(v, o.prefs) : o.adnet.set(v); !why.empty()) {
    o.error = std::string(arg) + ": " + why;
    return false;
  }
  return true;
}

WebOptions parseArgs(int argc, char** argv) {
  WebOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--pref" || arg == "--adnet") && !settingArg(arg, i + 1 < argc ? argv[++i] : nullptr, o)) break;
    if (arg == "--autoplay") o.autoplay = o.trace = true;
    if (arg == "--trace") o.trace = true;
    if (arg == "--software") o.software = true;
    if (arg == "--webgl-general") o.webglGeneral = true;
    if (arg == "--family-mode" && i + 1 < argc) o.familyMode = std::string_view(argv[++i]) != "0";
    if (arg == "--cp-base" && i + 1 < argc) {
      o.cpBase = argv[++i];
      if (!isOpenableAddress(o.cpBase)) {  // as the runner checks it
        o.error = "--cp-base: expected an http or https address, got " + inQuotes(o.cpBase);
        break;
      }
    }
    if (arg == "--steps" && i + 1 < argc) o.steps = std::clamp(std::atoi(argv[++i]), 1, 1000);
  }
  return o;
}

void printError(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void analyticsToPage(std::string line) { lr_js_analytics(line.data(), static_cast<int>(line.size())); }

class WebGame {
 public:
  WebGame(const WebOptions& o, const ClassRegistry& classes, const PlayerFactory& makePlayer)
      : o_(o),
        session_(classes, {.runtime = {.seed = 1,
                                       .familyMode = o.familyMode,
                                       .assetsDir = LR_ASSETS_DIR,
                                       .feedBase = o.cpBase},
                           .pictures = readWebPicture,
                           .textureError = printError,
                           .adnet = o.adnet}),
        renderer_(session_.textures(), {.glyphs = openCanvasGlyphs}, printError),
        gl_(o.software ? nullptr : WebGlRenderer::create("#game", session_.textures(), printError)),
        host_(renderer_, gl_.get()),
        rt_(session_.start(host_, analyticsToPage)),
        player_(o.autoplay && makePlayer ? makePlayer() : nullptr) {
    if (gl_) gl_->setPlainPictures(!o.webglGeneral);
    if (!o.prefs.empty()) host_.setPrefs(o.prefs);
    session_.textures().setArriving(webPictureArriving);
  }
  ~WebGame() { session_.end(); }  // before the host goes
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  WebHost& host() { return host_; }

  // Loads the build list and checks every scene file; false after printing what is wrong.
  bool start() {
    try {
      rt_.setBuildScenes(SceneLoader::loadBuildList(LR_ASSETS_DIR));
    } catch (const SceneError& e) {
      printError(e.message);
      return false;
    }
    for (const SceneEntry& e : rt_.buildScenes())
      if (auto err = SceneLoader::validate(e.file, rt_.classes())) {
        printError(err->message);
        return false;
      }
    if (o_.trace)
      rt_.trace().setSink([](std::string_view line) { lr_js_trace(line.data(), static_cast<int>(line.size())); });
    rt_.LoadScene(0);
    last_ = emscripten_get_now();
    return true;
  }

  // An exception that escapes a frame ends the game with its text in the console, rather
  // than leaving the page's loop to die silently.
  void frame() {
    try {
      runFrame();
    } catch (const std::exception& e) {
      printError(std::string("laptop-rescue: stopped: ") + e.what());
      end(2);
    }
  }

 private:
  void runFrame() {
    const double now = emscripten_get_now();
    const double elapsed = (now - last_) / 1000;
    last_ = now;
    if (host_.paused()) return;  // the time away is not game time
    const int sceneBefore = opening_ ? -1 : rt_.sceneIndex();  // the first scene opens with the first frame
    opening_ = false;
    if (player_) {
      for (int i = 0; i < o_.steps && !over_; ++i) {
        player_->beforeFrame(rt_, driven_);
        host_.pointer(driven_.pointer, driven_.pointerDown);
        host_.escape(driven_.backDown);
        host_.setDrawing(i + 1 == o_.steps);
        step(kFixedStep);
        if (std::optional<int> code = player_->afterFrame(rt_)) end(*code);
      }
    } else {
      step(static_cast<float>(std::min(elapsed, kMaxFrameTime)));
    }
    const TextureStore& store = session_.textures();
    lr_js_frame_work(emscripten_get_now() - now, rt_.sceneIndex() != sceneBefore ? rt_.sceneName().c_str() : nullptr,
                     static_cast<double>(store.bytesKept()), static_cast<double>(store.pixelBytesKept()));
  }

  void step(float dt) {
    rt_.step(dt);
    if (!rt_.fatalError().empty()) end(2);  // the runtime has logged it
    else if (rt_.quitRequested()) end(0);
  }

  void end(int code) {
    if (over_) return;
    over_ = true;
    rt_.notifyQuitting();
    emscripten_cancel_main_loop();
    lr_js_finished(code);
  }

  const WebOptions o_;
  bool opening_ = true;
  Session session_;
  SoftwareRenderer renderer_;
  std::unique_ptr<WebGlRenderer> gl_;  // null: no WebGL here, or not wanted
  WebHost host_;
  Runtime& rt_;
  std::unique_ptr<InputDriver> player_;  // --autoplay's
  InputState driven_;
  double last_ = 0;
  bool over_ = false;
};

// The page's game: made by main, never destroyed (the page ends it).
WebGame* theGame = nullptr;

}  // namespace

}  // namespace lr

extern "C" {

// The one pointer (touch or mouse) from the page, in design pixels (origin bottom-left).
EMSCRIPTEN_KEEPALIVE void lr_web_pointer(float x, float y, int down) {
  if (lr::theGame) lr::theGame->host().pointer({x, y}, down != 0);
}

// The browser's back gesture.
EMSCRIPTEN_KEEPALIVE void lr_web_back() {
  if (lr::theGame) lr::theGame->host().backGesture();
}

// The next frame is drawn by both renderers for the page to compare (LR.compare).
EMSCRIPTEN_KEEPALIVE void lr_web_compare() {
  if (lr::theGame) lr::theGame->host().compareNext();
}

// A finished fetch: `error` set for no answer (refused, timed out, over a limit, undecodable);
// otherwise the status, and the body (text) or the RGBA pixels of `width` x `height` (image).
EMSCRIPTEN_KEEPALIVE void lr_web_http_done(double id, int status, const char* error, const uint8_t* body, int len,
                                           int width, int height) {
  if (!lr::theGame) return;
  lr::HttpReply r;
  r.id = static_cast<uint64_t>(id);
  r.status = status;
  r.networkError = error != nullptr;
  if (error) r.error = error;
  if (body && len > 0) {
    if (width > 0 && height > 0 && static_cast<int64_t>(width) * height * 4 == len) {
      r.width = width;
      r.height = height;
      r.rgba.assign(body, body + len);
    } else {
      r.body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(len));
    }
  }
  lr::theGame->host().httpDone(std::move(r));
}

}  // extern "C"

namespace lr {

int runWeb(int argc, char** argv, const ClassRegistry& classes, const PlayerFactory& makePlayer) {
  const WebOptions o = parseArgs(argc, argv);
  if (!o.error.empty()) {
    printError("laptop-rescue: " + o.error);
    lr_js_finished(2);
    return 2;
  }
  theGame = new WebGame(o, classes, makePlayer);
  if (!theGame->start()) {
    lr_js_finished(2);
    return 2;
  }
  emscripten_set_main_loop([] { theGame->frame(); }, 0, false);
  return 0;
}

}  // namespace lr
