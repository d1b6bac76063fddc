// The headless runner's input scripts: any text to commands or one error naming its line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/native/script.h"

using namespace lr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Counting starts at 1 because text without a newline still has one line; "a\nb" gives 2, and a
  // trailing newline adds an empty last line. The total is the upper bound for the line numbers
  // checked below.
  int lines = 1;
  for (char c : text) lines += c == '\n';

  const ParsedScript s = parseScript(text);
  if (s.error) {
    if (!s.commands.empty()) fuzz::failCheck("a script with an error kept commands");
    if (s.error->line < 1 || s.error->line > lines || s.error->message.empty())
      fuzz::failCheck("a script error names no line of the text", s.error->message);
    return 0;
  }
  // Starting at 0 makes the first command's line at least 1, and the strict comparison below also
  // rejects two commands from the same line.
  int last = 0;
  for (const ScriptCommand& c : s.commands) {
    if (c.line <= last || c.line > lines) fuzz::failCheck("commands out of file order");
    last = c.line;
    if (!std::isfinite(c.time) || c.time < 0) fuzz::failCheck("a command time that is not a finite time");
    if (c.point && (!std::isfinite(c.point->x) || !std::isfinite(c.point->y)))
      fuzz::failCheck("a point that is not finite");
    // These four ops act somewhere, so either an object name or a point will do.
    const bool needsTarget = c.op == ScriptOp::Tap || c.op == ScriptOp::Probe || c.op == ScriptOp::Press ||
                             c.op == ScriptOp::Move;
    if (needsTarget && c.object.empty() && !c.point) fuzz::failCheck("a command without its object");
  }
  return 0;
}
