// Where the renderers get their text: one line rendered at a pixel size. The host layer
// supplies the source: FreeType over a font file natively (hosts/native), the browser's 2D
// canvas in the web build (hosts/web).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/rgba_image.h"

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

// Opens a source over a font; null, after telling `error` why, when the font cannot be opened.
using GlyphOpener = std::function<std::unique_ptr<GlyphSource>(const std::string& fontPath,
                                                               const std::function<void(std::string_view)>& error)>;

}  // namespace lr
