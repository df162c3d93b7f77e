#include "platform/http.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>

#include "platform/fetch_records.h"
#include "platform/files.h"
#include "platform/log.h"

extern char** environ;

// The helper's places, set by the build (cmake/install.cmake).
#ifndef RILLMARK_FETCH_FROM_GAME
#define RILLMARK_FETCH_FROM_GAME "../libexec/rillmark"
#endif
#ifndef RILLMARK_FETCH_INSTALLED
#define RILLMARK_FETCH_INSTALLED "/usr/libexec/rillmark/rillmark-fetch"
#endif

namespace rillmark {

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kHelperName = "rillmark-fetch";

// Absolute paths only, never PATH: beside the game (the build tree), where the
// install puts it relative to the game (a staged or moved install), where it
// is installed, and for programs inside the build tree (tests) the built one.
std::string helperPath() {
  const std::string exeDir = files::executableDir();
  std::vector<std::string> places;
  if (!exeDir.empty()) {
    places.push_back(exeDir + "/" + kHelperName);
    places.push_back(exeDir + "/" RILLMARK_FETCH_FROM_GAME "/" + kHelperName);
  }
  places.emplace_back(RILLMARK_FETCH_INSTALLED);
#if defined(RILLMARK_FETCH_BUILT) && defined(RILLMARK_BUILD_TREE)
  const std::string tree = RILLMARK_BUILD_TREE;
  if (!exeDir.empty() && (exeDir == tree || exeDir.starts_with(tree + "/"))) places.emplace_back(RILLMARK_FETCH_BUILT);
#endif
  for (const std::string& p : places)
    if (p.starts_with('/') && ::access(p.c_str(), X_OK) == 0) return p;
  return {};
}

// A descriptor clear of 0-2, which the child's own stdin and stdout take.
int aboveStdio(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

std::string howItEnded(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

struct HttpMulti {
  pid_t pid = 0;
  int fd = -1;  // our end of the helper's stdin and stdout
  std::string out;  // records not yet taken by the socket
  std::string in;   // the start of a record still arriving
  std::vector<pid_t> leaving;  // told to stop, not yet reaped
  Clock::time_point quietSince = Clock::now();
  long idleMs = HttpRequest::kHelperIdleMs;
  bool held = false;
  std::string connectTo;
  std::uint64_t nextId = 1;
  std::vector<std::shared_ptr<HttpRequest>> unsent;  // made since the last pump
  std::map<std::uint64_t, std::shared_ptr<HttpRequest>> sent;

  static HttpMulti& get() {
    static HttpMulti m;
    return m;
  }
  ~HttpMulti() {
    // A helper still running reads the end of its stdin and goes.
    if (fd >= 0) ::close(fd);
  }

  // A socket pair rather than pipes: a write to a helper that died returns
  // EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE in the game.
  bool start(std::string& why) {
    const std::string path = helperPath();
    if (path.empty()) {
      why = std::string("no network helper (") + kHelperName + ") beside the game or where it is installed";
      return false;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      why = std::string("cannot start the network helper: ") + std::strerror(errno);
      return false;
    }
    const int ours = aboveStdio(sv[0]), theirs = aboveStdio(sv[1]);
    if (ours < 0 || theirs < 0 || ::fcntl(ours, F_SETFL, O_NONBLOCK) != 0) {
      why = std::string("cannot start the network helper: ") + std::strerror(errno);
      if (ours >= 0) ::close(ours);
      if (theirs >= 0) ::close(theirs);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
    // Nothing else of the game's (its windows, files, sockets) goes along.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(theirs);
    if (failed) {
      ::close(ours);
      why = "cannot start the network helper " + path + ": " + std::strerror(failed);
      return false;
    }
    pid = child;
    fd = ours;
    out.clear();
    in.clear();
    return true;
  }

  // Closes its stdin; it ends and is reaped at a later pump.
  void stop() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    if (::waitpid(pid, nullptr, WNOHANG) == 0) leaving.push_back(pid);
    pid = 0;
  }

  void reap() {
    std::erase_if(leaving, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
  }

  // The helper went away: what it was doing fails, the next request starts another.
  void lost() {
    std::string why = std::string("the network helper (") + kHelperName + ") stopped";
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      why += " (" + howItEnded(status) + ")";
      pid = 0;
    }
    if (pid) {
      ::kill(pid, SIGKILL);  // it broke the records' rules: it may not be reading
      leaving.push_back(pid);
      pid = 0;
    }
    ::close(fd);
    fd = -1;
    const auto failed = std::move(sent);
    sent.clear();
    for (const auto& [id, r] : failed) r->finish(why);
  }

  // False, with every request not yet handed on failed, when no helper can be started.
  bool ensureStarted() {
    if (fd >= 0) return true;
    std::string why;
    if (start(why)) return true;
    RILLMARK_WARN("http: " + why);
    const auto failed = std::move(unsent);
    unsent.clear();
    for (const auto& r : failed) r->finish(why);
    return false;
  }

  // Sent at the next pump; the helper starts now (unless held), so that it is up by then.
  void queue(const std::shared_ptr<HttpRequest>& r) {
    unsent.push_back(r);
    if (!held) ensureStarted();
  }

  // Hands the requests made since the last pump on to the helper.
  void send() {
    if (unsent.empty() || held || !ensureStarted()) return;
    for (const auto& r : unsent) {
      fetch::Request q;
      q.id = r->id_ = nextId++;
      q.post = r->post_;
      q.url = r->url_;
      q.headers = std::move(r->headers_);
      q.body = std::move(r->sendBody_);
      q.connectTimeoutMs = r->limits_.connectTimeoutMs;
      q.totalTimeoutMs = r->limits_.totalTimeoutMs;
      q.maxBodyBytes = r->limits_.maxBodyBytes;
      q.connectTo = connectTo;
      out += fetch::encode(q);
      sent[q.id] = r;
    }
    unsent.clear();
  }

  void flush() {
    while (fd >= 0 && !out.empty()) {
      const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        out.erase(0, size_t(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        lost();
      }
    }
  }

  void receive() {
    char buf[65536];
    while (fd >= 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {
        lost();
        return;
      }
      in.append(buf, size_t(n));
    }
    std::optional<std::string> payload;
    while (fd >= 0) {
      if (!fetch::nextRecord(in, payload)) {
        lost();
        return;
      }
      if (!payload) return;
      fetch::Reader reader(std::string_view(*payload).substr(1));
      const auto result = fetch::decodeResult(reader);
      if (fetch::Kind((*payload)[0]) != fetch::Kind::Result || !result) {
        lost();
        return;
      }
      auto it = sent.find(result->id);
      if (it == sent.end()) continue;  // aborted meanwhile
      const std::shared_ptr<HttpRequest> r = it->second;
      sent.erase(it);
      r->status_ = long(result->status);
      r->body_ = std::move(result->body);
      r->finish(std::move(result->error));
    }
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
  std::string_view host, port;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return false;
    port = after.empty() ? after : after.substr(1);
    // An IPv6 address, perhaps with a zone ("%25eth0").
    const std::string_view address = host.substr(0, host.find('%'));
    if (address.empty() || address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos ||
        address.find(':') == std::string_view::npos)
      return false;
  } else {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    // What curl refuses in a host name.
    if (host.empty() || host.find_first_of("[]{}\\^`<>\"'!$&()*+,;=:%") != std::string_view::npos) return false;
  }
  if (port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const size_t digits = port.find_first_not_of('0');
  return digits == std::string_view::npos || port.size() - digits < 5 || (port.size() - digits == 5 && port.substr(digits) <= "65535");
}

std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url, Limits limits) {
  auto r = prepare(url, limits);
  if (r->isDone()) return r;
  HttpMulti::get().queue(r);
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
  if (r->check()) HttpMulti::get().queue(r);
  return r;
}

void HttpRequest::finish(std::string error) {
  error_ = std::move(error);
  if (!error_.empty()) body_.clear();
  done_ = true;
}

void HttpRequest::abort() {
  if (done_) return;
  auto& m = HttpMulti::get();
  // One not handed on yet is simply never sent.
  std::erase_if(m.unsent, [this](const std::shared_ptr<HttpRequest>& r) { return r.get() == this; });
  if (m.sent.erase(id_)) m.out += fetch::encodeAbort(id_);
  finish("aborted");
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::pump() {
  auto& m = HttpMulti::get();
  m.reap();
  // A helper that died is noticed before new requests are handed to it.
  m.receive();
  m.send();
  m.flush();
  const auto now = Clock::now();
  if (inFlight() > 0) {
    m.quietSince = now;
  } else if (m.fd >= 0 && now - m.quietSince >= std::chrono::milliseconds(m.idleMs)) {
    m.stop();
  }
}

void HttpRequest::connectAllTo(const std::string& hostPort) { HttpMulti::get().connectTo = hostPort; }

int HttpRequest::inFlight() {
  const auto& m = HttpMulti::get();
  return int(m.unsent.size() + m.sent.size());
}

void HttpRequest::setHelperIdleMs(long ms) { HttpMulti::get().idleMs = ms; }

void HttpRequest::holdHelper(bool held) { HttpMulti::get().held = held; }

int HttpRequest::helperPid() { return int(HttpMulti::get().pid); }

}  // namespace rillmark
