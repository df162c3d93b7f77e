#pragma once
// Small helpers for the JSON the tool prints.
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::levels::jsonout {

std::string quote(std::string_view s);
inline const char* boolean(bool b) { return b ? "true" : "false"; }
std::string strings(const std::vector<std::string>& items);

}  // namespace rillmark::levels::jsonout
