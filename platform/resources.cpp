#include "platform/resources.h"

#include <deque>
#include <map>

namespace rillmark::resources {
namespace {

struct Text {
  std::string_view view;
  bool added;
};

struct Registry {
  std::map<std::string, Text, std::less<>> texts;
  // Never shrinks, so views handed out for a replaced text stay valid.
  std::deque<std::string> addedStorage;
};

// Function-local so that registrations from other translation units can run
// in any static-initialisation order.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Registration::Registration(const Entry* entries) {
  auto& texts = registry().texts;
  for (const Entry* e = entries; e->key; ++e) {
    auto [it, inserted] = texts.try_emplace(e->key, Text{e->text, false});
    if (!inserted && !it->second.added) it->second.view = e->text;
  }
}

std::optional<std::string_view> load(std::string_view key) {
  auto& texts = registry().texts;
  auto it = texts.find(key);
  if (it == texts.end()) return std::nullopt;
  return it->second.view;
}

std::vector<std::string> keys(std::string_view prefix) {
  std::vector<std::string> out;
  auto& texts = registry().texts;
  for (auto it = texts.lower_bound(prefix); it != texts.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    out.push_back(it->first);
  }
  return out;
}

void add(std::string key, std::string text) {
  Registry& r = registry();
  std::string_view view = r.addedStorage.emplace_back(std::move(text));
  r.texts.insert_or_assign(std::move(key), Text{view, true});
}

}  // namespace rillmark::resources
