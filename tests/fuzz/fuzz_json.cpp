// The JSON reader: any bytes parse or are refused, and what parses keeps its
// texts as written; quoting a string and reading it back gives the string.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/json.h"

using namespace rillmark;

namespace {

void walk(const json::Value& v, std::string_view document, int depth) {
  const std::string_view raw = v.raw();
  if (raw.data() < document.data() || raw.data() + raw.size() > document.data() + document.size()) std::abort();
  if (v.isString()) {
    auto back = json::parse(json::jsonQuote(v.text()));
    if (!back || !back->isString() || back->text() != v.text()) std::abort();
  }
  if (depth > 2000) return;
  for (std::size_t i = 0; i < v.size(); ++i) walk(*v.at(i), document, depth + 1);
  for (const auto& name : v.memberNames()) {
    const json::Value* m = v.member(name);
    if (!m) std::abort();
    walk(*m, document, depth + 1);
  }
  if (v.at(v.size()) != nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = json::parse(text);
  if (doc) walk(*doc, doc->raw(), 0);  // every value's text lies inside the document's
  return 0;
}
