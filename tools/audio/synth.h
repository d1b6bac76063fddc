// Renders a recipe into mono samples and levels them. Everything is deterministic: noise
// comes from seeded generators, so the same recipe always gives the same samples.
#pragma once

#include <string_view>
#include <vector>

#include "recipe.h"

namespace lr::audio {

constexpr int kSampleRate = 48000;

bool isVoice(std::string_view name);

// Exactly length * kSampleRate samples. A loop's end runs on into its start without a seam;
// a one-shot fades in and out over a few milliseconds so it starts and stops without a click.
std::vector<float> render(const Recipe& recipe);

struct Level {
  double loudness = -200;  // dB: ear-weighted RMS over the 50 ms windows within 20 dB of the loudest
                           // one (so a short click is judged by its sound, not by its silence)
  double peak = -200;      // dBFS: the largest sample
};

Level measure(const std::vector<float>& samples);

// Scales to `loudness`, or less where that would lift the peak above `ceiling` dBFS.
Level normalise(std::vector<float>& samples, double loudness, double ceiling);

}  // namespace lr::audio
