// lr_audio_gen RECIPE.json OUT.ogg: renders one sound recipe to a levelled Ogg Vorbis clip and
// checks the file it wrote (length, peak), so a clip that would clip or drift fails the build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "recipe.h"
#include "synth.h"
#include "vorbis_io.h"

namespace {

// Peaks are levelled 2 dB under the ceiling that the decoded file must keep: lossy coding
// moves sample peaks a little.
constexpr double kEncodeCeiling = -3, kFileCeiling = -1;

int serialOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h & 0x7fffffff);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lr::audio;
  if (argc != 3) {
    std::fprintf(stderr, "usage: lr_audio_gen RECIPE.json OUT.ogg\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  std::ifstream f(in, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "%s: cannot read\n", in.c_str());
    return 1;
  }
  std::ostringstream text;
  text << f.rdbuf();
  Recipe recipe;
  try {
    recipe = parseRecipe(text.str());
  } catch (const RecipeError& e) {
    std::fprintf(stderr, "%s: %s\n", in.c_str(), e.what());
    return 1;
  }

  std::vector<float> samples = render(recipe);
  const Level level = normalise(samples, recipe.loudness, kEncodeCeiling);
  const std::string name = std::filesystem::path(out).stem().string();
  if (std::string err = writeVorbis(out, samples, kSampleRate, static_cast<float>(recipe.quality), serialOf(name));
      !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }

  const Decoded back = readVorbis(out);
  const Level written = measure(back.samples);
  const char* wrong = !back.error.empty()                         ? back.error.c_str()
                      : back.samples.size() != samples.size()     ? "decoded length differs from the recipe"
                      : written.peak > kFileCeiling               ? "peak above -1 dBFS after encoding"
                      : level.loudness < recipe.loudness - 6      ? "more than 6 dB under its loudness (peaks too high)"
                                                                  : nullptr;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(out, ec);
  std::printf("%-8s %6.2f s %s  loudness %6.1f dB (target %5.1f)  peak %5.1f dBFS  %7ju bytes\n", name.c_str(),
              recipe.length, recipe.loop ? "loop" : "once", written.loudness, recipe.loudness, written.peak,
              static_cast<uintmax_t>(bytes));
  if (wrong) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), wrong);
    std::filesystem::remove(out, ec);
    return 1;
  }
  return 0;
}
