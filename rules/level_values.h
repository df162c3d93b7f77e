#pragma once
// Reading the members of one level document by the value rules of level
// documents: scalars as their text, booleans true only for exactly "true".
#include <optional>

#include "platform/json.h"

namespace rillmark::level {

const json::Value* cell(const json::Value& doc, int i);
std::optional<int> cellInt(const json::Value& doc, int i, const char* member);
bool cellBool(const json::Value& doc, int i, const char* member);
int docInt(const json::Value& doc, const char* member);  // absent or unreadable: 0

}  // namespace rillmark::level
