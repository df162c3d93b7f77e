#pragma once
// Resource texts shipped inside the binary (level documents, templates), keyed
// by name such as "Level/lv1_1". Generated sources register them at start-up.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::resources {

struct Entry {
  const char* key;  // nullptr ends a table
  std::string_view text;
};

// Registers a static table during static initialisation; the texts must
// outlive the program.
struct Registration {
  explicit Registration(const Entry* entries);
};

// The views stay valid for the rest of the program.
std::optional<std::string_view> load(std::string_view key);
// Sorted keys starting with prefix.
std::vector<std::string> keys(std::string_view prefix = "");
// Extra texts for tests and tools; they win over built-in ones of the same key.
void add(std::string key, std::string text);

}  // namespace rillmark::resources
