// A sound recipe: layers of notes, noise and random events mixed into one mono clip, then
// levelled to a common loudness. Read from the JSON files in assets/audio/.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lr::audio {

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A periodic swell: floor + (1 - floor) * (0.5 - 0.5 cos(2 pi rate t))^power.
struct Pulse {
  double rate = 0;  // Hz; 0: none
  double floor = 0;
  double power = 1;
};

// A slow sine wobble of a value: value * 2^(depth * sin(2 pi rate t)) for pitch and cut-off,
// value * (1 - depth * (0.5 + 0.5 sin)) for loudness.
struct Wobble {
  double rate = 0;  // Hz; 0: none
  double depth = 0;
};

struct Note {
  double at = 0;         // seconds from the start of the clip
  double duration = 0;   // seconds the note is held (sustained voices) or spaced (struck ones)
  double frequency = 0;  // Hz; 0 for unpitched hits
  double velocity = 1;
};

enum class LayerKind { notes, noise, tone, events };
enum class NoiseColour { white, pink, brown };

struct Layer {
  LayerKind kind = LayerKind::notes;
  double gain = 1;
  uint32_t seed = 1;
  double lowpass = 0, highpass = 0;  // Hz; 0: off
  Wobble sweep;                      // moves the cut-offs
  Pulse pulse;                       // loudness swell
  std::vector<std::pair<double, double>> envelope;  // (seconds, level) points; empty: level 1

  // notes
  std::string voice;
  double decay = 0;  // seconds; 0: the voice's own
  std::vector<Note> notes;

  // noise
  NoiseColour colour = NoiseColour::pink;

  // tone: a held chord of partials (ratio, level) on `frequency`
  double frequency = 0;
  std::vector<std::pair<double, double>> partials;
  Wobble vibrato, tremolo;

  // events: `rate` random hits per second between `from` and `to` seconds, each a noise burst, or
  // a sine blip between `pitch[0]` and `pitch[1]` Hz that glides by `rise` over its decay.
  double rate = 0, from = 0, to = -1;
  double pitchLow = 0, pitchHigh = 0, rise = 1;
};

struct Recipe {
  double length = 1;  // seconds; for a loop, its period
  bool loop = false;
  double loudness = -20;  // dB, as measured by audio::measure; effects share one level, music sits under it
  double quality = 0.4;   // Vorbis VBR quality, -0.1 .. 1
  std::vector<Layer> layers;
};

// Parses one recipe; a RecipeError names the field that is wrong.
Recipe parseRecipe(const std::string& text);

// "C4", "F#5", "Bb3" -> Hz (A4 = 440); throws RecipeError on anything else.
double noteFrequency(const std::string& name);

// A sequence of tokens "PITCH[+PITCH...]:BEATS[@VELOCITY]", "r:BEATS" (rest) or "x:BEATS"
// (unpitched hit), bar lines "|" ignored, one beat lasting `beat` seconds from `start`.
std::vector<Note> parseSequence(const std::string& text, double beat, double start);

}  // namespace lr::audio
