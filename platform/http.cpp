#include "platform/http.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <vector>

#include "platform/log.h"

namespace rillmark {

struct HttpMulti {
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<HttpRequest>> active;
  curl_slist* connectTo = nullptr;
  HttpMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
  }
  ~HttpMulti() {
    for (auto& r : active) {
      curl_multi_remove_handle(multi, r->easy_);
      curl_easy_cleanup(r->easy_);
      r->easy_ = nullptr;
    }
    curl_multi_cleanup(multi);
    curl_slist_free_all(connectTo);
  }
  static HttpMulti& get() {
    static HttpMulti m;
    return m;
  }
};

std::string escapeQueryValue(std::string_view value) {
  CURL* easy = curl_easy_init();
  char* escaped = easy ? curl_easy_escape(easy, value.data(), int(value.size())) : nullptr;
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  if (easy) curl_easy_cleanup(easy);
  return out;
}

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
  CURLU* u = curl_url();
  if (!u) return false;
  char* host = nullptr;
  // No CURLU_GUESS_SCHEME and no CURLU_NON_SUPPORT_SCHEME: curl parses it as given.
  const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl_free(host);
  curl_url_cleanup(u);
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
  auto r = prepare(url, limits);
  if (r->isDone()) return r;
  CURL* e = curl_easy_init();
  if (!e) {
    r->finish("cannot start a request");
    return r;
  }
  r->easy_ = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // Only web addresses: no file:, ftp: or other schemes, also after a redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf_);
  curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Rillmark/1");
  auto& m = HttpMulti::get();
  if (m.connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, m.connectTo);
  if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
    r->finish("cannot queue the request");
    return r;
  }
  m.active.push_back(r);
  pump();  // get the connection going in this frame already
  return r;
}

void HttpRequest::finish(std::string error) {
  if (easy_) {
    curl_multi_remove_handle(HttpMulti::get().multi, easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  error_ = std::move(error);
  if (!error_.empty()) body_.clear();
  done_ = true;
}

void HttpRequest::abort() {
  if (done_) return;
  auto& m = HttpMulti::get();
  std::erase_if(m.active, [this](const std::shared_ptr<HttpRequest>& r) { return r.get() == this; });
  finish("aborted");
}

HttpRequest::~HttpRequest() {
  if (easy_) {
    curl_multi_remove_handle(HttpMulti::get().multi, easy_);
    curl_easy_cleanup(easy_);
  }
}

void HttpRequest::pump() {
  auto& m = HttpMulti::get();
  if (m.active.empty()) return;
  int running = 0;
  curl_multi_perform(m.multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
    if (!r) continue;
    const CURLcode code = msg->data.result;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r->status_);
    std::string error;
    if (r->tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      error = "answer larger than " + std::to_string(r->maxBody_) + " bytes";
    } else if (code != CURLE_OK) {
      error = r->errbuf_[0] ? r->errbuf_ : curl_easy_strerror(code);
    } else if (r->status_ >= 400) {
      error = "HTTP/1.1 " + std::to_string(r->status_);
    }
    r->finish(std::move(error));
  }
  std::erase_if(m.active, [](const std::shared_ptr<HttpRequest>& r) { return r->done_; });
}

void HttpRequest::connectAllTo(const std::string& hostPort) {
  auto& m = HttpMulti::get();
  curl_slist_free_all(m.connectTo);
  m.connectTo = hostPort.empty() ? nullptr : curl_slist_append(nullptr, ("::" + hostPort).c_str());
}

int HttpRequest::inFlight() { return int(HttpMulti::get().active.size()); }

}  // namespace rillmark
