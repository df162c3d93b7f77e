#include "tools/level_service/site.h"

#include <cstdio>
#include <regex>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace rillmark::service {
namespace {

std::string mimeOf(const fs::path& p) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
      {".data", "application/octet-stream"}, {".json", "application/json"},
      {".webmanifest", "application/manifest+json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"}, {".css", "text/css; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
      {".ogg", "audio/ogg"}, {".wav", "audio/wav"}};
  const std::string ext = p.extension().string();
  for (const auto& [e, type] : types)
    if (ext == e) return type;
  return "application/octet-stream";
}

// Names the build stamps with their content's hash: rillmark.3f2a9c01d4e5.wasm.
bool hashedName(const std::string& name) {
  static const std::regex hashed(R"(^[A-Za-z0-9_-]+\.[0-9a-f]{12}\.[A-Za-z0-9.]+$)");
  return std::regex_match(name, hashed);
}

bool accepts(const httplib::Request& req, const std::string& coding) {
  const std::string a = req.get_header_value("Accept-Encoding");
  std::size_t at = 0;
  while ((at = a.find(coding, at)) != std::string::npos) {
    const bool startOk = at == 0 || a[at - 1] == ' ' || a[at - 1] == ',';
    const std::size_t end = at + coding.size();
    const bool endOk = end == a.size() || a[end] == ',' || a[end] == ';' || a[end] == ' ';
    // "br;q=0" refuses it.
    if (startOk && endOk && a.compare(end, 4, ";q=0") != 0) return true;
    at = end;
  }
  return false;
}

}  // namespace

Site::Site(fs::path dir, bool testMode) : root_(fs::canonical(dir)), testMode_(testMode) {}

const char* Site::contentSecurityPolicy() {
  // The page's own scripts and WebAssembly only; pictures and sounds come as
  // blobs made from the content package; level sync may reach a service
  // elsewhere, which is the deployment's choice.
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' blob: data:; media-src 'self' blob:; font-src 'self' blob: data:; "
         "connect-src 'self' http: https:; worker-src 'self'; manifest-src 'self'; object-src 'none'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

std::optional<fs::path> Site::resolve(const std::string& urlPath) const {
  if (urlPath.empty() || urlPath[0] != '/' || urlPath.find('\0') != std::string::npos ||
      urlPath.find('\\') != std::string::npos)
    return std::nullopt;
  fs::path rel;
  std::stringstream parts(urlPath.substr(1));
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty()) continue;
    if (part[0] == '.') return std::nullopt;  // "..", and hidden files
    rel /= part;
  }
  if (rel.empty() || urlPath.back() == '/') rel /= "index.html";
  std::error_code ec;
  const fs::path file = fs::canonical(root_ / rel, ec);
  if (ec) return std::nullopt;
  // Links are followed only as far as the folder: the real file must lie in it.
  const auto [r, f] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
  if (r != root_.end() || f == file.end()) return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

void Site::serve(const httplib::Request& req, httplib::Response& res) const {
  const auto file = resolve(req.path);
  if (!file) {
    res.status = 404;
    res.set_content("Not found\n", "text/plain; charset=utf-8");
    return;
  }
  const std::string name = file->filename().string();
  const std::string type = mimeOf(*file);
  if (hashedName(name)) {
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
  } else {
    res.set_header("Cache-Control", "no-cache");
  }
  // Revalidation of the unhashed files: the name's hash stands in for the rest.
  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  const auto stamp = static_cast<unsigned long long>(fs::last_write_time(*file, ec).time_since_epoch().count());
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(size), stamp, testMode_ ? "-t" : "");
  const std::string etag = tag;
  res.set_header("ETag", etag);
  res.set_header("Vary", "Accept-Encoding");
  if (type.rfind("text/html", 0) == 0) res.set_header("Content-Security-Policy", contentSecurityPolicy());
  if (req.get_header_value("If-None-Match") == etag) {
    res.status = 304;
    return;
  }
  std::string body;
  std::string coding;
  const bool markPage = testMode_ && name == "index.html";
  // Precompressed copies beside the file, made by the build.
  for (const char* c : {"br", "gzip"}) {
    if (markPage) break;
    const fs::path packed = file->string() + (std::string(c) == "br" ? ".br" : ".gz");
    if (!accepts(req, c) || !resolve(req.path + (std::string(c) == "br" ? ".br" : ".gz"))) continue;
    body = rillmark::files::readAll(packed.string()).value_or("");
    coding = c;
    break;
  }
  if (coding.empty()) body = rillmark::files::readAll(file->string()).value_or("");
  if (markPage) {
    // The tests' and designers' page: it may take the game's options from its address.
    const std::string mark = "<html lang=\"en\"";
    if (auto at = body.find(mark); at != std::string::npos) body.insert(at + mark.size(), " data-test-mode");
  }
  if (!coding.empty()) res.set_header("Content-Encoding", coding);
  res.set_content(std::move(body), type.c_str());
}

}  // namespace rillmark::service
