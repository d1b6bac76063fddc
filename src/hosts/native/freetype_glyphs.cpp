/*
 * Draws a line of UTF-8 text with FreeType into one white RGBA bitmap whose alpha is the glyphs'
 * coverage. The opening function starts the library and loads the face, then hands both to the
 * glyph source, which frees them. Rendering walks the text twice: the first walk measures, the
 * second draws into a bitmap of that size. The face keeps the current pixel size and a single
 * glyph slot that each load overwrites, so one source must not render on two threads at once.
 */
#include "hosts/native/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lr {

namespace {

// UTF-8 to code points; a malformed byte becomes U+FFFD.
template <class F>
void forEachCodePoint(std::string_view s, F&& f) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // `n` is the count of continuation bytes the lead byte promises, or -1 for a byte that cannot
    // lead. For 0xC3 0xA9, n is 1 and cp starts at 3; the loop makes it (3 << 6) | 0x29 = 0xE9.
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    char32_t cp = n == 0 ? c : n == 1 ? c & 0x1f : n == 2 ? c & 0x0f : c & 0x07;
    bool ok = n >= 0 && i + static_cast<size_t>(n) < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (cc >> 6) == 0x2;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Only one byte is skipped, so a valid character right after a broken sequence survives: 0xC3
    // followed by 'A' gives U+FFFD, then 'A'.
    if (!ok) {
      f(U'\uFFFD');
      ++i;
      continue;
    }
    f(cp);
    i += static_cast<size_t>(n) + 1;
  }
}

class FreeTypeGlyphs final : public GlyphSource {
 public:
  FreeTypeGlyphs(FT_Library library, FT_Face face) : library_(library), face_(face) {}
  ~FreeTypeGlyphs() override {
    // The face goes first: closing the library also destroys the faces still open in it.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
  FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

  TextLine render(std::string_view text, int px) override {
    FT_Face face = face_;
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
    // Trailing spaces have no ink but move the pen, so the width must cover the pen too.
    maxX = std::max(maxX, pen);
    TextLine out;
    // minX is at most 0, so this shifts the origin right to fit ink left of it: minX -1.25 gives
    // left 2, and with maxX 10.5 the width is 11 + 2 + 1 = 14.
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
            // The larger coverage wins, so a glyph overlapping its neighbour does not erase it.
            a = std::max(a, b.buffer[row * b.pitch + col]);
          }
        }
      }
      pen += static_cast<float>(g->advance.x) / 64.0f;
    });
    return out;
  }

 private:
  FT_Library library_;
  FT_Face face_;
};

}  // namespace

std::unique_ptr<GlyphSource> openFreetypeGlyphs(const std::string& fontPath,
                                                const std::function<void(std::string_view)>& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    if (error) error("text not drawn: the font engine did not start");
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
    // No glyph source owns the library yet, so it is closed here.
    FT_Done_FreeType(library);
    if (error) error("text not drawn: cannot open font " + fontPath);
    return nullptr;
  }
  return std::make_unique<FreeTypeGlyphs>(library, face);
}

}  // namespace lr
