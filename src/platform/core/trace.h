// The run's trace: one JSON object a line, each with "t" (game seconds), "frame" and "ev".
// Tests and the headless runner read it; when no sink is set, events cost a branch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lr {

class Trace {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void setSink(Sink sink) { sink_ = std::move(sink); }
  bool enabled() const { return static_cast<bool>(sink_); }
  void setClock(double t, uint64_t frame) {
    t_ = t;
    frame_ = frame;
  }

  // Builds one line; written when the builder goes out of scope.
  class Event {
   public:
    Event(Trace* trace, std::string_view ev);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();
    Event& str(std::string_view key, std::string_view value);
    Event& num(std::string_view key, double value);
    Event& integer(std::string_view key, int64_t value);
    Event& boolean(std::string_view key, bool value);
    Event& vec(std::string_view key, const float* v, int n);
    // A value already in JSON form.
    Event& raw(std::string_view key, std::string_view json);

   private:
    void key(std::string_view k);
    Trace* trace_;  // null when tracing is off
  };

  Event event(std::string_view ev) { return Event(enabled() ? this : nullptr, ev); }

  static void appendEscaped(std::string& out, std::string_view s);
  static void appendNumber(std::string& out, double v);

 private:
  Sink sink_;
  std::string line_;
  double t_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace lr
