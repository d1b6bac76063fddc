/*
 * Builds the quoted text through the trace's own escaping routine.
 */
#include "platform/core/in_quotes.h"

#include "platform/core/trace.h"

namespace lr {

std::string inQuotes(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  Trace::appendEscaped(out, s);
  return out;
}

}  // namespace lr
