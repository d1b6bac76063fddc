/*
 * Keeps integer preferences in a map that is filled from the host on first use and written back
 * whole after each change. Every access goes through load first, and SetInt and DeleteKey then
 * call save. An unreadable file leaves the map empty and sets a flag, which makes the next save
 * put the old contents aside before writing.
 */
#include "platform/core/prefs.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/core/in_quotes.h"
#include "platform/host.h"

namespace lr {

Prefs::Prefs(Host& host, ErrorLog error) : host_(host), error_(std::move(error)) {}

std::string Prefs::set(std::string_view keyValue, std::map<std::string, int, std::less<>>& out) {
  const size_t eq = keyValue.find('=');
  const std::string_view number = eq == std::string_view::npos ? "" : keyValue.substr(eq + 1);
  int value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text after the first '=' must be a number: "lives=3" stores 3, while "lives=3x",
  // "lives=", "=3" and "lives" are refused and leave out unchanged.
  if (eq == 0 || number.empty() || ec != std::errc() || end != number.data() + number.size())
    return "expected KEY=INTEGER, got " + inQuotes(keyValue);
  out[std::string(keyValue.substr(0, eq))] = value;
  return {};
}

bool Prefs::parse(std::string_view contents, std::map<std::string, int, std::less<>>& out, std::string& why) {
  out.clear();
  // With exceptions turned off, bad input comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(contents.begin(), contents.end(), nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    // A number written as 1.0 is a float to the parser and is refused too.
    if (!it.value().is_number_integer()) {
      why = "value of " + inQuotes(it.key()) + " is not an integer";
      out.clear();
      return false;
    }
    // Above INT64_MAX the parser keeps the number unsigned; read as signed it would wrap.
    const bool fits = it.value().is_number_unsigned() ? it.value().get<uint64_t>() <= INT32_MAX
                                                      : it.value().get<int64_t>() >= INT32_MIN &&
                                                            it.value().get<int64_t>() <= INT32_MAX;
    // 2147483647 is accepted and 2147483648 refused. One bad entry rejects the whole file, and out
    // is emptied so no partial set is left.
    if (!fits) {
      why = "value of " + inQuotes(it.key()) + " is out of range";
      out.clear();
      return false;
    }
    out[it.key()] = static_cast<int>(it.value().get<int64_t>());
  }
  return true;
}

std::string Prefs::serialize(const std::map<std::string, int, std::less<>>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : values) j[k] = v;
  return j.dump(2) + "\n";
}

void Prefs::load() {
  if (loaded_) return;
  loaded_ = true;
  const FileRead file = host_.readPrefs();
  // A missing file is the normal first run: no error is reported and nothing is marked corrupt.
  if (file.missing) return;
  std::string why = file.error;
  // A host that does not read through readLocalFile (the page's storage) keeps to the same limit.
  if (why.empty() && file.bytes.size() > kPrefsFile.limit)
    why = "larger than " + sizeText(kPrefsFile.limit) + ", the limit for a " + kPrefsFile.name;
  // parse runs only when reading and the size check left no reason, so the first failure is the
  // one reported.
  if (!why.empty() || !parse(file.bytes, values_, why)) {
    corrupt_ = true;
    if (error_) error_("preferences file is unreadable (" + why + "); starting with no preferences");
  }
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  // Reading is put off until first use, so even this const getter may have to fill the map.
  const_cast<Prefs*>(this)->load();
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Prefs::HasKey(std::string_view key) const {
  const_cast<Prefs*>(this)->load();
  return values_.find(key) != values_.end();
}

void Prefs::SetInt(std::string_view key, int value) {
  // The stored values must be in the map first, because save writes the whole map and would
  // otherwise drop every other key.
  load();
  values_[std::string(key)] = value;
  save();
}

void Prefs::DeleteKey(std::string_view key) {
  load();
  auto it = values_.find(key);
  // An absent key causes no write, so an unreadable file also stays where it is.
  if (it == values_.end()) return;
  values_.erase(it);
  save();
}

void Prefs::save() {
  if (corrupt_) {
    // Keep the unreadable file's bytes before replacing it.
    host_.preserveCorruptPrefs();
    corrupt_ = false;
  }
  // After a failed write the new value stays in memory, and the next save tries the full map
  // again.
  if (!host_.writePrefs(serialize(values_)) && error_) error_("preferences could not be saved");
}

}  // namespace lr
