// Where the software renderer gets its text: one line rendered at a pixel size. The build
// picks the source: FreeType over a font file natively (freetype_glyphs.cpp), the browser's
// 2D canvas in the web build (hosts/web).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/png_io.h"

namespace lr {

// White pixels whose alpha is the glyph coverage.
struct TextLine {
  RgbaImage bitmap;
  float left = 0;     // pixels from the bitmap's left edge to the pen's start
  float advance = 0;  // pen travel, the width used for alignment
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // An empty bitmap when there is nothing to draw.
  virtual TextLine render(std::string_view text, int px) = 0;
};

// Null, after telling `error` why, when the font cannot be opened.
std::unique_ptr<GlyphSource> openGlyphSource(const std::string& fontPath,
                                             const std::function<void(std::string_view)>& error);

}  // namespace lr
