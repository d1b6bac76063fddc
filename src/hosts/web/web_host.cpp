/*
 * Connects the runtime to a browser page: calls go out through small JavaScript bridges, while
 * pointer and key events come in between frames and are latched until input() collects them.
 * present() draws with WebGL when a renderer was given, otherwise in software with a copy to the
 * page, and then spends a limited number of bytes on pictures queued by preparePictures().
 * Preferences come from the page's storage unless setPrefs() supplied values for this run.
 * Requests refused before reaching the page are answered through pollHttp() like others that fail.
 */
#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/prefs.h"
#include "platform/net/http_limits.h"
#include "platform/net/web_address.h"

// The browser side of each call: thin bridges to the page's `LR` object (web/boot.js).
// Strings cross as UTF-8 pointer and length; strings coming back are malloc'd by the page.
EM_JS(int, lr_js_paused, (), { return LR.paused() ? 1 : 0; });
EM_JS(void, lr_js_renderer, (int webgl), { LR.renderer = webgl ? 'webgl' : 'software'; });
EM_JS(void, lr_js_blit, (const uint8_t* rgba, int width, int height), { LR.blit(rgba, width, height); });
EM_JS(void, lr_js_presented, (double renderMs), { LR.presented(renderMs); });
EM_JS(void, lr_js_compared, (const uint8_t* webgl, const uint8_t* software, int width, int height),
      { LR.compared(webgl, software, width, height); });
EM_JS(void, lr_js_play, (unsigned voice, const char* clip, int len, int loop, float volume),
      { LR.audio.play(voice, UTF8ToString(clip, len), loop != 0, volume); });
EM_JS(void, lr_js_stop, (unsigned voice), { LR.audio.stop(voice); });
EM_JS(char*, lr_js_prefs_read, (), { return LR.prefs.read(); });
EM_JS(int, lr_js_prefs_write, (const char* text, int len), { return LR.prefs.write(UTF8ToString(text, len)) ? 1 : 0; });
EM_JS(void, lr_js_prefs_keep_corrupt, (), { LR.prefs.keepCorrupt(); });
EM_JS(void, lr_js_http_get, (double id, const char* url, int len, int image, double timeoutMs, double maxBytes, int maxSide),
      { LR.http.get(id, UTF8ToString(url, len), image != 0, timeoutMs, maxBytes, maxSide); });
EM_JS(void, lr_js_open, (const char* url, int len), { LR.open(UTF8ToString(url, len)); });
EM_JS(void, lr_js_quit, (), { LR.quit(); });
EM_JS(int, lr_js_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, lr_js_cursor, (int visible), { LR.cursor(visible != 0); });
EM_JS(void, lr_js_log, (int error, const char* line, int len),
      { (error ? console.error : console.info)(UTF8ToString(line, len)); });

namespace lr {

namespace {

int size(std::string_view s) { return static_cast<int>(s.size()); }

// Serves both key-down and key-up; the event type tells which. Returning EM_TRUE marks Escape as
// handled, which suppresses the browser's default action, while EM_FALSE leaves other keys to the
// page.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  if (std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
  static_cast<WebHost*>(self)->escape(type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

}  // namespace

WebHost::WebHost(SoftwareRenderer& software, WebGlRenderer* gl)
    : renderer_(software), gl_(gl), picture_(SoftwareRenderer::kDefaultWidth, SoftwareRenderer::kDefaultHeight) {
  lr_js_renderer(gl_ ? 1 : 0);
  // The browser callbacks keep `this` as a raw pointer, so the host must stay at one address until
  // the destructor unregisters them.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

bool WebHost::paused() const { return lr_js_paused() != 0; }

void WebHost::pointer(Vec2 design, bool down) {
  input_.pointer = design;
  input_.pointerDown = down;
  // Stays set after a release, so input() can still report a press that ended before the frame
  // began.
  pressed_ = pressed_ || down;
}

// A press and its release can both arrive between two frames (a quick tap, the back
// gesture): the press is then reported for one frame and the release in the next.
InputState WebHost::input() {
  InputState in = input_;
  in.pointerDown = in.pointerDown || pressed_;
  in.backDown = escapeDown_ || backPressed_;
  // Each latched press lasts for one call; a pointer or key still held keeps reporting through
  // input_ and escapeDown_. A second call in the same frame would miss a quick tap.
  pressed_ = backPressed_ = false;
  return in;
}

void WebHost::present(const DrawList& list) {
  const double start = emscripten_get_now();
  if (gl_) {
    gl_->render(list);
  } else {
    renderer_.render(list, picture_);
    // The pixels belong to picture_, which the next software render draws over, so the page has to
    // use them during the call.
    lr_js_blit(picture_.pixels.data(), picture_.width, picture_.height);
  }
  // Taken before the comparison and the reading ahead, so the reported time covers only drawing
  // the frame.
  const double ms = emscripten_get_now() - start;
  if (compare_) {
    compare_ = false;
    if (gl_) {
      const RgbaImage drawn = gl_->readBack();
      // Both buffers go to the page with one width and height, so the software picture takes the
      // size WebGL actually drew.
      if (picture_.width != drawn.width || picture_.height != drawn.height) picture_ = RgbaImage(drawn.width, drawn.height);
      gl_->pixelsBack();
      renderer_.textures().sameFrameNext();
      renderer_.render(list, picture_);
      gl_->letPixelsGo();
      lr_js_compared(drawn.pixels.data(), picture_.pixels.data(), picture_.width, picture_.height);
    } else {
      lr_js_compared(nullptr, picture_.pixels.data(), picture_.width, picture_.height);
    }
  }
  // A frame in which pictures were queued does no reading ahead; the work starts with the next one
  // presented.
  if (!queued_) getAhead();
  queued_ = false;
  lr_js_presented(ms);
}

void WebHost::preparePictures(const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (!p.empty() && std::find(ahead_.begin(), ahead_.end(), p) == ahead_.end()) ahead_.push_back(p);
  queued_ = queued_ || !paths.empty();
}

// Pictures still on their way stay queued, behind the others. A picture the store lets go
// at once (over its budget) is read again on use.
void WebHost::getAhead() {
  TextureStore& store = renderer_.textures();
  size_t bytes = kAheadBytes;
  // `n` is fixed at the queue's starting length, so a picture put back because it is still
  // arriving is not tried twice in one call. One that has no image and is not arriving is dropped.
  for (size_t n = ahead_.size(); n > 0 && bytes > 0; --n) {
    const TextureStore::Ahead a = store.ahead(ahead_.front());
    // The min keeps the unsigned budget from wrapping: with 1000 bytes left, a 4000-byte picture
    // brings it to 0. That picture is still read whole, so one larger than the budget cannot block
    // the queue.
    if (a.read && a.image) bytes -= std::min(bytes, a.image->pixels.size());
    if (a.image && gl_ && bytes > 0 && !gl_->uploadAhead(*a.image, bytes)) return;
    // Returning before pop_front keeps this picture at the front, so the next call resumes with
    // it. Without WebGL there is nothing to upload, and a picture that has been read leaves the
    // queue.
    if (a.image && gl_ && bytes == 0) return;  // the rest of it in the next frame
    if (!a.image && a.arriving) ahead_.push_back(ahead_.front());
    ahead_.pop_front();
  }
}

void WebHost::playSound(unsigned voice, std::string_view clip, bool loop, float volume) {
  lr_js_play(voice, clip.data(), size(clip), loop ? 1 : 0, volume);
}

void WebHost::stopSound(unsigned voice) { lr_js_stop(voice); }

void WebHost::setPrefs(const std::map<std::string, int, std::less<>>& values) { runPrefs_ = Prefs::serialize(values); }

FileRead WebHost::readPrefs() {
  // Once setPrefs() has been called, reads and writes stay in memory and the page's stored
  // preferences are left untouched.
  if (runPrefs_) return FileRead::of(*runPrefs_);
  char* text = lr_js_prefs_read();
  if (!text) return FileRead::none("no preferences stored");
  FileRead out = FileRead::of(text);
  std::free(text);
  return out;
}

bool WebHost::writePrefs(std::string_view contents) {
  if (!runPrefs_) return lr_js_prefs_write(contents.data(), size(contents)) != 0;
  runPrefs_ = std::string(contents);
  return true;
}

void WebHost::preserveCorruptPrefs() {
  if (!runPrefs_) lr_js_prefs_keep_corrupt();
}

// The desktop's limits and rules; the page's fetch keeps to them.
void WebHost::httpGet(uint64_t id, std::string_view url, HttpKind kind) {
  if (!isOpenableAddress(url)) {
    // The refusal is queued rather than returned, so the caller learns of it at the next poll
    // under the same id, as with a network failure.
    HttpReply& r = replies_.emplace_back();
    r.id = id;
    r.networkError = true;
    r.error = "not an http or https address: " + std::string(url);
    return;
  }
  const HttpLimits limits;
  const bool image = kind == HttpKind::Image;
  // The id crosses as a double, which holds whole numbers exactly up to 2^53; the page must hand
  // back the same value for the reply to match.
  lr_js_http_get(static_cast<double>(id), url.data(), size(url), image ? 1 : 0,
                 static_cast<double>(limits.totalTimeoutMs),
                 static_cast<double>(image ? limits.maxImageBytes : limits.maxTextBytes), limits.maxImageSide);
}

void WebHost::pollHttp(std::vector<HttpReply>& out) {
  for (HttpReply& r : replies_) out.push_back(std::move(r));
  replies_.clear();
}

void WebHost::openUrl(std::string_view url) {
  if (!isOpenableAddress(url)) {
    logError("openUrl: refused an address that is not http or https: " + std::string(url));
    return;
  }
  lr_js_open(url.data(), size(url));
}

void WebHost::quit() { lr_js_quit(); }

// navigator.onLine only tells online from offline, so a mobile connection is also reported as a
// local network.
Reachability WebHost::reachability() {
  return lr_js_online() ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

void WebHost::setCursorVisible(bool visible) { lr_js_cursor(visible ? 1 : 0); }

void WebHost::logInfo(std::string_view line) { lr_js_log(0, line.data(), size(line)); }

void WebHost::logError(std::string_view line) { lr_js_log(1, line.data(), size(line)); }

}  // namespace lr
