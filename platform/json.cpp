#include "platform/json.h"

#include <simdjson.h>

#include <charconv>
#include <cstdint>

namespace rillmark::json {

namespace od = simdjson::ondemand;

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// simdjson's tokens run up to the next token, so they carry trailing spaces.
std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && isJsonSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view tokenOf(od::value& v) { return v.raw_json_token(); }
std::string_view tokenOf(od::document& d) {
  std::string_view t;
  if (d.raw_json_token().get(t)) return {};
  return t;
}

}  // namespace

// Walks an ondemand document once, copying every value out of the parser.
class Builder {
 public:
  static std::optional<Value> run(std::string_view text, std::string* error) {
    auto fail = [&](simdjson::error_code e) -> std::optional<Value> {
      if (error) *error = simdjson::error_message(e);
      return std::nullopt;
    };
    simdjson::padded_string input(text);
    thread_local od::parser parser;  // keeps its buffers between documents
    od::document doc;
    if (auto e = parser.iterate(input).get(doc)) return fail(e);
    Builder builder(input, doc, std::make_shared<const std::string>(text));
    Value root;
    if (auto e = builder.root(root)) return fail(e);
    return root;
  }

 private:
  Builder(const simdjson::padded_string& input, od::document& doc,
          std::shared_ptr<const std::string> owned)
      : base_(input.data()), end_(input.data() + input.size()), doc_(doc),
        owned_(std::move(owned)) {}

  simdjson::error_code root(Value& out) {
    od::json_type type;
    if (auto e = doc_.type().get(type)) return e;
    if (type == od::json_type::array || type == od::json_type::object) {
      od::value v;
      if (auto e = doc_.get_value().get(v)) return e;
      if (auto e = node(v, out)) return e;
    } else if (auto e = scalar(doc_, type, out)) {
      return e;
    }
    // The parser has a location only while tokens remain.
    const char* rest = nullptr;
    return doc_.current_location().get(rest) ? simdjson::SUCCESS : simdjson::TRAILING_CONTENT;
  }

  simdjson::error_code node(od::value& v, Value& out) {
    od::json_type type;
    if (auto e = v.type().get(type)) return e;
    if (type == od::json_type::array) return array(v, out);
    if (type == od::json_type::object) return object(v, out);
    return scalar(v, type, out);
  }

  template <typename T>
  simdjson::error_code scalar(T& v, od::json_type type, Value& out) {
    std::string_view token = trimEnd(tokenOf(v));
    setRaw(out, token.data(), token.data() + token.size());
    switch (type) {
      case od::json_type::string: {
        out.kind_ = Value::Kind::String;
        std::string_view s;
        if (auto e = v.get_string().get(s)) return e;
        out.decoded_.assign(s);
        return simdjson::SUCCESS;
      }
      case od::json_type::number: {
        out.kind_ = Value::Kind::Number;
        double d;
        return v.get_double().get(d);
      }
      case od::json_type::boolean: {
        out.kind_ = Value::Kind::Bool;
        bool b;
        return v.get_bool().get(b);
      }
      case od::json_type::null: {
        out.kind_ = Value::Kind::Null;
        bool isNull = false;
        if (auto e = v.is_null().get(isNull)) return e;
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
      }
      default:
        return simdjson::INCORRECT_TYPE;
    }
  }

  simdjson::error_code array(od::value& v, Value& out) {
    out.kind_ = Value::Kind::Array;
    const char* start = tokenOf(v).data();
    od::array items;
    if (auto e = v.get_array().get(items)) return e;
    for (auto item : items) {
      od::value child;
      if (auto e = item.get(child)) return e;
      out.children_.push_back(Value());
      if (auto e = node(child, out.children_.back())) return e;
    }
    return finishContainer(out, start);
  }

  simdjson::error_code object(od::value& v, Value& out) {
    out.kind_ = Value::Kind::Object;
    const char* start = tokenOf(v).data();
    od::object fields;
    if (auto e = v.get_object().get(fields)) return e;
    for (auto field : fields) {
      std::string_view key;
      if (auto e = field.unescaped_key().get(key)) return e;
      out.names_.emplace_back(key);
      od::value child;
      if (auto e = field.value().get(child)) return e;
      out.children_.push_back(Value());
      if (auto e = node(child, out.children_.back())) return e;
    }
    return finishContainer(out, start);
  }

  // Once a container is consumed the parser stands on the next token; the
  // closing bracket is the last non-space character before it.
  simdjson::error_code finishContainer(Value& out, const char* start) {
    const char* next = nullptr;
    if (doc_.current_location().get(next)) next = end_;
    std::string_view span = trimEnd(std::string_view(start, std::size_t(next - start)));
    setRaw(out, span.data(), span.data() + span.size());
    return simdjson::SUCCESS;
  }

  void setRaw(Value& out, const char* from, const char* to) {
    out.document_ = owned_;
    out.rawBegin_ = std::size_t(from - base_);
    out.rawSize_ = std::size_t(to - from);
  }

  const char* base_;
  const char* end_;
  od::document& doc_;
  std::shared_ptr<const std::string> owned_;

};

const Value* Value::member(std::string_view name) const {
  if (kind_ != Kind::Object) return nullptr;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return &children_[i];
  return nullptr;
}

std::vector<std::string> Value::memberNames() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (member(names_[i]) == &children_[i]) out.push_back(names_[i]);
  return out;
}

const Value* Value::at(std::size_t i) const {
  return kind_ == Kind::Array && i < children_.size() ? &children_[i] : nullptr;
}

std::string_view Value::raw() const {
  if (!document_) return {};
  return std::string_view(*document_).substr(rawBegin_, rawSize_);
}

std::string_view Value::rawText() const {
  std::string_view r = raw();
  if (kind_ == Kind::String && r.size() >= 2) return r.substr(1, r.size() - 2);
  return r;
}

std::string_view Value::text() const {
  return kind_ == Kind::String ? std::string_view(decoded_) : raw();
}

std::optional<Value> parse(std::string_view text) { return Builder::run(text, nullptr); }

std::optional<Value> parse(std::string_view text, std::string* error) {
  return Builder::run(text, error);
}

std::string jsonQuote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static const char digits[] = "0123456789abcdef";
          out += "\\u00";
          out += digits[c >> 4];
          out += digits[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::optional<int> parseInt32(std::string_view text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would accept a second sign or stop early; demand digits only.
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return std::nullopt;
  return negative ? int(-std::int64_t(magnitude)) : int(magnitude);
}

}  // namespace rillmark::json
