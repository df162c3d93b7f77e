#pragma once
// rillmark-server as a process of its own, for the tests of the game that use it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/generated_levels.h"

extern char** environ;

namespace rillmark::testing {

// A port free a moment ago, for a server started later on it.
inline int freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  close(s);
  return ntohs(a.sin_port);
}

class ServerProcess {
 public:
  // Started with these arguments; "--port 0" takes a free port.
  explicit ServerProcess(const std::vector<std::string>& args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> all{RILLMARK_SERVER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, RILLMARK_SERVER, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    // It says where it listens once it does: "rillmark-server: listening on http://127.0.0.1:PORT/ ..."
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t at = line.rfind(':', line.find("/ ("));
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 1);
    EXPECT_GT(port_, 0) << line;
  }
  // On SQLite in `data`, on `port`.
  ServerProcess(const std::filesystem::path& data, int port)
      : ServerProcess(std::vector<std::string>{"--data", data.string(), "--port", std::to_string(port), "--quiet"}) {}
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The latest Monday (the easiest daily) the server still takes.
inline std::string recentMonday() {
  const long today = long(std::chrono::duration_cast<std::chrono::hours>(
                              std::chrono::system_clock::now().time_since_epoch()).count() / 24);
  const int monday = generated::dailyDifficulty(*generated::dayNumber("2026-12-21"));
  for (long d = today;; --d)
    if (generated::dailyDifficulty(d) == monday) return generated::isoDate(d);
}

}  // namespace rillmark::testing
