#pragma once
// The generated levels the server checks plays against: the same generator and
// the same choice of seed and difficulty as the game, each level made once
// and kept while it is asked for.
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "rules/board_model.h"

namespace rillmark::server {

class LevelCache {
 public:
  explicit LevelCache(size_t capacity = 512) : capacity_(capacity) {}
  // nullptr when no level can be made for it (the generator gave up).
  std::shared_ptr<const BoardModel> daily(long dayNumber);
  std::shared_ptr<const BoardModel> endless(uint32_t run, int depth);

 private:
  using Level = std::shared_future<std::shared_ptr<const BoardModel>>;
  std::shared_ptr<const BoardModel> get(const std::string& key, uint64_t seed, int difficulty, int growth = 0);

  size_t capacity_;
  std::mutex mutex_;
  std::list<std::string> order_;  // most recently used first
  struct Entry {
    Level level;
    std::list<std::string>::iterator at;
  };
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace rillmark::server
