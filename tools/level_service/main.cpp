// rillmark-level-service: serves a folder of level files to the game, the way
// the level web service does, on a loopback port. A designer edits a file, and
// the game picks it up at its next check and table build.
//
//   rillmark-level-service --dir FOLDER [--port N] [--host ADDR] [--game-version V] [--web DIR] [--test-mode]
//
// With --web it also serves the browser build from DIR at "/", and answers
// with the CORS headers a page from another address needs for the level sync.
// It listens on the loopback address unless --host names another (a phone on
// the same network, for a designer). --test-mode lets the page take the
// game's options from its address, which a public page never does.
//
// Files are named lv<section>_<level>.txt. A file's version is a short hash of
// its contents, unless FOLDER/versions.json ({"lv1_3.txt": "7"}) names one.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "platform/json.h"
#include "rillmark_version.h"
#include "tools/level_service/connections.h"
#include "tools/level_service/site.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string hashVersion(const std::string& bytes) {
  unsigned long long h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "h%012llx", h & 0xffffffffffffull);
  return buf;
}

std::string versionOf(const fs::path& dir, const std::string& name) {
  if (auto doc = rillmark::json::parse(readFile(dir / "versions.json")))
    if (const auto* v = doc->member(name); v && (v->isString() || v->isNumber())) return std::string(v->text());
  return hashVersion(readFile(dir / name));
}

// Only plain files directly in the folder: a link could point anywhere.
bool servable(const fs::path& file) {
  std::error_code ec;
  return fs::symlink_status(file, ec).type() == fs::file_type::regular;
}

// Slashes escaped as well, as web services often send them.
std::string quote(const std::string& s) {
  std::string out;
  for (char c : rillmark::json::jsonQuote(s)) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

// The game plays four sections; anything else would name other files.
bool validSection(const std::string& s) { return s.size() == 1 && s[0] >= '1' && s[0] <= '4'; }

}  // namespace

int main(int argc, char** argv) {
  std::string dir, gameVersion = "1.0.0", host = "127.0.0.1", web;
  int port = 8765;
  bool testMode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--dir") dir = next();
    else if (a == "--port") port = std::atoi(next().c_str());
    else if (a == "--game-version") gameVersion = next();
    else if (a == "--web") web = next();
    else if (a == "--host") host = next();
    else if (a == "--test-mode") testMode = true;
    else if (a == "--help") {
      std::printf("usage: rillmark-level-service --dir FOLDER [--port N] [--host ADDR] [--game-version V] [--web DIR] "
                  "[--test-mode]\n"
                  "       rillmark-level-service --version\n");
      return 0;
    } else if (a == "--version") {
      std::printf("rillmark-level-service %s\n", RILLMARK_VERSION);
      return 0;
    } else {
      std::fprintf(stderr, "rillmark-level-service: unknown option '%s'\n", a.c_str());
      return 2;
    }
  }
  if (dir.empty() || !fs::is_directory(dir)) {
    std::fprintf(stderr, "rillmark-level-service: --dir must name a folder of level files\n");
    return 2;
  }
  if (!web.empty() && !fs::is_regular_file(fs::path(web) / "index.html")) {
    std::fprintf(stderr, "rillmark-level-service: --web must name a folder with the web build (index.html)\n");
    return 2;
  }
  if (host.empty()) {
    std::fprintf(stderr, "rillmark-level-service: --host needs an address\n");
    return 2;
  }
  const fs::path root = fs::absolute(dir);
  httplib::Server server;
  rillmark::service::limitConnections(server, {});
  int boundPort = port;

  // Level sync answers may be read by a page served from anywhere: they carry
  // nothing private, and the game sends no credentials.
  server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    if (req.path == "/zavriservices" || req.path.rfind("/levels/", 0) == 0) {
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Cache-Control", "no-store");
    }
  });
  server.Options(R"(/(zavriservices|levels/.*))", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "GET, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "*");
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
  });
  // Links name the address the client reached; on a wildcard address that is
  // the Host it asked for, if it looks like one.
  auto linkHost = [&](const httplib::Request& req) {
    const std::string own = host + ":" + std::to_string(boundPort);
    if (host != "0.0.0.0" && host != "::") return own;
    static const std::regex plain(R"([A-Za-z0-9.-]+(:[0-9]{1,5})?)");
    const std::string asked = req.get_header_value("Host");
    return std::regex_match(asked, plain) ? asked : own;
  };
  server.Get("/zavriservices", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string method = req.get_param_value("method");
    if (method == "getRillmarkMap" || method == "getQuillfenMap") {
      const std::string section = req.get_param_value("section");
      if (!validSection(section)) {
        res.status = 400;
        res.set_content("{\"result\":\"unknown section\"}", "application/json");
        return;
      }
      std::string body = "{\"server_level\":[";
      // Positions stand for level numbers, so every level 1..30 is listed; a
      // level without a file keeps the built-in version.
      for (int n = 1; n <= 30; ++n) {
        const std::string name = "lv" + section + "_" + std::to_string(n) + ".txt";
        const bool has = servable(root / name);
        body += (n > 1 ? "," : "") + std::string("{\"level\":\"") + std::to_string(n) + "\",\"version\":" +
                quote(has ? versionOf(root, name) : "1") + ",\"link\":" +
                quote("http://" + linkHost(req) + "/levels/" + name) + "}";
      }
      res.set_content(body + "]}", "application/json");
    } else if (method == "getAppVersion") {
      res.set_content("{\"id\":\"1\",\"version\":" + quote(gameVersion) + "}", "application/json");
    } else if (method == "setUserName" || method == "setHighScore") {
      // Quoted, so a caller's text cannot break the line or forge another.
      std::printf("%s username=%s score=%s\n", method.c_str(),
                  rillmark::json::jsonQuote(req.get_param_value("username")).c_str(),
                  rillmark::json::jsonQuote(req.get_param_value("score")).c_str());
      std::fflush(stdout);
      res.set_content("{\"result\":\"SUCCESS\"}", "application/json");
    } else {
      res.status = 400;
      res.set_content("{\"result\":\"unknown method\"}", "application/json");
    }
  });

  server.Get(R"(/levels/(lv[1-4]_\d+\.txt))", [&](const httplib::Request& req, httplib::Response& res) {
    const fs::path file = root / req.matches[1].str();
    if (!servable(file)) {
      res.status = 404;
      return;
    }
    res.set_content(readFile(file), "text/plain");
  });

  std::optional<rillmark::service::Site> site;
  if (!web.empty()) {
    site.emplace(web, testMode);
    // Last, so the service's own routes come first.
    server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) { site->serve(req, res); });
  }
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(res.status == 404 ? "Not found\n" : "Error\n", "text/plain; charset=utf-8");
  });

  if (port == 0) {
    boundPort = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, port)) {
    std::fprintf(stderr, "rillmark-level-service: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::printf("listening on http://%s:%d/\n", host.c_str(), boundPort);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
