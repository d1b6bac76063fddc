/*
 * Decodes sound files into float samples, caches them by name and adds the playing ones together
 * in SDL's audio callback. play() has clip() fetch the samples, then puts a voice pointing into
 * the cache on the list that mix() reads from the audio thread. Changes made while a device is
 * open go through withVoices(), which holds the device lock. Closing the device ends the callback,
 * so the list can then be changed without it.
 */
#include "hosts/desktop/sound_mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include "platform/core/local_file.h"

namespace lr {

SoundMixer::SoundMixer(std::string audioDir, Log info, Log error)
    : audioDir_(std::move(audioDir)), info_(std::move(info)), error_(std::move(error)) {
  // Remembered so that the destructor quits the audio subsystem only if this call started it.
  audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!openDevice()) info_(std::string("no audio device (") + SDL_GetError() + "); running silent");
}

SoundMixer::~SoundMixer() {
  // The device goes first: its callback reads the voices and clips, which are destroyed after this
  // body.
  if (device_) SDL_CloseAudioDevice(device_);
  if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundMixer::openDevice() {
  if (!audioUp_) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = &SoundMixer::mix;
  want.userdata = this;
  // The last 0 allows no change of format, so SDL converts for the hardware and mix() can count on
  // float stereo at kRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
  if (device_ == 0) return false;
  // SDL opens a device paused; this starts it, or keeps it silent if a pause was set in the
  // meantime.
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return true;
}

void SoundMixer::deviceRemoved(SDL_AudioDeviceID which) {
  if (device_ == 0 || which != device_) return;
  SDL_CloseAudioDevice(device_);  // the audio thread has ended when this returns
  device_ = 0;
  // Loops keep their position, so they resume where they stopped once a device opens.
  std::erase_if(voices_, [](const Voice& v) { return !v.loop; });
  info_("the audio device was lost; running silent until one is back");
}

// SDL also announces the devices present at start; with a device open those change nothing.
void SoundMixer::deviceAdded() {
  if (device_ == 0 && openDevice()) info_("an audio device is back; sound is on again");
}

template <class F>
void SoundMixer::withVoices(F&& change) {
  // The lock keeps mix() from running while the list changes; with no device there is no callback
  // to keep out.
  if (device_) SDL_LockAudioDevice(device_);
  change(voices_);
  if (device_) SDL_UnlockAudioDevice(device_);
}

namespace {

// Decoded sound in any SDL format, before conversion to the device's.
struct Pcm {
  std::vector<Uint8> bytes;
  SDL_AudioFormat format = AUDIO_F32SYS;
  int channels = 0;
  int rate = 0;
};

// Each returns an error text, empty when the file was read; one that names the file is the
// file's refusal (not a regular file, too large).
std::string readVorbis(const std::string& path, Pcm& pcm) {
  std::string refused;
  const int fd = openLocalFile(path, kSoundFile, refused);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    // Until fdopen succeeds the descriptor is still ours to close; afterwards it belongs to the
    // FILE.
    if (fd >= 0) ::close(fd);
    return refused.empty() ? "cannot open the file" : refused;
  }
  OggVorbis_File vf;
  if (const int rc = ov_open(f, &vf, nullptr, 0); rc != 0) {
    std::fclose(f);  // ov_open closes the file only when it succeeded
    return rc == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "unreadable Ogg Vorbis headers";
  }
  const vorbis_info* vi = ov_info(&vf, -1);
  pcm.channels = vi->channels;
  pcm.rate = static_cast<int>(vi->rate);
  std::string error;
  std::vector<float> samples;
  for (;;) {
    float** planes = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &planes, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      error = "damaged Ogg Vorbis data";
      break;
    }
    // An Ogg file may chain streams of different formats, but all samples here share one channel
    // count and rate.
    const vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != pcm.channels || now->rate != pcm.rate) {
      error = "the sound changes its format part way";
      break;
    }
    // The decoder gives one plane per channel and n counts samples per channel; stereo is stored
    // as L0 R0 L1 R1.
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < pcm.channels; ++c) samples.push_back(planes[c][i]);
  }
  // Also closes the file, which ov_open took over.
  ov_clear(&vf);
  const auto* bytes = reinterpret_cast<const Uint8*>(samples.data());
  pcm.bytes.assign(bytes, bytes + samples.size() * sizeof(float));
  return error;
}

std::string readWav(const std::string& path, Pcm& pcm) {
  SDL_AudioSpec wav{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  const FileRead file = readLocalFile(path, kSoundFile);
  if (!file) return file.error;
  // The 1 makes SDL free the stream object; `file` keeps the bytes alive during the load.
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1, &wav, &buf, &len))
    return std::string("cannot load the sound: ") + SDL_GetError();
  pcm.bytes.assign(buf, buf + len);
  pcm.format = wav.format;
  pcm.channels = wav.channels;
  pcm.rate = wav.freq;
  SDL_FreeWAV(buf);
  return {};
}

std::string toDevice(Pcm& pcm, std::vector<float>& out) {
  SDL_AudioCVT cvt{};
  if (pcm.channels <= 0 || pcm.channels > 255 ||
      SDL_BuildAudioCVT(&cvt, pcm.format, static_cast<Uint8>(pcm.channels), pcm.rate, AUDIO_F32SYS,
                        SoundMixer::kChannels, SoundMixer::kRate) < 0)
    return std::string("unsupported sound format: ") + SDL_GetError();
  if (pcm.bytes.empty()) return {};  // a clip without samples: silent
  const size_t len = pcm.bytes.size();
  // SDL converts in place, so the buffer must first grow to the largest size any conversion step
  // needs.
  pcm.bytes.resize(len * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  cvt.buf = pcm.bytes.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return std::string("cannot convert the sound: ") + SDL_GetError();
  // len_cvt is the size really produced: 1000 bytes of mono 16-bit sound at 48000 Hz become 4000
  // bytes, or 1000 floats.
  const size_t n = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float);
  out.resize(n);
  if (n > 0) std::memcpy(out.data(), pcm.bytes.data(), n * sizeof(float));
  return {};
}

}  // namespace

std::optional<std::vector<float>> SoundMixer::loadClip(const std::string& dir, std::string_view name, const Log& error) {
  for (const char* ext : {".ogg", ".wav"}) {
    const std::string path = dir + "/" + std::string(name) + ext;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    Pcm pcm;
    std::vector<float> samples;
    std::string why = std::string_view(ext) == ".ogg" ? readVorbis(path, pcm) : readWav(path, pcm);
    if (why.empty()) why = toDevice(pcm, samples);
    // A bad .ogg ends the search here; the .wav is tried only when no .ogg exists.
    if (!why.empty()) {
      error(why.starts_with(path + ": ") ? why : path + ": " + why);
      return std::nullopt;
    }
    return samples;
  }
  return std::nullopt;
}

// Loads and converts a clip on first use, so a bad file is reported once.
const std::vector<float>* SoundMixer::clip(std::string_view name) {
  auto it = clips_.find(name);
  // Failures are cached too, so a missing file is not looked for again. Map entries never move, so
  // voices can keep pointers to the samples while clips are added.
  if (it == clips_.end()) it = clips_.emplace(std::string(name), loadClip(audioDir_, name, error_)).first;
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

// Without a device only loops are kept, to go on when one is back; without SDL's audio at
// all nothing is.
void SoundMixer::play(unsigned voice, std::string_view name, bool loop, float volume) {
  if (!audioUp_ || (!device_ && !loop)) return;
  // Fetched before the lock is taken, so reading and decoding a file does not hold up the audio
  // thread.
  const std::vector<float>* samples = clip(name);
  withVoices([&](std::vector<Voice>& voices) {
    // A voice plays one clip at a time; the old one stops even when the new clip has no samples.
    std::erase_if(voices, [&](const Voice& v) { return v.id == voice; });
    if (samples) voices.push_back({.id = voice, .samples = samples, .loop = loop, .volume = volume});
  });
}

void SoundMixer::stop(unsigned voice) {
  withVoices([&](std::vector<Voice>& voices) { std::erase_if(voices, [&](const Voice& v) { return v.id == voice; }); });
}

void SoundMixer::setPaused(bool paused) {
  // Kept even without a device, for openDevice() to apply later.
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// SDL calls this on its audio thread with the device lock already held.
void SoundMixer::mix(void* self, Uint8* stream, int len) {
  auto& m = *static_cast<SoundMixer*>(self);
  float* out = reinterpret_cast<float*>(stream);
  const size_t n = static_cast<size_t>(len) / sizeof(float);
  // SDL2 does not clear the buffer, and the voices below add to it.
  std::fill(out, out + n, 0.0f);
  for (Voice& v : m.voices_) {
    const std::vector<float>& s = *v.samples;
    for (size_t i = 0; i < n && v.pos < s.size(); ++i) {
      out[i] += s[v.pos++] * v.volume;
      // Wrapping inside the loop lets a short clip repeat within one buffer: 3 samples fill 8
      // places as 0 1 2 0 1 2 0 1, and pos stays at 2. clip() gives out no empty clip, so there is
      // a sample to read.
      if (v.pos == s.size() && v.loop) v.pos = 0;
    }
  }
  // Only one-shot voices can reach the end, as loops have wrapped to 0.
  std::erase_if(m.voices_, [](const Voice& v) { return v.pos >= v.samples->size(); });
  // Clamped after all voices are added, since sums can pass full scale: 0.8 + 0.7 becomes 1.0.
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace lr
