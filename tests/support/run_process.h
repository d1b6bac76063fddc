// Runs a program to its end and captures what it printed: for end-to-end tests of the runner.
#pragma once

#include <string>
#include <vector>

namespace lr::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// The headless runner binary of this build (LR_RUNNER_BIN).
ProcessResult runRunner(const std::vector<std::string>& args);

}  // namespace lr::test
