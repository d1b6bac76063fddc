#include "hosts/native/curl_http.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <curl/curl.h>

#include "hosts/native/image_decode.h"
#include "platform/net/web_address.h"

namespace lr {

namespace {

struct Transfer {
  uint64_t id = 0;
  HttpKind kind = HttpKind::Text;
  std::string url;
  size_t limit = 0;
  std::string body;
  bool overLimit = false;
  CURL* easy = nullptr;
  char curlError[CURL_ERROR_SIZE] = {};  // curl's own account of a failure, when it gives one
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t len = size * n;
  if (t.body.size() + len > t.limit) {
    t.overLimit = true;
    return 0;  // anything short of len ends the transfer with a write error
  }
  t.body.append(data, len);
  return len;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlHttp::Worker {
  explicit Worker(HttpLimits l) : limits(l), multi(curl_multi_init()) {}

  void run();     // the transfer thread; ends by letting go of every transfer and of `multi`
  void decode();  // the decode thread
  void ended();
  void begin(std::unique_ptr<Transfer> t);
  // The reply, or nothing when the transfer went to the decode thread.
  std::optional<HttpReply> finish(std::unique_ptr<Transfer>& t, CURLcode result);

  const HttpLimits limits;
  CURLM* const multi;
  std::mutex m;  // guards what follows
  std::condition_variable changed;
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::deque<std::unique_ptr<Transfer>> toDecode;  // bodies of pictures, their transfers done
  std::vector<HttpReply> done;
  bool stop = false;
  int threads = 2;  // not yet ended
  std::vector<std::unique_ptr<Transfer>> active;  // the transfer thread's own
};

void CurlHttp::Worker::ended() {
  std::lock_guard lock(m);
  --threads;
  changed.notify_all();
}

void CurlHttp::Worker::begin(std::unique_ptr<Transfer> t) {
  CURL* e = curl_easy_init();
  if (!e) {
    HttpReply r;
    r.id = t->id;
    r.networkError = true;
    r.error = "cannot start a transfer for " + t->url;
    std::lock_guard lock(m);
    done.push_back(std::move(r));
    return;
  }
  t->easy = e;
  t->limit = t->kind == HttpKind::Text ? limits.maxTextBytes : limits.maxImageBytes;
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->curlError);
  // A declared length over the limit ends the transfer before any body arrives; the write
  // callback catches bodies that do not declare one. Compressed bodies count unpacked.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "laptop-rescue");
#if LIBCURL_VERSION_NUM >= 0x075700
  // Letting go of a transfer whose name lookup hangs does not wait for the lookup.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
  curl_multi_add_handle(multi, e);
  active.push_back(std::move(t));
}

std::optional<HttpReply> CurlHttp::Worker::finish(std::unique_ptr<Transfer>& owned, CURLcode result) {
  Transfer& t = *owned;
  HttpReply r;
  r.id = t.id;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  if (result != CURLE_OK) {
    r.networkError = true;
    std::string why;
    if (t.overLimit || result == CURLE_FILESIZE_EXCEEDED)
      why = "body over " + std::to_string(t.limit) + " bytes";
    else
      why = t.curlError[0] ? t.curlError : curl_easy_strerror(result);
    r.error = t.url + ": " + why;
  } else if (status < 200 || status > 299) {
    r.error = t.url + ": HTTP status " + std::to_string(status);
  } else if (t.kind == HttpKind::Text) {
    r.body = std::move(t.body);
  } else {
    t.easy = nullptr;  // the caller lets go of the handle; the body goes on to the decoder
    std::lock_guard lock(m);
    toDecode.push_back(std::move(owned));
    changed.notify_all();
    return std::nullopt;
  }
  return r;
}

void CurlHttp::Worker::decode() {
  const DecodeLimits decodeLimits{.maxSide = limits.maxImageSide, .fitSide = limits.fitImageSide,
                                  .maxScans = limits.maxJpegScans};
  for (;;) {
    std::unique_ptr<Transfer> t;
    {
      std::unique_lock lock(m);
      changed.wait(lock, [this] { return stop || !toDecode.empty(); });
      if (stop) return;
      t = std::move(toDecode.front());
      toDecode.pop_front();
    }
    HttpReply r;
    r.id = t->id;
    r.status = 200;
    std::string why;
    if (auto img = decodeImage(t->body, decodeLimits, why)) {
      r.width = img->width;
      r.height = img->height;
      r.rgba = std::move(img->pixels);
    } else {
      r.networkError = true;
      r.error = t->url + ": " + why;
    }
    std::lock_guard lock(m);
    done.push_back(std::move(r));
  }
}

void CurlHttp::Worker::run() {
  std::vector<std::unique_ptr<Transfer>> fresh;
  for (;;) {
    {
      std::lock_guard lock(m);
      if (stop) break;
      fresh.swap(incoming);
    }
    for (auto& t : fresh) begin(std::move(t));
    fresh.clear();
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* e = msg->easy_handle;
      const CURLcode result = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(), [e](const auto& t) { return t->easy == e; });
      std::optional<HttpReply> reply = finish(*it, result);
      curl_multi_remove_handle(multi, e);
      curl_easy_cleanup(e);
      active.erase(it);
      if (!reply) continue;
      std::lock_guard lock(m);
      done.push_back(std::move(*reply));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);  // woken early by get() and the destructor
  }
  for (auto& t : active) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
  }
  active.clear();
  curl_multi_cleanup(multi);
}

CurlHttp::CurlHttp(HttpLimits limits) {
  initCurlOnce();
  worker_ = std::make_shared<Worker>(limits);
  // Each thread holds the worker, so whichever ends last frees it.
  std::thread([w = worker_] {
    w->run();
    w->ended();
  }).detach();
  std::thread([w = worker_] {
    w->decode();
    w->ended();
  }).detach();
}

CurlHttp::~CurlHttp() {
  std::unique_lock lock(worker_->m);
  worker_->stop = true;
  // Under the lock, so the transfer thread cannot have let go of `multi` yet.
  curl_multi_wakeup(worker_->multi);
  worker_->changed.notify_all();
  // A moment for both to end, so a normal quit leaves nothing running; a hung name lookup or
  // a decode under way is left to end on its own.
  worker_->changed.wait_for(lock, std::chrono::milliseconds(worker_->limits.stopWaitMs),
                            [this] { return worker_->threads == 0; });
}

void CurlHttp::get(uint64_t id, std::string_view url, HttpKind kind) {
  if (!isOpenableAddress(url)) {
    HttpReply r;
    r.id = id;
    r.networkError = true;
    r.error = "not an http or https address: " + std::string(url);
    std::lock_guard lock(worker_->m);
    worker_->done.push_back(std::move(r));
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->kind = kind;
  t->url = std::string(url);
  {
    std::lock_guard lock(worker_->m);
    worker_->incoming.push_back(std::move(t));
  }
  curl_multi_wakeup(worker_->multi);
}

void CurlHttp::poll(std::vector<HttpReply>& out) {
  std::lock_guard lock(worker_->m);
  for (HttpReply& r : worker_->done) out.push_back(std::move(r));
  worker_->done.clear();
}

}  // namespace lr
