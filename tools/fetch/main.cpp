// rillmark-fetch: the game's web requests, run on libcurl's multi interface in
// a process of their own, so that libcurl and its TLS libraries never take up
// the game's memory. The game starts it at a request and closes its stdin once
// requests have stopped; records (platform/fetch_records.h) come on stdin and
// answers go to stdout. Headers and bodies carry tokens: they only ever travel
// on those two.
#include <curl/curl.h>
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/fetch_records.h"

namespace {

using namespace rillmark;

struct Transfer {
  fetch::Request request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* connectTo = nullptr;
  std::string body;
  bool tooLarge = false;
  char errbuf[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_slist_free_all(connectTo);
  }
};

size_t onData(char* data, size_t size, size_t n, void* self) {
  auto* t = static_cast<Transfer*>(self);
  const size_t len = size * n;
  if (t->body.size() + len > t->request.maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, len);
  return len;
}

// As curl reads it, with no scheme or host guessed.
bool isAbsoluteWebAddress(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host &&
                  (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return ok;
}

class Fetcher {
 public:
  Fetcher() : multi_(curl_multi_init()) {}
  ~Fetcher() {
    for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
  }
  bool ready() const { return multi_ != nullptr; }
  CURLM* multi() const { return multi_; }

  // False when stdout is gone: the game has ended.
  bool start(fetch::Request request) {
    const std::uint64_t id = request.id;
    if (!isAbsoluteWebAddress(request.url)) return answer({id, 0, "not an absolute http or https address", {}});
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    CURL* e = t->easy = curl_easy_init();
    if (!e) return answer({id, 0, "cannot start a request", {}});
    const fetch::Request& r = t->request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    if (r.post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      for (const std::string& h : r.headers)
        if (curl_slist* more = curl_slist_append(t->headers, h.c_str())) t->headers = more;
      // A small body goes at once rather than after a 100-continue round trip.
      if (curl_slist* more = curl_slist_append(t->headers, "Expect:")) t->headers = more;
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Only web addresses: no file:, ftp: or other schemes, also after a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A POST's headers (a token, say) go to the address named and nowhere else.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.post ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(r.totalTimeoutMs));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Rillmark/1");
    if (!r.connectTo.empty()) {
      t->connectTo = curl_slist_append(nullptr, ("::" + r.connectTo).c_str());
      curl_easy_setopt(e, CURLOPT_CONNECT_TO, t->connectTo);
    }
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) return answer({id, 0, "cannot queue the request", {}});
    transfers_[id] = std::move(t);
    return true;
  }

  void abort(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(multi_, it->second->easy);
    transfers_.erase(it);
  }

  bool finishDone() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      const CURLcode code = msg->data.result;
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      fetch::Result result{t->request.id, status, {}, {}};
      if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "answer larger than " + std::to_string(t->request.maxBodyBytes) + " bytes";
      } else if (code != CURLE_OK) {
        result.error = t->errbuf[0] ? t->errbuf : curl_easy_strerror(code);
      } else if (status >= 400) {
        result.error = "HTTP/1.1 " + std::to_string(status);
      } else {
        result.body = std::move(t->body);
      }
      const std::uint64_t id = t->request.id;
      abort(id);
      if (!answer(std::move(result))) return false;
    }
    return true;
  }

 private:
  static bool answer(const fetch::Result& r) {
    const std::string record = fetch::encode(r);
    for (size_t at = 0; at < record.size();) {
      const ssize_t n = ::send(STDOUT_FILENO, record.data() + at, record.size() - at, MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) return writeAll(record.substr(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }
  // Started by hand, on pipes rather than the game's socket.
  static bool writeAll(const std::string& s) {
    for (size_t at = 0; at < s.size();) {
      const ssize_t n = ::write(STDOUT_FILENO, s.data() + at, s.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }

  CURLM* multi_;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
};

// What stdin holds now, without waiting: false once it has ended.
bool readAvailable(std::string& into) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(STDIN_FILENO, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, size_t(n));
      if (size_t(n) < sizeof buf) return true;
      continue;
    }
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr,
                 "usage: %s\nThe Rillmark game's network helper: the game starts it and talks to it on its stdin "
                 "and stdout.\n",
                 argv[0]);
    return 2;
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  int code = 0;
  {
    Fetcher fetcher;
    if (!fetcher.ready()) return 1;
    // On pipes (a start by hand) a read would wait: stdin is read when poll says so.
    struct stat st{};
    const bool socket = ::fstat(STDIN_FILENO, &st) == 0 && S_ISSOCK(st.st_mode);
    std::string in;
    for (bool open = true; open;) {
      curl_waitfd input{STDIN_FILENO, CURL_WAIT_POLLIN, 0};
      int ready = 0;
      curl_multi_poll(fetcher.multi(), &input, 1, 1000, &ready);
      if (socket || (input.revents & CURL_WAIT_POLLIN)) open = readAvailable(in);
      std::optional<std::string> payload;
      while (open) {
        if (!fetch::nextRecord(in, payload)) {
          std::fprintf(stderr, "rillmark-fetch: a broken record on stdin\n");
          code = 1;
          open = false;
          break;
        }
        if (!payload) break;
        fetch::Reader r(std::string_view(*payload).substr(1));
        const auto kind = fetch::Kind((*payload)[0]);
        if (kind == fetch::Kind::Request) {
          if (auto request = fetch::decodeRequest(r)) open = fetcher.start(std::move(*request));
        } else if (kind == fetch::Kind::Abort) {
          const std::uint64_t id = r.number();
          if (r.ok()) fetcher.abort(id);
        }
      }
      if (!open) break;  // what is in flight is dropped with the game's interest in it
      int running = 0;
      curl_multi_perform(fetcher.multi(), &running);
      open = fetcher.finishDone();
    }
  }
  curl_global_cleanup();
  return code;
}
