// HTTP GET of a text or an image through the host. Replies are delivered on the main
// thread at the start of a frame; a routine waits for one with co_await.
//
//   auto req = rt().http().GetText(url);
//   co_await req;
//   if (req.response().succeeded()) use(req.response().body);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host.h"
#include "platform/scene/routine.h"

namespace lr {

// The host's reply as it came (HttpReply's fields), marked done once delivered.
struct HttpResponse : HttpReply {
  bool done = false;

  // An answer with a 2xx status. Anything else - no answer, an error status, a body over a
  // limit or a picture that does not decode - is a failed download, whose body is not used.
  bool succeeded() const { return done && !networkError && status >= 200 && status <= 299; }
};

class HttpRequest {
 public:
  HttpRequest(uint64_t id, std::shared_ptr<HttpResponse> r) : id_(id), r_(std::move(r)) {}
  uint64_t id() const { return id_; }
  bool isDone() const { return r_->done; }
  const HttpResponse& response() const { return *r_; }
  std::shared_ptr<HttpResponse> shared() const { return r_; }

  bool await_ready() const noexcept { return r_->done; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::Http;
    h.promise().waitHttp = id_;
  }
  void await_resume() const noexcept {}

 private:
  uint64_t id_;
  std::shared_ptr<HttpResponse> r_;
};

class Http {
 public:
  // A relative `url` of the calls below is taken from `base` (resolveAddress).
  explicit Http(Host& host, std::string base = {}) : host_(host), base_(std::move(base)) {}
  HttpRequest GetText(std::string_view url) { return send(url, HttpKind::Text); }
  HttpRequest GetTexture(std::string_view url) { return send(url, HttpKind::Image); }
  // Takes the host's queued replies; called by the runtime at the start of a frame.
  void deliver();
  bool isDone(uint64_t id) const;
  size_t inFlight() const { return pending_.size(); }

 private:
  HttpRequest send(std::string_view url, HttpKind kind);
  Host& host_;
  std::string base_;
  uint64_t nextId_ = 1;
  std::unordered_map<uint64_t, std::shared_ptr<HttpResponse>> pending_;
  std::vector<HttpReply> replies_;
};

}  // namespace lr
