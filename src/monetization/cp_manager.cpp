/*
 * Loads the promoted apps from scene data and fills in their status, picture and link by download.
 * start() launches three independent routines over the shared _links, each awaiting one request
 * before it begins the next, so the results of different kinds arrive in no fixed order. Tiles
 * read the same entries through cpManager::instance, and keepImage and keepText serve them for
 * their own downloads too.
 */
#include "monetization/cp_manager.h"

#include "platform/core/in_quotes.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"

namespace lr {

void FieldCodec<game::Links>::load(game::Links& out, const nlohmann::json& j, FieldContext& ctx) {
  if (!j.is_object()) throw FieldError{"expected an entry {\"name\", \"TextUrl\", \"statusUrl\", \"ImageUrl\", ...}"};
  // Starting from a blank entry makes every key that is left out an empty text, whatever `out`
  // held before.
  out = game::Links{};
  // Link must hold a text even when its key is absent: LoadCp::start downloads the link itself
  // when the optional is empty.
  out.Link.emplace();
  for (const auto& [key, value] : j.items()) {
    std::string* field = key == "name"         ? &out.name
                         : key == "TextUrl"    ? &out.TextUrl
                         : key == "statusUrl"  ? &out.statusUrl
                         : key == "ImageUrl"   ? &out.ImageUrl
                         : key == "Link"       ? &*out.Link
                         : key == "shouldShow" ? &out.shouldShow
                                               : nullptr;
    if (!field)
      throw FieldError{"unknown key " + inQuotes(key) + " (expected name, TextUrl, statusUrl, ImageUrl, Link, shouldShow)"};
    try {
      FieldCodec<std::string>::load(*field, value, ctx);
    } catch (FieldError& e) {
      // The key is put in front, so that the message tells which text of the entry was wrong.
      throw FieldError{key + ": " + e.message};
    }
  }
}

}  // namespace lr

namespace lr::game {

const ClassInfo& cpManager::info() {
  static const ClassInfo ci = ClassBuilder<cpManager>("cpManager")
                                  .field("_links", &cpManager::_links)
                                  .method("loadScene", &cpManager::loadScene)
                                  .build();
  return ci;
}

CpImage::~CpImage() { rt_->dropTexture(textureId); }

CpImageRef keepImage(Runtime& rt, HttpRequest& req) {
  HttpResponse& r = *req.shared();
  // The pixels are moved out, so the request's response no longer holds them afterwards.
  return std::make_shared<const CpImage>(rt, rt.addTexture(r.width, r.height, std::move(r.rgba)));
}

std::string keepText(Runtime& rt, HttpRequest& req) {
  std::string_view text = req.response().body;
  const char* ws = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(ws);
  // An all-whitespace body is handled apart, because `first` is then npos and no valid start for
  // substr. Otherwise " ab\n" has first 1 and last 2, giving length 2 and "ab".
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first, text.find_last_not_of(ws) - first + 1);
  rt.info(text);
  return std::string(text);
}

void cpManager::awake() {
  if (!instance)
    instance = this;
  else
    rt().Destroy(gameObject());
  rt().DontDestroyOnLoad(gameObject());
}

void cpManager::onDestroy() {
  // A duplicate destroyed by awake() must not clear the registration of the manager that stays.
  if (instance == this) instance = nullptr;
}

void cpManager::start() {
  StartCoroutine(GetShowStatus(), "GetShowStatus");
  StartCoroutine(GetTexture(), "GetTexture");
  StartCoroutine(GetText(), "GetText");
}

void cpManager::loadScene(std::string_view sceneToLoad) { rt().LoadScene(sceneToLoad); }

// Each routine handles one entry at a time; a failed download stores and logs nothing.

Routine cpManager::GetShowStatus() {
  for (size_t i = 0; i < _links.size(); ++i) {
    HttpRequest req = rt().http().GetText(_links[i].statusUrl);
    co_await req;
    // A failed entry keeps the value it had, and the loop goes on with the next one.
    if (!req.response().succeeded()) continue;
    _links[i].shouldShow = keepText(rt(), req);
  }
}

Routine cpManager::GetTexture() {
  for (size_t i = 0; i < _links.size(); ++i) {
    HttpRequest req = rt().http().GetTexture(_links[i].ImageUrl);
    co_await req;
    if (!req.response().succeeded()) continue;
    _links[i].CpTexture = keepImage(rt(), req);
  }
}

Routine cpManager::GetText() {
  for (size_t i = 0; i < _links.size(); ++i) {
    HttpRequest req = rt().http().GetText(_links[i].TextUrl);
    co_await req;
    if (!req.response().succeeded()) continue;
    _links[i].Link = keepText(rt(), req);
  }
}

}  // namespace lr::game
