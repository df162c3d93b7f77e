// A bounded load generator for rillmark-server on loopback, and the crash
// check. Every submission is a real, verifiable play: the day's level made
// through core/ and solved here, each player's play timed a little differently.
//
//   server_load submit --port P [--connections 64] [--seconds 10] [--players 10000] [--days 7]
//   server_load board  --port P [--connections 64] [--seconds 10]
//   server_load crash  --server BIN (--data DIR | --database URL) [--rounds 20] [--connections 64] [--players 2000]
//   server_load abuse  --port P
//
// submit and board print requests per second and latency percentiles. crash
// starts the server (on SQLite in DIR, or on PostgreSQL), kills it with SIGKILL under load
// `rounds` times, re-sends what was not answered (as the game's queue does),
// and then checks in the database that every answered score is there, once.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "rules/generated_levels.h"
#include "rules/solver.h"
#include "platform/json.h"
#include "server/levels.h"
#include "server/names.h"
#include "server/replay.h"
#include "server/store.h"
#include "server/tokens.h"

extern char** environ;

using namespace rillmark;
using namespace rillmark::server;
using Clock = std::chrono::steady_clock;

namespace {

struct Args {
  std::string mode, host = "127.0.0.1", server, data, database;
  int port = 0, connections = 64, players = 10000, days = 7, rounds = 20;
  double seconds = 10;
};

struct Day {
  std::string date;
  Play solution;
  int spare = -1;
  int limit = 0;
};

long today() {
  return long(std::chrono::duration_cast<std::chrono::hours>(std::chrono::system_clock::now().time_since_epoch())
                  .count() /
              24);
}

std::vector<Day> makeDays(int count) {
  std::vector<Day> days;
  LevelCache cache;
  for (long d = today() - count + 1; d <= today(); ++d) {
    const auto level = cache.daily(d);
    if (!level) continue;
    const SearchResult r = solve(*level);
    if (!r.solvable) continue;
    Day day{generated::isoDate(d), {}, -1, level->turn};
    for (int c = 0; c < kCellCount; ++c)
      for (int k = 0; k < r.best[size_t(c)]; ++k) day.solution.log.push_back({c, 1, 0});
    for (int c = 0; c < kCellCount && day.spare < 0; ++c)
      if (level->cells[size_t(c)].turnable && level->cells[size_t(c)].period > 1 && r.best[size_t(c)] == 0)
        day.spare = c;
    days.push_back(std::move(day));
  }
  return days;
}

// Player i's play of a day: its own pace, and now and then a tap taken back.
std::string playBody(const Day& day, int i) {
  Play p = day.solution;
  if (i % 4 == 0 && day.spare >= 0 && (day.limit == 0 || int(p.log.size()) + 2 <= day.limit)) {
    p.log.insert(p.log.begin(), {{day.spare, 1, 0}, {day.spare, -1, 0}});
  }
  int64_t at = 1000 + (int64_t(i) * 37) % 4000;
  for (Tap& t : p.log) {
    t.atMs = at;
    at += kTurnMs + (i % 7) * 50;
  }
  p.taps = int(p.log.size());
  p.timeMs = at + (i % 1000);
  std::string s = "{\"date\":\"" + day.date + "\",\"taps\":" + std::to_string(p.taps) +
                  ",\"time\":" + std::to_string(p.timeMs) + ",\"log\":[";
  for (size_t k = 0; k < p.log.size(); ++k)
    s += (k ? ",[" : "[") + std::to_string(p.log[k].cell) + "," + std::to_string(p.log[k].direction) + "," +
         std::to_string(p.log[k].atMs) + "]";
  return s + "]}";
}

int playTaps(const std::string& body) {
  return std::stoi(std::string(json::parse(body)->member("taps")->text()));
}

std::vector<std::string> registerPlayers(const Args& a, int port, int count) {
  std::vector<std::string> tokens(static_cast<size_t>(count));
  std::atomic<int> next{0}, failed{0};
  const std::string tag = newToken().substr(0, 6);
  std::vector<std::thread> workers;
  for (int w = 0; w < a.connections; ++w)
    workers.emplace_back([&] {
      httplib::Client c(a.host, port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      for (int i; (i = next++) < count;) {
        const std::string body = "{\"name\":\"L" + tag + " " + std::to_string(i) + "\"}";
        auto r = c.Post("/v1/players", body, "application/json");
        const auto doc = r && r->status == 201 ? json::parse(r->body) : std::nullopt;
        if (!doc) {
          ++failed;
          continue;
        }
        tokens[size_t(i)] = std::string(doc->member("token")->text());
      }
    });
  for (auto& t : workers) t.join();
  if (failed) std::fprintf(stderr, "server_load: %d players could not register\n", failed.load());
  return tokens;
}

struct Latencies {
  std::mutex m;
  std::vector<double> ms;
  long ok = 0, refused = 0, failed = 0;
  void add(std::vector<double>& mine, long o, long r, long f) {
    std::lock_guard lock(m);
    ms.insert(ms.end(), mine.begin(), mine.end());
    ok += o;
    refused += r;
    failed += f;
  }
  void report(const char* what, double seconds) {
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
    std::printf("%s: %ld answered in %.1f s = %.0f/s; ok %ld, refused %ld, failed %ld; latency ms p50 %.2f p90 %.2f "
                "p99 %.2f max %.2f\n",
                what, long(ms.size()), seconds, double(ms.size()) / seconds, ok, refused, failed, pct(0.5), pct(0.9),
                pct(0.99), ms.empty() ? 0.0 : ms.back());
  }
};

template <class Request>
void drive(const Args& a, int port, Request request, const char* what) {
  Latencies lat;
  const auto end = Clock::now() + std::chrono::duration<double>(a.seconds);
  std::atomic<long> next{0};
  std::vector<std::thread> workers;
  const auto start = Clock::now();
  for (int w = 0; w < a.connections; ++w)
    workers.emplace_back([&] {
      httplib::Client c(a.host, port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      std::vector<double> mine;
      long ok = 0, refused = 0, failed = 0;
      while (Clock::now() < end) {
        const long k = next++;
        const auto t0 = Clock::now();
        auto r = request(c, k);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r) ++failed;
        else if (r->status == 200 && r->body.find("\"SUCCESS\"") != std::string::npos) ++ok;
        else ++refused;
      }
      lat.add(mine, ok, refused, failed);
    });
  for (auto& t : workers) t.join();
  lat.report(what, std::chrono::duration<double>(Clock::now() - start).count());
}

int submit(const Args& a) {
  const auto days = makeDays(a.days);
  const auto tokens = registerPlayers(a, a.port, a.players);
  const long combos = long(tokens.size() * days.size());
  // Bodies made before the clock starts: the load generator should not be the bottleneck.
  std::vector<std::string> bodies(static_cast<size_t>(combos));
  for (long k = 0; k < combos; ++k) bodies[size_t(k)] = playBody(days[size_t(k) / tokens.size()], int(k % long(tokens.size())));
  drive(a, a.port,
        [&](httplib::Client& c, long k) {
          k %= combos;
          const httplib::Headers h{{"Authorization", "Bearer " + tokens[size_t(k) % tokens.size()]}};
          return c.Post("/v1/daily", h, bodies[size_t(k)], "application/json");
        },
        "daily submissions");
  return 0;
}

int board(const Args& a) {
  const std::string path = "/v1/daily/board?date=" + generated::isoDate(today());
  drive(a, a.port, [&](httplib::Client& c, long) { return c.Get(path.c_str()); }, "daily boards");
  return 0;
}

// ---- crash

struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  ServerProcess(const Args& a) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> args{a.server, "--port", "0", "--quiet", "--address-rate", "0", "--player-rate",
                                  "1000/1000"};
    if (a.database.empty()) args.insert(args.end(), {"--data", a.data});
    else args.insert(args.end(), {"--database", a.database});
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn(&pid, a.server.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);
    const size_t at = line.rfind(':', line.find("/ ("));
    if (at != std::string::npos) port = std::atoi(line.c_str() + at + 1);
  }
  void kill9() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  void stop() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

int crash(const Args& a) {
  const auto days = makeDays(std::min(a.days, 3));
  std::vector<std::string> tokens;
  {
    ServerProcess s(a);
    if (s.port <= 0) return std::fprintf(stderr, "server_load: the server did not start\n"), 1;
    tokens = registerPlayers(a, s.port, a.players);
    s.stop();
  }
  // The game's queue: every play waits in it until the server answers.
  std::mutex m;
  std::deque<long> queue;
  const long combos = long(tokens.size() * days.size());
  for (long k = 0; k < combos; ++k) queue.push_back(k);
  std::map<long, int> answered;  // play -> its taps, as the server answered
  long resent = 0, refused = 0;
  auto body = [&](long k) { return playBody(days[size_t(k) / tokens.size()], int(k % long(tokens.size()))); };

  std::mt19937 rng(7);
  for (int round = 0; round <= a.rounds; ++round) {
    ServerProcess s(a);
    if (s.port <= 0) return std::fprintf(stderr, "server_load: the server did not restart\n"), 1;
    const bool last = round == a.rounds;  // the last round drains the queue
    std::atomic<bool> stopping{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < a.connections; ++w)
      workers.emplace_back([&] {
        httplib::Client c(a.host, s.port);
        c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
        c.set_connection_timeout(1);
        while (!stopping) {
          long k;
          {
            std::lock_guard lock(m);
            if (queue.empty()) return;
            k = queue.front();
            queue.pop_front();
          }
          const std::string b = body(k);
          const httplib::Headers h{{"Authorization", "Bearer " + tokens[size_t(k) % tokens.size()]}};
          auto r = c.Post("/v1/daily", h, b, "application/json");
          std::lock_guard lock(m);
          if (r && r->status == 200) answered[k] = playTaps(b);
          else if (r && r->status != 503) ++refused;
          else {
            queue.push_back(k);  // no answer: sent again later
            ++resent;
            if (!r) {
              stopping = true;
              return;
            }
          }
        }
      });
    if (!last) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 400));
      s.kill9();
      stopping = true;
    }
    for (auto& t : workers) t.join();
    if (last) s.stop();
    std::printf("round %d: answered %zu of %ld, waiting %zu\n", round, answered.size(), combos, queue.size());
    std::fflush(stdout);
  }

  // What the database holds, against what the server answered: every row at once.
  Store store(a.database.empty() ? openSqlite(a.data) : openPostgres(a.database, 2));
  // Only this run's players and days: the database may hold others' rows.
  std::set<std::string> ours, ourDays;
  for (const auto& t : tokens) ours.insert(hashToken(t));
  for (const auto& d : days) ourDays.insert(d.date);
  std::map<std::pair<std::string, std::string>, int> held;  // (token hash, day) -> taps
  long rows = 0;
  store.database().read([&](Sql& sql) {
    for (const Row& r : sql.run("SELECT p.token_hash, d.day, d.taps FROM daily_best d JOIN players p ON p.id = d.player_id")) {
      if (!ours.count(r.text(0)) || !ourDays.count(r.text(1))) continue;
      held[{r.text(0), r.text(1)}] = int(r.integer(2));
      ++rows;
    }
  });
  long missing = 0;
  for (const auto& [k, taps] : answered) {
    const auto it = held.find({hashToken(tokens[size_t(k) % tokens.size()]), days[size_t(k) / tokens.size()].date});
    if (it == held.end() || it->second != taps) ++missing;
  }
  std::printf("crash: %d kills, %ld plays, %zu answered as stored, %ld re-sent, %ld refused; "
              "answered but missing %ld; rows %ld (one per play: %s)\n",
              a.rounds, combos, answered.size(), resent, refused, missing, rows, rows == combos ? "yes" : "NO");
  return missing == 0 && rows == combos && refused == 0 ? 0 : 1;
}

// ---- abuse: bad input of every kind, all refused, nothing stored

int abuse(const Args& a) {
  httplib::Client c(a.host, a.port);
  c.set_keep_alive(true);
  long problems = 0;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) {
      ++problems;
      std::printf("NOT REFUSED: %s\n", what.c_str());
    }
  };
  // Random bytes as names, through the game's old request: whatever is
  // stored must be a name the rules allow.
  std::mt19937 rng(27);
  long accepted = 0, allowed = 0, refused = 0;
  for (int i = 0; i < 10000; ++i) {
    std::string raw(1 + rng() % 40, '\0');
    for (char& ch : raw) ch = char(rng() % 256);
    auto r = c.Get(("/zavriservices?method=setUserName&gamename=rillmark&username=" +
                    httplib::detail::encode_query_param(raw)).c_str());
    const auto doc = r ? json::parse(r->body) : std::nullopt;
    const bool ok = doc && doc->member("result") && doc->member("result")->text() == "SUCCESS";
    const bool valid = std::holds_alternative<Name>(checkName(raw));
    accepted += ok;
    allowed += valid;
    refused += doc && !ok;
    // A valid name may already be taken by an earlier random one.
    expect(!ok || valid, "random name accepted though the rules refuse it");
  }
  std::printf("random names: 10000 sent, %ld refused with a result, %ld accepted, %ld allowed by the rules\n",
              refused, accepted, allowed);
  for (const char* sql : {"'; DROP TABLE players; --", "Robert'); DROP", "x' OR '1'='1", "1; SELECT *"}) {
    auto r = c.Get(("/zavriservices?method=setUserName&gamename=rillmark&username=" +
                    httplib::detail::encode_query_param(sql)).c_str());
    expect(r && r->body.find("SUCCESS") == std::string::npos, std::string("SQL-looking name ") + sql);
  }

  // Forged plays from a real player, and a real play with another's token.
  const auto days = makeDays(1);
  const auto tokens = registerPlayers(a, a.port, 2);
  const Day& day = days.at(0);
  const std::string good = playBody(day, 1);
  auto doc = *json::parse(good);
  auto board = [&] {
    auto r = c.Get(("/v1/daily/board?date=" + day.date).c_str());
    return r ? std::string(json::parse(r->body)->member("finishers")->text()) : "?";
  };
  const std::string before = board();
  auto send = [&](const std::string& body, const std::string& token) {
    const httplib::Headers h{{"Authorization", "Bearer " + token}};
    return c.Post("/v1/daily", h, body, "application/json");
  };
  const std::string taps = std::string(doc.member("taps")->text());
  const std::string time = std::string(doc.member("time")->text());
  auto replace = [&](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const std::vector<std::pair<std::string, std::string>> forged = {
      {"fewer taps than the replay", replace(good, "\"taps\":" + taps, "\"taps\":" + std::to_string(std::stoi(taps) - 1))},
      {"a log that does not finish", replace(good, "],[", "]],\"x\":[[")},
      {"an impossible time", replace(good, "\"time\":" + time, "\"time\":1")},
      {"a future date", replace(good, day.date, generated::isoDate(today() + 3))},
      {"not JSON", good.substr(0, good.size() / 2)},
      {"a log of 5000 taps", replace(good, "\"log\":[", "\"log\":[" + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "[1,1,0],";
         return s;
       }())},
  };
  for (const auto& [what, body] : forged) {
    auto r = send(body, tokens[0]);
    expect(r && r->status >= 400 && r->body.find("\"result\"") != std::string::npos, what);
    if (r) std::printf("%-28s -> %d %s\n", what.c_str(), r->status, r->body.c_str());
  }
  auto stolen = send(good, std::string(64, 'e'));
  expect(stolen && stolen->status == 401, "an unknown token");
  std::printf("%-28s -> %d %s\n", "an unknown token", stolen ? stolen->status : 0, stolen ? stolen->body.c_str() : "");
  auto huge = c.Post("/v1/daily", std::string(4 << 20, '{'), "application/json");
  expect(!huge || huge->status == 413, "a 4 MB body");
  std::printf("%-28s -> %d\n", "a 4 MB body", huge ? huge->status : 0);
  auto longQuery = c.Get(("/zavriservices?method=getAppVersion&x=" + std::string(100000, 'a')).c_str());
  expect(!longQuery || longQuery->status >= 400, "a 100 KB query");
  std::printf("%-28s -> %d\n", "a 100 KB query", longQuery ? longQuery->status : 0);
  const std::string after = board();
  expect(before == after, "the board changed");
  std::printf("finishers before %s, after %s; %ld not refused\n", before.c_str(), after.c_str(), problems);
  return problems ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (argc < 2) return std::fprintf(stderr, "usage: server_load submit|board|crash ...\n"), 2;
  a.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string k = argv[i];
    const std::string v = i + 1 < argc ? argv[++i] : "";
    if (k == "--port") a.port = std::atoi(v.c_str());
    else if (k == "--host") a.host = v;
    else if (k == "--connections") a.connections = std::atoi(v.c_str());
    else if (k == "--seconds") a.seconds = std::atof(v.c_str());
    else if (k == "--players") a.players = std::atoi(v.c_str());
    else if (k == "--days") a.days = std::atoi(v.c_str());
    else if (k == "--rounds") a.rounds = std::atoi(v.c_str());
    else if (k == "--server") a.server = v;
    else if (k == "--data") a.data = v;
    else if (k == "--database") a.database = v;
    else return std::fprintf(stderr, "server_load: unknown option %s\n", k.c_str()), 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (a.mode == "submit") return submit(a);
  if (a.mode == "board") return board(a);
  if (a.mode == "crash") return crash(a);
  if (a.mode == "abuse") return abuse(a);
  return std::fprintf(stderr, "server_load: unknown mode %s\n", a.mode.c_str()), 2;
}
