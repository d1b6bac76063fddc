// Downloaded texts: any bytes as the answer to the cross-promotion's link and status
// requests, in a scene with the manager and one tile, then a tap on the tile. The texts
// land in the entry and the log as they came; the trace stays one JSON object a line; the
// tap opens the text only when it is a plain http or https address (the host hands it to a
// browser, so no space, quote or control byte may reach it) and otherwise opens nothing.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "game/register.h"
#include "hosts/headless/headless_host.h"
#include "hosts/native/png_io.h"
#include "monetization/cp_manager.h"
#include "monetization/register_monetization.h"
#include "platform/render/texture_store.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"

using namespace lr;

namespace {

constexpr const char* kLinkUrl = "http://cp.test/link.txt";
constexpr const char* kStatusUrl = "http://cp.test/status.txt";
constexpr const char* kImageUrl = "http://cp.test/tile.png";

const ClassRegistry& classes() {
  static const ClassRegistry r = [] {
    ClassRegistry c;
    game::registerMonetizationClasses(c);
    return c;
  }();
  return r;
}

// The manager with one entry and a tile of it whose image carries the button.
const std::string& scenePath() {
  static const std::string path = [] {
    const nlohmann::json entry = {{"name", "app"}, {"TextUrl", kLinkUrl}, {"statusUrl", kStatusUrl}, {"ImageUrl", kImageUrl}};
    const nlohmann::json manager = {{"name", "cp"},
                                    {"persistent", true},
                                    {"components", {{{"class", "cpManager"}, {"fields", {{"_links", {entry}}}}}}}};
    const nlohmann::json raw = {{"name", "raw"},
                                {"image", {{"size", {1.2, 1.2}}}},
                                {"button", {{"target", "tile"}, {"method", "OpenLink"}, {"interactable", false}}},
                                {"children", {{{"name", "badge"}, {"active", false}}}}};
    const nlohmann::json tile = {
        {"name", "tile"},
        {"components", {{{"class", "LoadCp"}, {"fields", {{"CpID", 0}, {"YourRawImage", "raw"}}}}}},
        {"children", {raw}}};
    const nlohmann::json scene = {{"name", "cp"}, {"objects", {manager, tile}}};
    return fuzz::writeScratch("cp.json", scene.dump());
  }();
  return path;
}

HttpReply answer(std::string_view body) {
  HttpReply r;
  r.status = 200;
  r.body = std::string(body);
  return r;
}

HttpReply picture() {
  HttpReply r;
  r.status = 200;
  r.width = 1;
  r.height = 1;
  r.rgba = {255, 255, 255, 255};
  return r;
}

bool validUtf8(std::string_view s) {
  try {
    (void)nlohmann::json(std::string(s)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// What a browser may be handed, checked on its own terms: a web scheme, a host, and none of
// the bytes that would split or quote the address.
bool plainWebAddress(std::string_view url) {
  std::string head;
  for (char c : url.substr(0, 8)) head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest = head.starts_with("https://") ? 8 : head.starts_with("http://") ? 7 : 0;
  if (rest == 0 || rest >= url.size() || url[rest] == '/') return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`') return false;
  }
  return true;
}

GameObject& find(Runtime& rt, std::string_view name) {
  GameObject* found = nullptr;
  rt.forEachObject([&](GameObject& o) {
    if (!found && o.name() == name) found = &o;
  });
  if (!found) fuzz::failCheck("the scene lost an object:", name);
  return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answered(reinterpret_cast<const char*>(data), size);
  // The game uses a downloaded text without the ASCII whitespace at its ends.
  std::string_view body = answered;
  while (!body.empty() && std::strchr(" \t\n\v\f\r", body.front()) && body.front()) body.remove_prefix(1);
  while (!body.empty() && std::strchr(" \t\n\v\f\r", body.back()) && body.back()) body.remove_suffix(1);
  HeadlessHost host;
  host.setEchoErrors(false);
  host.respond(kLinkUrl, answer(answered));
  host.respond(kStatusUrl, answer(answered));
  host.respond(kImageUrl, picture());
  TextureStore textures{readPng};
  std::vector<std::string> trace;
  {
    RuntimeConfig config;
    config.familyMode = false;  // the tap opens the link at once; the parental gate has its own tests
    Runtime rt(host, classes(), config);
    rt.setTextureStore(&textures);
    rt.trace().setSink([&](std::string_view line) { trace.emplace_back(line); });
    rt.setBuildScenes({{"cp", scenePath()}});
    rt.LoadScene(0);
    for (int i = 0; i < 6; ++i) rt.step(1.0f / 60);
    if (rt.http().inFlight() != 0) fuzz::failCheck("canned answers still in flight after six frames");

    const game::Links& e = game::cpManager::instance->_links.at(0);
    if (e.Link != std::string(body) || e.shouldShow != body) fuzz::failCheck("the entry does not hold the texts");

    // A tap on the tile, as a player makes it.
    GameObject& raw = find(rt, "raw");
    if (!raw.button->interactable()) fuzz::failCheck("the tile did not become a button");
    const Vec3 s = rt.camera().WorldToScreenPoint(raw.position());
    host.inputState().pointer = {s.x, s.y};
    host.inputState().pointerDown = true;
    rt.step(1.0f / 60);
    host.inputState().pointerDown = false;
    rt.step(1.0f / 60);
  }

  int logged = 0;
  for (const std::string& line : host.infoLines()) logged += line == body;
  if (logged != 2) fuzz::failCheck("the texts were not logged once each");
  bool tapped = false;
  for (const std::string& line : host.infoLines()) tapped = tapped || line == "link is " + std::string(body);
  if (!tapped) fuzz::failCheck("the tap did not reach OpenLink");

  const std::vector<std::string>& opened = host.openedUrls();
  for (const std::string& url : opened)
    if (!plainWebAddress(url)) fuzz::failCheck("an address handed to the browser that is not plain http(s):", url);
  if (opened.size() != (plainWebAddress(body) ? 1u : 0u)) fuzz::failCheck("the tap opened the wrong number of addresses");

  const bool utf8 = validUtf8(answered);
  int tracedLogs = 0;
  for (const std::string& line : trace) {
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& ex) {
      fuzz::failCheck("a trace line that is not JSON:", ex.what());
    }
    if (!j.is_object() || !j.contains("ev")) fuzz::failCheck("a trace line without its event", line);
    if (utf8 && j["ev"] == "log" && j["text"] == std::string(body)) ++tracedLogs;
  }
  if (utf8 && tracedLogs != 2) fuzz::failCheck("the trace does not carry the texts as they were used");
  return 0;
}
