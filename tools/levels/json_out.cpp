/*
 * Joins strings into a JSON array, quoting each through jsonQuote; an empty list gives a bare [].
 */
#include "tools/levels/json_out.h"

#include "platform/json.h"

namespace rillmark::levels::jsonout {

std::string strings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json::jsonQuote(items[i]);
  return out + "]";
}

}  // namespace rillmark::levels::jsonout
