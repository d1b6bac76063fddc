// The one rule for addresses the game hands to a browser or store: plain http or https.
#pragma once

#include <string>
#include <string_view>

namespace lr {

// An http or https address with a host part and no spaces, control characters or quotes.
bool isOpenableAddress(std::string_view url);

// `url` when it names its scheme ("https:...") or `base` is empty; otherwise `url` under
// `base`, joined by exactly one "/" ("paint-party/tile.png" under "http://host/cp").
std::string resolveAddress(std::string_view base, std::string_view url);

}  // namespace lr
