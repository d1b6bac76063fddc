#include "hosts/desktop/sound_mixer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace lr {

namespace {
constexpr int kChannels = 2, kRate = 48000;
}

SoundMixer::SoundMixer(std::string audioDir, Log info, Log error)
    : audioDir_(std::move(audioDir)), error_(std::move(error)) {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = &SoundMixer::mix;
  want.userdata = this;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
  if (device_ == 0) {
    info(std::string("no audio device (") + SDL_GetError() + "); running silent");
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SoundMixer::~SoundMixer() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads and converts a clip on first use; a file that exists but cannot be read is an error.
const std::vector<float>* SoundMixer::clip(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    std::optional<std::vector<float>> samples;
    const std::string path = audioDir_ + "/" + std::string(name) + ".wav";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      SDL_AudioSpec wav{};
      Uint8* buf = nullptr;
      Uint32 len = 0;
      SDL_AudioCVT cvt{};
      if (!SDL_LoadWAV(path.c_str(), &wav, &buf, &len)) {
        error_(path + ": cannot load the sound: " + SDL_GetError());
      } else if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, kChannels, kRate) < 0) {
        error_(path + ": unsupported sound format: " + SDL_GetError());
        SDL_FreeWAV(buf);
      } else {
        std::vector<Uint8> bytes(static_cast<size_t>(len) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(bytes.data(), buf, len);
        SDL_FreeWAV(buf);
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
          error_(path + ": cannot convert the sound: " + SDL_GetError());
        } else {
          const size_t n = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float);
          samples.emplace(n);
          std::memcpy(samples->data(), bytes.data(), n * sizeof(float));
        }
      }
    }
    it = clips_.emplace(std::string(name), std::move(samples)).first;
  }
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

void SoundMixer::play(unsigned voice, std::string_view name, bool loop, float volume) {
  if (!device_) return;
  const std::vector<float>* samples = clip(name);
  SDL_LockAudioDevice(device_);
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
  if (samples) voices_.push_back({.id = voice, .samples = samples, .loop = loop, .volume = volume});
  SDL_UnlockAudioDevice(device_);
}

void SoundMixer::stop(unsigned voice) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
  SDL_UnlockAudioDevice(device_);
}

void SoundMixer::setPaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SoundMixer::mix(void* self, Uint8* stream, int len) {
  auto& m = *static_cast<SoundMixer*>(self);
  float* out = reinterpret_cast<float*>(stream);
  const size_t n = static_cast<size_t>(len) / sizeof(float);
  std::fill(out, out + n, 0.0f);
  for (Voice& v : m.voices_) {
    const std::vector<float>& s = *v.samples;
    for (size_t i = 0; i < n && v.pos < s.size(); ++i) {
      out[i] += s[v.pos++] * v.volume;
      if (v.pos == s.size() && v.loop) v.pos = 0;
    }
  }
  std::erase_if(m.voices_, [](const Voice& v) { return v.pos >= v.samples->size(); });
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace lr
