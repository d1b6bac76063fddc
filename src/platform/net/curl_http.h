// HTTP GET through libcurl for hosts with a network. Transfers run on one worker thread in
// curl's multi interface, and pictures are decoded there too, so a frame never waits for the
// network or a decoder; finished replies wait in a queue that the host's pollHttp empties on
// the main thread at the start of a frame.
//
// Anything over a limit, undecodable, or unanswered comes back as a network error. An answer
// with a status other than 2xx comes back with that status and no body or picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace lr {

struct HttpLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;  // the whole request, connection included
  // A transfer that moves fewer than lowSpeedBytesPerSecond for lowSpeedSeconds in a row
  // (a server that trickles, or answers nothing once connected) ends early, without holding
  // the request for the whole timeout.
  long lowSpeedBytesPerSecond = 100;
  long lowSpeedSeconds = 10;
  size_t maxTextBytes = 64 * 1024;
  size_t maxImageBytes = 8 * 1024 * 1024;
  int maxImageSide = 4096;  // pixels, each side
};

class CurlHttp {
 public:
  explicit CurlHttp(HttpLimits limits = {});
  // Transfers still in flight are dropped; their replies never come.
  ~CurlHttp();
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  // Queues the request and returns at once. Addresses other than http and https are answered
  // with a network error at the next poll, without touching the network.
  void get(uint64_t id, std::string_view url, HttpKind kind);
  // Moves the replies finished since the last poll to `out`.
  void poll(std::vector<HttpReply>& out);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace lr
