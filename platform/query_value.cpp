// A query value: every byte but RFC 3986's unreserved ones as %XX, as
// curl_easy_escape writes it. Written here rather than asked of libcurl so a
// frame never waits for the library to open, and the browser build, which has
// no libcurl, escapes the same way (its encodeURIComponent leaves !'()*).
#include "platform/http.h"

namespace rillmark {

std::string escapeQueryValue(std::string_view value) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace rillmark
