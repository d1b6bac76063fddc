// Timing of a call that must not wait (the per-frame delivery of network replies), made once a
// frame with a short pause between frames, as a host does.
//
// The promise is that no call waits more than 1 ms. A machine busy with other work can stop any
// thread for longer than that between two instructions, which says nothing about the call, so
// the worst call is held to 1 ms only while the machine is idle: the load average is under half
// the processors and no pause between frames overslept by a millisecond. When busy it is held
// to a generous bound, and 99 in 100 calls must still be under 1 ms (a call that really waits
// for the network waits in many frames, not one).
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace lr::test {

class FrameWaits {
 public:
  static constexpr double kPromiseMs = 1;
  static constexpr double kBusyBoundMs = 20;

  template <class F>
  void call(F&& f) {
    const auto t0 = Clock::now();
    f();
    callsMs_.push_back(msSince(t0));
  }
  void pause() {
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worstOversleepMs_ = std::max(worstOversleepMs_, msSince(t0) - 1);
  }

  size_t calls() const { return callsMs_.size(); }
  double worstMs() const { return callsMs_.empty() ? 0 : *std::max_element(callsMs_.begin(), callsMs_.end()); }
  double p99Ms() const {
    if (callsMs_.empty()) return 0;
    std::vector<double> sorted = callsMs_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1)];
  }
  bool machineBusy() const { return worstOversleepMs_ >= 1 || loadAverage() >= processors() / 2; }
  // What worstMs() is held to.
  double boundMs() const { return machineBusy() ? kBusyBoundMs : kPromiseMs; }

  // One line for the test's output: the figures and which bound applied.
  std::string summary() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%zu calls: worst %.3f ms, p99 %.3f ms; pauses overslept by up to %.2f ms, load %.2f on %.0f "
                  "processors: %s bound %.0f ms",
                  calls(), worstMs(), p99Ms(), worstOversleepMs_, loadAverage(), processors(),
                  machineBusy() ? "busy machine," : "idle machine,", boundMs());
    return line;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  static double processors() { return std::max(1u, std::thread::hardware_concurrency()); }
  // The last minute's load average; unknown counts as busy.
  static double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    return in >> load ? load : processors();
  }

  std::vector<double> callsMs_;
  double worstOversleepMs_ = 0;
};

}  // namespace lr::test
