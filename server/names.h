#pragma once
// Player names: what a name may be, and the key that makes two names the same.
#include <string>
#include <variant>

namespace rillmark::server {

inline constexpr int kNameMin = 3, kNameMax = 20;

struct Name {
  std::string shown;  // trimmed, NFC
  std::string key;    // case folded: unique among players
};

// A name, or the text that says why it is refused.
std::variant<Name, std::string> checkName(const std::string& raw);

}  // namespace rillmark::server
