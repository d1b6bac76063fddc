// Draws a DrawList on the page's canvas with WebGL, as the software renderer draws it into a
// picture: items in list order, the camera's 16:10 rectangle filling the canvas, nearest
// texels with offset, tiling and flip, tint, straight alpha blended source over, fill amounts
// and their three methods, the flat shapes, soft particle dots and text lines from the glyph
// source. The per-pixel rules run in two small shaders, one for pictures shown whole (most of
// the screen) and one with every rule; quads go to the GPU in one buffer per frame and one
// draw per run of items sharing a texture and shader. Pictures are uploaded once from the
// texture store's pixels (ahead of need a band of rows at a time, or on first draw), which the
// store then lets go, and freed when the store lets the picture go. When the browser takes the
// WebGL context away (a phone's GPU reset, a tab long in the background) nothing is drawn
// until it is given back; then the shaders, buffers and pictures are made again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/glyph_source.h"
#include "platform/render/rgba_image.h"
#include "platform/render/texture_store.h"

namespace lr {

class WebGlRenderer {
 public:
  using ErrorLog = std::function<void(std::string_view)>;

  // Null when the canvas (a CSS selector) gives no WebGL context or the shader does not build;
  // `error` is told why.
  static std::unique_ptr<WebGlRenderer> create(const char* canvas, TextureStore& textures, ErrorLog error);
  ~WebGlRenderer();
  WebGlRenderer(const WebGlRenderer&) = delete;
  WebGlRenderer& operator=(const WebGlRenderer&) = delete;

  // Off: every quad goes through the general rules, pictures shown whole too (slower; lets a
  // check compare those rules with the software renderer on any screen).
  void setPlainPictures(bool on) { plainPictures_ = on; }

  void render(const DrawList& list);
  // Uploads rows of a picture ahead of its first draw, while `bytes` (of pixels) lasts and at
  // least one row, taking them off `bytes`; true once it is all on the GPU (or never will be:
  // over the texture size, or no context). A picture drawn before then has the rest
  // uploaded at once.
  bool uploadAhead(const RgbaImage& image, size_t& bytes);
  // The pictures on the GPU get their pixels back in the texture store, and let them go
  // again, around a frame that the software renderer draws too.
  void pixelsBack();
  void letPixelsGo();
  // The canvas's pixels as the last render left them (rows top to bottom); only until the
  // browser shows the frame, so right after render.
  RgbaImage readBack() const;

 private:
  struct Vertex {
    float x, y;        // pixels, y down
    float u, v;        // the unit square
    float s, t;        // texture coordinates, repeating
    float r, g, b, a;  // tint, or the shape's colour times the tint
    float mode, fill, method, ru, rv;
  };
  // What the shader does with a quad's pixels, the same for all four corners.
  struct Style {
    int program = 1;  // 0: a plain picture, 1: the general rules
    Color color;
    float mode = 0;  // kPicture ... kDot
    float fill = 1, method = 0;
    float ru = 0, rv = 0;           // corner radius of a round rect, in u and v
    Vec2 st0{0, 0}, stU{1, 0}, stV{0, 1};  // texture coordinates at (0,0), per u, per v
  };
  struct Batch {
    int program = 1;
    unsigned texture = 0;  // 0 until a picture joins: flat shapes draw with any
    int width = 1, height = 1;
    int firstQuad = 0, quads = 0;
  };
  struct Line {
    TextLine line;
    unsigned texture = 0;
  };

  WebGlRenderer(TextureStore& textures, ErrorLog error);
  bool init(const char* canvas);
  // Shaders, buffers and state on the current context; false (and `error` told) if the
  // shaders do not build.
  bool setUp();
  // Forgets every GL object made so far; `deleted`: delete them too (not after a lost context).
  void dropObjects(bool deleted);
  unsigned textureOf(const RgbaImage& image);
  void onGpu(const RgbaImage& image, unsigned texture);
  void readTexture(unsigned texture, RgbaImage& out) const;
  unsigned upload(const RgbaImage& image);
  unsigned makeTexture(int width, int height, const uint8_t* pixels);
  void forget(const RgbaImage& image);
  const Line* lineOf(std::string_view text, int px);
  void clearLines();
  void drawItem(const DrawItem& item);
  void drawText(const DrawItem& item);
  void plainIfWhole(Style& style);
  void quad(Vec2 p0, Vec2 px, Vec2 py, const Style& style, unsigned texture, int width, int height);
  void flush();

  TextureStore& textures_;
  ErrorLog error_;
  int context_ = 0;
  std::string canvas_;  // its selector
  int width_ = 0, height_ = 0, maxTextureSize_ = 0;
  struct Program {
    unsigned id = 0;
    int texSizeAt = -1;
  } programs_[2];
  unsigned vertexBuffer_ = 0, indexBuffer_ = 0, blank_ = 0;
  std::unordered_map<const RgbaImage*, unsigned> uploaded_;
  struct Partial {
    unsigned texture = 0;
    int rows = 0;  // uploaded, from the top
  };
  std::unordered_map<const RgbaImage*, Partial> partial_;  // being uploaded ahead
  void uploadRows(const RgbaImage& image, Partial& p, int rows);
  std::unique_ptr<GlyphSource> glyphs_;
  bool glyphsFailed_ = false;
  std::unordered_map<std::string, Line> lines_;
  std::string lineKey_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  bool tooLargeSaid_ = false;
  bool plainPictures_ = true;
  bool lost_ = false, restored_ = false;  // set by the context's lost and restored events
  // This frame's mapping from world units to pixels (y down), as the software renderer's.
  float sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
  Vec2 point(Vec2 w) const { return {ox_ + w.x * sx_, oy_ - w.y * sy_}; }
  Vec2 dir(Vec2 d) const { return {d.x * sx_, -d.y * sy_}; }
};

}  // namespace lr
