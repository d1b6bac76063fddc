/*
 * Turns the runner's command-line arguments into one set of options or a single error text. Each
 * argument is looked up in a table that pairs an option's name with the function that checks its
 * value and stores it. Parsing stops at the first error, and the options are moved to the result
 * only at the very end, so a failed parse hands over none of the values read so far. Rules that
 * span several options are checked after the loop, which makes them independent of the order of
 * arguments. The first element is already treated as an argument, so the caller must leave out the
 * program name.
 */
#include "hosts/native/run_options.h"

#include <algorithm>
#include <iterator>

#include "hosts/native/text_util.h"
#include "platform/ads/house_ads.h"
#include "platform/core/in_quotes.h"
#include "platform/core/prefs.h"
#include "platform/net/web_address.h"

namespace lr {

namespace {

// Each option's value check; returns an error text (without the option name) or nothing.
using ValueParser = std::optional<std::string> (*)(std::string_view value, RunnerOptions& o);

// Writes `out` only when the value passes, so a refused value leaves what was there; the next two
// helpers keep the same rule.
std::optional<std::string> sceneIndexValue(std::string_view v, int& out) {
  const auto n = parseInteger<int>(v);
  if (!n || *n < 0) return "expected a scene index (0 or more), got " + inQuotes(v);
  out = *n;
  return std::nullopt;
}

// Only the exact texts pass: "true" or "01" is refused.
std::optional<std::string> switchValue(std::string_view v, bool& out) {
  if (v != "0" && v != "1") return "expected 0 or 1, got " + inQuotes(v);
  out = v == "1";
  return std::nullopt;
}

std::optional<std::string> timeValue(std::string_view v, double& out) {
  const auto t = parseNumber(v);
  if (!t || *t < 0) return "expected a time in seconds (0 or more), got " + inQuotes(v);
  out = *t;
  return std::nullopt;
}

struct OptionSpec {
  std::string_view name;
  ValueParser parse;  // null for flags
};

// Entries are plain function pointers, so their lambdas cannot capture; whatever they store goes
// through `o`. An option that may be given several times appends to a list, while a repeated
// single-valued one overwrites: `--fps 30 --fps 60` leaves 60.
const OptionSpec kOptions[] = {
    {"--headless", nullptr},
    {"--autoplay", nullptr},
    {"--monkey", nullptr},
    {"--repeat",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<int>(v);
       if (!n || *n < 1) return "expected a number of runs (1 or more), got " + inQuotes(v);
       o.repeat = *n;
       return std::nullopt;
     }},
    {"--scene", [](std::string_view v, RunnerOptions& o) { return sceneIndexValue(v, o.scene); }},
    {"--until-time",
     [](std::string_view v, RunnerOptions& o) {
       // The helper writes to a plain double, so the time passes through a local and reaches the
       // options only once accepted.
       double t = 0;
       auto err = timeValue(v, t);
       if (!err) o.untilTime = t;
       return err;
     }},
    {"--until-scene",
     [](std::string_view v, RunnerOptions& o) {
       int n = 0;
       auto err = sceneIndexValue(v, n);
       if (!err) o.untilScene = n;
       return err;
     }},
    {"--fps",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<int>(v);
       if (!n || *n < 1 || *n > 1000) return "expected frames per second from 1 to 1000, got " + inQuotes(v);
       o.fps = *n;
       return std::nullopt;
     }},
    {"--seed",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       const auto n = parseInteger<uint64_t>(v);
       if (!n) return "expected a whole number (0 or more), got " + inQuotes(v);
       o.seed = *n;
       return std::nullopt;
     }},
    {"--pref",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       // An empty text means success here and must become nullopt: parseOptions takes an optional
       // holding even an empty string as an error.
       if (std::string why = Prefs::set(v, o.prefs); !why.empty()) return why;
       return std::nullopt;
     }},
    {"--online",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       return switchValue(v, o.online);
     }},
    {"--family-mode",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       return switchValue(v, o.familyMode);
     }},
    {"--net",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (v != "canned" && v != "live") return "expected canned or live, got " + inQuotes(v);
       o.liveNet = v == "live";
       return std::nullopt;
     }},
    {"--cp-base",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       if (!isOpenableAddress(v)) return "expected an http or https address, got " + inQuotes(v);
       o.cpBase = std::string(v);
       return std::nullopt;
     }},
    {"--assets",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.assetsDir = std::string(v);
       // Records that the folder was named on the command line, which the path alone could not
       // show if it equalled the default.
       o.assetsGiven = true;
       return std::nullopt;
     }},
    {"--trace",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.trace = std::string(v);
       return std::nullopt;
     }},
    {"--adnet",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       // A throwaway settings object checks the text, so a bad setting is reported at once; only
       // the text itself is kept, in the order given.
       if (std::string why = ads::HouseAdSettings{}.set(v); !why.empty()) return why;
       o.adnet.emplace_back(v);
       return std::nullopt;
     }},
    {"--adnet-file",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.adnetFile = std::string(v);
       return std::nullopt;
     }},
    {"--stats",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.stats = std::string(v);
       return std::nullopt;
     }},
    {"--script",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       o.script = std::string(v);
       return std::nullopt;
     }},
    {"--screenshot",
     [](std::string_view v, RunnerOptions& o) -> std::optional<std::string> {
       // The first colon splits the value, so the file name may hold more of them: `1.5:C:/a.png`
       // is time 1.5 and file `C:/a.png`.
       const size_t colon = v.find(':');
       ScreenshotRequest shot;
       // timeValue returns a text when it refuses, so a true result here means a bad time;
       // otherwise it has already filled in shot.time.
       if (colon == std::string_view::npos || colon + 1 == v.size() || timeValue(v.substr(0, colon), shot.time))
         return "expected TIME:FILE.png, got " + inQuotes(v);
       shot.file = std::string(v.substr(colon + 1));
       o.screenshots.push_back(std::move(shot));
       return std::nullopt;
     }},
};

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
  ParsedOptions out;
  RunnerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Names must match in full, so `--fps=60` is an unknown option; the value has to be the next
    // argument.
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionSpec& s) { return s.name == arg; });
    if (option == std::end(kOptions)) {
      out.error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + inQuotes(arg);
      return out;
    }
    // Flags share one chain that ends in headless, so a new flag needs its own branch there or it
    // would switch headless on.
    if (!option->parse) {
      (arg == "--autoplay" ? o.autoplay : arg == "--monkey" ? o.monkey : o.headless) = true;
      continue;
    }
    // An option in place of the value means the value was left out ("-" alone is a value).
    if (i + 1 == args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) {
      // `--trace --fps 60` stops here instead of tracing to a file called `--fps`. A single dash
      // gets through, so `--scene -5` is refused by the scene check with its own message.
      out.error = std::string(arg) + " needs a value";
      return out;
    }
    // Stepping `i` consumes the value, so the loop does not read it again as an option.
    const std::string_view value = args[++i];
    if (auto why = option->parse(value, o)) {
      out.error = std::string(arg) + ": " + *why;
      return out;
    }
  }
  if (o.autoplay && o.monkey) {
    out.error = "--autoplay and --monkey: one player at a time";
    return out;
  }
  // The parser takes only 1 or more, so `--repeat 1` also counts as given. With `--monkey` it is
  // refused too, since autoplay is then off.
  if (o.repeat && !(o.headless && o.autoplay)) {
    out.error = "--repeat: repeats headless --autoplay runs only";
    return out;
  }
  out.options = std::move(o);
  return out;
}

}  // namespace lr
