// lr_audio_check AUDIO_DIR SCENES_DIR MAX_BYTES: every clip a scene names is built, its length
// matches the scene's within 5 %, and all built audio together stays under MAX_BYTES.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "vorbis_io.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Use {
  std::string where;  // scene file and object
  double length = 1;
};

// Walks the object tree depth first and records a use for each object whose audio has a string
// clip. The multimap keeps several uses of one clip, so each is checked against its own length. A
// missing or non-numeric length counts as 1 second, the same as the default in Use.
void collect(const json& objects, const std::string& file, std::multimap<std::string, Use>& uses) {
  if (!objects.is_array()) return;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    if (o.contains("audio") && o["audio"].is_object() && o["audio"].contains("clip") && o["audio"]["clip"].is_string()) {
      const json& a = o["audio"];
      uses.emplace(a["clip"].get<std::string>(),
                   Use{file + ": object \"" + o.value("name", std::string("?")) + "\"",
                       a.contains("length") && a["length"].is_number() ? a["length"].get<double>() : 1.0});
    }
    if (o.contains("children")) collect(o["children"], file, uses);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lr_audio_check AUDIO_DIR SCENES_DIR MAX_BYTES\n");
    return 2;
  }
  const fs::path audio = argv[1], scenes = argv[2];
  const auto limit = std::stoull(argv[3]);
  int failures = 0;

  std::multimap<std::string, Use> uses;
  for (const auto& e : fs::directory_iterator(scenes)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    // With exceptions turned off, a parse error gives a discarded value, so one bad file counts as
    // a failure and the remaining scenes are still checked.
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
      std::printf("%s: not valid JSON\n", e.path().string().c_str());
      ++failures;
      continue;
    }
    if (j.is_object() && j.contains("objects")) collect(j["objects"], e.path().filename().string(), uses);
  }

  std::map<std::string, double> lengths;  // clip -> seconds, decoded once
  for (const auto& [clip, use] : uses) {
    auto it = lengths.find(clip);
    if (it == lengths.end()) {
      const lr::audio::Decoded d = lr::audio::readVorbis((audio / (clip + ".ogg")).string());
      // The sample count covers all channels together: 88200 samples in 2 channels at 44100 Hz
      // make 1 second. A clip that could not be decoded is stored as -1, so it is not read again
      // but is still reported for each use.
      const double seconds = d.error.empty() && d.rate > 0 && d.channels > 0
                                 ? static_cast<double>(d.samples.size()) / d.channels / d.rate
                                 : -1;
      it = lengths.emplace(clip, seconds).first;
    }
    if (it->second < 0) {
      std::printf("%s: clip \"%s\" has no built %s.ogg\n", use.where.c_str(), clip.c_str(), clip.c_str());
      // The tolerance is taken from the decoded length, not the scene's: a 2 s clip allows a
      // difference of 0.1 s.
      ++failures;
    } else if (std::fabs(it->second - use.length) > 0.05 * it->second) {
      std::printf("%s: length %.3g s, but clip \"%s\" lasts %.3g s\n", use.where.c_str(), use.length, clip.c_str(),
                  it->second);
      ++failures;
    }
  }

  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(audio))
    if (e.is_regular_file()) total += e.file_size();
  std::printf("%zu clips named by the scenes; %ju bytes of audio (limit %llu)\n", lengths.size(), total, limit);
  // Reaching the limit exactly already fails; the total must stay below it.
  if (total >= limit) {
    std::printf("%s: the audio is over its size limit\n", audio.string().c_str());
    ++failures;
  }
  return failures ? 1 : 0;
}
