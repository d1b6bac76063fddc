// The player's part of stage 2 as runner scripts: each tool is pressed, carried below the
// laptop in small steps and onto its target, held there and let go. The times fit the
// stage's own timing (slide-ins of 1 s, cleaning and drying steps of 1 s), so the scripts
// can be joined into the whole stage.
#pragma once

#include <sstream>
#include <string>

namespace lr::test::s2walk {

// Press on `tool` at `t`, carry it under the laptop and onto `target`; let go at `release`.
inline std::string carry(double t, const std::string& tool, const std::string& target, double release) {
  std::ostringstream s;
  s << "at " << t << " press " << tool << "\n"
    << "at " << t + 0.1 << " move 3.0 -2.0\n"
    << "at " << t + 0.2 << " move 1.5 -2.0\n"
    << "at " << t + 0.3 << " move " << target << "\n"
    << "at " << release << " release\n";
  return s.str();
}

// Each spot is let go while the tool is busy on it, so the tool goes home by itself.
inline std::string dusting() { return "at 1.3 tap b1\n" + carry(2.6, "t1", "dust", 3.8); }
inline std::string cleaning() {
  return "at 5.6 tap b2\n" + carry(6.9, "t2", "z1", 8.0) + carry(8.7, "t2", "z2", 9.6) + carry(10.5, "t2", "z3", 11.4);
}
inline std::string drying() {
  return "at 14.2 tap b3\n" + carry(15.5, "t3", "d11", 16.6) + carry(17.3, "t3", "d22", 18.2) +
         carry(18.9, "t3", "d33", 19.8);
}
inline std::string rubbing() { return "at 22.6 tap b4\n" + carry(23.9, "t4", "lcollider", 24.9); }
// "next" has arrived by 28.8.
inline std::string wholeStage() { return dusting() + cleaning() + drying() + rubbing() + "at 29.2 tap next\n"; }

}  // namespace lr::test::s2walk
