/*
 * Matches replies to requests by id: send files a shared response under a new id, and deliver
 * fills that same object, which the caller's HttpRequest also holds.
 */
#include "platform/net/http.h"

#include "platform/net/web_address.h"

namespace lr {

HttpRequest Http::send(std::string_view url, HttpKind kind) {
  const uint64_t id = nextId_++;
  auto r = std::make_shared<HttpResponse>();
  pending_.emplace(id, r);
  host_.httpGet(id, resolveAddress(base_, url), kind);
  return HttpRequest(id, std::move(r));
}

void Http::deliver() {
  if (pending_.empty()) return;
  replies_.clear();
  host_.pollHttp(replies_);
  for (HttpReply& rep : replies_) {
    auto it = pending_.find(rep.id);
    // A reply whose id is no longer pending, such as a duplicate, is ignored.
    if (it == pending_.end()) continue;
    HttpResponse& r = *it->second;
    static_cast<HttpReply&>(r) = std::move(rep);
    r.done = true;
    pending_.erase(it);
  }
}

bool Http::isDone(uint64_t id) const { return pending_.find(id) == pending_.end(); }

}  // namespace lr
