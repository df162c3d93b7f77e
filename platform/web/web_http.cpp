// HTTP GET and POST on the browser's fetch, with the desktop client's limits: only
// http and https, a size cap, connect and total time-outs, the same error
// texts where the browser tells the cause. Answers arrive between frames and
// are handed over in pump(), once per frame, as on the desktop.
#include <emscripten.h>

#include <map>
#include <vector>

#include "platform/http.h"
#include "platform/web/web_js.h"

namespace rillmark {

struct HttpMulti {
  struct Answer {
    int id;
    long status;
    std::string body, error;
  };
  std::map<int, std::shared_ptr<HttpRequest>> active;
  std::vector<Answer> answers;
  int next = 1;
  static HttpMulti& get() {
    static HttpMulti m;
    return m;
  }
  static int idOf(const HttpRequest& r) { return int(reinterpret_cast<intptr_t>(r.easy_)); }
  static void setId(HttpRequest& r, int id) { r.easy_ = reinterpret_cast<void*>(intptr_t(id)); }
  static void settle(HttpRequest& r, long status, std::string body, std::string error) {
    r.status_ = status;
    r.body_ = std::move(body);
    r.easy_ = nullptr;
    r.finish(std::move(error));
  }
};

}  // namespace rillmark

extern "C" EMSCRIPTEN_KEEPALIVE void rm_http_done(int id, int status, const char* body, int length, const char* error) {
  rillmark::HttpMulti::get().answers.push_back({id, status, std::string(body, size_t(length)), error});
}

namespace rillmark {

// The browser's own address parser stands where the desktop asks curl's.
bool isWebAddress(const std::string& url) { return rm_is_web_address(url.c_str()) != 0; }

std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url, Limits limits) {
  auto r = prepare(url, limits);
  if (r->isDone()) return r;
  auto& m = HttpMulti::get();
  const int id = m.next++;
  HttpMulti::setId(*r, id);
  m.active[id] = r;
  rm_http_get(id, url.c_str(), int(limits.connectTimeoutMs), int(limits.totalTimeoutMs), int(limits.maxBodyBytes));
  return r;
}

std::shared_ptr<HttpRequest> HttpRequest::post(const std::string& url, std::string body,
                                               std::vector<std::string> headers, Limits limits) {
  auto r = prepare(url, limits);
  if (r->isDone()) return r;
  if (!headersFit(headers)) {
    r->finish("a request header must be one line of \"Name: value\"");
    return r;
  }
  r->post_ = true;
  std::string lines;
  for (const std::string& h : headers) lines += (lines.empty() ? "" : "\n") + h;
  auto& m = HttpMulti::get();
  const int id = m.next++;
  HttpMulti::setId(*r, id);
  m.active[id] = r;
  rm_http_post(id, url.c_str(), body.data(), int(body.size()), lines.c_str(), int(limits.connectTimeoutMs),
               int(limits.totalTimeoutMs), int(limits.maxBodyBytes));
  return r;
}

void HttpRequest::finish(std::string error) {
  error_ = std::move(error);
  if (!error_.empty()) body_.clear();
  done_ = true;
}

void HttpRequest::abort() {
  if (done_) return;
  const int id = HttpMulti::idOf(*this);
  if (id) {
    rm_http_abort(id);
    HttpMulti::get().active.erase(id);
    easy_ = nullptr;
  }
  finish("aborted");
}

HttpRequest::~HttpRequest() {
  if (const int id = HttpMulti::idOf(*this)) rm_http_abort(id);
}

void HttpRequest::pump() {
  auto& m = HttpMulti::get();
  std::vector<HttpMulti::Answer> answers;
  answers.swap(m.answers);
  for (auto& a : answers) {
    auto it = m.active.find(a.id);
    if (it == m.active.end()) continue;  // aborted meanwhile
    std::shared_ptr<HttpRequest> r = it->second;
    m.active.erase(it);
    HttpMulti::settle(*r, a.status, std::move(a.body), std::move(a.error));
  }
}

int HttpRequest::inFlight() { return int(HttpMulti::get().active.size()); }

}  // namespace rillmark
