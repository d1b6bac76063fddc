#include "platform/render/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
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

// Texel coordinates of u and v (v up), repeating outside 0..1.
inline int texelColumn(const RgbaImage& t, float u) {
  u -= std::floor(u);
  if (!(u >= 0)) u = 0;  // NaN offsets
  return std::max(std::min(static_cast<int>(u * static_cast<float>(t.width)), t.width - 1), 0);
}
inline int texelRow(const RgbaImage& t, float v) {
  v -= std::floor(v);
  if (!(v >= 0)) v = 0;
  return std::max(std::min(static_cast<int>((1 - v) * static_cast<float>(t.height)), t.height - 1), 0);
}
inline const uint8_t* texelAt(const RgbaImage& t, float u, float v) { return t.at(texelColumn(t, u), texelRow(t, v)); }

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

// The pixels that the parallelogram p0 + u*px + v*py (pixel units) may touch within the clip
// rectangle; empty for a degenerate or non-finite quad.
struct QuadBounds {
  int xa = 0, xb = 0, ya = 0, yb = 0;
  float inv = 0;  // 1 / det(px, py)
  bool empty() const { return xa >= xb || ya >= yb; }
};

QuadBounds quadBounds(int cx0, int cy0, int cx1, int cy1, Vec2 p0, Vec2 px, Vec2 py) {
  const float det = px.x * py.y - px.y * py.x;
  if (!(std::fabs(det) > 1e-6f) || !std::isfinite(det) || !std::isfinite(p0.x) || !std::isfinite(p0.y)) return {};
  const float xs[4] = {p0.x, p0.x + px.x, p0.x + py.x, p0.x + px.x + py.x};
  const float ys[4] = {p0.y, p0.y + px.y, p0.y + py.y, p0.y + px.y + py.y};
  // Clamped in floats before converting, so far-off quads cannot overflow an int.
  auto clampTo = [](float v, int lo, int hi) {
    const float l = static_cast<float>(lo), h = static_cast<float>(hi);
    return v > l ? (v < h ? v : h) : l;
  };
  QuadBounds b;
  b.xa = static_cast<int>(std::floor(clampTo(*std::min_element(xs, xs + 4), cx0, cx1)));
  b.xb = static_cast<int>(std::ceil(clampTo(*std::max_element(xs, xs + 4), cx0, cx1)));
  b.ya = static_cast<int>(std::floor(clampTo(*std::min_element(ys, ys + 4), cy0, cy1)));
  b.yb = static_cast<int>(std::ceil(clampTo(*std::max_element(ys, ys + 4), cy0, cy1)));
  b.inv = 1 / det;
  return b;
}

inline bool inUnit(float t) { return t >= 0 && t < 1; }

// u and v at the pixel centres of an axis-aligned quad: u follows the column alone and v the
// row alone (the other term of each is a zero).
inline float axisU(int x, Vec2 p0, Vec2 py, float inv) { return ((static_cast<float>(x) + 0.5f - p0.x) * py.y) * inv; }
inline float axisV(int y, Vec2 p0, Vec2 px, float inv) { return (px.x * (static_cast<float>(y) + 0.5f - p0.y)) * inv; }

// Rasterises the parallelogram p0 + u*px + v*py (pixel units) over the clip rectangle:
// at each pixel centre inside it where cover(u, v) holds, calls paint(pixel, u, v).
// `oneRun` says the covered pixels of a row are one unbroken run (every shape and fill
// except radial: each test is monotonic in u on either side of one point), so only the
// ends of the run are tested.
template <class Cover, class Paint>
void fillQuad(RgbaImage& img, int cx0, int cy0, int cx1, int cy1, Vec2 p0, Vec2 px, Vec2 py, Cover&& cover,
              Paint&& paint, bool oneRun) {
  const QuadBounds b = quadBounds(cx0, cy0, cx1, cy1, p0, px, py);
  if (b.empty()) return;
  const int xa = b.xa, xb = b.xb, ya = b.ya, yb = b.yb;
  const float inv = b.inv;

  if (px.y == 0 && py.x == 0) {
    // Axis-aligned: u follows the column alone and v the row alone (the other term of each
    // is a zero), so u is worked out once per column.
    std::vector<float> us(static_cast<size_t>(xb - xa));
    for (int x = xa; x < xb; ++x) us[x - xa] = axisU(x, p0, py, inv);
    // u is monotonic along the row, so the columns inside are one run.
    int c0 = xa, c1 = xb;
    while (c0 < c1 && !inUnit(us[c0 - xa])) ++c0;
    while (c1 > c0 && !inUnit(us[c1 - 1 - xa])) --c1;
    const float* u = us.data() - xa;
    for (int y = ya; y < yb; ++y) {
      const float v = axisV(y, p0, px, inv);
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

// An axis-aligned quad showing a picture: the texel column follows the pixel column alone and
// the texel row the pixel row alone, so each is looked up once per quad or row rather than
// per pixel. Texel (s, t) for (u, v) is (offU + u' * scaleU, offV + v * scaleV), u' = 1 - u
// when flipped: the texels fillQuad and texelAt would pick. paint(pixel, texel) blends.
template <class Paint>
void sampleAxisQuad(RgbaImage& img, const QuadBounds& b, Vec2 p0, Vec2 px, Vec2 py, const RgbaImage& tex, float offU,
                    float scaleU, bool flip, float offV, float scaleV, std::vector<int>& columns, Paint&& paint) {
  int c0 = b.xa, c1 = b.xb;
  while (c0 < c1 && !inUnit(axisU(c0, p0, py, b.inv))) ++c0;
  while (c1 > c0 && !inUnit(axisU(c1 - 1, p0, py, b.inv))) --c1;
  if (c0 >= c1) return;
  columns.resize(static_cast<size_t>(c1 - c0));
  for (int x = c0; x < c1; ++x) {
    const float u = axisU(x, p0, py, b.inv);
    columns[x - c0] = texelColumn(tex, offU + (flip ? 1 - u : u) * scaleU) * 4;
  }
  for (int y = b.ya; y < b.yb; ++y) {
    const float v = axisV(y, p0, px, b.inv);
    if (!inUnit(v)) continue;
    const uint8_t* row = tex.at(0, texelRow(tex, offV + v * scaleV));
    uint8_t* d = img.at(c0, y);
    for (const int col : columns) {
      paint(d, row + col);
      d += 4;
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

}  // namespace

// ---------------------------------------------------------------- text

// The glyph source, opened on first use, and the lines it has rendered.
struct SoftwareRenderer::Text {
  std::unique_ptr<GlyphSource> source;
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

  bool open(const GlyphOpener& opener, const std::string& path, const ErrorLog& error) {
    if (source) return true;
    if (failed) return false;
    source = opener ? opener(path, error) : nullptr;
    failed = !source;
    return !failed;
  }

  const TextLine& line(std::string_view text, int px) {
    if (auto it = cache.find(KeyView{text, px}); it != cache.end()) return it->second;
    return cache.emplace(Key{std::string(text), px}, source->render(text, px)).first->second;
  }
};

// ---------------------------------------------------------------- renderer

int RendererSettings::defaultThreads() {
#ifdef __EMSCRIPTEN__
  return 1;  // the browser build has no threads
#else
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
#endif
}

SoftwareRenderer::SoftwareRenderer(TextureStore& textures, RendererSettings settings, ErrorLog error)
    : textures_(textures), settings_(std::move(settings)), error_(std::move(error)), text_(std::make_unique<Text>()) {}

SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::render(const DrawList& list, RgbaImage& target) {
  textures_.beginFrame();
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
  const float hh = list.cameraHalfHeight, hw = hh * kAspect;
  const bool camera = hh > 0 && std::isfinite(hh);
  if (camera) {
    view_.sx = static_cast<float>(vw) / (2 * hw);
    view_.sy = static_cast<float>(vh) / (2 * hh);
    view_.ox = static_cast<float>(view_.x0) - (list.cameraCenter.x - hw) * view_.sx;
    view_.oy = static_cast<float>(view_.y0) + (list.cameraCenter.y + hh) * view_.sy;
  }

  // Everything that reads files or caches is looked up here, on the calling thread; the bands
  // below only read it.
  if (text_->cache.size() >= 256) text_->cache.clear();  // a ticking counter must not grow it
  resolved_.assign(camera ? list.items.size() : 0, Resolved{});
  for (size_t i = 0; i < resolved_.size(); ++i) {
    const DrawItem& item = list.items[i];
    Resolved& r = resolved_[i];
    if (!(item.tint.a > 0) || !(item.fill > 0)) continue;
    r.shown = true;
    if (item.kind == DrawKind::Text) {
      const float size = length(view_.dir(item.axisY));
      // Below a pixel nothing is legible; above a screen height no glyph fits.
      if (item.text && !item.text->empty() && size >= 1 && size <= 4096 && text_->open(settings_.glyphs, settings_.fontPath, error_))
        r.line = &text_->line(*item.text, static_cast<int>(std::lround(size)));
      continue;
    }
    r.texture = item.textureId ? textures_.byId(item.textureId) : nullptr;
    if (!r.texture && item.image && !item.image->empty()) r.texture = textures_.byPath(*item.image);
  }

  // Rows in bands, one a thread: every pixel is worked out the same way whichever band it is
  // in, so the picture does not depend on the number of threads.
  const int bands = std::clamp(settings_.threads, 1, 8);
  const int perBand = bands > 1 && static_cast<int64_t>(W) * H >= (1 << 16) ? (H + bands - 1) / bands : H;
  bands_.resize(static_cast<size_t>((H + perBand - 1) / perBand));
  for (size_t b = 0; b < bands_.size(); ++b) {
    bands_[b].y0 = static_cast<int>(b) * perBand;
    bands_[b].y1 = std::min(H, bands_[b].y0 + perBand);
  }
  auto drawBand = [&](Band& band) {
    if (vw != W || vh != H) fillRect(target, 0, band.y0, W, band.y1, settings_.letterbox);
    fillRect(target, view_.x0, std::max(view_.y0, band.y0), view_.x1, std::min(view_.y1, band.y1), list.clear);
    for (size_t i = 0; i < resolved_.size(); ++i) {
      if (!resolved_[i].shown) continue;
      if (list.items[i].kind == DrawKind::Text) {
        if (resolved_[i].line) drawText(list.items[i], *resolved_[i].line, target, band);
      } else {
        drawItem(list.items[i], resolved_[i].texture, target, band);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t b = 1; b < bands_.size(); ++b) helpers.emplace_back(drawBand, std::ref(bands_[b]));
  if (!bands_.empty()) drawBand(bands_[0]);
  for (std::thread& t : helpers) t.join();
}

void SoftwareRenderer::drawItem(const DrawItem& item, const RgbaImage* tex, RgbaImage& target, Band& band) const {
  const Vec2 p0 = view_.point(item.origin), px = view_.dir(item.axisX), py = view_.dir(item.axisY);
  const int cy0 = std::max(view_.y0, band.y0), cy1 = std::min(view_.y1, band.y1);
  const float fill = item.fill;
  const uint8_t method = item.fillMethod;
  const Color tint = item.tint;
  auto survives = [&](float u, float v) { return !(fill < 1) || filled(u, v, fill, method); };
  const bool oneRun = !(fill < 1) || method != 2;
  auto quad = [&](auto&& cover, auto&& paint) {
    fillQuad(target, view_.x0, cy0, view_.x1, cy1, p0, px, py, cover, paint, oneRun);
  };

  if (tex) {
    const Vec2 off = item.uvOffset, tiling = item.uvTiling;
    const bool flip = item.flipX;
    if (px.y == 0 && py.x == 0 && !(fill < 1)) {
      const QuadBounds b = quadBounds(view_.x0, cy0, view_.x1, cy1, p0, px, py);
      if (b.empty()) return;
      auto sample = [&](auto&& paint) {
        sampleAxisQuad(target, b, p0, px, py, *tex, off.x, tiling.x, flip, off.y, tiling.y, band.columns, paint);
      };
      if (tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1) {
        // Untinted: an opaque texel is copied as it is (what blend() makes of it), a clear one
        // leaves the pixel alone.
        sample([](uint8_t* d, const uint8_t* t) {
          if (t[3] == 255)
            std::memcpy(d, t, 4);
          else if (t[3] != 0)
            blend(d, {unitByte(t[0]), unitByte(t[1]), unitByte(t[2]), unitByte(t[3])});
        });
      } else {
        sample([&](uint8_t* d, const uint8_t* t) {
          blend(d, Rgba{unitByte(t[0]), unitByte(t[1]), unitByte(t[2]), unitByte(t[3])} * tint);
        });
      }
      return;
    }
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
void SoftwareRenderer::drawText(const DrawItem& item, const TextLine& line, RgbaImage& target, Band& band) const {
  if (line.bitmap.width == 0) return;
  const Vec2 ex = view_.dir(item.axisX), ey = view_.dir(item.axisY);
  const int px = static_cast<int>(std::lround(length(ey)));
  const int cy0 = std::max(view_.y0, band.y0), cy1 = std::min(view_.y1, band.y1);

  // Per pixel of the font: the unit vectors along and across the line.
  const Vec2 ux = ex * (1 / static_cast<float>(px)), uy = ey * (1 / static_cast<float>(px));
  const float bw = static_cast<float>(line.bitmap.width), bh = static_cast<float>(line.bitmap.height);
  const float anchor = item.align == 0 ? 0 : item.align == 2 ? line.advance : line.advance / 2;
  const Vec2 p0 = view_.point(item.origin) - ux * (anchor + line.left) - uy * (bh / 2);
  const Rgba color = toRgba(item.shapeColor) * item.tint;
  const RgbaImage& bmp = line.bitmap;
  auto paint = [&](uint8_t* d, const uint8_t* t) {
    if (t[3] == 0) return;
    Rgba c = color;
    c.a *= unitByte(t[3]);
    blend(d, c);
  };
  if (ux.y == 0 && uy.x == 0) {
    const QuadBounds b = quadBounds(view_.x0, cy0, view_.x1, cy1, p0, ux * bw, uy * bh);
    if (!b.empty()) sampleAxisQuad(target, b, p0, ux * bw, uy * bh, bmp, 0, 1, false, 0, 1, band.columns, paint);
    return;
  }
  fillQuad(target, view_.x0, cy0, view_.x1, cy1, p0, ux * bw, uy * bh, [](float, float) { return true; },
      [&](uint8_t* d, float u, float v) { paint(d, texelAt(bmp, u, v)); }, true);
}

}  // namespace lr
