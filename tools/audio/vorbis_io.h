// Ogg Vorbis files of mono clips: written by the generator, read back to check them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::audio {

// Writes `samples` (mono, at `rate`) as Ogg Vorbis of VBR `quality`. The stream's serial number
// is fixed so the same samples always give the same file. Returns an error text, empty on success.
std::string writeVorbis(const std::string& path, const std::vector<float>& samples, int rate, float quality,
                        int serial);

struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // empty when the file decoded
};

Decoded readVorbis(const std::string& path);

}  // namespace lr::audio
