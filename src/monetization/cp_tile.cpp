#include "monetization/cp_tile.h"

#include "monetization/ad_handler.h"
#include "monetization/cp_manager.h"
#include "platform/core/in_quotes.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"

namespace lr::game {

const ClassInfo& LoadCp::info() {
  static const ClassInfo ci = ClassBuilder<LoadCp>("LoadCp")
                                  .field("CpID", &LoadCp::CpID)
                                  .field("YourRawImage", &LoadCp::YourRawImage)
                                  .method("OpenLink", &LoadCp::OpenLink)
                                  .build();
  return ci;
}

Links* LoadCp::entry() {
  const std::string tile = "LoadCp on " + inQuotes(gameObject().name()) + ": ";
  if (!cpManager::instance) {
    rt().error(tile + "no cross-promotion manager (cpManager) is registered");
    return nullptr;
  }
  std::vector<Links>& links = cpManager::instance->_links;
  if (CpID < 0 || static_cast<size_t>(CpID) >= links.size()) {
    rt().error(tile + "CpID " + std::to_string(CpID) + " is not an entry of the list (" +
               std::to_string(links.size()) + " entries)");
    return nullptr;
  }
  return &links[static_cast<size_t>(CpID)];
}

void LoadCp::show(std::shared_ptr<const CpImage> image) {
  GameObject& raw = get(YourRawImage);
  raw.mustImage().textureId = image->textureId;
  shown_ = std::move(image);  // the picture it replaces goes from the store if nothing else holds it
  raw.mustImage().setEnabled(true);
  raw.mustButton().setInteractable(true);
  raw.childAt(0).SetActive(true);
}

void LoadCp::start() {
  if (rt().prefs().GetInt(GameConstants::removeAds, 0) == 1) gameObject().SetActive(false);
  get(YourRawImage).mustImage().setEnabled(false);
  const Links* e = entry();
  if (!e) {
    gameObject().SetActive(false);
    return;
  }
  if (e->CpTexture)
    show(e->CpTexture);
  else
    StartCoroutine(GetTextureOnline(), "GetTextureOnline");
  // Entries from the scene always hold a link text, which the manager's GetText replaces.
  if (!e->Link) StartCoroutine(GetTextOnline(), "GetTextOnline");
}

Routine LoadCp::GetTextureOnline() {
  const Links* first = entry();
  if (!first) co_return;
  HttpRequest req = rt().http().GetTexture(first->ImageUrl);
  co_await req;
  if (!req.response().succeeded()) co_return;
  // Later tiles of the entry show it at once; of two downloads, the last to finish stays.
  Links* e = entry();
  if (!e) co_return;
  e->CpTexture = keepImage(rt(), req);
  show(e->CpTexture);
}

Routine LoadCp::GetTextOnline() {
  const Links* first = entry();
  if (!first) co_return;
  HttpRequest req = rt().http().GetText(first->TextUrl);
  co_await req;
  if (!req.response().succeeded()) co_return;
  Links* e = entry();
  if (!e) co_return;
  e->Link = keepText(rt(), req);
}

// The link is read from the shared entry at the tap, so one the manager filled later counts.
void LoadCp::OpenLink() {
  const Links* e = entry();
  if (!e) return;
  const std::string link = e->Link.value_or("");
  rt().info("link is " + link);
  rt().OpenURL(link);
}

}  // namespace lr::game
