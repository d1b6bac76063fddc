// Persistent integer preferences, kept by the host in a small JSON file. A corrupt file is
// reported once and read as empty; it is kept aside, never overwritten with less than it held.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lr {

class Host;

class Prefs {
 public:
  using ErrorLog = std::function<void(std::string_view)>;
  Prefs(Host& host, ErrorLog error);

  int GetInt(std::string_view key, int fallback = 0) const;
  bool HasKey(std::string_view key) const;
  void SetInt(std::string_view key, int value);  // written at once
  void DeleteKey(std::string_view key);
  // Parses stored contents; exposed for tests and fuzzing. False when they are not a
  // JSON object of integers.
  static bool parse(std::string_view contents, std::map<std::string, int, std::less<>>& out, std::string& why);
  static std::string serialize(const std::map<std::string, int, std::less<>>& values);
  // One `KEY=INTEGER` setting, as a host's options give it, into `out`; what is wrong, or
  // empty when it is set.
  static std::string set(std::string_view keyValue, std::map<std::string, int, std::less<>>& out);

 private:
  void load();
  void save();
  Host& host_;
  ErrorLog error_;
  std::map<std::string, int, std::less<>> values_;
  bool corrupt_ = false;
  bool loaded_ = false;  // read on first use, so the report reaches the trace
};

}  // namespace lr
