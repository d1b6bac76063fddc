// The native glyph source: FreeType over one font file, for RendererSettings::glyphs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/glyph_source.h"

namespace lr {

// Null, after telling `error` why, when the font cannot be opened.
std::unique_ptr<GlyphSource> openFreetypeGlyphs(const std::string& fontPath,
                                                const std::function<void(std::string_view)>& error);

}  // namespace lr
