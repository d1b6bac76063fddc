// Draws a DrawList into an RGBA8 picture with no graphics device: the headless runner's
// screenshots, and the picture a desktop window uploads each frame. The camera's world
// rectangle (16:10) fills the picture, letterboxed when the picture's aspect differs.
// Sampling is nearest-texel and all arithmetic is in floats, so the same list gives the
// same pixels on every run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/glyph_source.h"
#include "platform/render/rgba_image.h"
#include "platform/render/texture_store.h"

namespace lr {

struct RendererSettings {
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  GlyphOpener glyphs;  // the host layer's text source; without one no text is drawn
  Color letterbox{0, 0, 0, 1};  // the bars outside the camera's picture
  // Threads that draw a frame, each a band of rows; the picture is the same for any number.
  int threads = defaultThreads();
  static int defaultThreads();
};

class SoftwareRenderer {
 public:
  using ErrorLog = std::function<void(std::string_view)>;
  static constexpr int kDefaultWidth = 1024, kDefaultHeight = 640;

  // A font that cannot be opened is reported to `error` once; text is then not drawn.
  explicit SoftwareRenderer(TextureStore& textures, RendererSettings settings = {}, ErrorLog error = {});
  ~SoftwareRenderer();
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  // Draws at the size of `target`; an empty target is first made kDefaultWidth x kDefaultHeight.
  // Items are drawn in list order (the runtime has sorted them), each blended over the last.
  void render(const DrawList& list, RgbaImage& target);
  TextureStore& textures() { return textures_; }

 private:
  struct Text;  // the glyph source and the cache of rendered lines
  // A band of rows drawn by one thread, with its own scratch.
  struct Band {
    int y0 = 0, y1 = 0;
    std::vector<int> columns;  // texel columns of the quad being drawn
  };
  // What an item shows, looked up before the bands are drawn.
  struct Resolved {
    bool shown = false;
    const RgbaImage* texture = nullptr;
    const TextLine* line = nullptr;
  };
  void drawItem(const DrawItem& item, const RgbaImage* texture, RgbaImage& target, Band& band) const;
  void drawText(const DrawItem& item, const TextLine& line, RgbaImage& target, Band& band) const;

  TextureStore& textures_;
  RendererSettings settings_;
  ErrorLog error_;
  std::unique_ptr<Text> text_;
  std::vector<Band> bands_;         // kept between frames, with their scratch
  std::vector<Resolved> resolved_;  // per item of the list being drawn
  // Per-render mapping from world units to pixels (y down) and the camera's pixel rectangle.
  struct View {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float sx = 1, sy = 1, ox = 0, oy = 0;
    Vec2 point(Vec2 w) const { return {ox + w.x * sx, oy - w.y * sy}; }
    Vec2 dir(Vec2 d) const { return {d.x * sx, -d.y * sy}; }
  } view_;
};

}  // namespace lr
