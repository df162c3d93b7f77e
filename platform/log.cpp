#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace rillmark::log {
namespace {
std::mutex mutex;
bool quiet = false;
LogCapture* capture = nullptr;

std::string bounded(std::string_view line) {
  std::string text;
  if (line.size() > kMaxLine) {
    std::size_t cut = kMaxLine;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    text.assign(line.substr(0, cut));
    text += "... (" + std::to_string(line.size()) + " bytes)";
  } else {
    text.assign(line);
  }
  for (char& c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) c = '?';
  return text;
}
}  // namespace

void write(std::string_view line) {
  std::lock_guard lock(mutex);
  std::string text = bounded(line);
  if (capture) capture->lines_.push_back(text);
  if (!quiet && !capture) std::fprintf(stderr, "%s\n", text.c_str());
}

void at(Severity severity, const char* file, int line, std::string_view text) {
  static constexpr const char* names[] = {"info", "warning", "error"};
  std::string out = names[int(severity)];
  out += ": ";
  // The build names sources from the checkout (an absolute prefix is mapped
  // away); a compiler cache may have made them relative to the build folder.
  std::string_view place = file;
  while (place.starts_with("../") || place.starts_with("./")) place.remove_prefix(place.find('/') + 1);
  out += place;
  out += ":" + std::to_string(line) + ": ";
  out += text;
  write(out);
}

void setQuiet(bool q) { quiet = q; }

LogCapture::LogCapture() {
  std::lock_guard lock(mutex);
  previous_ = capture;
  capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(mutex);
  capture = previous_;
}

bool LogCapture::contains(std::string_view part) const {
  for (const auto& l : lines_)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace rillmark::log
