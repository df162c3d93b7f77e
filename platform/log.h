#pragma once
// The one diagnostic log: plain lines for developers, never shown to the player.
// Tests capture lines with LogCapture.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::log {

// Lines often carry text from outside (answers, files, links): each is cut to
// kMaxLine bytes and its control characters shown as '?', so one line stays one
// bounded line.
inline constexpr std::size_t kMaxLine = 1000;
void write(std::string_view line);

// A line that says how bad it is and where it was written:
// "warning: core/map_handler.cpp:48: level 3: ...". Use the macros below,
// which fill in the place.
enum class Severity { Info, Warning, Error };
void at(Severity severity, const char* file, int line, std::string_view text);

}  // namespace rillmark::log

#define RILLMARK_INFO(text) ::rillmark::log::at(::rillmark::log::Severity::Info, __FILE__, __LINE__, (text))
#define RILLMARK_WARN(text) ::rillmark::log::at(::rillmark::log::Severity::Warning, __FILE__, __LINE__, (text))
#define RILLMARK_ERROR(text) ::rillmark::log::at(::rillmark::log::Severity::Error, __FILE__, __LINE__, (text))
// Logs an error with its place and returns (with the value given, if any)
// when `cond` holds: for failures a caller cannot go on from.
#define RILLMARK_FAIL_IF(cond, text, ...) \
  do {                                   \
    if (cond) {                          \
      RILLMARK_ERROR(text);              \
      return __VA_ARGS__;                \
    }                                    \
  } while (false)

namespace rillmark::log {

// Silences stderr output (tools whose stdout/stderr must stay clean).
void setQuiet(bool quiet);

// Collects every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view part) const;
  void clear() { lines_.clear(); }

 private:
  friend void write(std::string_view line);
  std::vector<std::string> lines_;
  LogCapture* previous_;
};

}  // namespace rillmark::log
