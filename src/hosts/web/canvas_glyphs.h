// The web build's glyph source: the browser's 2D canvas, for RendererSettings::glyphs and the
// WebGL renderer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/glyph_source.h"

namespace lr {

// The page's font needs no file: `fontPath` names the native build's font only.
std::unique_ptr<GlyphSource> openCanvasGlyphs(const std::string& fontPath,
                                              const std::function<void(std::string_view)>& error);

}  // namespace lr
