#include "server/levels.h"

#include "rules/generated_levels.h"
#include "rules/level_generator.h"

namespace rillmark::server {

std::shared_ptr<const BoardModel> LevelCache::daily(long day) {
  return get("d" + std::to_string(day), generated::dailySeed(day), generated::dailyDifficulty(day));
}

std::shared_ptr<const BoardModel> LevelCache::endless(uint32_t run, int depth) {
  // Past the hardest difficulty the game's endless boards grow: the same here.
  return get("e" + std::to_string(run) + "." + std::to_string(depth), generated::endlessSeed(run, depth),
             generated::endlessDifficulty(depth), generated::endlessGrowth(depth));
}

std::shared_ptr<const BoardModel> LevelCache::get(const std::string& key, uint64_t seed, int difficulty,
                                                  int growth) {
  std::unique_lock lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) {
    order_.splice(order_.begin(), order_, it->second.at);
    Level level = it->second.level;
    lock.unlock();
    return level.get();
  }
  // Made outside the lock by the first asker; others asking meanwhile wait on it.
  std::packaged_task<std::shared_ptr<const BoardModel>()> make([seed, difficulty, growth] {
    const auto made = generateLevel(seed, difficulty, growth);
    const auto doc = made ? json::parse(made->document) : std::nullopt;
    return doc ? std::make_shared<const BoardModel>(BoardModel::fromDocument(*doc)) : nullptr;
  });
  Level level = make.get_future().share();
  order_.push_front(key);
  entries_.emplace(key, Entry{level, order_.begin()});
  while (entries_.size() > capacity_) {
    entries_.erase(order_.back());
    order_.pop_back();
  }
  lock.unlock();
  make();
  return level.get();
}

}  // namespace rillmark::server
