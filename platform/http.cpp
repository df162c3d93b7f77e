#include "platform/http.h"

// Calls go through the table below, where the library's own declarations type them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/shared_library.h"

namespace rillmark {

std::vector<HttpRequest::Waiting> HttpRequest::waiting_;

namespace {

#define RILLMARK_CURL_FUNCTIONS(X)                                                                        \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup)    \
  X(curl_easy_strerror) X(curl_free) X(curl_multi_init) X(curl_multi_add_handle)                         \
  X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_cleanup)        \
  X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_set) X(curl_url_get) X(curl_url_cleanup)

struct Curl {
  RILLMARK_CURL_FUNCTIONS(RILLMARK_LIBRARY_MEMBER)
};

// Never destroyed: the thread that maps it may still be at it during exit.
SharedLibrary& curlLibrary() {
  static SharedLibrary& library = *new SharedLibrary("libcurl.so.4");
  return library;
}

// libcurl, opened and set up by the first caller on any thread; nullptr when
// it cannot be opened, and then no request is ever sent.
const Curl* curl() {
  static const Curl* const opened = []() -> const Curl* {
    SharedLibrary& library = curlLibrary();
    static Curl& table = *new Curl;
    if (!library.open()) return nullptr;
    bool bound = true;
    RILLMARK_CURL_FUNCTIONS(RILLMARK_LIBRARY_BIND)
    if (!bound || table.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &table;
  }();
  return opened;
}

// True from holdRequestsUntilOpened() until openNetworkLibrary() has run:
// requests made meanwhile wait instead of opening libcurl on the frame's thread.
std::atomic<bool> openingAside{false};
// Set once curl() has returned on some thread: from then on asking is free.
std::atomic<bool> libraryTried{false};

// libcurl and its TLS stack are megabytes of memory that most runs never use:
// the first request maps them, on a thread of their own so that no frame
// waits for the loader, and the next frame sets libcurl up. Only the mapping
// is done aside: a run that ends meanwhile waits for the loader, whereas
// libcurl's set-up registers exit handlers that must not run beside it.
void openAsideOnce() {
  static std::jthread opener;  // joined at exit
  if (opener.joinable() || libraryTried) return;
  holdRequestsUntilOpened();
  opener = std::jthread([] {
    (void)curlLibrary().open();
    libraryTried = true;
    openingAside = false;
  });
}

}  // namespace

bool openNetworkLibrary() {
  const bool opened = curl() != nullptr;
  libraryTried = true;
  openingAside = false;  // held requests go (or fail) at the next pump
  return opened;
}

void holdRequestsUntilOpened() { openingAside = true; }

struct HttpMulti {
  const Curl* c = curl();
  CURLM* multi = c ? c->curl_multi_init() : nullptr;
  std::vector<std::shared_ptr<HttpRequest>> active;
  curl_slist* connectTo = nullptr;
  ~HttpMulti() {
    if (!multi) return;
    for (auto& r : active) {
      c->curl_multi_remove_handle(multi, r->easy_);
      c->curl_easy_cleanup(r->easy_);
      r->easy_ = nullptr;
    }
    c->curl_multi_cleanup(multi);
    c->curl_slist_free_all(connectTo);
  }
  static HttpMulti& get() {
    static HttpMulti m;
    started() = true;
    return m;
  }
  // Whether any request was ever made: until then the frames need no libcurl.
  static bool& started() {
    static bool s = false;
    return s;
  }
};

bool isWebAddress(const std::string& url) {
  const bool http = strncasecmp(url.c_str(), "http://", 7) == 0, https = strncasecmp(url.c_str(), "https://", 8) == 0;
  if (!http && !https) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  // curl reads "http:///x" as the host "x"; the host must stand where it belongs.
  std::string_view authority(url);
  authority.remove_prefix(http ? 7 : 8);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::string_view hostPart =
      authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1) : authority.substr(0, authority.find(':'));
  if (hostPart.empty()) return false;
  const Curl* c = curl();
  CURLU* u = c ? c->curl_url() : nullptr;
  if (!u) return false;
  char* host = nullptr;
  // No CURLU_GUESS_SCHEME and no CURLU_NON_SUPPORT_SCHEME: curl parses it as given.
  const bool ok = c->curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  c->curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  c->curl_free(host);
  c->curl_url_cleanup(u);
  return ok;
}

size_t HttpRequest::onData(char* data, size_t size, size_t n, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t len = size * n;
  if (r->body_.size() + len > r->maxBody_) {
    r->tooLarge_ = true;
    return 0;  // aborts the transfer
  }
  r->body_.append(data, len);
  return len;
}

std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url, Limits limits) {
  auto r = made(url, limits);
  sendOrHold(r, limits);
  return r;
}

std::shared_ptr<HttpRequest> HttpRequest::post(const std::string& url, std::string body,
                                               std::vector<std::string> headers, Limits limits) {
  auto r = made(url, limits);
  r->post_ = true;
  r->sendBody_ = std::move(body);
  r->headers_ = std::move(headers);
  if (!headersFit(r->headers_)) {
    r->finish("a request header must be one line of \"Name: value\"");
    return r;
  }
  sendOrHold(r, limits);
  return r;
}

void HttpRequest::sendOrHold(const std::shared_ptr<HttpRequest>& r, const Limits& limits) {
  openAsideOnce();
  if (openingAside) {
    // Checked and sent once libcurl is open, a frame or two later.
    waiting_.push_back({r, limits});
    return;
  }
  launch(r, limits);
}

void HttpRequest::launch(const std::shared_ptr<HttpRequest>& r, const Limits& limits) {
  const Curl* c = curl();
  if (!c) {
    r->finish("no network library (libcurl.so.4)");
    return;
  }
  if (!r->check()) return;
  CURL* e = c->curl_easy_init();
  if (!e) {
    r->finish("cannot start a request");
    return;
  }
  r->easy_ = e;
  c->curl_easy_setopt(e, CURLOPT_URL, r->url_.c_str());
  if (r->post_) {
    c->curl_easy_setopt(e, CURLOPT_POST, 1L);
    c->curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->sendBody_.data());
    c->curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->sendBody_.size()));
    curl_slist* list = nullptr;
    for (const std::string& h : r->headers_)
      if (curl_slist* more = c->curl_slist_append(list, h.c_str())) list = more;
    // A small body goes at once rather than after a 100-continue round trip.
    if (curl_slist* more = c->curl_slist_append(list, "Expect:")) list = more;
    r->headerList_ = list;
    c->curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
  } else {
    c->curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  // Only web addresses: no file:, ftp: or other schemes, also after a redirect.
  c->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  c->curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r->post_ ? 0L : 1L);
  c->curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  c->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  c->curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  c->curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  c->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::onData);
  c->curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  c->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf_);
  c->curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  c->curl_easy_setopt(e, CURLOPT_USERAGENT, "Rillmark/1");
  auto& m = HttpMulti::get();
  if (m.connectTo) c->curl_easy_setopt(e, CURLOPT_CONNECT_TO, m.connectTo);
  if (c->curl_multi_add_handle(m.multi, e) != CURLM_OK) {
    r->finish("cannot queue the request");
    return;
  }
  m.active.push_back(r);
  pump();  // get the connection going in this frame already
}

void HttpRequest::release() {
  if (!easy_) return;
  const auto& m = HttpMulti::get();
  m.c->curl_multi_remove_handle(m.multi, easy_);
  m.c->curl_easy_cleanup(easy_);
  easy_ = nullptr;
  m.c->curl_slist_free_all(static_cast<curl_slist*>(headerList_));
  headerList_ = nullptr;
}

void HttpRequest::finish(std::string error) {
  release();
  error_ = std::move(error);
  if (!error_.empty()) body_.clear();
  done_ = true;
}

void HttpRequest::abort() {
  if (done_) return;
  if (std::erase_if(waiting_, [this](const Waiting& w) { return w.request.get() == this; })) {
    finish("aborted");
    return;
  }
  auto& m = HttpMulti::get();
  std::erase_if(m.active, [this](const std::shared_ptr<HttpRequest>& r) { return r.get() == this; });
  finish("aborted");
}

HttpRequest::~HttpRequest() { release(); }

void HttpRequest::pump() {
  if (!waiting_.empty() && !openingAside) {
    const std::vector<Waiting> now = std::move(waiting_);
    waiting_.clear();
    for (const Waiting& w : now) launch(w.request, w.limits);
  }
  if (!HttpMulti::started()) return;
  auto& m = HttpMulti::get();
  if (m.active.empty()) return;
  int running = 0;
  m.c->curl_multi_perform(m.multi, &running);
  int left = 0;
  while (CURLMsg* msg = m.c->curl_multi_info_read(m.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* r = nullptr;
    m.c->curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
    if (!r) continue;
    const CURLcode code = msg->data.result;
    m.c->curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r->status_);
    std::string error;
    if (r->tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      error = "answer larger than " + std::to_string(r->maxBody_) + " bytes";
    } else if (code != CURLE_OK) {
      error = r->errbuf_[0] ? r->errbuf_ : m.c->curl_easy_strerror(code);
    } else if (r->status_ >= 400) {
      error = "HTTP/1.1 " + std::to_string(r->status_);
    }
    r->finish(std::move(error));
  }
  std::erase_if(m.active, [](const std::shared_ptr<HttpRequest>& r) { return r->done_; });
}

void HttpRequest::connectAllTo(const std::string& hostPort) {
  auto& m = HttpMulti::get();
  if (!m.c) return;
  m.c->curl_slist_free_all(m.connectTo);
  m.connectTo = hostPort.empty() ? nullptr : m.c->curl_slist_append(nullptr, ("::" + hostPort).c_str());
}

int HttpRequest::inFlight() {
  return int(waiting_.size()) + (HttpMulti::started() ? int(HttpMulti::get().active.size()) : 0);
}

}  // namespace rillmark
