#pragma once
// JSON documents read into an owning tree that keeps every value's text as it
// was written, so numbers keep their exact token ("1.50" stays "1.50").
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rillmark::json {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind kind() const { return kind_; }
  bool isObject() const { return kind_ == Kind::Object; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isString() const { return kind_ == Kind::String; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isBool() const { return kind_ == Kind::Bool; }

  // Objects: nullptr when absent or not an object; a repeated name gives its
  // first value.
  const Value* member(std::string_view name) const;
  // Document order; a repeated name is listed once.
  std::vector<std::string> memberNames() const;

  // Arrays: element count (0 for anything else) and element i (nullptr when
  // out of range or not an array).
  std::size_t size() const { return kind_ == Kind::Array ? children_.size() : 0; }
  const Value* at(std::size_t i) const;

  // Strings: decoded content. Others: the text as written.
  std::string_view text() const;
  // Strings: content between the quotes, escapes left as written. Others: raw().
  std::string_view rawText() const;
  // The value exactly as written in the document, quotes included.
  std::string_view raw() const;

 private:
  friend class Builder;
  Value() = default;

  Kind kind_ = Kind::Null;
  std::shared_ptr<const std::string> document_;
  std::size_t rawBegin_ = 0;
  std::size_t rawSize_ = 0;
  std::string decoded_;                // strings only
  std::vector<std::string> names_;     // objects only, parallel to children_
  std::vector<Value> children_;        // array elements or member values
};

// nullopt when the text is not one valid JSON document.
std::optional<Value> parse(std::string_view text);
// Same, and on failure stores simdjson's message in *error (when not null).
std::optional<Value> parse(std::string_view text, std::string* error);

// `s` as a JSON string, quotes included. Quotes, backslashes and every control
// character are escaped; other bytes pass as they are.
std::string jsonQuote(std::string_view s);

// Signed 32-bit decimal; surrounding white space and one leading sign allowed.
std::optional<int> parseInt32(std::string_view text);

}  // namespace rillmark::json
