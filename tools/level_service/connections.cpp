#include "tools/level_service/connections.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// cpp-httplib hands a worker a closure over the accepted socket and nothing
// else. The listening thread accepts and then queues at once, so the socket
// its last accept() returned is the one the next queued closure serves:
// accept() is wrapped to note it.
namespace {
thread_local int lastAccepted = -1;
}

extern "C" int accept(int fd, sockaddr* addr, socklen_t* len) {
  using Accept = int (*)(int, sockaddr*, socklen_t*);
  static const Accept real = reinterpret_cast<Accept>(dlsym(RTLD_NEXT, "accept"));
  const int s = real(fd, addr, len);
  lastAccepted = s;
  return s;
}

namespace rillmark::service {
namespace {

using Clock = std::chrono::steady_clock;

// Sockets with a deadline, and the thread that shuts those that pass it.
class Watchdog {
 public:
  Watchdog() : thread_([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void arm(long long id, int fd, Clock::time_point at) {
    std::lock_guard lock(mutex_);
    armed_[id] = {fd, at};
  }
  void disarm(long long id) {
    std::lock_guard lock(mutex_);
    armed_.erase(id);
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      const auto now = Clock::now();
      for (auto it = armed_.begin(); it != armed_.end();) {
        // Shut, not closed: the worker still owns the socket and closes it.
        if (it->second.second <= now) {
          ::shutdown(it->second.first, SHUT_RDWR);
          it = armed_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<long long, std::pair<int, Clock::time_point>> armed_;
  bool stop_ = false;
  std::thread thread_;
};

struct Shared {
  ConnectionLimits limits;
  Watchdog watchdog;
  std::atomic<long long> next{1};
};

// The connection a worker thread serves, for the routing hooks.
thread_local long long currentId = 0;
thread_local int currentFd = -1;

class BoundedPool : public httplib::TaskQueue {
 public:
  explicit BoundedPool(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {
    for (std::size_t i = 0; i < shared_->limits.workers; ++i) threads_.emplace_back([this] { work(); });
  }
  void enqueue(std::function<void()> fn) override {
    const int fd = std::exchange(lastAccepted, -1);
    {
      std::lock_guard lock(mutex_);
      if (jobs_.size() < shared_->limits.queued || fd < 0) {
        jobs_.push_back({fd, std::move(fn)});
        wake_.notify_one();
        return;
      }
    }
    // Full: turned away at once rather than left waiting behind the others.
    static const char busy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\nConnection: close\r\nRetry-After: 1\r\n\r\nbusy\n";
    (void)!::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  struct Job {
    int fd;
    std::function<void()> fn;
  };
  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      currentId = shared_->next++;
      currentFd = job.fd;
      if (job.fd >= 0) shared_->watchdog.arm(currentId, job.fd, Clock::now() + shared_->limits.requestDeadline);
      job.fn();
      shared_->watchdog.disarm(currentId);
      currentId = 0;
      currentFd = -1;
    }
  }
  std::shared_ptr<Shared> shared_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace

void limitConnections(httplib::Server& server, const ConnectionLimits& limits) {
  auto shared = std::make_shared<Shared>();
  shared->limits = limits;
  server.new_task_queue = [shared] { return new BoundedPool(shared); };
  // The deadline covers the request's arrival; the answer, once its head is
  // read, may take as long as the client's network needs. The next request on
  // the same connection has a deadline of its own.
  server.set_pre_routing_handler([shared](const httplib::Request&, httplib::Response&) {
    if (currentId) shared->watchdog.disarm(currentId);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([shared](const httplib::Request&, const httplib::Response&) {
    if (currentId && currentFd >= 0)
      shared->watchdog.arm(currentId, currentFd, Clock::now() + shared->limits.requestDeadline);
  });
  // A byte a second still passes a per-read timeout, but not the deadline; a
  // silent client is dropped sooner.
  server.set_read_timeout(std::chrono::seconds(3));
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(100);
}

}  // namespace rillmark::service
