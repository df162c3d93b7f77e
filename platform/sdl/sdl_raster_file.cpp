#include "platform/sdl/sdl_raster_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files.h"

namespace rillmark::sdl {
namespace {
// Version 3 adds the header's check: a file whose sizes were changed (a side
// turned, say) is not the picture its key names.
constexpr char kMagic[4] = {'R', 'M', 'P', '3'};
constexpr size_t kHeader = 4 + 12 + 8;
constexpr int kMaxSide = 8192;
constexpr std::string_view kSuffix = ".argb";

std::atomic<unsigned long long> folderLimit{kRasterFolderLimit};
std::atomic<unsigned long long> freeSpaceFloor{kRasterFreeSpaceFloor};

bool readFully(int fd, void* into, size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

bool writeFully(int fd, const void* from, size_t size) {
  const auto* at = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

constexpr size_t kLabelLength = 40;
bool isUnsafeInLabel(char c) { return c == '/' || c == '\\' || c == '.'; }

bool isRaster(std::string_view name) {
  return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// Bytes each cache folder is known to hold since it was last looked through.
std::mutex folderMutex;
std::map<std::string, unsigned long long> folderBytes;

struct Kept {
  std::filesystem::path path;
  unsigned long long bytes;
  long long used;  // the later of the last read and the last write, in seconds
};

// Removes the pictures used longest ago until the folder is well inside its
// limit; gives what it then holds. Called with folderMutex held.
unsigned long long trim(const std::string& dir, unsigned long long limit) {
  std::vector<Kept> kept;
  unsigned long long total = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    struct stat st;
    if (!isRaster(name) || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Read-time updates are coarse or off on many mounts; the write time is the floor.
    kept.push_back({entry.path(), (unsigned long long)st.st_size, std::max(st.st_atime, st.st_mtime)});
    total += (unsigned long long)st.st_size;
  }
  if (total <= limit) return total;
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
  // An eighth below the limit, so that the next writes do not each look again.
  const unsigned long long goal = limit - limit / 8;
  for (const Kept& k : kept) {
    if (total <= goal) break;
    if (::unlink(k.path.c_str()) == 0) total -= k.bytes;
  }
  return total;
}

void account(const std::string& dir, unsigned long long added) {
  std::lock_guard lock(folderMutex);
  auto [it, first] = folderBytes.try_emplace(dir, 0);
  if (first) {
    // Writes of runs killed mid-way are never renamed into place.
    files::removeStaleTemporaries(dir, [](std::string_view name) { return isRaster(name); });
    it->second = trim(dir, folderLimit);
    return;
  }
  it->second += added;
  if (it->second > folderLimit) it->second = trim(dir, folderLimit);
}

bool roomFor(const std::string& dir, unsigned long long bytes) {
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) != 0) return true;  // the write itself will tell
  const unsigned long long free = (unsigned long long)fs.f_bavail * fs.f_frsize;
  return free >= bytes + freeSpaceFloor;
}

}  // namespace

unsigned long long contentHash(std::string_view bytes) {
  unsigned long long h = 1469598103934665603ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

unsigned long long rasterHeaderCheck(std::string_view key, unsigned width, unsigned height) {
  return contentHash(std::string(key) + '|' + std::to_string(width) + 'x' + std::to_string(height));
}

std::string rasterLabel(std::string label) {
  std::replace_if(label.begin(), label.end(), isUnsafeInLabel, '_');
  if (label.size() > kLabelLength) label.resize(kLabelLength);
  return label;
}

std::string rasterFileName(const std::string& dir, std::string label, std::string_view key) {
  label = rasterLabel(std::move(label));
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", contentHash(key));
  return dir + "/" + label + "-" + hash + std::string(kSuffix);
}

bool readRasterFile(const std::string& path, std::string_view key, RasterSize size,
                    const std::function<SDL_Surface*(int width, int height)>& into, bool removeRejected) {
  // Without blocking (a pipe there would hold the start for ever) and never
  // through a link: the cache writes neither.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return false;
  bool ok = false;
  struct stat st;
  char magic[4];
  Uint32 head[3];  // key length, width, height
  unsigned long long check = 0;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readFully(fd, magic, 4) &&
      std::equal(magic, magic + 4, kMagic) && readFully(fd, head, sizeof head) && readFully(fd, &check, sizeof check) &&
      head[0] == key.size()) {
    const Uint32 w = head[1], h = head[2];
    const bool sized = size.exact ? w == Uint32(size.width) && h == Uint32(size.height)
                                  : w >= 1 && h >= 1 && w <= Uint32(size.width) && h <= Uint32(size.height);
    const unsigned long long length = kHeader + key.size() + 4ull * w * h;
    std::string stored(key.size(), '\0');
    if (sized && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && (unsigned long long)st.st_size == length &&
        check == rasterHeaderCheck(key, w, h) && readFully(fd, stored.data(), stored.size()) && stored == key) {
      SDL_Surface* s = into(int(w), int(h));
      ok = s && s->w == int(w) && s->h == int(h) && s->format->format == SDL_PIXELFORMAT_ARGB8888;
      if (ok && s->pitch == s->w * 4)
        ok = readFully(fd, s->pixels, size_t(s->pitch) * size_t(s->h));
      else
        for (int y = 0; ok && y < s->h; ++y)
          ok = readFully(fd, static_cast<char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
      char more;
      ok = ok && ::read(fd, &more, 1) == 0;
      // Nothing is wrong with the file when only the picture could not be made.
      if (!s) removeRejected = false;
    }
  }
  if (fd >= 0) ::close(fd);
  if (!ok && removeRejected) {
    std::error_code ec;
    std::filesystem::remove(path, ec);  // an empty folder in its place too
  }
  return ok;
}

SDL_Surface* readRasterFile(const std::string& path, std::string_view key, RasterSize size, bool removeRejected) {
  SDL_Surface* s = nullptr;
  const bool ok = readRasterFile(
      path, key, size,
      [&s](int w, int h) { return s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888); },
      removeRejected);
  if (ok) return s;
  SDL_FreeSurface(s);
  return nullptr;
}

std::unordered_map<std::string, std::vector<std::pair<int, int>>> rasterSizesIn(const std::string& dir) {
  std::unordered_map<std::string, std::vector<std::pair<int, int>>> sizes;
  // Read in the first frame that needs it: no path objects for 200 names.
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return sizes;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view file = entry->d_name;
    // LABEL-HASH.argb, the label NAME-WxH unless it was cut short.
    constexpr size_t kHash = 17;  // '-' and 16 hex digits
    if (!isRaster(file) || file.size() < kSuffix.size() + kHash) continue;
    const std::string_view label = file.substr(0, file.size() - kSuffix.size() - kHash);
    if (label.size() >= kLabelLength) continue;
    const size_t dash = label.rfind('-'), x = label.rfind('x');
    if (dash == std::string_view::npos || x == std::string_view::npos || x < dash) continue;
    int w = 0, h = 0;
    const char* wEnd = label.data() + x;
    const char* hEnd = label.data() + label.size();
    if (std::from_chars(label.data() + dash + 1, wEnd, w).ptr != wEnd || std::from_chars(wEnd + 1, hEnd, h).ptr != hEnd ||
        w < 1 || h < 1)
      continue;
    sizes[std::string(label.substr(0, dash))].emplace_back(w, h);
  }
  ::closedir(folder);
  return sizes;
}

void writeRasterFile(const std::string& path, std::string_view key, SDL_Surface* surface) {
  if (!surface) return;
  SDL_Surface* s = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                       ? surface
                       : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return;
  const std::string dir = std::filesystem::path(path).parent_path().string();
  const unsigned long long bytes = kHeader + key.size() + 4ull * s->w * s->h;
  std::error_code ec;
  // Made again whenever it is gone: deleting the cache is always safe.
  std::filesystem::create_directories(dir, ec);
  if (roomFor(dir, bytes)) {
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const Uint32 head[3] = {Uint32(key.size()), Uint32(s->w), Uint32(s->h)};
      const unsigned long long check = rasterHeaderCheck(key, unsigned(s->w), unsigned(s->h));
      bool ok = writeFully(fd, kMagic, 4) && writeFully(fd, head, sizeof head) && writeFully(fd, &check, sizeof check) &&
                writeFully(fd, key.data(), key.size());
      if (ok && s->pitch == s->w * 4)
        ok = writeFully(fd, s->pixels, size_t(s->pitch) * size_t(s->h));
      else
        for (int y = 0; ok && y < s->h; ++y)
          ok = writeFully(fd, static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
      ok = ::close(fd) == 0 && ok;
      if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        account(dir, bytes);
      else
        ::unlink(temp.c_str());
    }
  }
  if (s != surface) SDL_FreeSurface(s);
}

void setRasterLimits(unsigned long long limit, unsigned long long floor) {
  folderLimit = limit ? limit : kRasterFolderLimit;
  freeSpaceFloor = floor ? floor : kRasterFreeSpaceFloor;
  std::lock_guard lock(folderMutex);
  folderBytes.clear();
}

void removeRasterFolder(const std::string& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec))) return;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (isRaster(name) || name.find(std::string(kSuffix) + ".tmp-") != std::string::npos) ::unlink(entry.path().c_str());
  }
  ::rmdir(dir.c_str());
}

}  // namespace rillmark::sdl
