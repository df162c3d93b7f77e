#include "online/server_comunication.h"

#include <algorithm>

#include "online/deployment.h"
#include "online/score_queue.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace rillmark {

StaticEvent ServerComunication::onNewVersion;
StaticEvent ServerComunication::onSetUserName;
StaticEvent ServerComunication::onSetUserNameFailed;
StaticEvent ServerComunication::onSetHighscore;
std::string ServerComunication::userNameResult;

int StaticEvent::add(Handler h) {
  handlers_.emplace_back(next_, std::move(h));
  return next_++;
}

void StaticEvent::remove(int id) {
  std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
}

void StaticEvent::raise() const {
  auto copy = handlers_;  // a handler may unsubscribe
  for (auto& [id, h] : copy) h();
}

std::string ServerComunication::serverURL() { return Deployment::serviceBase; }

namespace {

// Starts a request, logs it and waits for it: the answer, or nothing (the error
// logged) when it failed.
Task fetch(std::string url, std::optional<std::string>& answer) {
  auto r = HttpRequest::get(url);
  log::write("request url " + url);
  while (!r->isDone()) co_await nextFrame();
  if (!r->error().empty()) {
    log::write(r->error());
    co_return;
  }
  answer = r->text();
}

std::string memberRaw(const std::optional<json::Value>& doc, const char* name) {
  const json::Value* v = doc ? doc->member(name) : nullptr;
  return v ? std::string(v->raw()) : std::string();
}

// Code points of UTF-8 text; bad bytes become U+FFFD.
std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char d = s[i + size_t(k)];
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

Task ServerComunication::getGameVersion() {
  const std::string url = serverURL() + "zavriservices?method=getAppVersion&app_name=rillmark&type=android";
  std::optional<std::string> answer;
  co_await fetch(url, answer);
  if (!answer) co_return;
  auto doc = json::parse(*answer);
  log::write("getGameVersion " + memberRaw(doc, "id"));
  const std::string version = memberRaw(doc, "version");
  log::write("getGameVersion " + version);
  std::string bare = version;
  std::erase(bare, '"');
  log::write("getGameVersion " + bare);
  if (doc && doc->member("version") && bare != GAME_VERSION) onNewVersion.raise();
}

Task ServerComunication::setUserName(std::string userName) {
  const std::string url =
      serverURL() + "zavriservices?method=setUserName&username=" + escapeQueryValue(userName) + "&gamename=rillmark";
  std::optional<std::string> answer;
  co_await fetch(url, answer);
  if (!answer) co_return;
  auto doc = json::parse(*answer);
  std::string shown = doc ? std::string(doc->raw()) : *answer;
  const json::Value* token = doc ? doc->member("token") : nullptr;
  // The token is the player's secret: the log gets a stand-in.
  if (token) {
    if (const size_t at = shown.find(token->raw()); at != std::string::npos)
      shown.replace(at, token->raw().size(), "\"(kept)\"");
  }
  log::write("setUserName " + shown);
  const json::Value* result = doc ? doc->member("result") : nullptr;
  userNameResult = result && result->isString() ? std::string(result->text()) : memberRaw(doc, "result");
  if (memberRaw(doc, "result").find("SUCCESS") != std::string::npos) {
    if (token && token->isString() && !token->text().empty() && !scores::storeToken(userName, std::string(token->text())))
      RILLMARK_WARN("setUserName: the token could not be kept in the data folder");
    onSetUserName.raise();
  } else {
    onSetUserNameFailed.raise();
  }
}

Task ServerComunication::setHighScore(std::string userName, std::string score) {
  const std::string url = serverURL() + "zavriservices?method=setHighScore&username=" + escapeQueryValue(userName) +
                          "&score=" + escapeQueryValue(score) + "&gamename=rillmark";
  std::optional<std::string> answer;
  co_await fetch(url, answer);
  if (!answer) co_return;
  auto doc = json::parse(*answer);
  log::write("setHighScore " + (doc ? std::string(doc->raw()) : *answer));
  if (memberRaw(doc, "result").find("SUCCESS") != std::string::npos) onSetHighscore.raise();
}

std::string ServerComunication::DecodeFromUtf8(const std::string& utf8String) {
  std::string bytes;
  for (char32_t c : decode(utf8String)) bytes += char(c & 0xFF);
  const std::string out = encode(decode(bytes));
  log::write("DecodeFromUtf8  " + out);
  return out;
}

std::string ServerComunication::UTF8toASCII(const std::string& text) {
  std::string out;
  for (char32_t c : decode(text)) out += c < 0x80 ? char(c) : '?';
  return out;
}

}  // namespace rillmark
