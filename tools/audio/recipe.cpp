/*
 * Turns recipe JSON into a Recipe, checking fields as it reads them and throwing RecipeError at
 * the first one it rejects. parseRecipe reads the clip-wide settings, derives the beat length from
 * the tempo and hands it to parseLayer for each layer. Note layers then pass their text to
 * parseSequence, which places notes on a running clock and gets pitches from noteFrequency. The
 * small helpers carry a path such as "layers[2].sweep" down with them, so that a message can point
 * at the faulty field.
 */
#include "recipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "synth.h"

namespace lr::audio {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw RecipeError(where.empty() ? what : where + ": " + what);
}

// Rejects keys outside the list, so a misspelt optional setting is an error instead of silently
// leaving its default in place. It also makes sure that j is an object before the callers look up
// keys in it.
void onlyKeys(const json& j, const std::string& where, const std::vector<std::string_view>& keys) {
  if (!j.is_object()) fail(where, "expected an object");
  for (const auto& [k, v] : j.items())
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) fail(where, "unknown key \"" + k + "\"");
}

// The fallback is returned without a range check, so it may lie outside lo..hi, which bind only
// values present in the JSON. Both bounds are allowed.
double number(const json& j, const char* key, double fallback, const std::string& where, double lo, double hi) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_number()) fail(where + "." + key, "expected a number");
  const double d = v.get<double>();
  // Written as a negated test so that a NaN would be refused too.
  if (!(d >= lo && d <= hi)) {
    std::ostringstream s;
    s << "must be between " << lo << " and " << hi;
    fail(where + "." + key, s.str());
  }
  return d;
}

// Checks only the shape of the list; the numbers are kept in the order given, with no range test.
std::vector<std::pair<double, double>> pairs(const json& j, const std::string& where) {
  if (!j.is_array()) fail(where, "expected a list of [a, b] pairs");
  std::vector<std::pair<double, double>> out;
  for (const json& p : j) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      fail(where, "expected a list of [a, b] pairs");
    out.emplace_back(p[0].get<double>(), p[1].get<double>());
  }
  return out;
}

// A missing key yields a default Wobble, whose rate of 0 means no wobble.
Wobble wobble(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key)) return {};
  const std::string w = where + "." + key;
  onlyKeys(j.at(key), w, {"rate", "depth"});
  return {.rate = number(j.at(key), "rate", 0, w, 0, 100), .depth = number(j.at(key), "depth", 0, w, 0, 4)};
}

Layer parseLayer(const json& j, double beat, const std::string& where) {
  Layer l;
  if (!j.is_object()) fail(where, "expected an object");
  // Exactly one of these keys decides the layer's kind. Because of this count, the last branch
  // below can take "events" for granted without testing for it.
  const int kinds = int(j.contains("notes")) + int(j.contains("noise")) + int(j.contains("tone")) +
                    int(j.contains("events"));
  if (kinds != 1) fail(where, "needs exactly one of \"notes\", \"noise\", \"tone\", \"events\"");
  l.gain = number(j, "gain", 1, where, 0, 4);
  // The upper bound is the largest uint32_t, so the cast cannot overflow; a fractional seed loses
  // its fraction.
  l.seed = static_cast<uint32_t>(number(j, "seed", 1, where, 1, 4294967295.0));
  l.lowpass = number(j, "lowpass", 0, where, 0, 20000);
  l.highpass = number(j, "highpass", 0, where, 0, 20000);
  l.sweep = wobble(j, "sweep", where);
  l.decay = number(j, "decay", 0, where, 0, 10);
  if (j.contains("pulse")) {
    const std::string w = where + ".pulse";
    onlyKeys(j.at("pulse"), w, {"rate", "floor", "power"});
    l.pulse = {.rate = number(j.at("pulse"), "rate", 0, w, 0, 100),
               .floor = number(j.at("pulse"), "floor", 0, w, 0, 1),
               .power = number(j.at("pulse"), "power", 1, w, 0.1, 8)};
  }
  if (j.contains("envelope")) l.envelope = pairs(j.at("envelope"), where + ".envelope");

  // Each kind accepts the shared keys plus its own, so "voice" in a noise layer is an error. A new
  // shared setting must be added to this list, or layers using it will be refused.
  auto keys = [&](std::initializer_list<std::string_view> own) {
    std::vector<std::string_view> all{"gain", "seed", "lowpass", "highpass", "sweep", "pulse", "envelope", "decay"};
    all.insert(all.end(), own);
    onlyKeys(j, where, all);
  };
  if (j.contains("notes")) {
    l.kind = LayerKind::notes;
    keys({"notes", "voice", "start", "beat"});
    // A sequence is one text or a list of texts (one per line of music), read as one.
    std::string sequence;
    const json& seq = j.at("notes");
    // A single text is wrapped in an array so that both forms take the same loop. The space added
    // after each line keeps its last token from running into the first token of the next.
    for (const json& line : seq.is_array() ? seq : json::array({seq})) {
      if (!line.is_string()) fail(where + ".notes", "expected a sequence text or a list of them");
      sequence += line.get<std::string>() + " ";
    }
    if (!j.contains("voice") || !j.at("voice").is_string()) fail(where + ".voice", "expected a voice name");
    l.voice = j.at("voice").get<std::string>();
    if (!isVoice(l.voice)) fail(where + ".voice", "unknown voice \"" + l.voice + "\"");
    try {
      // A layer's own "beat", in seconds, takes precedence over the one derived from the recipe's
      // tempo.
      l.notes = parseSequence(sequence, number(j, "beat", beat, where, 0.001, 10),
                              number(j, "start", 0, where, 0, 600));
    } catch (const RecipeError& e) {
      fail(where + ".notes", e.what());
    }
  } else if (j.contains("noise")) {
    l.kind = LayerKind::noise;
    keys({"noise"});
    const json& c = j.at("noise");
    // A value that is not a string equals none of these names, so it ends in the same error as an
    // unknown colour.
    if (c == "white") l.colour = NoiseColour::white;
    else if (c == "pink") l.colour = NoiseColour::pink;
    else if (c == "brown") l.colour = NoiseColour::brown;
    else fail(where + ".noise", "expected \"white\", \"pink\" or \"brown\"");
  } else if (j.contains("tone")) {
    l.kind = LayerKind::tone;
    keys({"tone", "partials", "vibrato", "tremolo"});
    l.frequency = number(j, "tone", 0, where, 20, 20000);
    // Without partials the tone is its fundamental alone, at ratio 1 and level 1.
    l.partials = j.contains("partials") ? pairs(j.at("partials"), where + ".partials")
                                        : std::vector<std::pair<double, double>>{{1, 1}};
    l.vibrato = wobble(j, "vibrato", where);
    l.tremolo = wobble(j, "tremolo", where);
  } else {
    l.kind = LayerKind::events;
    keys({"events", "from", "to", "pitch", "rise"});
    l.rate = number(j, "events", 0, where, 0, 1000);
    l.from = number(j, "from", 0, where, 0, 600);
    l.to = number(j, "to", -1, where, -1, 600);
    l.rise = number(j, "rise", 1, where, 0.25, 4);
    if (j.contains("pitch")) {
      const json& p = j.at("pitch");
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        fail(where + ".pitch", "expected [low, high] in Hz");
      l.pitchLow = p[0].get<double>();
      l.pitchHigh = p[1].get<double>();
    }
  }
  return l;
}

}  // namespace

// Converts the name to a MIDI note number and then to equal temperament around A4, which is 69.
// "A4" gives 12 * (4 + 1) + 9 = 69, hence 440 Hz; "Bb3" gives 12 * 4 + 10 = 58, about 233.1 Hz.
double noteFrequency(const std::string& name) {
  // Semitones are counted from C because octave numbers change at C, not at A.
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw RecipeError("bad note \"" + name + "\"");
  int semis = kSteps[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') semis++, i++;
  else if (name[i] == 'b') semis--, i++;
  // Just one octave digit may remain. The length is compared first, so "A#" is refused before
  // name[i] is looked at as a digit.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') throw RecipeError("bad note \"" + name + "\"");
  const int midi = 12 * (name[i] - '0' + 1) + semis;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<Note> parseSequence(const std::string& text, double beat, double start) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string tok;
  double t = start;
  while (in >> tok) {
    if (tok == "|") continue;
    const size_t colon = tok.find(':');
    if (colon == std::string::npos) throw RecipeError("\"" + tok + "\": expected NOTE:BEATS");
    const std::string pitches = tok.substr(0, colon);
    std::string rest = tok.substr(colon + 1);
    double velocity = 1;
    if (const size_t at = rest.find('@'); at != std::string::npos) {
      try {
        velocity = std::stod(rest.substr(at + 1));
      } catch (const std::exception&) {
        throw RecipeError("\"" + tok + "\": bad velocity");
      }
      // Cuts off the velocity part, since the length below must be a number with nothing after it.
      rest.resize(at);
    }
    double beats = 0;
    try {
      size_t used = 0;
      beats = std::stod(rest, &used);
      // stod stops quietly at the first character it cannot use; comparing the count turns "1x"
      // into an error instead of a length of 1.
      if (used != rest.size()) throw std::invalid_argument(rest);
    } catch (const std::exception&) {
      throw RecipeError("\"" + tok + "\": bad length");
    }
    // stod also accepts "nan", which fails these negated comparisons and is refused.
    if (!(beats > 0) || !(velocity >= 0 && velocity <= 2)) throw RecipeError("\"" + tok + "\": out of range");
    const double dur = beats * beat;
    if (pitches == "x") {
      notes.push_back({.at = t, .duration = dur, .frequency = 0, .velocity = velocity});
    } else if (pitches != "r") {
      std::istringstream ps(pitches);
      std::string p;
      // The pitches of a chord share one start time and length; the clock moves only once, after
      // all of them.
      while (std::getline(ps, p, '+'))
        notes.push_back({.at = t, .duration = dur, .frequency = noteFrequency(p), .velocity = velocity});
    }
    t += dur;
  }
  return notes;
}

Recipe parseRecipe(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw RecipeError(std::string("not valid JSON: ") + e.what());
  }
  onlyKeys(j, "", {"length", "loop", "loudness", "quality", "tempo", "layers"});
  Recipe r;
  r.length = number(j, "length", 0, "length", 0.01, 60);
  // The fallback of 0 above never reaches a caller, as a missing length stops here.
  if (!j.contains("length")) fail("length", "required");
  if (j.contains("loop")) {
    if (!j.at("loop").is_boolean()) fail("loop", "expected true or false");
    r.loop = j.at("loop").get<bool>();
  }
  r.loudness = number(j, "loudness", r.loudness, "loudness", -60, -6);
  r.quality = number(j, "quality", r.quality, "quality", -0.1, 1);
  // Seconds per beat: tempo 120 gives 0.5, and the default of 60 makes one beat last one second.
  const double beat = 60.0 / number(j, "tempo", 60, "tempo", 20, 400);
  if (!j.contains("layers") || !j.at("layers").is_array() || j.at("layers").empty())
    fail("layers", "expected a non-empty list");
  for (size_t i = 0; i < j.at("layers").size(); ++i)
    r.layers.push_back(parseLayer(j.at("layers")[i], beat, "layers[" + std::to_string(i) + "]"));
  return r;
}

}  // namespace lr::audio
