#include "platform/render/software_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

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

// Source over, straight alpha. An opaque colour replaces the pixel: with nothing kept the
// sum below is the colour itself, so the shortcut gives the same bytes.
inline void blend(uint8_t* d, Rgba c) {
  const float a = std::min(c.a, 1.0f);
  if (!(a > 0)) return;
  if (a >= 1) {
    d[0] = toByte(c.r);
    d[1] = toByte(c.g);
    d[2] = toByte(c.b);
    d[3] = 255;
    return;
  }
  const float keep = (1 - a) / 255.0f;
  d[0] = toByte(c.r * a + d[0] * keep);
  d[1] = toByte(c.g * a + d[1] * keep);
  d[2] = toByte(c.b * a + d[2] * keep);
  d[3] = toByte(a + d[3] * keep);
}

// One colour blended over many pixels: the result for every byte value of each channel,
// worked out once with blend() itself, so a lookup gives exactly what blend() would.
class FlatBlend {
 public:
  explicit FlatBlend(Rgba c) {
    for (int v = 0; v < 256; ++v) {
      uint8_t px[4];
      std::fill_n(px, 4, static_cast<uint8_t>(v));
      blend(px, c);
      for (int ch = 0; ch < 4; ++ch) table_[ch][v] = px[ch];
    }
  }
  void operator()(uint8_t* d) const {
    for (int ch = 0; ch < 4; ++ch) d[ch] = table_[ch][d[ch]];
  }

 private:
  uint8_t table_[4][256];
};

void fillRect(RgbaImage& img, int x0, int y0, int x1, int y1, Color c) {
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
  for (int x = x0; x < x1; ++x) std::copy(px, px + 4, img.at(x, y0));
  const uint8_t* first = img.at(x0, y0);
  const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
  for (int y = y0 + 1; y < y1; ++y) std::copy(first, first + bytes, img.at(x0, y));
}

// The texel at (u, v), v up, repeating outside 0..1.
inline const uint8_t* texelAt(const RgbaImage& t, float u, float v) {
  u -= std::floor(u);
  v -= std::floor(v);
  if (!(u >= 0)) u = 0;  // NaN offsets
  if (!(v >= 0)) v = 0;
  const int x = std::min(static_cast<int>(u * static_cast<float>(t.width)), t.width - 1);
  const int y = std::min(static_cast<int>((1 - v) * static_cast<float>(t.height)), t.height - 1);
  return t.at(std::max(x, 0), std::max(y, 0));
}

inline float unitByte(uint8_t b) { return b / 255.0f; }

inline Rgba texel(const RgbaImage& t, float u, float v) {
  const uint8_t* p = texelAt(t, u, v);
  return {unitByte(p[0]), unitByte(p[1]), unitByte(p[2]), unitByte(p[3])};
}

// Paints one opaque colour: each pixel is replaced, so a run is a plain fill.
struct OpaquePaint {
  uint8_t bytes[4];
  void operator()(uint8_t* d, float, float) const { std::copy(bytes, bytes + 4, d); }
  void run(uint8_t* d, int n) const {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    for (int i = 0; i < n; ++i, d += 4) std::memcpy(d, &word, 4);
  }
};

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

// Rasterises the parallelogram p0 + u*px + v*py (pixel units) over the clip rectangle:
// at each pixel centre inside it where cover(u, v) holds, calls paint(pixel, u, v).
// `oneRun` says the covered pixels of a row are one unbroken run (every shape and fill
// except radial: each test is monotonic in u on either side of one point), so only the
// ends of the run are tested.
template <class Cover, class Paint>
void fillQuad(RgbaImage& img, int cx0, int cy0, int cx1, int cy1, Vec2 p0, Vec2 px, Vec2 py, Cover&& cover,
              Paint&& paint, bool oneRun) {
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
  if (xa >= xb || ya >= yb) return;
  const float inv = 1 / det;
  auto inUnit = [](float t) { return t >= 0 && t < 1; };

  if (px.y == 0 && py.x == 0) {
    // Axis-aligned: u follows the column alone and v the row alone (the other term of each
    // is a zero), so u is worked out once per column.
    std::vector<float> us(static_cast<size_t>(xb - xa));
    for (int x = xa; x < xb; ++x) us[x - xa] = ((static_cast<float>(x) + 0.5f - p0.x) * py.y) * inv;
    // u is monotonic along the row, so the columns inside are one run.
    int c0 = xa, c1 = xb;
    while (c0 < c1 && !inUnit(us[c0 - xa])) ++c0;
    while (c1 > c0 && !inUnit(us[c1 - 1 - xa])) --c1;
    const float* u = us.data() - xa;
    for (int y = ya; y < yb; ++y) {
      const float v = (px.x * (static_cast<float>(y) + 0.5f - p0.y)) * inv;
      if (!inUnit(v)) continue;
      int l = c0, r = c1;
      if (oneRun) {
        while (l < r && !cover(u[l], v)) ++l;
        while (r > l && !cover(u[r - 1], v)) --r;
      }
      uint8_t* d = img.at(l, y);
      if constexpr (requires { paint.run(d, r - l); }) {
        if (oneRun) {
          paint.run(d, r - l);
          continue;
        }
      }
      for (int x = l; x < r; ++x, d += 4)
        if (oneRun || cover(u[x], v)) paint(d, u[x], v);
    }
    return;
  }
  for (int y = ya; y < yb; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - p0.y;
    for (int x = xa; x < xb; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - p0.x;
      const float u = (dx * py.y - dy * py.x) * inv;
      const float v = (px.x * dy - px.y * dx) * inv;
      if (inUnit(u) && inUnit(v) && cover(u, v)) paint(img.at(x, y), u, v);
    }
  }
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Coverage of the flat shapes in the unit square; `lx`, `ly` are the side lengths, so
// roundrect corners stay round on long buttons.
class ShapeCover {
 public:
  ShapeCover(uint8_t shape, float lx, float ly) : shape_(shape) {
    if (shape_ != 1) return;
    const float r = 0.25f * std::min(lx, ly);
    if (!(r > 0)) {
      shape_ = 0;
      return;
    }
    ru_ = r / lx;
    rv_ = r / ly;
    // Between the corners the distance to the clamped point is exactly zero, so a pixel
    // there is inside without the corner test.
    core_ = ru_ > 0 && rv_ > 0;
  }
  bool operator()(float u, float v) const {
    switch (shape_) {
      case 1: {
        if (core_ && u >= ru_ && u <= 1 - ru_ && v >= rv_ && v <= 1 - rv_) return true;
        const float du = (u - std::clamp(u, ru_, 1 - ru_)) / ru_, dv = (v - std::clamp(v, rv_, 1 - rv_)) / rv_;
        return du * du + dv * dv <= 1;
      }
      case 2: {
        const float du = 2 * u - 1, dv = 2 * v - 1;
        return du * du + dv * dv <= 1;
      }
      default: return true;
    }
  }

 private:
  uint8_t shape_;
  float ru_ = 0, rv_ = 0;
  bool core_ = false;
};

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
  auto survives = [&](float u, float v) { return !(fill < 1) || filled(u, v, fill, method); };
  const bool oneRun = !(fill < 1) || method != 2;
  auto quad = [&](auto&& cover, auto&& paint) {
    fillQuad(target, view_.x0, view_.y0, view_.x1, view_.y1, p0, px, py, cover, paint, oneRun);
  };

  if (tex) {
    const Vec2 off = item.uvOffset, tiling = item.uvTiling;
    const bool flip = item.flipX;
    quad(survives, [&](uint8_t* d, float u, float v) {
      const float su = flip ? 1 - u : u;
      blend(d, texel(*tex, off.x + su * tiling.x, off.y + v * tiling.y) * tint);
    });
    return;
  }
  const Rgba color = toRgba(item.shapeColor) * tint;
  if (item.kind == DrawKind::Particle) {
    // A soft dot: full at the centre, fading to nothing at the rim.
    quad(survives, [&](uint8_t* d, float u, float v) {
      const float du = 2 * u - 1, dv = 2 * v - 1;
      Rgba c = color;
      c.a *= std::max(0.0f, 1 - (du * du + dv * dv));
      blend(d, c);
    });
    return;
  }
  // Flat shapes: one colour, so each covered pixel is a copy or a table lookup.
  const ShapeCover inside(item.shape, length(px), length(py));
  auto cover = [&](float u, float v) { return survives(u, v) && inside(u, v); };
  if (std::min(color.a, 1.0f) >= 1) {
    quad(cover, OpaquePaint{{toByte(color.r), toByte(color.g), toByte(color.b), 255}});
    return;
  }
  const FlatBlend flat(color);
  quad(cover, [&](uint8_t* d, float, float) { flat(d); });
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
  fillQuad(target, view_.x0, view_.y0, view_.x1, view_.y1, p0, ux * bw, uy * bh, [](float, float) { return true; },
      [&](uint8_t* d, float u, float v) {
        Rgba c = color;
        c.a *= unitByte(texelAt(bmp, u, v)[3]);
        blend(d, c);
      },
      true);
}

}  // namespace lr
