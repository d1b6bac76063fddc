// A real HTTP server on 127.0.0.1 for download tests and benchmarks: python3 running
// http_server.py over one folder (see that file for the query parameters that make answers
// slow, failing or chunked). Header-only, so the benchmarks can use it too.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lr::test {

class HttpServer {
 public:
  explicit HttpServer(const std::string& folder) : HttpServer("http_server.py", {folder}) {}
  // Another server script beside this header (hostile_server.py), run with `args`; it prints
  // its port on its first line too.
  HttpServer(const std::string& scriptName, std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // The script sits beside this header.
    std::string py = "python3";
    std::string script = (std::filesystem::path(__FILE__).parent_path() / scriptName).string();
    std::vector<char*> argv{py.data(), script.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err != 0) {
      close(out[0]);
      throw std::runtime_error("cannot start python3");
    }
    std::FILE* f = fdopen(out[0], "r");
    int port = 0;
    const bool read = f && std::fscanf(f, "%d", &port) == 1;
    if (f) std::fclose(f);
    if (!read || port <= 0) {
      stop();
      throw std::runtime_error("the test HTTP server did not start");
    }
    base_ = "http://127.0.0.1:" + std::to_string(port) + "/";
  }
  ~HttpServer() { stop(); }
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // "http://127.0.0.1:PORT/" followed by `path` (a file name, maybe with a query).
  std::string url(const std::string& path) const { return base_ + path; }

 private:
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  std::string base_;
};

}  // namespace lr::test
