#pragma once
// HTTP GET and POST, advanced once per frame so that no request ever blocks the
// frame loop. On the desktop they run in a helper process (rillmark-fetch, on
// libcurl) that lives while requests do, so libcurl never weighs on the game.
// Only http and https are followed, also on redirects; bodies over the size
// cap are an error; every failure ends as the request's error text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark {

// True for an absolute http:// or https:// address with a host (and a port
// that is a port). Requests for anything else fail at once, so curl never
// guesses a scheme or a host.
bool isWebAddress(const std::string& url);

// A query value percent-encoded as libcurl's curl_easy_escape does (every byte
// but A-Z a-z 0-9 - . _ ~).
std::string escapeQueryValue(std::string_view value);

class HttpRequest {
 public:
  struct Limits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    size_t maxBodyBytes = 1 << 20;  // a level file or an answer is never larger
  };

  // Starts the request at once; the frame loop drives it.
  static std::shared_ptr<HttpRequest> get(const std::string& url) { return get(url, Limits{}); }
  static std::shared_ptr<HttpRequest> get(const std::string& url, Limits limits);
  // Sends `body` with the given headers ("Name: value" each). A POST follows no
  // redirect: its headers (a token, say) go to the address named and nowhere
  // else. A header with a line break in it fails the request before it is sent.
  static std::shared_ptr<HttpRequest> post(const std::string& url, std::string body,
                                           std::vector<std::string> headers) {
    return post(url, std::move(body), std::move(headers), Limits{});
  }
  static std::shared_ptr<HttpRequest> post(const std::string& url, std::string body,
                                           std::vector<std::string> headers, Limits limits);

  bool isDone() const { return done_; }
  const std::string& text() const { return body_; }  // the body, as received
  const std::string& bytes() const { return body_; }
  const std::string& error() const { return error_; }  // empty on success
  long status() const { return status_; }
  const std::string& url() const { return url_; }
  // Stops the transfer; the request ends with an error.
  void abort();

  // Moves every request on; the frame loop calls it once per frame.
  static void pump();
  static int inFlight();
  // Fuzzing and tests: every connection goes to this "host:port", whatever
  // address a request names, so outside input never reaches another machine.
  // Empty turns it off. Set it while no request runs.
  static void connectAllTo(const std::string& hostPort);
#ifndef __EMSCRIPTEN__
  // The helper ends once no request has been in flight for this long (and
  // starts again at the next one).
  static constexpr long kHelperIdleMs = 6000;
  static void setHelperIdleMs(long ms);
  static int helperPid();  // 0 while no helper runs
  // While held, requests wait unsent and no helper is started: starting one
  // holds the caller up until it has exec'd, which a first frame need not wait
  // for. Released, the next pump starts it and sends them.
  static void holdHelper(bool held);
#endif

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

 private:
  HttpRequest() = default;
  static std::shared_ptr<HttpRequest> made(const std::string& url, const Limits& limits) {
    std::shared_ptr<HttpRequest> r(new HttpRequest());
    r->url_ = url;
    r->limits_ = limits;
    return r;
  }
  // What every transfer, desktop or browser, starts with: an address that is
  // not an absolute web link ends the request before anything is sent.
  bool check() {
    if (isWebAddress(url_)) return true;
    finish("not an absolute http or https address");
    return false;
  }
  static std::shared_ptr<HttpRequest> prepare(const std::string& url, const Limits& limits) {
    auto r = made(url, limits);
    r->check();
    return r;
  }
  static bool headersFit(const std::vector<std::string>& headers) {
    for (const std::string& h : headers)
      if (h.find_first_of("\r\n") != std::string::npos || h.find(':') == std::string::npos) return false;
    return true;
  }
  void finish(std::string error);

  std::string url_;
  std::string body_;
  // What a POST sends, kept until it is handed on.
  bool post_ = false;
  std::string sendBody_;
  std::vector<std::string> headers_;
  Limits limits_;
  std::string error_;
  long status_ = 0;
  bool done_ = false;
  void* easy_ = nullptr;  // the browser's transfer number
  std::uint64_t id_ = 0;  // the helper's name for it, once it is handed on
  friend struct HttpMulti;
};

}  // namespace rillmark
