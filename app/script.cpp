#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace rillmark::app {

std::optional<KeyCode> keyByName(const std::string& raw) {
  std::string n = raw;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return KeyCode(int(KeyCode::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return KeyCode(int(KeyCode::Alpha0) + (n[0] - '0'));
  static const std::pair<const char*, KeyCode> named[] = {
      {"space", KeyCode::Space},       {"escape", KeyCode::Escape},     {"return", KeyCode::Return},
      {"enter", KeyCode::Return},      {"tab", KeyCode::Tab},           {"backspace", KeyCode::Backspace},
      {"lshift", KeyCode::LeftShift},  {"rshift", KeyCode::RightShift}, {"lctrl", KeyCode::LeftControl},
      {"rctrl", KeyCode::RightControl}, {"lalt", KeyCode::LeftAlt},     {"ralt", KeyCode::RightAlt},
      {"up", KeyCode::UpArrow},        {"down", KeyCode::DownArrow},    {"left", KeyCode::LeftArrow},
      {"right", KeyCode::RightArrow},  {"mouse0", KeyCode::Mouse0},     {"mouse1", KeyCode::Mouse1},
      {"mouse2", KeyCode::Mouse2}};
  for (auto& [name, code] : named)
    if (n == name) return code;
  return std::nullopt;
}

namespace {
ScriptEvent ev(ScriptEvent::Kind kind, long frame, vec2 point = {0, 0}, int button = 0) {
  ScriptEvent e{kind, frame, point, 0, KeyCode::None, {}, button};
  return e;
}

// How long a scripted long press rests: past the game's 0.4 s, as a player's would.
constexpr long kLongPressFrames = 30;
}  // namespace

// Bounds that keep every frame number small and every total exact: a script
// spans at most an hour, a drag at most a minute, points stay near the screen.
constexpr long kMaxFrames = 60L * 60 * 60;
constexpr double kMaxWait = 3600, kMaxDrag = 60, kMaxCoordinate = 100000, kMaxScroll = 1000;

std::optional<Script> parseScript(const std::string& text, std::string& error) {
  Script s;
  long cursor = 0;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  auto add = [&](ScriptEvent e) { s.events.push_back(std::move(e)); };
  while (std::getline(lines, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) continue;
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    // Whole tokens only: "5x" is not 5, and nothing out of range gets through.
    auto realToken = [](const std::string& token, double lo, double hi, double& out) {
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
      return ec == std::errc() && end == token.data() + token.size() && std::isfinite(out) && out >= lo && out <= hi;
    };
    auto real = [&](double lo, double hi, double& out) {
      std::string token;
      return in >> token && realToken(token, lo, hi, out);
    };
    auto whole = [&](long lo, long hi, long& out) {
      std::string token;
      if (!(in >> token)) return false;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
      return ec == std::errc() && end == token.data() + token.size() && out >= lo && out <= hi;
    };
    float x = 0, y = 0;
    auto coordinate = [&](float& out) {
      double v;
      if (!real(-kMaxCoordinate, kMaxCoordinate, v)) return false;
      out = float(v);
      return true;
    };
    auto point = [&]() { return coordinate(x) && coordinate(y); };
    const long before = cursor;
    if (cmd == "wait") {
      double sec;
      if (!real(0, kMaxWait, sec)) return fail("wait needs seconds from 0 to " + std::to_string(long(kMaxWait)));
      cursor += std::lround(sec * 60);
    } else if (cmd == "frames") {
      long n;
      if (!whole(0, kMaxFrames, n)) return fail("frames needs a count from 0 to " + std::to_string(kMaxFrames));
      cursor += n;
    } else if (cmd == "click") {
      if (!point()) return fail("click needs X Y");
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      add(ev(ScriptEvent::Press, cursor, {x, y}));
      add(ev(ScriptEvent::Release, cursor + 1, {x, y}));
      cursor += 2;
    } else if (cmd == "rclick" || cmd == "mclick") {
      if (!point()) return fail(cmd + " needs X Y");
      const int button = cmd == "rclick" ? 1 : 2;
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      add(ev(ScriptEvent::Press, cursor, {x, y}, button));
      add(ev(ScriptEvent::Release, cursor + 1, {x, y}, button));
      cursor += 2;
    } else if (cmd == "tap") {
      // A finger's tap: the screen then shows what it shows a touch player.
      if (!point()) return fail("tap needs X Y");
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      add(ev(ScriptEvent::TouchDown, cursor, {x, y}));
      add(ev(ScriptEvent::Press, cursor, {x, y}));
      add(ev(ScriptEvent::TouchUp, cursor + 1, {x, y}));
      add(ev(ScriptEvent::Release, cursor + 1, {x, y}));
      cursor += 2;
    } else if (cmd == "longpress") {
      // A finger, with the primary-button events a desktop makes of it.
      if (!point()) return fail("longpress needs X Y");
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      add(ev(ScriptEvent::TouchDown, cursor, {x, y}));
      add(ev(ScriptEvent::Press, cursor, {x, y}));
      add(ev(ScriptEvent::TouchUp, cursor + kLongPressFrames, {x, y}));
      add(ev(ScriptEvent::Release, cursor + kLongPressFrames, {x, y}));
      cursor += kLongPressFrames + 1;
    } else if (cmd == "press" || cmd == "release" || cmd == "move") {
      if (!point()) return fail(cmd + " needs X Y");
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      if (cmd != "move") add(ev(cmd == "press" ? ScriptEvent::Press : ScriptEvent::Release, cursor, {x, y}));
      cursor += 1;
    } else if (cmd == "drag") {
      float x2, y2;
      double sec = 0.3;
      if (!point() || !coordinate(x2) || !coordinate(y2)) return fail("drag needs X1 Y1 X2 Y2 [S]");
      if (std::string token; in >> token && !realToken(token, 0, kMaxDrag, sec))
        return fail("drag takes at most " + std::to_string(long(kMaxDrag)) + " seconds");
      const long steps = std::max(1L, std::lround(sec * 60));
      if (steps + 2 > kMaxFrames - cursor) return fail("the script runs longer than an hour");
      add(ev(ScriptEvent::Move, cursor, {x, y}));
      add(ev(ScriptEvent::Press, cursor, {x, y}));
      for (long i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        add(ev(ScriptEvent::Move, cursor + i, {x + (x2 - x) * t, y + (y2 - y) * t}));
      }
      add(ev(ScriptEvent::Release, cursor + steps + 1, {x2, y2}));
      cursor += steps + 2;
    } else if (cmd == "scroll") {
      double n;
      if (!real(-kMaxScroll, kMaxScroll, n)) return fail("scroll needs an amount from -1000 to 1000");
      ScriptEvent e = ev(ScriptEvent::Scroll, cursor);
      e.amount = float(n);
      add(e);
      cursor += 1;
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
      std::string name;
      if (!(in >> name)) return fail(cmd + " needs a key name");
      auto k = keyByName(name);
      if (!k) return fail("unknown key '" + name + "'");
      if (cmd != "keyup") {
        ScriptEvent e = ev(ScriptEvent::KeyDown, cursor);
        e.key = *k;
        add(e);
      }
      if (cmd != "keydown") {
        ScriptEvent e = ev(ScriptEvent::KeyUp, cursor + (cmd == "key" ? 1 : 0));
        e.key = *k;
        add(e);
      }
      cursor += cmd == "key" ? 2 : 1;
    } else if (cmd == "type") {
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      ScriptEvent e = ev(ScriptEvent::Type, cursor);
      e.text = rest;
      add(e);
      cursor += 1;
    } else if (cmd == "screenshot") {
      std::string path;
      if (!(in >> path)) return fail("screenshot needs a file");
      // Taken after the frame before it has been drawn.
      ScriptEvent e = ev(ScriptEvent::Screenshot, std::max(0L, cursor - 1));
      e.text = path;
      add(e);
    } else if (cmd == "state") {
      std::string path;
      if (!(in >> path)) return fail("state needs a file");
      // Like a screenshot: what the frame before it left behind.
      ScriptEvent e = ev(ScriptEvent::State, std::max(0L, cursor - 1));
      e.text = path;
      add(e);
    } else if (cmd == "quit") {
      add(ev(ScriptEvent::Quit, cursor));
    } else {
      return fail("unknown command '" + cmd + "'");
    }
    if (std::string extra; in >> extra) return fail("unexpected '" + extra + "' after " + cmd);
    // Each step is at most an hour, so the sum never overflows before this.
    if (cursor > kMaxFrames || cursor < before) return fail("the script runs longer than an hour");
  }
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  s.length = cursor;
  return s;
}

}  // namespace rillmark::app
