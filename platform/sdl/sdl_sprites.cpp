/*
 * Turns sprite names into textures at the exact pixel size asked for, and keeps them while they
 * stay in use. get() loads a sprite's source once, then sized() finds or makes the size: from a
 * shipped raster, from the raster cache, or by rasterising the SVG, at once or on a helper thread.
 * Helpers only produce surfaces; the thread that draws turns them into textures in beginFrame() or
 * finishWaiting(), and jobs_ and done_, guarded by mutex_, carry work between them. A frame runs
 * beginFrame(), get() for its pictures, then endFrame(), which drops sizes long unused. waiting_
 * tells the caller that some picture asked for has not come yet.
 */
#include "platform/sdl/sdl_sprites.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/log.h"
#include "platform/nearest_size.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_raster_file.h"

namespace rillmark::sdl {
namespace {

// Longest side of a texture, in pixels. get() scales larger requests down in proportion: 4096x1024
// is made at 2048x512.
constexpr int kMaxSize = 2048;
// A picture a few pixels across is on its way to or from nothing (water
// filling an arm): any made size drawn that small looks the same, so it never
// waits for one of its own, not even in the first frame that shows it.
constexpr int kTinySide = 8;
// Frames a size may go unused before endFrame() destroys its texture; at 60 frames a second, two
// seconds.
constexpr long long kKeepFrames = 120;

// The SVG loaders leave their source open, so it is closed here.
SDL_Surface* rasterise(const std::vector<char>& svg, int width) {
  const ImageLibrary* img = imageLibrary();
  if (!img) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  if (!rw) return nullptr;
  // Height 0 lets the loader keep the picture's proportions; a `width` of 0 asks for the SVG's own
  // size.
  SDL_Surface* s = width > 0 ? img->IMG_LoadSizedSVG_RW(rw, width, 0) : img->IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return s;
}

// In one read: every start reads the sprites it shows, to key their rasters.
// Only a regular file (a pipe there would hold the frame for ever).
bool readFile(const std::string& path, std::vector<char>& out) {
  // Opening a pipe for reading would block until someone writes to it; O_NONBLOCK returns at once,
  // and the fstat below then turns the pipe away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    out.resize(size_t(st.st_size));
    size_t got = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
    // the size is reached. If the file has shrunk since fstat, the buffer is cut to what came.
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return regular;
}

// A copy of `s` at exactly w x h (nullptr on failure); `s` is kept.
SDL_Surface* resized(SDL_Surface* s, int w, int h) {
  // The stretch needs both surfaces in the same 32-bit format. Converting also makes a copy, so
  // this function can return or free `src` without touching the caller's surface.
  SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!src) return nullptr;
  if (src->w == w && src->h == h) return src;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  SDL_FreeSurface(src);
  return out;
}

// A number with no unit or "px", as the SVG loader reads it at 96 dpi.
std::optional<float> pixelLength(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (v.size() >= 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
  float f = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  // The whole text must be the number, so "50%" and "2em" give nullopt while "24px" gives 24.
  // Writing !(f > 0) turns away NaN as well as zero and negatives.
  if (ec != std::errc() || end != v.data() + v.size() || !(f > 0)) return std::nullopt;
  return f;
}

// The quoted value of `name` inside a tag, without its quotes. A match counts only after
// whitespace and before an equals sign, so looking for "width" passes over "stroke-width".
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
    size_t i = at + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (!starts || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

// Combines `each` of a row's pixels with `combine`, eight lanes at a time
// with no branch per pixel, so that the compiler vectorises it: a full-screen
// picture is scanned as it is read, on the first frame's path.
template <class Each, class Combine>
Uint32 foldRow(const Uint32* row, int w, Uint32 init, Each each, Combine combine) {
  // Each lane starts from `init` and the lanes are then folded together, so `init` must not change
  // a result: 0 for OR, all the bits looked at for AND. A row of 19 pixels goes as two blocks of
  // eight, and the last three go into lane 0.
  Uint32 lanes[8];
  for (Uint32& l : lanes) l = init;
  int x = 0;
  for (; x + 8 <= w; x += 8)
    for (int i = 0; i < 8; ++i) lanes[i] = combine(lanes[i], each(row[x + i]));
  for (; x < w; ++x) lanes[0] = combine(lanes[0], each(row[x]));
  Uint32 out = init;
  for (Uint32 l : lanes) out = combine(out, l);
  return out;
}

// The one colour all pixels share, or nullopt. Each pixel is XORed with the first and the results
// ORed, so a row gives 0 only when it matches throughout; the scan stops after the first row that
// does not. 0xff102030 comes back as red 0x10, green 0x20, blue 0x30, alpha 0xff.
std::optional<SDL_Color> solidColour(SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || s->w <= 0 || s->h <= 0) return std::nullopt;
  const Uint32 first = *static_cast<const Uint32*>(s->pixels);
  const auto differs = [first](Uint32 p) { return p ^ first; };
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const char*>(s->pixels) + y * s->pitch);
    if (foldRow(row, s->w, 0, differs, std::bit_or<Uint32>()) != 0) return std::nullopt;
  }
  return SDL_Color{Uint8(first >> 16), Uint8(first >> 8), Uint8(first), Uint8(first >> 24)};
}

// ANDs the alpha bits of a row: one pixel below 255 clears a bit and ends the scan. Other pixel
// formats count as not opaque, which only loses a shortcut in drawing.
bool allOpaque(SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const auto alpha = [](Uint32 p) { return p & 0xff000000; };
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const char*>(s->pixels) + y * s->pitch);
    if (foldRow(row, s->w, 0xff000000, alpha, std::bit_and<Uint32>()) != 0xff000000) return false;
  }
  return true;
}

}  // namespace

// Reads the size from the root tag's text, which spares load() a rasterisation. If width or height
// is there but either is missing or not in pixels, the answer is nullopt and the loader has to
// tell. Fractions round up: 12.5 becomes 13.
std::optional<std::pair<int, int>> svgNativeSize(std::string_view svg) {
  const size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = svg.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = svg.substr(open, close - open);
  std::optional<float> w, h;
  if (auto a = attribute(tag, "width")) w = pixelLength(*a);
  if (auto a = attribute(tag, "height")) h = pixelLength(*a);
  if (!attribute(tag, "width") && !attribute(tag, "height")) {
    // Without a size the loader takes the view box's.
    auto box = attribute(tag, "viewBox");
    if (!box) return std::nullopt;
    std::string text(*box);
    std::replace(text.begin(), text.end(), ',', ' ');
    float v[4];
    if (std::sscanf(text.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) return std::nullopt;
    w = v[2] > 0 ? std::optional<float>(v[2]) : std::nullopt;
    h = v[3] > 0 ? std::optional<float>(v[3]) : std::nullopt;
  }
  if (!w || !h) return std::nullopt;
  return std::pair<int, int>{int(std::ceil(*w)), int(std::ceil(*h))};
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string spriteDir, std::string rasterDir,
                         std::function<void(SDL_Texture*)> onDestroy)
    : renderer_(renderer),
      dir_(std::move(spriteDir)),
      rasterDir_(std::move(rasterDir)),
      onDestroy_(std::move(onDestroy)) {
  SDL_RendererInfo info;
  // readKept() chooses by this whether to read a file straight into texture memory or through a
  // surface.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SpriteCache::~SpriteCache() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a helper between testing its condition and going to sleep cannot
    // miss it. Queued jobs are dropped, while one being rasterised is finished before its thread
    // joins; after the joins done_ needs no lock.
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : helpers_) t.join();
  for (Job& j : done_) SDL_FreeSurface(j.made);
  for (auto& [name, e] : entries_) {
    for (auto& [size, s] : e.sizes) destroy(s.texture);
    SDL_FreeSurface(e.bitmap);
  }
}

void SpriteCache::destroy(SDL_Texture* t) {
  if (!t) return;
  // The listener hears of the texture while the pointer is still valid. Its entries in solids_ and
  // opaque_ must go too, since a later texture may get the same address and would inherit them.
  if (onDestroy_) onDestroy_(t);
  solids_.erase(t);
  opaque_.erase(t);
  SDL_DestroyTexture(t);
}

// Finds the source, SVG before PNG, and its native size. A failure is stored as `missing`, so
// get() neither searches nor logs again for that name. The hash of the SVG's bytes goes into the
// raster key, so rasters of an edited picture no longer match.
SpriteCache::Entry SpriteCache::load(const std::string& name) {
  Entry e;
  const std::string base = dir_ + "/" + name;
  std::vector<char> svg;
  if (readFile(base + ".svg", svg)) {
    e.svg = std::make_shared<const std::vector<char>>(std::move(svg));
    e.hash = contentHash(std::string_view(e.svg->data(), e.svg->size()));
    if (auto size = svgNativeSize(std::string_view(e.svg->data(), e.svg->size()))) {
      e.native = {float(size->first), float(size->second)};
      return e;
    }
    // Only an unusual root element costs a rasterisation to learn its size.
    ++rasterisations_;
    SDL_Surface* s = rasterise(*e.svg, 0);
    if (!s || s->w <= 0 || s->h <= 0) {
      log::write("sprite " + name + ": cannot read " + base + ".svg (" + IMG_GetError() + ")");
      e.missing = true;
    } else {
      e.native = {float(s->w), float(s->h)};
    }
    SDL_FreeSurface(s);
    return e;
  }
  const ImageLibrary* img = imageLibrary();
  e.bitmap = img ? img->IMG_Load((base + ".png").c_str()) : nullptr;
  if (e.bitmap) {
    e.native = {float(e.bitmap->w), float(e.bitmap->h)};
    return e;
  }
  log::write("sprite " + name + " not found: no " + base + ".svg or .png");
  e.missing = true;
  return e;
}

// Touches nothing of the cache: the helpers run it.
SDL_Surface* SpriteCache::rasterised(const Job& job) {
  // Rasterised just large enough on both axes, then fitted to the exact size.
  const float zoom = std::max(float(job.w) / job.native.x, float(job.h) / job.native.y);
  // With a native size of 100x50 and a job of 30x20, zoom is the larger of 0.3 and 0.4, so the SVG
  // is rasterised 40 wide and about 20 high, then squeezed to 30x20. The 0.01 keeps a float result
  // just above 40 from rounding up to 41.
  const int rw = std::max(1, int(std::ceil(job.native.x * zoom - 0.01f)));
  SDL_Surface* exact = nullptr;
  if (SDL_Surface* s = rasterise(*job.svg, rw)) {
    exact = resized(s, job.w, job.h);
    SDL_FreeSurface(s);
  }
  if (exact && !job.file.empty()) writeRasterFile(job.file, job.key, exact);
  return exact;
}

// Takes over `exact` and frees it whether or not a texture comes of it; nullptr is allowed and
// counts as a failure.
SDL_Texture* SpriteCache::upload(SDL_Surface* exact, const std::string& name, int w, int h) {
  SDL_Texture* t = exact ? SDL_CreateTextureFromSurface(renderer_, exact) : nullptr;
  if (t) {
    adopt(t, exact);
  } else {
    // Remembered as no texture, so a failing size is not retried every frame.
    log::write("sprite " + name + ": cannot make it at " + std::to_string(w) + "x" + std::to_string(h) + " px");
  }
  SDL_FreeSurface(exact);
  return t;
}

// Sets how the texture blends and scales, and notes whether it is one colour or fully opaque,
// which the renderer asks about when it draws. `pixels` must still be readable here, so readKept()
// calls this before unlocking.
void SpriteCache::adopt(SDL_Texture* t, SDL_Surface* pixels) {
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (auto c = solidColour(pixels)) solids_[t] = *c;
  if (allOpaque(pixels)) opaque_.insert(t);
}

SDL_Texture* SpriteCache::readKept(const Job& job, const std::string& file, bool removeRejected) {
  if (!software_) {
    SDL_Surface* kept = readRasterFile(file, job.key, {job.w, job.h}, removeRejected);
    return kept ? upload(kept, job.name, job.w, job.h) : nullptr;
  }
  // A software texture is pixels in memory: read straight into them, with no
  // surface in between to fill and copy.
  SDL_Texture* t = nullptr;
  SDL_Surface* view = nullptr;
  const bool read = readRasterFile(
      file, job.key, {job.w, job.h},
      [&](int w, int h) -> SDL_Surface* {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return nullptr;
        return view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
      },
      removeRejected);
  // `view` only borrows the locked pixels, so it is scanned before the unlock and freed after it.
  // A failed read destroys the texture directly: it was never adopted or handed out, so there is
  // nothing to report or erase.
  if (read) adopt(t, view);
  if (t) SDL_UnlockTexture(t);
  SDL_FreeSurface(view);
  if (!read && t) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  return t;
}

// Fills `out` in one of three ways: with a texture (null if making it failed), as `deferred` when
// the reading budget is spent, or as `pending` when a helper has the job. The last two set
// waiting_.
void SpriteCache::make(Entry& e, const std::string& name, int w, int h, bool keep, Sized& out) {
  if (e.bitmap) {
    out.texture = upload(resized(e.bitmap, w, h), name, w, h);
    return;
  }
  Job job;
  job.name = name;
  job.svg = e.svg;
  job.native = e.native;
  job.w = w;
  job.h = h;
  if (keep && (!rasterDir_.empty() || !shippedDir_.empty())) {
    // The budget is tested before a read, not during it: with 4 ms allowed and 3.9 spent, one more
    // file is read and the next is put off. A budget of 0 means no limit.
    if (readBudgetMs_ > 0 && readMs_ >= readBudgetMs_) {
      out.deferred = true;
      waiting_ = true;
      return;
    }
    const auto began = std::chrono::steady_clock::now();
    // Adds the time on every way out of this block, the early returns included. Rasterising below
    // lies outside it and is not charged to the reading budget.
    struct Spent {
      double& ms;
      std::chrono::steady_clock::time_point began;
      ~Spent() { ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count(); }
    } spent{readMs_, began};
    job.key = name + "|" + std::to_string(e.hash) + "|" + std::to_string(w) + "x" + std::to_string(h);
    const std::string label = name + "-" + std::to_string(w) + "x" + std::to_string(h);
    if (!shippedDir_.empty())
      if (SDL_Texture* shipped = readKept(job, rasterFileName(shippedDir_, label, job.key), false)) {
        out.texture = shipped;
        return;
      }
    if (!rasterDir_.empty()) {
      // Only the cache folder's path goes into the job, so rasterised() writes its result there
      // and never into the shipped folder.
      job.file = rasterFileName(rasterDir_, label, job.key);
      if (SDL_Texture* kept = readKept(job, job.file, true)) {
        out.texture = kept;
        return;
      }
    }
  }
  ++rasterisations_;
  if (helperCount_ == 0) {
    out.texture = upload(rasterised(job), name, w, h);
    return;
  }
  while (int(helpers_.size()) < helperCount_) helpers_.emplace_back([this] { work(); });
  out.pending = true;
  waiting_ = true;
  // Counted by the thread that draws, outside the lock: helpers never touch inFlight_. It falls
  // again only in takeFinished().
  ++inFlight_;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// A helper's loop. The lock is let go while rasterising, so other helpers and the drawing thread
// can use the queues. A failed job goes to done_ as well, with a null surface; otherwise
// finishWaiting() would wait for a count that never comes.
void SpriteCache::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job.made = rasterised(job);
    lock.lock();
    done_.push_back(std::move(job));
    finished_.notify_all();
  }
}

// Matches each result to its entry by name and size, and makes the texture here on the caller's
// thread. A result whose entry is gone or no longer pending is freed.
void SpriteCache::takeFinished(std::deque<Job>& done) {
  for (Job& j : done) {
    --inFlight_;
    Sized* s = nullptr;
    if (auto e = entries_.find(j.name); e != entries_.end())
      if (auto it = e->second.sizes.find({j.w, j.h}); it != e->second.sizes.end() && it->second.pending)
        s = &it->second;
    if (!s) {
      SDL_FreeSurface(j.made);
      continue;
    }
    s->pending = false;
    s->texture = upload(j.made, j.name, j.w, j.h);
  }
}

void SpriteCache::beginFrame() {
  waiting_ = false;
  // With no job out, done_ must be empty, so the lock is not needed.
  if (inFlight_ == 0) return;
  std::deque<Job> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
  }
  takeFinished(done);
}

void SpriteCache::finishWaiting() { finishWaiting(std::chrono::steady_clock::time_point::max()); }

// Waits until every job in flight is done or the deadline passes; whatever has arrived is taken
// either way. True speaks only for the helpers' jobs: a size put off by the reading budget is not
// waited for, and is tried again when next asked for.
bool SpriteCache::finishWaiting(std::chrono::steady_clock::time_point deadline) {
  std::deque<Job> done;
  bool all = false;
  {
    std::unique_lock lock(mutex_);
    auto arrived = [&] { return int(done_.size()) >= inFlight_; };
    if (deadline == std::chrono::steady_clock::time_point::max()) finished_.wait(lock, arrived);
    all = deadline == std::chrono::steady_clock::time_point::max() || finished_.wait_until(lock, deadline, arrived);
    done.swap(done_);
  }
  takeFinished(done);
  if (all) waiting_ = false;
  return all;
}

SpriteCache::Sized& SpriteCache::sized(Entry& e, const std::string& name, int w, int h, bool keep) {
  auto [s, fresh] = e.sizes.try_emplace({w, h});
  // The flag is cleared before make() runs, since make() may set it again if the budget is still
  // spent. An entry that has failed is neither fresh nor deferred, so its null texture is returned
  // without another try.
  if (fresh || std::exchange(s->second.deferred, false)) make(e, name, w, h, keep, s->second);
  else if (s->second.pending) waiting_ = true;
  s->second.lastUsed = frame_;
  return s->second;
}

// May return nullptr: for an unknown sprite, a size that failed, or one still on its way. A
// picture at rest gets its exact size. One in motion or tiny takes, in this order, its exact size
// if there is an entry, the nearest made size, the nearest shipped one, and only then a size of
// its own.
SDL_Texture* SpriteCache::get(const std::string& name, vec2 pixels, bool moving, vec2 resting, bool keep) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) it = entries_.emplace(name, load(name)).first;
  Entry& e = it->second;
  if (e.missing) return nullptr;
  // Beyond the largest size the picture is stretched by the renderer instead.
  auto clampSize = [](vec2 p) {
    const float fit = std::min(1.0f, float(kMaxSize) / std::max({p.x, p.y, 1.0f}));
    return std::pair<int, int>{std::max(1, int(std::lround(p.x * fit))), std::max(1, int(std::lround(p.y * fit)))};
  };
  const auto [w, h] = clampSize(pixels);
  if ((moving || std::max(w, h) <= kTinySide) && !e.sizes.count({w, h})) {
    // The size it will most likely come to rest at is worth making once.
    bool restingPending = false;
    if (resting.x >= 1 && resting.y >= 1) {
      const auto [rw, rh] = clampSize(resting);
      auto made = e.sizes.find({rw, rh});
      if (made == e.sizes.end() || made->second.deferred) {
        const Sized& r = sized(e, name, rw, rh, keep);
        restingPending = r.pending || r.deferred;
      } else if ((restingPending = made->second.pending)) {
        waiting_ = true;
      }
    }
    // The nearest made size by area; stretched for the frames it is in motion.
    if (Sized* best = nearestMadeSize(e.sizes, w, h, frame_)) return best->texture;
    // The resting size is on its way and waiting_ is already set, so no texture is made for a size
    // the picture is only passing through.
    if (restingPending) return nullptr;
    // Or the nearest that ships, which stands in from then on like a made one.
    if (const Sized* shipped = nearestShipped(e, name, w, h)) return shipped->texture;
  }
  if (std::max(w, h) <= kTinySide) {
    // Missing from a frame or two, it is not missed: the frame goes on without it.
    const bool held = waiting_;
    SDL_Texture* t = sized(e, name, w, h, keep).texture;
    waiting_ = held;
    return t;
  }
  return sized(e, name, w, h, keep).texture;
}

const SpriteCache::Sized* SpriteCache::nearestShipped(Entry& e, const std::string& name, int w, int h) {
  // make() does not look for rasters of bitmap sprites, so a shipped size would gain them nothing.
  if (shippedDir_.empty() || e.bitmap) return nullptr;
  // The folder is listed once, on first need, and the list is kept; names are looked up in the
  // shortened form the files carry.
  if (!shippedSizes_) shippedSizes_ = rasterSizesIn(shippedDir_);
  auto it = shippedSizes_->find(rasterLabel(name));
  if (it == shippedSizes_->end()) return nullptr;
  const auto& sizes = it->second;
  const auto best = std::ranges::min_element(sizes, {}, [&](const auto& size) { return areaGap(size, w, h); });
  // Read like any kept size (within the frame's reading budget).
  return best == sizes.end() ? nullptr : &sized(e, name, best->first, best->second, true);
}

bool SpriteCache::solid(SDL_Texture* texture, SDL_Color& colour) const {
  auto it = solids_.find(texture);
  if (it == solids_.end()) return false;
  colour = it->second;
  return true;
}

void SpriteCache::endFrame() {
  ++frame_;
  for (auto& [name, e] : entries_) {
    for (auto it = e.sizes.begin(); it != e.sizes.end();) {
      // Pending entries stay however old, so that the helper's result still finds its place. The
      // sprite's source is kept, so a dropped size can be made again; a failed size that goes
      // unused this long is forgotten too, and gets a new try when next asked for.
      if (frame_ - it->second.lastUsed > kKeepFrames && !it->second.pending) {
        destroy(it->second.texture);
        it = e.sizes.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace rillmark::sdl
