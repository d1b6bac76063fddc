/*
 * Turns script text into a list of timed commands, or into one error with its line number.
 * parseScript cuts the text into lines and skips blanks and comments; parseLine peels words off
 * the front of a line with splitWord, so what is left after the command word is the whole
 * argument, inner spaces included. The first bad line ends the parse.
 */
#include "hosts/native/script.h"

#include <cmath>
#include <limits>

#include "hosts/native/text_util.h"
#include "platform/core/in_quotes.h"

namespace lr {

namespace {

struct Rest {
  std::string_view word;
  std::string_view rest;  // trimmed
};

// For "at 1.5 tap red door" the word is "at" and the rest "1.5 tap red door". A single word gives
// an empty rest, and blank text gives two empty views, which parseLine reports as a missing part.
Rest splitWord(std::string_view s) {
  s = trim(s);
  const size_t end = s.find_first_of(" \t");
  if (end == std::string_view::npos) return {s, {}};
  return {s.substr(0, end), trim(s.substr(end))};
}

// "X Y" as two numbers that are finite as floats (1e39 is not).
std::optional<Vec2> parsePoint(std::string_view s) {
  const Rest a = splitWord(s);
  const Rest b = splitWord(a.rest);
  if (b.word.empty() || !b.rest.empty()) return std::nullopt;
  const auto x = parseNumber(a.word), y = parseNumber(b.word);
  // Casting a double beyond float's range is undefined behaviour, so the range is tested before
  // the casts below.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!x || !y || std::fabs(*x) > kMax || std::fabs(*y) > kMax) return std::nullopt;
  return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// Parses one non-blank, non-comment line; returns an error text or nothing.
std::optional<std::string> parseLine(std::string_view text, ScriptCommand& cmd) {
  const Rest at = splitWord(text);
  if (at.word != "at") return "expected \"at TIME COMMAND\", found " + inQuotes(at.word);
  const Rest time = splitWord(at.rest);
  if (time.word.empty()) return std::string("missing time after \"at\"");
  const auto t = parseNumber(time.word);
  if (!t) return "bad time " + inQuotes(time.word);
  if (*t < 0) return "negative time " + inQuotes(time.word);
  cmd.time = *t;
  const Rest op = splitWord(time.rest);
  const std::string_view arg = op.rest;
  const std::string name(op.word);
  if (op.word.empty()) return std::string("missing command after the time");

  if (op.word == "tap" || op.word == "probe") {
    cmd.op = op.word == "tap" ? ScriptOp::Tap : ScriptOp::Probe;
    if (arg.empty()) return name + " needs an object name";
    cmd.object = std::string(arg);
  } else if (op.word == "press" || op.word == "move") {
    cmd.op = op.word == "press" ? ScriptOp::Press : ScriptOp::Move;
    if (arg.empty()) return name + " needs an object name or a point X Y";
    cmd.point = parsePoint(arg);
    // What does not read as a point is taken as a name: "press 1 2 3" asks for an object called "1
    // 2 3", while "press 1 2" is a point even if an object has that name.
    if (!cmd.point) cmd.object = std::string(arg);
  } else if (op.word == "release") {
    cmd.op = ScriptOp::Release;
    if (!arg.empty()) return "release takes no argument, found " + inQuotes(arg);
  } else if (op.word == "key") {
    cmd.op = ScriptOp::KeyBack;
    if (arg.empty()) return std::string("key needs a key name (\"back\")");
    if (arg != "back") return "unknown key " + inQuotes(arg) + " (the only key is \"back\")";
  } else {
    return "unknown command " + inQuotes(name);
  }
  return std::nullopt;
}

}  // namespace

ParsedScript parseScript(std::string_view text) {
  ParsedScript out;
  int lineNo = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // With no newline left, the substr above took the whole remainder as the last line. A final
    // newline leaves empty text, so it adds no extra line.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    ScriptCommand cmd;
    cmd.line = lineNo;
    if (auto why = parseLine(line, cmd)) {
      // Drops the commands read so far, so the caller gets a whole script or an error, not a part
      // of one.
      out.commands.clear();
      out.error = ScriptError{lineNo, std::move(*why)};
      return out;
    }
    out.commands.push_back(std::move(cmd));
  }
  return out;
}

}  // namespace lr
