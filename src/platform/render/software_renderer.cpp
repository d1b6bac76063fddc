#include "platform/render/software_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace lr {

namespace {

constexpr float kAspect = 1024.0f / 640.0f;
constexpr float kPi = 3.14159265f;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba operator*(Rgba c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
Rgba toRgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// NaN (from a broken animation value) reads as 0 rather than reaching an undefined conversion.
uint8_t toByte(float v) { return v > 0 ? v < 1 ? static_cast<uint8_t>(v * 255.0f + 0.5f) : uint8_t{255} : uint8_t{0}; }

// Source over, straight alpha.
void blend(uint8_t* d, Rgba c) {
  const float a = std::min(c.a, 1.0f);
  if (!(a > 0)) return;
  const float keep = (1 - a) / 255.0f;
  d[0] = toByte(c.r * a + d[0] * keep);
  d[1] = toByte(c.g * a + d[1] * keep);
  d[2] = toByte(c.b * a + d[2] * keep);
  d[3] = toByte(a + d[3] * keep);
}

void fillRect(RgbaImage& img, int x0, int y0, int x1, int y1, Color c) {
  const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) std::copy(px, px + 4, img.at(x, y));
}

// Texel at (u, v), v up, repeating outside 0..1.
Rgba texel(const RgbaImage& t, float u, float v) {
  u -= std::floor(u);
  v -= std::floor(v);
  if (!(u >= 0)) u = 0;  // NaN offsets
  if (!(v >= 0)) v = 0;
  const int x = std::min(static_cast<int>(u * static_cast<float>(t.width)), t.width - 1);
  const int y = std::min(static_cast<int>((1 - v) * static_cast<float>(t.height)), t.height - 1);
  const uint8_t* p = t.at(std::max(x, 0), std::max(y, 0));
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Whether (u, v) of the unit square survives the fill amount: horizontal from the left,
// vertical from the bottom, radial clockwise from the top.
bool filled(float u, float v, float fill, uint8_t method) {
  switch (method) {
    case 0: return u < fill;
    case 1: return v < fill;
    default: {
      float a = std::atan2(u - 0.5f, v - 0.5f);
      if (a < 0) a += 2 * kPi;
      return a < fill * 2 * kPi;
    }
  }
}

// Rasterises the parallelogram p0 + u*px + v*py (pixel units) over the clip rectangle,
// calling shade(u, v) at each pixel centre inside it.
template <class Shade>
void fillQuad(RgbaImage& img, int cx0, int cy0, int cx1, int cy1, Vec2 p0, Vec2 px, Vec2 py, Shade&& shade) {
  const float det = px.x * py.y - px.y * py.x;
  if (!(std::fabs(det) > 1e-6f) || !std::isfinite(det) || !std::isfinite(p0.x) || !std::isfinite(p0.y)) return;
  const float xs[4] = {p0.x, p0.x + px.x, p0.x + py.x, p0.x + px.x + py.x};
  const float ys[4] = {p0.y, p0.y + px.y, p0.y + py.y, p0.y + px.y + py.y};
  // Clamped in floats before converting, so far-off quads cannot overflow an int.
  auto clampTo = [](float v, int lo, int hi) {
    const float l = static_cast<float>(lo), h = static_cast<float>(hi);
    return v > l ? (v < h ? v : h) : l;
  };
  const int xa = static_cast<int>(std::floor(clampTo(*std::min_element(xs, xs + 4), cx0, cx1)));
  const int xb = static_cast<int>(std::ceil(clampTo(*std::max_element(xs, xs + 4), cx0, cx1)));
  const int ya = static_cast<int>(std::floor(clampTo(*std::min_element(ys, ys + 4), cy0, cy1)));
  const int yb = static_cast<int>(std::ceil(clampTo(*std::max_element(ys, ys + 4), cy0, cy1)));
  const float inv = 1 / det;
  for (int y = ya; y < yb; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - p0.y;
    for (int x = xa; x < xb; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - p0.x;
      const float u = (dx * py.y - dy * py.x) * inv;
      const float v = (px.x * dy - px.y * dx) * inv;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      blend(img.at(x, y), shade(u, v));
    }
  }
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Coverage of the flat shapes in the unit square; `lx`, `ly` are the side lengths, so
// roundrect corners stay round on long buttons.
bool insideShape(uint8_t shape, float u, float v, float lx, float ly) {
  switch (shape) {
    case 1: {
      const float r = 0.25f * std::min(lx, ly);
      if (!(r > 0)) return true;
      const float ru = r / lx, rv = r / ly;
      const float du = (u - std::clamp(u, ru, 1 - ru)) / ru, dv = (v - std::clamp(v, rv, 1 - rv)) / rv;
      return du * du + dv * dv <= 1;
    }
    case 2: {
      const float du = 2 * u - 1, dv = 2 * v - 1;
      return du * du + dv * dv <= 1;
    }
    default: return true;
  }
}

// UTF-8 to code points; a malformed byte becomes U+FFFD.
template <class F>
void forEachCodePoint(std::string_view s, F&& f) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    char32_t cp = n == 0 ? c : n == 1 ? c & 0x1f : n == 2 ? c & 0x0f : c & 0x07;
    bool ok = n >= 0 && i + static_cast<size_t>(n) < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (cc >> 6) == 0x2;
      cp = (cp << 6) | (cc & 0x3f);
    }
    if (!ok) {
      f(U'\uFFFD');
      ++i;
      continue;
    }
    f(cp);
    i += static_cast<size_t>(n) + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------- text

// One line of text rendered at a pixel size: white pixels whose alpha is the glyph coverage.
struct TextLine {
  RgbaImage bitmap;
  float left = 0;     // pixels from the bitmap's left edge to the pen's start
  float advance = 0;  // pen travel, the width used for alignment
};

struct SoftwareRenderer::Text {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool failed = false;

  struct Key {
    std::string text;
    int px;
  };
  struct KeyView {
    std::string_view text;
    int px;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const {
      return std::hash<std::string_view>{}(k.text) * 31 + static_cast<size_t>(k.px);
    }
    size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.px}); }
  };
  struct KeyEq {
    using is_transparent = void;
    static KeyView view(const Key& k) { return {k.text, k.px}; }
    static KeyView view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return view(a).px == view(b).px && view(a).text == view(b).text;
    }
  };
  std::unordered_map<Key, TextLine, KeyHash, KeyEq> cache;

  ~Text() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  bool open(const std::string& path, const ErrorLog& error) {
    if (face) return true;
    if (failed) return false;
    failed = true;
    if (FT_Init_FreeType(&library) != 0) {
      if (error) error("text not drawn: the font engine did not start");
      return false;
    }
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      face = nullptr;
      if (error) error("text not drawn: cannot open font " + path);
      return false;
    }
    failed = false;
    return true;
  }

  const TextLine& line(std::string_view text, int px) {
    if (auto it = cache.find(KeyView{text, px}); it != cache.end()) return it->second;
    // Texts change rarely (counters, labels); a bound keeps a ticking counter from growing it.
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(Key{std::string(text), px}, render(text, px)).first->second;
  }

  TextLine render(std::string_view text, int px) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    const float ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    const float descent = static_cast<float>(face->size->metrics.descender) / 64.0f;
    // First pass: extent of the inked pixels and of the pen.
    float pen = 0, minX = 0, maxX = 0;
    forEachCodePoint(text, [&](char32_t cp) {
      if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return;
      FT_GlyphSlot g = face->glyph;
      const float left = pen + static_cast<float>(g->metrics.horiBearingX) / 64.0f;
      minX = std::min(minX, left);
      maxX = std::max(maxX, left + static_cast<float>(g->metrics.width) / 64.0f);
      pen += static_cast<float>(g->advance.x) / 64.0f;
    });
    maxX = std::max(maxX, pen);
    TextLine out;
    out.left = -std::floor(minX);
    out.advance = pen;
    const int w = static_cast<int>(std::ceil(maxX) + out.left) + 1;
    const int h = static_cast<int>(std::ceil(ascent - descent));
    // A line wider than a few screens is not drawn rather than given a huge bitmap.
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > (int64_t{1} << 24)) return out;
    out.bitmap = RgbaImage(w, h);
    for (size_t i = 0; i < out.bitmap.pixels.size(); i += 4) std::fill_n(&out.bitmap.pixels[i], 3, uint8_t{255});
    // Second pass: each glyph's coverage into the alpha channel.
    pen = out.left;
    const int baseline = static_cast<int>(std::round(ascent));
    forEachCodePoint(text, [&](char32_t cp) {
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return;
      FT_GlyphSlot g = face->glyph;
      const FT_Bitmap& b = g->bitmap;
      if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.pitch > 0) {
        const int gx = static_cast<int>(std::round(pen)) + g->bitmap_left;
        const int gy = baseline - g->bitmap_top;
        for (int row = 0; row < static_cast<int>(b.rows); ++row) {
          const int y = gy + row;
          if (y < 0 || y >= h) continue;
          for (int col = 0; col < static_cast<int>(b.width); ++col) {
            const int x = gx + col;
            if (x < 0 || x >= w) continue;
            uint8_t& a = out.bitmap.at(x, y)[3];
            a = std::max(a, b.buffer[row * b.pitch + col]);
          }
        }
      }
      pen += static_cast<float>(g->advance.x) / 64.0f;
    });
    return out;
  }
};

// ---------------------------------------------------------------- renderer

SoftwareRenderer::SoftwareRenderer(TextureStore& textures, RendererSettings settings, ErrorLog error)
    : textures_(textures), settings_(std::move(settings)), error_(std::move(error)), text_(std::make_unique<Text>()) {}

SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::render(const DrawList& list, RgbaImage& target) {
  if (target.width <= 0 || target.height <= 0) target = RgbaImage(kDefaultWidth, kDefaultHeight);
  const int W = target.width, H = target.height;

  // The largest 16:10 rectangle that fits, centred.
  int vw = W, vh = H;
  if (static_cast<float>(W) > static_cast<float>(H) * kAspect)
    vw = static_cast<int>(std::lround(static_cast<float>(H) * kAspect));
  else
    vh = static_cast<int>(std::lround(static_cast<float>(W) / kAspect));
  view_.x0 = (W - vw) / 2;
  view_.y0 = (H - vh) / 2;
  view_.x1 = view_.x0 + vw;
  view_.y1 = view_.y0 + vh;
  if (vw != W || vh != H) fillRect(target, 0, 0, W, H, settings_.letterbox);
  fillRect(target, view_.x0, view_.y0, view_.x1, view_.y1, list.clear);

  const float hh = list.cameraHalfHeight, hw = hh * kAspect;
  if (!(hh > 0) || !std::isfinite(hh)) return;
  view_.sx = static_cast<float>(vw) / (2 * hw);
  view_.sy = static_cast<float>(vh) / (2 * hh);
  view_.ox = static_cast<float>(view_.x0) - (list.cameraCenter.x - hw) * view_.sx;
  view_.oy = static_cast<float>(view_.y0) + (list.cameraCenter.y + hh) * view_.sy;

  for (const DrawItem& item : list.items) {
    if (!(item.tint.a > 0) || !(item.fill > 0)) continue;
    if (item.kind == DrawKind::Text)
      drawText(item, target);
    else
      drawItem(item, target);
  }
}

void SoftwareRenderer::drawItem(const DrawItem& item, RgbaImage& target) {
  const Vec2 p0 = view_.point(item.origin), px = view_.dir(item.axisX), py = view_.dir(item.axisY);
  const RgbaImage* tex = item.textureId ? textures_.byId(item.textureId) : nullptr;
  if (!tex && item.image && !item.image->empty()) tex = textures_.byPath(*item.image);
  const float fill = item.fill;
  const uint8_t method = item.fillMethod;
  const Color tint = item.tint;
  auto quad = [&](auto&& shade) {
    fillQuad(target, view_.x0, view_.y0, view_.x1, view_.y1, p0, px, py, [&](float u, float v) {
      if (fill < 1 && !filled(u, v, fill, method)) return Rgba{};
      return shade(u, v);
    });
  };

  if (tex) {
    const Vec2 off = item.uvOffset, tiling = item.uvTiling;
    const bool flip = item.flipX;
    quad([&](float u, float v) {
      const float su = flip ? 1 - u : u;
      return texel(*tex, off.x + su * tiling.x, off.y + v * tiling.y) * tint;
    });
    return;
  }
  const Rgba color = toRgba(item.shapeColor) * tint;
  if (item.kind == DrawKind::Particle) {
    // A soft dot: full at the centre, fading to nothing at the rim.
    quad([&](float u, float v) {
      const float du = 2 * u - 1, dv = 2 * v - 1;
      Rgba c = color;
      c.a *= std::max(0.0f, 1 - (du * du + dv * dv));
      return c;
    });
    return;
  }
  const float lx = length(px), ly = length(py);
  const uint8_t shape = item.shape;
  quad([&](float u, float v) { return insideShape(shape, u, v, lx, ly) ? color : Rgba{}; });
}

// Text items: origin is the line's anchor (its left end, centre or right end by `align`,
// vertically its middle); the axes are one glyph height long, along and across the line.
void SoftwareRenderer::drawText(const DrawItem& item, RgbaImage& target) {
  if (!item.text || item.text->empty()) return;
  const Vec2 ex = view_.dir(item.axisX), ey = view_.dir(item.axisY);
  const float size = length(ey);
  // Below a pixel nothing is legible; above a screen height no glyph fits.
  if (!(size >= 1) || size > 4096 || !text_->open(settings_.fontPath, error_)) return;
  const int px = static_cast<int>(std::lround(size));
  const TextLine& line = text_->line(*item.text, px);
  if (line.bitmap.width == 0) return;

  // Per pixel of the font: the unit vectors along and across the line.
  const Vec2 ux = ex * (1 / static_cast<float>(px)), uy = ey * (1 / static_cast<float>(px));
  const float bw = static_cast<float>(line.bitmap.width), bh = static_cast<float>(line.bitmap.height);
  const float anchor = item.align == 0 ? 0 : item.align == 2 ? line.advance : line.advance / 2;
  const Vec2 p0 = view_.point(item.origin) - ux * (anchor + line.left) - uy * (bh / 2);
  const Rgba color = toRgba(item.shapeColor) * item.tint;
  const RgbaImage& bmp = line.bitmap;
  fillQuad(target, view_.x0, view_.y0, view_.x1, view_.y1, p0, ux * bw, uy * bh, [&](float u, float v) {
    Rgba c = color;
    c.a *= texel(bmp, u, v).a;
    return c;
  });
}

}  // namespace lr
