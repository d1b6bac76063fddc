// The desktop host's sound: clips from the audio folder (NAME.ogg, or else NAME.wav) mixed into
// one SDL audio device. A clip without a file stays silent (sounds are named before they exist);
// a file that cannot be read is logged and stays silent; with no audio device everything stays
// silent and that is logged once. A device lost while running (unplugged, taken by the system)
// is logged once and closed; when a device appears again it is opened and the looping sounds
// go on (one-shot sounds of the silent time are not played late).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

namespace lr {

class SoundMixer {
 public:
  using Log = std::function<void(std::string_view)>;

  static constexpr int kChannels = 2, kRate = 48000;

  SoundMixer(std::string audioDir, Log info, Log error);
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  void play(unsigned voice, std::string_view clip, bool loop, float volume);
  void stop(unsigned voice);
  // While the window is away the game is paused, and so is its sound.
  void setPaused(bool paused);
  // SDL's audio device events for output devices (the host passes them on).
  void deviceRemoved(SDL_AudioDeviceID which);
  void deviceAdded();
  SDL_AudioDeviceID device() const { return device_; }

  // `dir`/`name`.ogg, or else .wav, as interleaved stereo at kRate. Nothing when neither file
  // exists, or when the one found cannot be read (that is reported to `error`, naming the file).
  static std::optional<std::vector<float>> loadClip(const std::string& dir, std::string_view name, const Log& error);

 private:
  struct Voice {
    unsigned id = 0;
    const std::vector<float>* samples = nullptr;  // interleaved stereo at the device rate
    size_t pos = 0;
    bool loop = false;
    float volume = 1;
  };
  const std::vector<float>* clip(std::string_view name);
  bool openDevice();
  // Runs `change` on the voices, with the device locked while the audio thread runs.
  template <class F>
  void withVoices(F&& change);
  static void mix(void* self, Uint8* stream, int len);

  std::string audioDir_;
  Log info_, error_;
  bool audioUp_ = false;  // SDL's audio part started
  bool paused_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::map<std::string, std::optional<std::vector<float>>, std::less<>> clips_;  // nullopt: silent
  std::vector<Voice> voices_;  // shared with the audio thread while there is a device
};

}  // namespace lr
