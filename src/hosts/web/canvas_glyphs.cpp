// The browser draws each line of text on a 2D canvas (bold sans-serif, white on clear) and
// hands back its coverage and metrics.
#include "hosts/web/canvas_glyphs.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>


// Fills info = {width, height, left, advance} and returns the line's RGBA pixels (malloc'd),
// or null when there is nothing to draw.
EM_JS(uint8_t*, lr_js_text_line, (const char* text, int len, int px, float* info),
      { return LR.textLine(UTF8ToString(text, len), px, info); });

namespace lr {

namespace {

class CanvasGlyphs final : public GlyphSource {
 public:
  TextLine render(std::string_view text, int px) override {
    float info[4] = {0, 0, 0, 0};
    uint8_t* rgba = lr_js_text_line(text.data(), static_cast<int>(text.size()), px, info);
    TextLine out;
    out.left = info[2];
    out.advance = info[3];
    const int w = static_cast<int>(info[0]), h = static_cast<int>(info[1]);
    if (rgba && w > 0 && h > 0) {
      out.bitmap = RgbaImage(w, h);
      std::copy_n(rgba, out.bitmap.pixels.size(), out.bitmap.pixels.begin());
    }
    std::free(rgba);
    return out;
  }
};

}  // namespace

std::unique_ptr<GlyphSource> openCanvasGlyphs(const std::string&, const std::function<void(std::string_view)>&) {
  return std::make_unique<CanvasGlyphs>();
}

}  // namespace lr
