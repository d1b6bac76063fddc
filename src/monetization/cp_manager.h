// Cross-promotion: the list of promoted apps on a persistent manager, which downloads each
// entry's status, picture and link once per process and keeps them for every tile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/field_codec.h"
#include "platform/scene/routine.h"

namespace lr {
class HttpRequest;
class Runtime;
}  // namespace lr

namespace lr::game {

// A downloaded picture, kept by the renderer's store under `textureId`. Its entry and each
// tile that shows it hold it; the last to let go (a picture replaced, a tile gone) drops it
// from the store. The runtime outlives every component, so a plain pointer to it is safe.
class CpImage {
 public:
  CpImage(Runtime& rt, unsigned id) : textureId(id), rt_(&rt) {}
  ~CpImage();
  CpImage(const CpImage&) = delete;
  CpImage& operator=(const CpImage&) = delete;
  const unsigned textureId;

 private:
  Runtime* rt_;
};
using CpImageRef = std::shared_ptr<const CpImage>;

// One promoted app, set up in the scene.
struct Links {
  std::string name;  // a label; nothing reads it
  std::string TextUrl;
  std::string statusUrl;
  std::string ImageUrl;
  std::optional<std::string> Link;  // the address a tap opens; entries from the scene always hold a text
  std::string shouldShow;           // body of statusUrl's answer; nothing reads it
  CpImageRef CpTexture;
};

// The picture of a finished image request, handed to the renderer (its pixels move there).
CpImageRef keepImage(Runtime& rt, HttpRequest& req);
// The text of a finished text request, logged as it is used: without the ASCII whitespace at
// either end that an editor leaves (a last newline would make a link no address).
std::string keepText(Runtime& rt, HttpRequest& req);

class cpManager : public Behaviour {
  LR_COMPONENT(cpManager)
 public:
  static inline cpManager* instance = nullptr;
  std::vector<Links> _links;

  void awake() override;
  void start() override;
  void onDestroy() override;
  void loadScene(std::string_view sceneToLoad);

  Routine GetShowStatus();
  Routine GetTexture();
  Routine GetText();
};

}  // namespace lr::game

namespace lr {

// A scene entry: {"name", "TextUrl", "statusUrl", "ImageUrl", "Link", "shouldShow"}, all
// texts, any of them left out as the empty text.
template <>
struct FieldCodec<game::Links> {
  static constexpr const char* type = "Links";
  static void load(game::Links& out, const nlohmann::json& j, FieldContext& ctx);
};

}  // namespace lr
