// The desktop sound mixer's clips: the built Ogg Vorbis files decode to what their recipes say,
// WAV still works where no .ogg is, and a bad file is reported and stays silent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include "hosts/desktop/sound_mixer.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

#ifdef LR_AUDIO_BUILD_DIR
const std::string kBuiltAudio = LR_AUDIO_BUILD_DIR;
#else
const std::string kBuiltAudio = std::string(LR_ASSETS_DIR) + "/audio";
#endif
const std::string kRecipes = std::string(LR_TEST_DATA_DIR) + "/../../assets/audio";

double seconds(const std::vector<float>& stereo) {
  return static_cast<double>(stereo.size()) / SoundMixer::kChannels / SoundMixer::kRate;
}

double peakDbfs(const std::vector<float>& s) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  return 20 * std::log10(std::max(peak, 1e-9f));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit mono WAV of a 440 Hz tone.
std::string wavOf(double length, int rate) {
  const auto n = static_cast<uint32_t>(length * rate);
  std::string w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
  w += "RIFF";
  u32(36 + 2 * n);
  w += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  w += "data";
  u32(2 * n);
  for (uint32_t i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
  return w;
}

class SoundMixerClips : public ::testing::Test {
 protected:
  SoundMixer::Log log() {
    return [this](std::string_view line) { errors.emplace_back(line); };
  }
  std::vector<std::string> errors;
  test::TempDir dir;
  const std::string folder = std::filesystem::path(dir.path("x")).parent_path().string();
};

// A short clip, a hummed loop and the music: as long as their recipes, audible, with headroom,
// and the loops without a step where they start again.
TEST_F(SoundMixerClips, BuiltClipsDecodeToTheirRecipes) {
  for (const char* clip : {"task", "tool", "music"}) {
    SCOPED_TRACE(clip);
    const auto recipe = nlohmann::json::parse(readFile(kRecipes + "/" + clip + ".json"));
    const auto samples = SoundMixer::loadClip(kBuiltAudio, clip, log());
    ASSERT_TRUE(samples) << "no " << kBuiltAudio << "/" << clip << ".ogg: build the lr_audio target";
    EXPECT_TRUE(errors.empty());
    const double length = recipe["length"].get<double>();
    EXPECT_NEAR(seconds(*samples), length, 0.05 * length);
    EXPECT_GT(peakDbfs(*samples), -30);  // not silent
    EXPECT_LE(peakDbfs(*samples), -1);
    if (recipe.value("loop", false)) {  // no click where the loop starts again
      const std::vector<float>& s = *samples;
      float largest = 0;
      for (size_t i = SoundMixer::kChannels; i < s.size(); i += SoundMixer::kChannels)
        largest = std::max(largest, std::fabs(s[i] - s[i - SoundMixer::kChannels]));
      EXPECT_LE(std::fabs(s[0] - s[s.size() - SoundMixer::kChannels]), largest);
    }
  }
}

TEST_F(SoundMixerClips, BadFilesAreReportedByNameAndStaySilent) {
  // The headers and the end intact, sound data in the middle overwritten.
  std::string damaged = readFile(kBuiltAudio + "/music.ogg");
  ASSERT_GT(damaged.size(), 20000u);
  for (size_t i = damaged.size() * 2 / 5; i < damaged.size() * 3 / 5; ++i) damaged[i] = static_cast<char>(i * 7919);
  const struct {
    const char* file;
    std::string contents;
  } cases[] = {
      {"noise.ogg", std::string(4000, '\x5a')},
      {"empty.ogg", ""},
      {"wave.ogg", wavOf(0.1, 22050)},  // a WAV under the wrong name
      {"damaged.ogg", damaged},
      {"broken.wav", "RIFF\x10\0\0\0WAVEjunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    errors.clear();
    const std::string path = dir.write(c.file, c.contents);
    const std::string name = std::filesystem::path(c.file).stem().string();
    EXPECT_FALSE(SoundMixer::loadClip(folder, name, log()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  }
}

TEST_F(SoundMixerClips, OggComesFirstThenWavAndNoFileIsSilent) {
  dir.write("tone.wav", wavOf(0.5, 22050));
  const auto wav = SoundMixer::loadClip(folder, "tone", log());
  ASSERT_TRUE(wav);
  EXPECT_NEAR(seconds(*wav), 0.5, 0.01);  // converted to the device rate and to stereo

  dir.write("tone.ogg", readFile(kBuiltAudio + "/task.ogg"));
  const auto ogg = SoundMixer::loadClip(folder, "tone", log());
  ASSERT_TRUE(ogg);
  EXPECT_NEAR(seconds(*ogg), 0.6, 0.01);

  EXPECT_FALSE(SoundMixer::loadClip(folder, "absent", log()));
  EXPECT_TRUE(errors.empty());
}

// Through a real (dummy) device: a bad clip is reported once however often it is played.
TEST_F(SoundMixerClips, PlayingABadClipReportsItOnceAndGoesOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  dir.write("bad.ogg", "OggS but not really");
  dir.write("good.ogg", readFile(kBuiltAudio + "/click.ogg"));
  std::vector<std::string> infos;
  {
    SoundMixer mixer(folder, [&](std::string_view l) { infos.emplace_back(l); }, log());
    mixer.play(1, "bad", false, 1);
    mixer.play(2, "bad", true, 1);
    mixer.play(3, "good", false, 0.5f);
    mixer.play(4, "missing", true, 1);
    SDL_Delay(30);
    mixer.stop(2);
    mixer.stop(3);
  }
  EXPECT_TRUE(infos.empty()) << infos[0];  // the dummy device opened
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad.ogg"), std::string::npos) << errors[0];
  SDL_Quit();
}

}  // namespace
}  // namespace lr
