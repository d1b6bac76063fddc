// A name, line or text from a file or a download as every message quotes it: in double
// quotes, with control characters (NUL included) escaped as the trace writes them ("\u0000",
// "\n"), so no byte of it cuts a message short or breaks its line.
#pragma once

#include <string>
#include <string_view>

namespace lr {

std::string inQuotes(std::string_view s);

}  // namespace lr
