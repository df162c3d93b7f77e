// rillmark-server: the game's web service. Names, verified daily and endless
// scores and their boards, on SQLite in a folder or on PostgreSQL.
//
//   rillmark-server [--data DIR | --database postgresql://... [--read-database URL]] [--port N] [--host H]
//                   [--levels DIR] [--public-base URL] [--game-version V] [--threads N] [--connections N]
//                   [--address-rate R/B] [--player-rate R/B] [--quiet]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>

#include "server/service.h"

using namespace rillmark::server;

namespace {

bool rateArg(const std::string& s, double* rate, double* burst) {
  const size_t slash = s.find('/');
  char* end = nullptr;
  *rate = std::strtod(s.c_str(), &end);
  if (slash == std::string::npos) {
    *burst = std::max(1.0, *rate * 2);
    return end && *end == 0;
  }
  *burst = std::strtod(s.c_str() + slash + 1, nullptr);
  return *rate >= 0 && *burst >= 1;
}

int usage(int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: rillmark-server [--data DIR | --database URL [--read-database URL]] [--port N] [--host H]\n"
               "                       [--levels DIR] [--public-base URL] [--game-version V] [--threads N] [--connections N]\n"
               "                       [--address-rate R/B] [--player-rate R/B] [--quiet]\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::string data = "rillmark-data", database, readDatabase;
  int connections = 32;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--data") data = next();
    else if (a == "--database") database = next();
    else if (a == "--read-database") readDatabase = next();
    else if (a == "--port") opt.port = std::atoi(next().c_str());
    else if (a == "--host") opt.host = next();
    else if (a == "--levels") opt.levelsDir = next();
    else if (a == "--public-base") opt.publicBase = next();
    else if (a == "--game-version") opt.gameVersion = next();
    else if (a == "--threads") opt.threads = std::atoi(next().c_str());
    else if (a == "--connections") connections = std::atoi(next().c_str());
    else if (a == "--address-rate") {
      if (!rateArg(next(), &opt.addressRate, &opt.addressBurst)) return usage(2);
    } else if (a == "--player-rate") {
      if (!rateArg(next(), &opt.playerRate, &opt.playerBurst)) return usage(2);
    } else if (a == "--quiet") opt.quiet = true;
    else if (a == "--help") return usage(0);
    else {
      std::fprintf(stderr, "rillmark-server: unknown option '%s'\n", a.c_str());
      return usage(2);
    }
  }

  // SIGINT and SIGTERM end the service from a thread of their own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    if (!readDatabase.empty() && database.empty()) {
      std::fprintf(stderr, "rillmark-server: --read-database goes with --database\n");
      return 2;
    }
    auto db = database.empty() ? openSqlite(data) : openPostgres(database, connections);
    Store store(std::move(db), readDatabase.empty() ? nullptr : openPostgres(readDatabase, connections));
    const int schema = store.migrate();
    Service service(store, opt);
    const int port = service.bind();
    if (port < 0) {
      std::fprintf(stderr, "rillmark-server: cannot listen on %s:%d\n", opt.host.c_str(), opt.port);
      return 1;
    }
    std::printf("rillmark-server: listening on http://%s:%d/ (%s, schema %d)\n", opt.host.c_str(), port,
                store.database().engine().c_str(), schema);
    std::fflush(stdout);
    std::thread stopper([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      service.stop();
    });
    service.run();
    // Ended by something other than a signal: the waiting thread is let go.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rillmark-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
