#include "rules/level_values.h"

namespace rillmark::level {

const json::Value* cell(const json::Value& doc, int i) {
  const json::Value* list = doc.member("soilList");
  return list ? list->at(size_t(i)) : nullptr;
}

std::optional<int> cellInt(const json::Value& doc, int i, const char* member) {
  const json::Value* c = cell(doc, i);
  const json::Value* v = c ? c->member(member) : nullptr;
  return v ? json::parseInt32(v->text()) : std::nullopt;
}

bool cellBool(const json::Value& doc, int i, const char* member) {
  const json::Value* c = cell(doc, i);
  const json::Value* v = c ? c->member(member) : nullptr;
  return v && v->text() == "true";
}

int docInt(const json::Value& doc, const char* member) {
  const json::Value* v = doc.member(member);
  return v ? json::parseInt32(v->text()).value_or(0) : 0;
}

}  // namespace rillmark::level
