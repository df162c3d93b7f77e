#pragma once
// Sprite textures by name, read from <dir>/<name>.svg or .png. Each is made at
// exactly the pixel size it is drawn at: SVGs are rasterised for it, so they
// stay crisp, and the software renderer can copy them without scaling.
// A picture that is growing or shrinking is drawn from the nearest size made
// so far, and made at its own size once it rests. Rasters are kept on disk by
// content and size, so a later start reads what an earlier one rasterised.
// Sizes not drawn for a while are dropped.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace rillmark::sdl {

// The pixel size an SVG rasterises to at its own size, read from its root
// element; nullopt when the text does not say it plainly.
std::optional<std::pair<int, int>> svgNativeSize(std::string_view svg);

class SpriteCache {
 public:
  // `rasterDir` empty: nothing is kept between runs. `onDestroy` hears of
  // every texture before it is destroyed.
  SpriteCache(SDL_Renderer* renderer, std::string spriteDir, std::string rasterDir,
              std::function<void(SDL_Texture*)> onDestroy);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture for a sprite about to be drawn `pixels` large; nullptr (logged
  // once per name) when it has no file or cannot be read. While `moving`, a
  // size already made is used; `resting` is the size to make when there is none.
  // Only rasters of sizes that come again (`keep`: the screens' and a fixed
  // camera's, not a zooming one's) are kept on disk.
  SDL_Texture* get(const std::string& name, vec2 pixels, bool moving = false, vec2 resting = {0, 0},
                   bool keep = true);
  // True, with its colour, when every pixel of the texture is the same.
  bool solid(SDL_Texture* texture, SDL_Color& colour) const;
  // True when no pixel of the texture lets anything below show through.
  bool opaque(SDL_Texture* texture) const { return opaque_.count(texture) != 0; }
  void endFrame();

  // Rasters shipped with the game, read-only, looked in before `rasterDir`.
  void readShippedFrom(std::string dir) { shippedDir_ = std::move(dir); }

  // Pictures rasterised from SVG text by this cache (not read from disk).
  int rasterisations() const { return rasterisations_; }

  // From now on a size neither made nor on disk is rasterised on `threads`
  // helper threads: get() returns nullptr for it (waiting() is then true) and
  // the picture itself once beginFrame() has taken it in. The threads start
  // with the first such picture: a start with every picture kept makes none.
  void rasteriseAside(int threads) { helperCount_ = std::max(helperCount_, threads); }
  // Helper threads running (tests).
  int helperThreads() const { return int(helpers_.size()); }
  // Takes in the pictures the helpers have finished.
  void beginFrame();
  // For this frame (until the next call), stops reading kept pictures once
  // their reading has taken `budgetMs`: the rest wait (waiting() is then
  // true) for the next frames. Zero reads everything asked for.
  void limitReads(double budgetMs) {
    readBudgetMs_ = budgetMs;
    readMs_ = 0;
  }
  // True when a picture asked for since beginFrame() is still being made.
  bool waiting() const { return waiting_; }
  // Blocks until every picture asked for is made, and takes them in.
  void finishWaiting();
  // The same, giving up at `deadline`; true when all came in.
  bool finishWaiting(std::chrono::steady_clock::time_point deadline);

 private:
  struct Sized {
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
    bool pending = false;  // with the helpers
    bool deferred = false;  // its reading waits for a later frame
  };
  struct Entry {
    bool missing = false;
    std::shared_ptr<const std::vector<char>> svg;  // SVG text, kept for rasterising at new sizes
    unsigned long long hash = 0;     // of the SVG text, for the disk cache
    SDL_Surface* bitmap = nullptr;   // a PNG as read
    vec2 native{0, 0};
    std::map<std::pair<int, int>, Sized> sizes;
  };
  // One size for the helpers to rasterise, and what they made of it.
  struct Job {
    std::string name;
    std::shared_ptr<const std::vector<char>> svg;
    vec2 native;
    int w = 0, h = 0;
    std::string file, key;  // file empty: not kept on disk
    SDL_Surface* made = nullptr;
  };
  Entry load(const std::string& name);
  // Fills in the size's texture, or hands it to the helpers.
  void make(Entry& e, const std::string& name, int w, int h, bool keep, Sized& out);
  SDL_Texture* upload(SDL_Surface* exact, const std::string& name, int w, int h);
  // Blending, and what the pixels tell of the new texture `t`.
  void adopt(SDL_Texture* t, SDL_Surface* pixels);
  // The job's picture as kept in `file`, or nullptr; a file that is not it is
  // removed when `removeRejected` (the cache, not the shipped folder).
  SDL_Texture* readKept(const Job& job, const std::string& file, bool removeRejected);
  static SDL_Surface* rasterised(const Job& job);
  void work();
  void takeFinished(std::deque<Job>& done);
  Sized& sized(Entry& e, const std::string& name, int w, int h, bool keep);
  // The shipped size of `name` nearest to w x h, asked for, when a picture in
  // motion has no size made yet: a first start draws from what ships instead
  // of rasterising the sizes an animation passes. nullptr: none ships.
  const Sized* nearestShipped(Entry& e, const std::string& name, int w, int h);
  void destroy(SDL_Texture* t);

  SDL_Renderer* renderer_;
  bool software_ = false;  // textures are plain pixels in memory
  std::string dir_;
  std::string rasterDir_;
  std::string shippedDir_;
  // Sizes in the shipped folder by picture name, listed at the first need.
  std::optional<std::unordered_map<std::string, std::vector<std::pair<int, int>>>> shippedSizes_;
  std::function<void(SDL_Texture*)> onDestroy_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<SDL_Texture*, SDL_Color> solids_;
  std::unordered_set<SDL_Texture*> opaque_;
  long long frame_ = 0;
  int rasterisations_ = 0;
  bool waiting_ = false;
  double readBudgetMs_ = 0, readMs_ = 0;
  int inFlight_ = 0;  // jobs handed out and not yet taken back
  int helperCount_ = 0;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<Job> jobs_, done_;
  bool stopping_ = false;
};

}  // namespace rillmark::sdl
