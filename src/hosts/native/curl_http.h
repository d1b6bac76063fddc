// HTTP GET through libcurl for hosts with a network. Transfers run on one worker thread in
// curl's multi interface and pictures are decoded on a thread of their own, so a frame never
// waits for the network or a decoder and a slow picture holds up no transfer; finished replies
// wait in a queue that the host's pollHttp empties on the main thread at the start of a frame.
// Letting the client go never waits on work in flight (a name lookup that hangs, a stalled
// transfer, a decode): its threads end on their own.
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
#include "platform/net/http_limits.h"

namespace lr {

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
  std::shared_ptr<Worker> worker_;  // shared with its threads, which may outlive the client
};

}  // namespace lr
