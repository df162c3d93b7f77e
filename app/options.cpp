#include "app/options.h"

#include <charconv>

namespace rillmark::app {

std::string usage() {
  return "usage: rillmark [options]\n"
         "  --data-dir DIR     persistent data folder (default $XDG_DATA_HOME/rillmark)\n"
         "  --cache-dir DIR    folder of pictures kept between runs (default $XDG_CACHE_HOME/rillmark)\n"
         "  --scene NAME       start in this scene\n"
         "  --frames N         run N frames, then exit normally\n"
         "  --script FILE      play timed input from FILE (see README)\n"
         "  --screenshot FILE  save the last frame as PNG\n"
         "  --frame-times FILE write each frame's time in milliseconds, one a line\n"
         "  --headless         run without a window or sound\n"
         "  --hidden           open no visible window (for recording)\n"
         "  --set KEY=VALUE    a deployment setting: service_base=URL, store_page=URL\n"
         "  --version          print the version\n"
         "  --help             show this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--cache-dir") {
      if (!value(o.cacheDir)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--frame-times") {
      if (!value(o.frameTimes)) return std::nullopt;
    } else if (a == "--set") {
      std::string kv;
      if (!value(kv)) return std::nullopt;
      o.extra.push_back(kv);
    } else if (a == "--frames") {
      std::string n;
      if (!value(n)) return std::nullopt;
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), o.frames);
      if (ec != std::errc() || p != n.data() + n.size() || o.frames < 0) {
        error = "--frames needs a whole number, got '" + n + "'";
        return std::nullopt;
      }
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--hidden") {
      o.hidden = true;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace rillmark::app
