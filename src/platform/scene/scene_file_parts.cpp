// Scene files: the built-in parts of an object (sprite, UI image, text, audio, particles,
// sprite animator, collider), each read from its own JSON object and checked.
#include "platform/scene/scene_parse.h"

namespace lr {

// Looks up collection and sprite by name; the messages name what is missing.
const SpriteCollection& SceneLoader::Parser::needCollection(const Node& n) const {
  // Finds what collectionsByName holds so far, so the collections must be read before any part
  // that uses them. The reference may be kept by a part because collections do not move.
  const std::string name = n.need("collection", toName);
  auto it = collectionsByName.find(name);
  if (it == collectionsByName.end()) n.fail("collection", "no collection named " + inQuotes(name));
  return *it->second;
}

int SceneLoader::Parser::needSprite(const Node& n, const SpriteCollection& c) {
  const std::string name = n.need("sprite", toName);
  const int id = c.find(name);
  if (id < 0) n.fail("sprite", "no sprite named " + inQuotes(name) + " in collection " + inQuotes(c.name));
  return id;
}

// What both button kinds call on a click: a method by name and, when given, a text argument.
void SceneLoader::Parser::parseClick(const Node& b, ClickBinding& click) {
  click.method = b.need("method", toName);
  // Presence decides, not content: "argument": "" still counts as an argument, and checkCall then
  // wants a method that takes a text.
  click.hasArgument = b.find("argument") != nullptr;
  click.argument = b.get("argument", std::string(), toString);
}

// Each optional key passes the field's present value as its fallback, so a key left out keeps the
// initial value the part's own type gives it. The other part readers follow the same pattern.
std::unique_ptr<SpriteRenderer> SceneLoader::Parser::parseSprite(const json& j, const Where& where) const {
  const Node n(file, j, where, {"collection", "sprite", "color", "order", "flipX", "enabled"});
  auto s = std::make_unique<SpriteRenderer>();
  s->collection = &needCollection(n);
  // Needs the collection set on the line before, as the sprite name is looked up in it and stored
  // as an index.
  s->spriteId = needSprite(n, *s->collection);
  s->color = n.get("color", s->color, toColor);
  s->sortingOrder = n.get("order", s->sortingOrder, toInt);
  s->flipX = n.get("flipX", s->flipX, toBool);
  s->enabled = n.get("enabled", s->enabled, toBool);
  return s;
}

std::unique_ptr<UiImage> SceneLoader::Parser::parseImage(const json& j, const Where& where) const {
  const Node n(file, j, where, {"collection", "sprite", "color", "enabled", "fill", "fillMethod", "order", "size"});
  auto im = std::make_unique<UiImage>();
  // Either key makes both required: with just one of them, needCollection or needSprite reports
  // the other as missing. With neither, the image is left without a picture.
  if (n.find("collection") || n.find("sprite")) {
    im->collection = &needCollection(n);
    im->spriteId = needSprite(n, *im->collection);
  }
  im->color = n.get("color", im->color, toColor);
  im->enabled_ = n.get("enabled", im->enabled_, toBool);
  im->fill_ = n.get("fill", im->fill_, toUnit);
  // The index of the name in kFillMethods is cast straight to the enum, "vertical" giving 1, so
  // the enumerators must keep the order of that array.
  if (const json* v = n.find("fillMethod"))
    im->fillMethod = static_cast<FillMethod>(n.convert("fillMethod", *v, choice(kFillMethods)));
  im->sortingOrder = n.get("order", im->sortingOrder, toInt);
  im->size = n.get("size", im->size, toVec2);
  return im;
}

std::unique_ptr<TextMesh> SceneLoader::Parser::parseText(const json& j, const Where& where) const {
  const Node n(file, j, where, {"text", "size", "color", "align", "order"});
  auto t = std::make_unique<TextMesh>();
  t->text_ = n.get("text", t->text_, toString);
  t->size = n.get("size", t->size, toNonNegative);
  t->color = n.get("color", t->color, toColor);
  // choice gives an index, which is turned back into the matching entry of kAligns, so a value
  // from the file is one of those names.
  if (const json* v = n.find("align")) t->align = kAligns[n.convert("align", *v, choice(kAligns))];
  t->sortingOrder = n.get("order", t->sortingOrder, toInt);
  return t;
}

std::unique_ptr<AudioSource> SceneLoader::Parser::parseAudio(const json& j, const Where& where) const {
  const Node n(file, j, where, {"clip", "length", "loop", "volume", "playOnAwake"});
  auto a = std::make_unique<AudioSource>();
  a->clip = n.need("clip", toName);
  a->length = n.get("length", a->length, toNonNegative);
  a->loop = n.get("loop", a->loop, toBool);
  a->volume = n.get("volume", a->volume, toUnit);
  a->playOnAwake = n.get("playOnAwake", a->playOnAwake, toBool);
  return a;
}

std::unique_ptr<ParticleSystem> SceneLoader::Parser::parseParticles(const json& j, const Where& where) const {
  const Node n(file, j, where,
               {"preset", "burst", "rate", "duration", "loop", "lifetime", "speed", "spread", "direction",
                "gravity", "size", "colors", "image", "spin", "order", "playOnAwake"});
  auto p = std::make_unique<ParticleSystem>();
  p->preset = n.get("preset", p->preset, toString);
  p->burst = n.get("burst", p->burst, toCount);
  p->rate = n.get("rate", p->rate, toNonNegative);
  p->duration = n.get("duration", p->duration, toNonNegative);
  p->loop = n.get("loop", p->loop, toBool);
  // Must be above 0, whereas duration, rate and size may be 0. The speed, spread, direction and
  // gravity below may also be negative.
  p->lifetime = n.get("lifetime", p->lifetime, toPositive);
  p->speed = n.get("speed", p->speed, toFloat);
  p->spread = n.get("spread", p->spread, toFloat);
  p->direction = n.get("direction", p->direction, toFloat);
  p->gravity = n.get("gravity", p->gravity, toFloat);
  p->size = n.get("size", p->size, toNonNegative);
  // Leaving the key out keeps the initial colours, but a list that is given must hold at least
  // one. A bad entry is reported with its index, as in "item 1: ...".
  p->colors = n.get("colors", p->colors, listOf(toColor, 1));
  p->image = n.get("image", p->image, toString);
  p->spin = n.get("spin", p->spin, toNonNegative);
  p->sortingOrder = n.get("order", p->sortingOrder, toInt);
  p->playOnAwake = n.get("playOnAwake", p->playOnAwake, toBool);
  return p;
}

// The object's sprite must be read before its animator: frame names are looked up in that sprite's
// collection.
std::unique_ptr<SpriteAnimator> SceneLoader::Parser::parseAnimator(const json& j, const Where& where,
                                                                 const SpriteRenderer* sprite) const {
  const Node n(file, j, where, {"clips", "default", "playOnStart"});
  // Checked before any clip is read, because the frame loop dereferences sprite. Its collection
  // needs no test, as parseSprite sets it or throws.
  if (!sprite) n.fail("needs a sprite on the same object");
  auto a = std::make_unique<SpriteAnimator>();
  // Clips are keyed by name, so no two share one, and they are stored in name order, not in file
  // order. need returns a pointer into the document, which keeps items() valid for the whole loop.
  for (const auto& [name, cj] : n.need("clips", toTable)->items()) {
    const Node c(file, cj, where + " clip " + inQuotes(name), {"frames", "fps", "loop"});
    SpriteClip clip;
    clip.name = name;
    clip.frames = c.need("frames", listOf(toName, 1));
    // Checks every frame name at load time; the clip keeps the names, not the sprite indices.
    for (size_t i = 0; i < clip.frames.size(); ++i)
      if (sprite->collection->find(clip.frames[i]) < 0)
        c.fail("frames", "item " + std::to_string(i) + ": no sprite named " + inQuotes(clip.frames[i]) +
                             " in collection " + inQuotes(sprite->collection->name));
    clip.fps = c.get("fps", clip.fps, toPositive);
    clip.loop = c.get("loop", clip.loop, toBool);
    a->clips.push_back(std::move(clip));
  }
  a->defaultClip = n.get("default", a->defaultClip, toString);
  // An empty name means no default clip and skips the lookup. This has to follow the loop above,
  // which fills the clips it searches.
  if (!a->defaultClip.empty()) {
    bool found = false;
    for (const SpriteClip& c : a->clips) found = found || c.name == a->defaultClip;
    if (!found) n.fail("default", "no clip named " + inQuotes(a->defaultClip));
  }
  a->playOnStart = n.get("playOnStart", a->playOnStart, toBool);
  // Tests the resulting values, not the keys, so the rule also holds when playOnStart was left out
  // and keeps its initial value.
  if (a->playOnStart && a->defaultClip.empty()) n.fail("playOnStart", "needs a default clip");
  return a;
}

// Sized like the object's picture: its sprite, else its UI image.
void SceneLoader::Parser::fitCollider(BoxCollider& c, const ObjectDesc& d) {
  // Reads d.sprite and d.image, so both must be in place before the collider is fitted. A sprite
  // without a definition falls through to the image.
  const SpriteDef* def = d.sprite ? d.sprite->def() : nullptr;
  // The index is tested for being negative before the cast to size_t, which would turn -1 into a
  // huge index.
  if (!def && d.image && d.image->collection && d.image->spriteId >= 0)
    def = &d.image->collection->sprites[static_cast<size_t>(d.image->spriteId)];
  if (def) {
    // For a 2 by 4 sprite with its pivot at (0.5, 0), the offset below is ((0.5 - 0.5) * 2, (0.5 -
    // 0) * 4) = (0, 2).
    c.size = def->size;
    // The picture's centre, away from the object's position when the pivot is not central.
    c.offset = {(0.5f - def->pivot.x) * def->size.x, (0.5f - def->pivot.y) * def->size.y};
  } else if (d.image) {
    // An image without a sprite lends its own size and leaves the offset as it was. With neither
    // sprite nor image, the collider keeps its initial size.
    c.size = d.image->size;
  }
}

std::unique_ptr<BoxCollider> SceneLoader::Parser::parseCollider(const json& j, const Where& where, const ObjectDesc& d) const {
  const Node n(file, j, where, {"size", "offset", "trigger", "enabled", "press"});
  auto c = std::make_unique<BoxCollider>();
  // Fitted first so that the fitted values serve as fallbacks below: a file that gives only "size"
  // keeps the offset derived from the picture, and one that gives only "offset" keeps the fitted
  // size.
  fitCollider(*c, d);
  c->size = n.get("size", c->size, toVec2);
  c->offset = n.get("offset", c->offset, toVec2);
  c->isTrigger = n.get("trigger", c->isTrigger, toBool);
  c->enabled = n.get("enabled", c->enabled, toBool);
  c->press = n.get("press", c->press, toSize);
  return c;
}

}  // namespace lr
