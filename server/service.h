#pragma once
// The HTTP face of the store: the game's old requests on /zavriservices, as
// they have always been answered, and the JSON routes under /v1/ for names,
// verified scores and boards.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/store.h"

namespace httplib {
class Server;
}

namespace rillmark::server {

class LevelCache;
class RateLimiter;

struct Options {
  std::string host = "127.0.0.1";
  int port = 8780;  // 0: any free port
  std::string gameVersion = "1.0.0";
  std::string levelsDir;  // level files for the catalogue; none: an empty catalogue
  std::string publicBase; // where players reach us (ends in "/"); none: http://host:port/
  int threads = 128;      // each kept-alive connection holds one
  double addressRate = 40, addressBurst = 80;  // requests per address (0: no limit)
  double playerRate = 2, playerBurst = 30;     // score submissions per player
  int boardCacheMs = 2000;
  int submitDaysBack = 30;  // how old a daily may be when it reaches us
  int endlessAhead = 50;    // how far past its proven levels a run may send one
  std::function<int64_t()> nowMs;  // wall clock in ms (tests set a day)
  bool quiet = false;
};

class Service {
 public:
  Service(Store& store, Options options);
  ~Service();
  // Binds the port; the port bound, or -1.
  int bind();
  void run();   // serves until stop()
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rillmark::server
