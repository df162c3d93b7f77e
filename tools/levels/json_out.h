#pragma once
// Small helpers for the JSON the tool prints.
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::levels::jsonout {

inline const char* boolean(bool b) { return b ? "true" : "false"; }
std::string strings(const std::vector<std::string>& items);

}  // namespace rillmark::levels::jsonout
