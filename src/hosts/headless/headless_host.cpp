/*
 * Records what the runtime does and answers its GETs. httpGet() notes the request, then either
 * passes it to the live client or queues a reply, which waits until pollHttp() hands it over.
 */
#include "hosts/headless/headless_host.h"

#include <cstdio>

#include "platform/core/prefs.h"

namespace lr {

void HeadlessHost::setPrefs(const std::map<std::string, int, std::less<>>& values) {
  prefs_ = Prefs::serialize(values);
}

void HeadlessHost::present(const DrawList& list) {
  lastFrame_ = &list;  // the runtime keeps it until its next frame
  ++framesPresented_;
}

bool HeadlessHost::writePrefs(std::string_view contents) {
  // With a file set, prefs_ is left as it was, so prefsContents() does not show this write.
  if (prefsFile_) return prefsFile_->write(contents);
  prefs_ = std::string(contents);
  return true;
}

void HeadlessHost::httpGet(uint64_t id, std::string_view url, HttpKind kind) {
  requests_.push_back({id, std::string(url), kind});
  // While not reachable, even a live run falls through to the queued network error.
  if (live_ && reachability_ != Reachability::NotReachable) return live_->get(id, url, kind);
  HttpReply reply;
  auto it = responders_.find(url);
  if (reachability_ == Reachability::NotReachable) {
    reply.networkError = true;
    reply.error = "network not reachable";
  } else if (it == responders_.end()) {
    reply.networkError = true;
    reply.error = "no answer from " + std::string(url);
  } else {
    reply = it->second;
  }
  // Set last, because the reply copied from the table brings its own id.
  reply.id = id;
  queued_.push_back(std::move(reply));
}

void HeadlessHost::pollHttp(std::vector<HttpReply>& out) {
  if (live_) live_->poll(out);
  for (HttpReply& r : queued_) out.push_back(std::move(r));
  queued_.clear();
}

void HeadlessHost::logError(std::string_view line) {
  errors_.emplace_back(line);
  if (echoErrors_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace lr
