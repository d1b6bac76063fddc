// The preferences file: its parser over any bytes, and the game's reading of a corrupt file
// from disk (reported once, kept aside, replaced by the next write).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "hosts/headless/headless_host.h"
#include "platform/core/prefs.h"
#include "platform/core/prefs_file.h"

using namespace lr;

namespace {

void parseBytes(std::string_view bytes) {
  std::map<std::string, int, std::less<>> values;
  std::string why;
  if (!Prefs::parse(bytes, values, why)) {
    if (why.empty() || !values.empty()) fuzz::failCheck("a rejected file must say why and yield nothing");
    return;
  }
  // What was read is written back and read again as the same values.
  std::map<std::string, int, std::less<>> again;
  if (!Prefs::parse(Prefs::serialize(values), again, why) || again != values)
    fuzz::failCheck("serialized preferences do not read back", why);
}

void readFromFile(std::string_view bytes) {
  const std::string path = fuzz::writeScratch("prefs.json", bytes);
  PrefsFile file(path);
  HeadlessHost host;
  host.setEchoErrors(false);
  host.setPrefsFile(&file);
  int reports = 0;
  Prefs prefs(host, [&](std::string_view) { ++reports; });
  (void)prefs.GetInt("removeads");
  (void)prefs.HasKey("level");
  prefs.SetInt("level", 3);
  if (reports > 1) fuzz::failCheck("a corrupt preferences file was reported more than once");
  if (prefs.GetInt("level") != 3) fuzz::failCheck("a preference just set is not read back");

  // The write replaced whatever was there with a file that reads back whole.
  std::map<std::string, int, std::less<>> values;
  std::string why;
  const FileRead now = file.read();
  if (!now || !Prefs::parse(now.bytes, values, why) || values["level"] != 3)
    fuzz::failCheck("the preferences file after a write does not read back", why);

  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fuzz::scratchDir(), ec))
    std::filesystem::remove(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  parseBytes(bytes);
  readFromFile(bytes);
  return 0;
}
