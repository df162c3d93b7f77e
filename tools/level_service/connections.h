#pragma once
// Connections that cannot hold the service hostage. cpp-httplib's read
// timeout restarts with every byte, so a client dripping its request a byte at
// a time keeps a worker for ever; here each request has a whole deadline to
// arrive in, after which its socket is shut. Workers are many and the queue
// behind them is bounded: past it a connection gets a 503 at once.
#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace rillmark::service {

struct ConnectionLimits {
  std::chrono::milliseconds requestDeadline{10000};
  std::size_t workers = 64;
  std::size_t queued = 256;
};

// Installs the limits on `server` (its task queue and routing hooks). Call once,
// before it listens.
void limitConnections(httplib::Server& server, const ConnectionLimits& limits);

}  // namespace rillmark::service
