#pragma once
// The browser build as the level service serves it: only regular files inside
// the folder, precompressed copies where the browser takes them, caching by
// name (hashed names are immutable, the rest is revalidated), and the page's
// security headers.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace rillmark::service {

class Site {
 public:
  // `testMode`: the page may take the game's options from its address.
  Site(std::filesystem::path dir, bool testMode);

  // The file a decoded request path names, or nothing: outside the folder
  // (through "..", a link or a NUL), hidden, or not a regular file.
  std::optional<std::filesystem::path> resolve(const std::string& urlPath) const;
  void serve(const httplib::Request& req, httplib::Response& res) const;

  static const char* contentSecurityPolicy();

 private:
  std::filesystem::path root_;
  bool testMode_;
};

}  // namespace rillmark::service
