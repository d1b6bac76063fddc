#include "platform/core/prefs.h"

#include <nlohmann/json.hpp>

#include "platform/host.h"

namespace lr {

Prefs::Prefs(Host& host, ErrorLog error) : host_(host), error_(std::move(error)) {}

bool Prefs::parse(std::string_view contents, std::map<std::string, int, std::less<>>& out, std::string& why) {
  out.clear();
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
    if (!it.value().is_number_integer()) {
      why = "value of \"" + it.key() + "\" is not an integer";
      out.clear();
      return false;
    }
    const auto v = it.value().get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) {
      why = "value of \"" + it.key() + "\" is out of range";
      out.clear();
      return false;
    }
    out[it.key()] = static_cast<int>(v);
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
  const std::optional<std::string> contents = host_.readPrefs();
  if (!contents) return;
  std::string why;
  if (!parse(*contents, values_, why)) {
    corrupt_ = true;
    if (error_) error_("preferences file is unreadable (" + why + "); starting with no preferences");
  }
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  const_cast<Prefs*>(this)->load();
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Prefs::HasKey(std::string_view key) const {
  const_cast<Prefs*>(this)->load();
  return values_.find(key) != values_.end();
}

void Prefs::SetInt(std::string_view key, int value) {
  load();
  values_[std::string(key)] = value;
  save();
}

void Prefs::DeleteKey(std::string_view key) {
  load();
  auto it = values_.find(key);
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
  if (!host_.writePrefs(serialize(values_)) && error_) error_("preferences could not be saved");
}

}  // namespace lr
