#include "server/service.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "rules/generated_levels.h"
#include "platform/json.h"
#include "server/levels.h"
#include "server/names.h"
#include "server/rate_limit.h"
#include "server/replay.h"
#include "server/tokens.h"

namespace rillmark::server {
namespace {

using json::jsonQuote;
namespace fs = std::filesystem;

constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kMaxTarget = 2048;
constexpr int kBoardSize = 100;
constexpr int kAround = 5;

int64_t wallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string result(const std::string& text) { return "{\"result\":" + jsonQuote(text) + "}"; }

std::string entriesJson(const std::vector<BoardEntry>& rows, bool daily) {
  std::string s = "[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const BoardEntry& e = rows[i];
    s += (i ? ",{" : "{") + std::string("\"rank\":") + std::to_string(e.rank) + ",\"name\":" + jsonQuote(e.name);
    if (daily) s += ",\"taps\":" + std::to_string(e.taps) + ",\"time\":" + std::to_string(e.timeMs);
    else s += ",\"depth\":" + std::to_string(e.depth);
    s += "}";
  }
  return s + "]";
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The level files' versions: a short hash of their bytes.
std::string fileVersion(const std::string& bytes) {
  unsigned long long h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "h%012llx", h & 0xffffffffffffull);
  return buf;
}

std::string bearer(const httplib::Request& req) {
  const std::string h = req.get_header_value("Authorization");
  return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : "";
}

}  // namespace

struct Service::Impl {
  Store& store;
  Options opt;
  httplib::Server http;
  LevelCache levels;
  RateLimiter byAddress, byPlayer;
  std::mutex cacheMutex, logMutex;
  struct Cached {
    int64_t until;
    std::string body;
  };
  std::unordered_map<std::string, Cached> cache;
  int listening = -1;

  Impl(Store& s, Options o)
      : store(s),
        opt(std::move(o)),
        byAddress(opt.addressRate, opt.addressBurst),
        byPlayer(opt.playerRate, opt.playerBurst) {
    if (!opt.nowMs) opt.nowMs = wallMs;
  }

  // Lines for whoever runs the server: never a token, never a query string.
  void log(const std::string& line) {
    if (opt.quiet) return;
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "rillmark-server: %s\n", line.c_str());
  }

  static void reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
  }

  // A handler whose store fails answers 503 and logs why; the client keeps its score and tries later.
  template <class F>
  auto guarded(F f) {
    return [this, f](const httplib::Request& req, httplib::Response& res) {
      try {
        f(req, res);
      } catch (const std::exception& e) {
        log(std::string("error on ") + req.path + ": " + e.what());
        reply(res, 503, result("the service cannot answer now; try again later"));
      }
    };
  }

  std::string cached(const std::string& key, const std::function<std::string()>& make) {
    const int64_t now = opt.nowMs();
    {
      std::lock_guard lock(cacheMutex);
      if (auto it = cache.find(key); it != cache.end() && it->second.until > now) return it->second.body;
    }
    std::string body = make();
    std::lock_guard lock(cacheMutex);
    if (cache.size() > 4096) cache.clear();
    cache[key] = {now + opt.boardCacheMs, body};
    return body;
  }

  // The player behind a token; the refusal text in *why otherwise.
  std::optional<PlayerRecord> player(const std::string& token, std::string* why) {
    if (token.empty()) {
      *why = "a token is needed: register a name first and send the token it gave";
      return std::nullopt;
    }
    if (!tokenShaped(token)) {
      *why = "the token is not one this service gives";
      return std::nullopt;
    }
    const std::string hash = hashToken(token);
    auto p = store.playerByToken(hash);
    if (!p) *why = "the token belongs to no player";
    return p;
  }

  // ---- /zavriservices

  // The links name our own address, never the request's Host, which anyone may write.
  std::string catalogue(const std::string& section) {
    std::string body = "{\"server_level\":[";
    if (!opt.levelsDir.empty()) {
      const std::string base =
          opt.publicBase.empty() ? "http://" + opt.host + ":" + std::to_string(opt.port) + "/" : opt.publicBase;
      bool first = true;
      for (int n = 1; n <= 30; ++n) {
        const std::string name = "lv" + section + "_" + std::to_string(n) + ".txt";
        const fs::path file = fs::path(opt.levelsDir) / name;
        std::error_code ec;
        const bool has = fs::symlink_status(file, ec).type() == fs::file_type::regular;
        body += (first ? "" : ",") + std::string("{\"level\":\"") + std::to_string(n) +
                "\",\"version\":" + jsonQuote(has ? fileVersion(readFile(file)) : "1") +
                ",\"link\":" + jsonQuote(base + "levels/" + name) + "}";
        first = false;
      }
    }
    return body + "]}";
  }

  void zavri(const httplib::Request& req, httplib::Response& res) {
    const std::string method = req.get_param_value("method");
    if (method == "getRillmarkMap" || method == "getQuillfenMap") {
      const std::string section = req.get_param_value("section");
      if (section.size() != 1 || section[0] < '1' || section[0] > '4')
        return reply(res, 400, result("unknown section"));
      return reply(res, 200, catalogue(section));
    }
    if (method == "getAppVersion")
      return reply(res, 200, "{\"id\":\"1\",\"version\":" + jsonQuote(opt.gameVersion) + "}");
    if (method == "setUserName") {
      std::string token, why;
      const int status = registerName(req.get_param_value("username"), &token, &why);
      if (status != 201) return reply(res, 200, result(why));
      return reply(res, 200, "{\"result\":\"SUCCESS\",\"token\":" + jsonQuote(token) + "}");
    }
    if (method == "setHighScore") {
      std::string why;
      const auto p = player(req.get_param_value("token"), &why);
      if (!p) return reply(res, 200, result(why));
      const auto name = checkName(req.get_param_value("username"));
      const auto own = checkName(p->name);
      if (const auto* n = std::get_if<Name>(&name); !n || n->key != std::get<Name>(own).key)
        return reply(res, 200, result("the token is not this name's"));
      const auto score = json::parseInt32(req.get_param_value("score"));
      if (!score || *score < 0) return reply(res, 200, result("the score must be a whole number, 0 or more"));
      if (int wait = byPlayer.take("p" + std::to_string(p->id))) return tooMany(res, wait);
      store.setHighScore(p->id, *score);
      return reply(res, 200, result("SUCCESS"));
    }
    reply(res, 400, result("unknown method"));
  }

  // 201 with a token, or the status and text of the refusal.
  int registerName(const std::string& raw, std::string* token, std::string* why) {
    const auto checked = checkName(raw);
    if (const auto* refusal = std::get_if<std::string>(&checked)) {
      *why = *refusal;
      return 400;
    }
    const Name& name = std::get<Name>(checked);
    *token = newToken();
    if (!store.addPlayer(name, hashToken(*token), opt.nowMs())) {
      *why = "the name is taken";
      return 409;
    }
    log("new player " + name.shown);
    return 201;
  }

  void tooMany(httplib::Response& res, int wait) {
    res.set_header("Retry-After", std::to_string(wait));
    reply(res, 429, result("too many requests; try again in " + std::to_string(wait) + " s"));
  }

  // ---- /v1

  // The body as a JSON object; false (answered) otherwise.
  std::optional<json::Value> body(const httplib::Request& req, httplib::Response& res) {
    auto doc = json::parse(req.body);
    if (!doc || !doc->isObject()) {
      reply(res, 400, result("the body must be one JSON object"));
      return std::nullopt;
    }
    return doc;
  }

  // The player and the play of a score route; nullopt when already answered.
  struct Submission {
    PlayerRecord player;
    json::Value body;
    Play play;
  };
  std::optional<Submission> submission(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    const auto p = player(bearer(req), &why);
    if (!p) {
      reply(res, 401, result(why));
      return std::nullopt;
    }
    if (int wait = byPlayer.take("p" + std::to_string(p->id))) {
      tooMany(res, wait);
      return std::nullopt;
    }
    auto doc = body(req, res);
    if (!doc) return std::nullopt;
    auto play = readPlay(*doc, &why);
    if (!play) {
      reply(res, 400, result(why));
      return std::nullopt;
    }
    return Submission{*p, std::move(*doc), std::move(*play)};
  }

  void refuse(httplib::Response& res, const std::string& what, const PlayerRecord& p, const std::string& why) {
    log("refused " + what + " of player " + std::to_string(p.id) + ": " + why);
    reply(res, 422, result(why));
  }

  void submitDaily(const httplib::Request& req, httplib::Response& res) {
    auto s = submission(req, res);
    if (!s) return;
    const json::Value* d = s->body.member("date");
    const std::string date = d && d->isString() ? std::string(d->text()) : "";
    const auto day = generated::dayNumber(date);
    if (!day) return reply(res, 400, result("\"date\" must be a day as YYYY-MM-DD"));
    const long today = long(opt.nowMs() / 86400000);
    // A day ahead of ours is already today east of us.
    if (*day > today + 1) return refuse(res, "daily", s->player, "the date is in the future");
    if (*day < today - opt.submitDaysBack) return refuse(res, "daily", s->player, "the date is too long ago");
    const auto level = levels.daily(*day);
    if (!level) return refuse(res, "daily", s->player, "there is no level for this date");
    if (auto why = verifyPlay(*level, s->play)) return refuse(res, "daily " + date, s->player, *why);
    const DailyOutcome out =
        store.submitDaily(s->player.id, date, s->play.taps, s->play.timeMs, logDigest(s->play), opt.nowMs());
    reply(res, 200,
          "{\"result\":\"SUCCESS\",\"improved\":" + std::string(out.improved ? "true" : "false") +
              ",\"taps\":" + std::to_string(out.taps) + ",\"time\":" + std::to_string(out.timeMs) + "}");
  }

  void submitEndless(const httplib::Request& req, httplib::Response& res) {
    auto s = submission(req, res);
    if (!s) return;
    const json::Value* r = s->body.member("run");
    const json::Value* d = s->body.member("depth");
    const int run = r && r->isNumber() ? json::parseInt32(r->text()).value_or(0) : 0;
    const int depth = d && d->isNumber() ? json::parseInt32(d->text()).value_or(-1) : -1;
    if (run < 1) return reply(res, 400, result("\"run\" must be the run's number, 1 or more"));
    if (depth < 0 || depth > 100000)
      return reply(res, 400, result("\"depth\" must be the levels finished before this one"));
    if (depth > store.endlessReached(s->player.id, run) + opt.endlessAhead)
      return refuse(res, "endless", s->player, "the run's earlier levels are not here yet");
    const auto level = levels.endless(uint32_t(run), depth);
    if (!level) return refuse(res, "endless", s->player, "there is no level for this run and depth");
    if (auto why = verifyPlay(*level, s->play)) return refuse(res, "endless", s->player, *why);
    const EndlessOutcome out = store.submitEndless(s->player.id, run, depth, s->play.taps, s->play.timeMs,
                                                   logDigest(s->play), opt.nowMs());
    reply(res, 200, "{\"result\":\"SUCCESS\",\"reached\":" + std::to_string(out.reached) +
                        ",\"best\":" + std::to_string(out.best) + "}");
  }

  std::optional<std::string> boardDate(const httplib::Request& req, httplib::Response& res) {
    const std::string date = req.get_param_value("date");
    if (!generated::dayNumber(date)) {
      reply(res, 400, result("\"date\" must be a day as YYYY-MM-DD"));
      return std::nullopt;
    }
    return date;
  }

  void dailyBoard(const httplib::Request& req, httplib::Response& res) {
    const auto date = boardDate(req, res);
    if (!date) return;
    const std::string body = cached("d" + *date, [&] {
      const auto top = store.dailyTop(*date, kBoardSize);
      const int64_t finishers = store.dailyFinishers(*date);
      return "{\"result\":\"SUCCESS\",\"date\":" + jsonQuote(*date) + ",\"finishers\":" + std::to_string(finishers) +
             ",\"top\":" + entriesJson(top, true) + "}";
    });
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(std::max(1, opt.boardCacheMs / 1000)));
    reply(res, 200, body);
  }

  void dailyRank(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    const auto p = player(bearer(req), &why);
    if (!p) return reply(res, 401, result(why));
    const auto date = boardDate(req, res);
    if (!date) return;
    const auto around = store.dailyAround(*date, p->id, kAround);
    int64_t rank = 0;
    for (const auto& e : around)
      if (e.name == p->name) rank = e.rank;
    res.set_header("Cache-Control", "private, no-store");
    reply(res, 200, "{\"result\":\"SUCCESS\",\"date\":" + jsonQuote(*date) + ",\"name\":" + jsonQuote(p->name) +
                        ",\"rank\":" + std::to_string(rank) + ",\"around\":" + entriesJson(around, true) + "}");
  }

  void endlessBoard(const httplib::Request&, httplib::Response& res) {
    const std::string body = cached("e", [&] {
      return "{\"result\":\"SUCCESS\",\"top\":" + entriesJson(store.endlessTop(kBoardSize), false) + "}";
    });
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(std::max(1, opt.boardCacheMs / 1000)));
    reply(res, 200, body);
  }

  void routes() {
    http.set_payload_max_length(kMaxBody);
    http.set_keep_alive_max_count(100000);
    http.set_read_timeout(5);
    // Small answers: waiting to fill a packet costs a delayed ACK (40 ms) each.
    http.set_tcp_nodelay(true);
    const int threads = std::max(4, opt.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // The game in a browser is served from elsewhere: every answer may be read there.
      res.set_header("Access-Control-Allow-Origin", "*");
      if (req.target.size() > kMaxTarget || req.params.size() > 16) {
        reply(res, 414, result("the request is too long"));
        return httplib::Server::HandlerResponse::Handled;
      }
      if (int wait = byAddress.take(req.remote_addr)) {
        tooMany(res, wait);
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Options(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
      res.status = 204;
    });

    http.Get("/zavriservices", guarded([this](const auto& q, auto& r) { zavri(q, r); }));
    http.Get(R"(/levels/lv([1-4])_([0-9]{1,2})\.txt)", [this](const httplib::Request& req, httplib::Response& res) {
      const int n = std::stoi(req.matches[2].str());
      if (opt.levelsDir.empty() || n < 1 || n > 30) return reply(res, 404, result("no such level file"));
      // The name is made again from the numbers, never taken from the address.
      const fs::path file = fs::path(opt.levelsDir) / ("lv" + req.matches[1].str() + "_" + std::to_string(n) + ".txt");
      std::error_code ec;
      if (fs::symlink_status(file, ec).type() != fs::file_type::regular)
        return reply(res, 404, result("no such level file"));
      res.set_content(readFile(file), "text/plain");
    });

    http.Post("/v1/players", guarded([this](const httplib::Request& req, httplib::Response& res) {
      auto doc = body(req, res);
      if (!doc) return;
      const json::Value* n = doc->member("name");
      if (!n || !n->isString()) return reply(res, 400, result("\"name\" must be a string"));
      std::string token, why;
      const int status = registerName(std::string(n->text()), &token, &why);
      if (status != 201) return reply(res, status, result(why));
      const auto name = std::get<Name>(checkName(std::string(n->text())));
      reply(res, 201, "{\"result\":\"SUCCESS\",\"name\":" + jsonQuote(name.shown) + ",\"token\":" + jsonQuote(token) + "}");
    }));
    http.Post("/v1/daily", guarded([this](const auto& q, auto& r) { submitDaily(q, r); }));
    http.Post("/v1/endless", guarded([this](const auto& q, auto& r) { submitEndless(q, r); }));
    http.Get("/v1/daily/board", guarded([this](const auto& q, auto& r) { dailyBoard(q, r); }));
    http.Get("/v1/daily/rank", guarded([this](const auto& q, auto& r) { dailyRank(q, r); }));
    http.Get("/v1/endless/board", guarded([this](const auto& q, auto& r) { endlessBoard(q, r); }));
    http.Get("/v1/health", guarded([this](const httplib::Request&, httplib::Response& res) {
      reply(res, 200, "{\"result\":\"SUCCESS\",\"engine\":" + jsonQuote(store.database().engine()) +
                          ",\"schema\":" + std::to_string(store.schemaVersion()) + "}");
    }));
  }
};

Service::Service(Store& store, Options options) : impl_(std::make_unique<Impl>(store, std::move(options))) {
  impl_->routes();
}
Service::~Service() = default;

int Service::bind() {
  auto& o = impl_->opt;
  // The library listens with a backlog of 5: a crowd of new connections would
  // wait seconds for SYN retries. Its socket is asked for again with room.
  Impl* impl = impl_.get();
  impl->http.set_socket_options([impl](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl->listening = sock;
  });
  const int& listening = impl->listening;
  const int port = o.port == 0 ? impl_->http.bind_to_any_port(o.host)
                               : (impl_->http.bind_to_port(o.host, o.port) ? o.port : -1);
  if (port > 0 && listening >= 0) ::listen(listening, 4096);
  return o.port = port;
}

void Service::run() { impl_->http.listen_after_bind(); }
void Service::stop() { impl_->http.stop(); }

}  // namespace rillmark::server
