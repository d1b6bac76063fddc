// The one rule for addresses the game hands to a browser or store: plain http or https.
#pragma once

#include <string_view>

namespace lr {

// An http or https address with a host part and no spaces, control characters or quotes.
bool isOpenableAddress(std::string_view url);

}  // namespace lr
