/*
 * Resolves sprite names to places in a collection and turns the chosen sprite into a draw item. A
 * renderer stores just the id, and def() checks it against the collection on each use, so a bad id
 * draws nothing and has an empty name. Sprite and colour setters also write to the trace when the
 * owner has a runtime.
 */
#include "platform/sprite/sprite.h"

#include <algorithm>

#include "platform/core/lookup_error.h"
#include "platform/scene/runtime.h"

namespace lr {

int SpriteCollection::find(std::string_view spriteName) const {
  // A count mismatch means sprites were added or removed since indexing, and the scan takes over.
  // Renaming or reordering keeps the count, so indexNames must run again after it.
  if (byName_.size() == sprites.size() && !sprites.empty()) {
    auto it = std::lower_bound(byName_.begin(), byName_.end(), spriteName,
                               [this](int i, std::string_view n) { return sprites[static_cast<size_t>(i)].name < n; });
    // lower_bound stops at the first name not less than the wanted one, which may be a different
    // name. For sprites b, a, b the index is 1, 0, 2, and looking up b gives 0.
    return it != byName_.end() && sprites[static_cast<size_t>(*it)].name == spriteName ? *it : -1;
  }
  for (size_t i = 0; i < sprites.size(); ++i)
    if (sprites[i].name == spriteName) return static_cast<int>(i);
  return -1;
}

void SpriteCollection::indexNames() {
  byName_.resize(sprites.size());
  for (size_t i = 0; i < sprites.size(); ++i) byName_[i] = static_cast<int>(i);
  // Stable, so of two sprites of one name the first is found, as by the scan.
  std::stable_sort(byName_.begin(), byName_.end(), [this](int a, int b) {
    return sprites[static_cast<size_t>(a)].name < sprites[static_cast<size_t>(b)].name;
  });
}

const SpriteDef* SpriteRenderer::def() const {
  if (!collection || spriteId < 0 || spriteId >= static_cast<int>(collection->sprites.size())) return nullptr;
  return &collection->sprites[spriteId];
}

std::string_view SpriteRenderer::spriteName() const {
  const SpriteDef* d = def();
  return d ? std::string_view(d->name) : std::string_view();
}

int SpriteRenderer::getSpriteIdByName(std::string_view name) const {
  const int id = collection ? collection->find(name) : -1;
  if (id < 0)
    throw LookupError("sprite", std::string(name) + " in collection " + (collection ? collection->name : "(none)"));
  return id;
}

void SpriteRenderer::setSprite(std::string_view name) { setSprite(getSpriteIdByName(name)); }

void SpriteRenderer::setSprite(int id) {
  // Stored unchecked; an id outside the collection is traced with an empty name.
  spriteId = id;
  if (owner && owner->hasRuntime())
    owner->runtime().trace().event("sprite").str("object", owner->name()).str("sprite", spriteName());
}

void SpriteRenderer::setColor(Color c) {
  color = c;
  if (owner && owner->hasRuntime()) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    owner->runtime().trace().event("tint").str("object", owner->name()).vec("color", v, 4);
  }
}

void SpriteRenderer::setSortingOrder(int order) { sortingOrder = order; }

void SpriteRenderer::drawItems(const GameObject& obj, const Affine2& world, std::vector<DrawItem>& out) const {
  if (!enabled) return;
  const SpriteDef* d = def();
  if (!d) return;
  DrawItem it;
  it.kind = DrawKind::Sprite;
  placeQuad(it, world, d->size, d->pivot, obj.order());
  it.tint = color;
  // A pointer into the collection, which must outlive the draw list.
  it.image = &d->image;
  it.shapeColor = d->color;
  it.shape = static_cast<uint8_t>(d->shape);
  it.sortingOrder = sortingOrder;
  it.flipX = flipX;
  if (obj.material) {
    it.uvOffset = obj.material->offset;
    it.uvTiling = obj.material->tiling;
    // A material texture replaces just the picture; size, pivot, shape and fill colour still come
    // from the sprite.
    if (!obj.material->texture.empty()) it.image = &obj.material->texture;
  }
  out.push_back(it);
}

// Goes through setColor, so each call is traced as a tint and overwrites any earlier colour.
void setAlpha(GameObject& o, float a) { o.mustSprite().setColor({1, 1, 1, a}); }
float alpha(GameObject& o) { return o.mustSprite().color.a; }

}  // namespace lr
