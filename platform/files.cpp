#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "platform/log.h"

namespace rillmark::files {
namespace {

std::mutex dataPathMutex;
std::string dataPathOverride;
std::string cachePathOverride;
std::set<std::string> dataPathFailures;  // logged once each

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Relative to the folder the game started in, once, so addresses built from the
// data folder (the shared picture's file link) are complete.
std::string absolute(std::string dir) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(dir, ec);
  return ec ? dir : withoutTrailingSlash(abs.lexically_normal().string());
}

std::string homeDir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string resolveDataPath() {
  if (!dataPathOverride.empty()) return dataPathOverride;
  if (std::string dir = env("RILLMARK_DATA_DIR"); !dir.empty()) return absolute(dir);
  // Relative XDG values are invalid and must be ignored.
  if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return withoutTrailingSlash(xdg) + "/rillmark";
  return withoutTrailingSlash(homeDir()) + "/.local/share/rillmark";
}

std::string reason(int error) { return std::strerror(error); }

std::function<void()> changeObserver;

}  // namespace

std::string setPersistentDataPath(std::string dir) {
  std::lock_guard lock(dataPathMutex);
  return std::exchange(dataPathOverride, dir.empty() ? std::string() : absolute(std::move(dir)));
}

std::string persistentDataPath() {
  std::lock_guard lock(dataPathMutex);
  std::string dir = withoutTrailingSlash(resolveDataPath());
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec && dataPathFailures.insert(dir).second)
      log::write("files: cannot create data folder '" + dir + "': " + ec.message());
  }
  return dir;
}

void setCachePath(std::string dir) {
  std::lock_guard lock(dataPathMutex);
  cachePathOverride = dir.empty() ? std::string() : absolute(std::move(dir));
}

std::string cachePath() {
  std::lock_guard lock(dataPathMutex);
  if (!cachePathOverride.empty()) return cachePathOverride;
  if (std::string dir = env("RILLMARK_CACHE_DIR"); !dir.empty()) return absolute(dir);
  if (std::string xdg = env("XDG_CACHE_HOME"); !xdg.empty() && xdg.front() == '/')
    return withoutTrailingSlash(xdg) + "/rillmark";
  return withoutTrailingSlash(homeDir()) + "/.cache/rillmark";
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string executableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::optional<std::string> readAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    log::write("files: cannot read '" + path + "': " + reason(error));
    return std::nullopt;
  }
  std::string out;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      log::write("files: cannot read '" + path + "': " + reason(error));
      return std::nullopt;
    }
    out.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return out;
}

std::vector<std::string> splitLines(std::string_view rest) {
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(rest);
      break;
    }
    lines.emplace_back(rest.substr(0, end));
    std::size_t terminator = rest.substr(end, 2) == "\r\n" ? 2 : 1;
    rest.remove_prefix(end + terminator);
  }
  return lines;
}

std::string joinedLines(std::string_view bytes) {
  std::string joined;
  for (const auto& line : splitLines(bytes)) joined += line;
  return joined;
}

std::optional<std::vector<std::string>> readLines(const std::string& path) {
  std::optional<std::string> bytes = readAll(path);
  if (!bytes) return std::nullopt;
  return splitLines(*bytes);
}

std::optional<std::string> readTextJoined(const std::string& path) {
  std::optional<std::string> bytes = readAll(path);
  if (!bytes) return std::nullopt;
  return joinedLines(*bytes);
}

// Per thread: what a frame costs is the writes made on the frame's thread.
static thread_local unsigned long writes = 0;

unsigned long writeCount() { return writes; }

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISCHR(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  return "not a regular file";
}

// Where a new file named `path` must be made when nothing is there: the path
// itself, or the missing end of its chain of links. Empty with `why` set when
// the chain cannot be followed.
std::string missingEnd(const std::string& path, std::string& why) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      why = reason(errno);
      return {};
    }
    if (!S_ISLNK(st.st_mode)) {
      why = "it changed while being written";
      return {};
    }
    std::error_code ec;
    const auto to = std::filesystem::read_symlink(p, ec);
    if (ec) {
      why = ec.message();
      return {};
    }
    p = to.is_absolute() ? to.string() : (std::filesystem::path(p).parent_path() / to).string();
  }
  why = reason(ELOOP);
  return {};
}

// A device or a pipe takes the bytes as they are: replacing it with a file
// would break every other program that uses it.
bool writeThrough(const std::string& path, std::string_view bytes) {
  // Without a reader a pipe would hold the game up for ever.
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    log::write("files: cannot write '" + path + "': " +
               (error == ENXIO ? std::string("no program is reading it") : reason(error)));
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      log::write("files: cannot write '" + path + "': " + reason(error));
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  ::close(fd);
  return true;
}

// `file` is the regular file (or free name) the bytes belong in; `path` is
// what the caller asked for, for the log.
bool replaceAtomically(const std::string& path, const std::string& file, std::string_view bytes,
                       std::optional<mode_t> keepMode) {
  static std::atomic<unsigned> counter{0};
  const std::string temp =
      file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = -1;
  auto fail = [&](const char* step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    log::write("files: cannot write '" + path + "' (" + step + "): " + reason(error));
    return false;
  };

  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail("create", errno);
  // A file the player made private stays private.
  if (keepMode) ::fchmod(fd, *keepMode & 07777);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    bytes.remove_prefix(std::size_t(n));
  }
  if (::fsync(fd) != 0) return fail("sync", errno);
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail("close", errno);
  // Looked at again just before the rename: what stands there now is replaced.
  struct stat now;
  if (::lstat(file.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) return fail("rename", EEXIST);
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail("rename", errno);

  // Makes the rename itself durable; a failure here cannot undo the write.
  std::string dir = std::filesystem::path(file).parent_path().string();
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  changed();
  return true;
}

}  // namespace

bool writeAllBytes(const std::string& path, std::string_view bytes) {
  ++writes;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      // Through any links: the link stays, the file it names is replaced.
      char* real = ::realpath(path.c_str(), nullptr);
      if (!real) {
        log::write("files: cannot write '" + path + "': " + reason(errno));
        return false;
      }
      const std::string file = real;
      std::free(real);
      return replaceAtomically(path, file, bytes, st.st_mode);
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeThrough(path, bytes);
    log::write("files: not writing '" + path + "': it is " + kindOf(st.st_mode) + ", not a regular file");
    return false;
  }
  if (errno != ENOENT) {
    log::write("files: cannot write '" + path + "': " + reason(errno));
    return false;
  }
  std::string why;
  const std::string file = missingEnd(path, why);
  if (file.empty()) {
    log::write("files: cannot write '" + path + "': " + why);
    return false;
  }
  return replaceAtomically(path, file, bytes, std::nullopt);
}

int removeStaleTemporaries(const std::string& dir, const std::function<bool(std::string_view name)>& ours) {
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const auto mark = name.rfind(".tmp-");
    if (mark == std::string::npos) continue;
    const std::string_view tail = std::string_view(name).substr(mark + 5);
    const auto dash = tail.find('-');
    if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1))) continue;
    if (!ours(std::string_view(name).substr(0, mark))) continue;
    const long long pid = std::stoll(std::string(tail.substr(0, dash)));
    // A live process (ours or another run's) may still rename it into place.
    if (pid <= 0 || pid > INT32_MAX || ::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;
    if (::unlink(entry.path().c_str()) == 0) {
      ++removed;
      log::write("files: removed '" + entry.path().string() + "', left by an interrupted write");
    }
  }
  return removed;
}

bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) {
    changed();
    return true;
  }
  int error = errno;
  if (error != ENOENT) log::write("files: cannot remove '" + path + "': " + reason(error));
  return false;
}

bool moveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) {
    changed();
    return true;
  }
  int error = errno;
  log::write("files: cannot move '" + from + "' to '" + to + "': " + reason(error));
  return false;
}

void setChangeObserver(std::function<void()> observer) { changeObserver = std::move(observer); }

void changed() {
  if (changeObserver) changeObserver();
}

}  // namespace rillmark::files
