#include <gtest/gtest.h>
#include <simdjson.h>

#include <climits>
#include <optional>

#include "platform/json.h"

using namespace rillmark;

namespace {

json::Value parseOrFail(std::string_view text) {
  std::string error;
  auto v = json::parse(text, &error);
  EXPECT_TRUE(v) << text << ": " << error;
  if (v) return *v;
  return *json::parse("null");
}

}  // namespace

TEST(Json, StringsGiveDecodedRawAndQuotedTexts) {
  struct Case {
    std::string_view literal, text, rawText;
  };
  const Case cases[] = {
      {R"("a\/b")", "a/b", R"(a\/b)"},
      {R"("say \"hi\"")", "say \"hi\"", R"(say \"hi\")"},
      {R"("back\\slash")", "back\\slash", R"(back\\slash)"},
      {R"("tab\there\n")", "tab\there\n", R"(tab\there\n)"},
      {R"("\u00e9t\u00E9")", "\xC3\xA9t\xC3\xA9", R"(\u00e9t\u00E9)"},
      {R"("\ud83c\udf0a")", "\xF0\x9F\x8C\x8A", R"(\ud83c\udf0a)"},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9", "caf\xC3\xA9"},
      {R"("")", "", ""},
  };
  for (const auto& c : cases) {
    const std::string doc = "{ \"v\" :  " + std::string(c.literal) + "  , \"w\": 0}";
    json::Value root = parseOrFail(doc);
    const json::Value* v = root.member("v");
    ASSERT_NE(v, nullptr) << doc;
    EXPECT_TRUE(v->isString()) << doc;
    EXPECT_EQ(v->text(), c.text) << doc;
    EXPECT_EQ(v->rawText(), c.rawText) << doc;
    EXPECT_EQ(v->raw(), c.literal) << doc;
  }
}

TEST(Json, NumbersKeepTheirTokenAsWritten) {
  for (std::string_view token : {"5", "-1", "1.50", "-0.0", "1e3", "2E-02", "0",
                                 "123456789012345678901234567890"}) {
    const std::string doc = "[ " + std::string(token) + " ,\n" + std::string(token) + "\t]";
    json::Value root = parseOrFail(doc);
    ASSERT_EQ(root.size(), 2u) << doc;
    for (std::size_t i = 0; i < 2; ++i) {
      const json::Value& v = *root.at(i);
      EXPECT_TRUE(v.isNumber()) << doc;
      EXPECT_EQ(v.text(), token);
      EXPECT_EQ(v.rawText(), token);
      EXPECT_EQ(v.raw(), token);
    }
    // A scalar document is a value too.
    EXPECT_EQ(parseOrFail(" " + std::string(token) + " \n").text(), token);
  }
}

TEST(Json, LiteralsHaveKindsAndTheirWords) {
  json::Value root = parseOrFail(R"({"t":true,"f":false,"n":null})");
  struct Case {
    const char* name;
    json::Value::Kind kind;
    std::string_view word;
  };
  const Case cases[] = {{"t", json::Value::Kind::Bool, "true"},
                        {"f", json::Value::Kind::Bool, "false"},
                        {"n", json::Value::Kind::Null, "null"}};
  for (const auto& c : cases) {
    const json::Value* v = root.member(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->kind(), c.kind) << c.name;
    EXPECT_EQ(v->text(), c.word);
    EXPECT_EQ(v->raw(), c.word);
  }
  EXPECT_TRUE(root.member("n")->isNull());
  EXPECT_FALSE(root.member("t")->isNull());
}

TEST(Json, ContainersGiveTheirTextAsWritten) {
  const std::string_view inner = R"({"b" : [1, 2 ,{"c":"d\/"} ] , "e":[ ]})";
  const std::string doc = "\n { \"a\":" + std::string(inner) + " ,\"z\" : {} }  \n";
  json::Value root = parseOrFail(doc);
  EXPECT_EQ(root.raw(), R"({ "a":{"b" : [1, 2 ,{"c":"d\/"} ] , "e":[ ]} ,"z" : {} })");

  const json::Value* a = root.member("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isObject());
  EXPECT_EQ(a->raw(), inner);
  EXPECT_EQ(a->text(), inner);
  EXPECT_EQ(a->rawText(), inner);

  const json::Value* b = a->member("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->raw(), R"([1, 2 ,{"c":"d\/"} ])");
  ASSERT_EQ(b->size(), 3u);
  EXPECT_EQ(b->at(2)->raw(), R"({"c":"d\/"})");
  EXPECT_EQ(b->at(2)->member("c")->text(), "d/");
  EXPECT_EQ(a->member("e")->raw(), "[ ]");
  EXPECT_EQ(a->member("e")->size(), 0u);
  EXPECT_EQ(root.member("z")->raw(), "{}");
}

TEST(Json, LookupsOutsideTheTreeGiveNull) {
  json::Value root = parseOrFail(R"({"k": 1, "arr": [10, 20], "k": 2, "j": 3})");
  EXPECT_EQ(root.memberNames(), (std::vector<std::string>{"k", "arr", "j"}));
  EXPECT_EQ(root.member("k")->text(), "1");
  EXPECT_EQ(root.member("missing"), nullptr);
  EXPECT_EQ(root.at(0), nullptr);
  EXPECT_EQ(root.size(), 0u);

  const json::Value& arr = *root.member("arr");
  EXPECT_EQ(arr.at(1)->text(), "20");
  EXPECT_EQ(arr.at(2), nullptr);
  EXPECT_EQ(arr.member("0"), nullptr);
  EXPECT_TRUE(arr.memberNames().empty());
  EXPECT_EQ(root.member("j")->member("x"), nullptr);
}

TEST(Json, CopiesOwnTheirText) {
  std::optional<json::Value> copy;
  {
    std::string text = R"({"list": ["x\"y", 1.25], "obj": {"deep": true}})";
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed);
    copy = *parsed->member("list");
    text.assign(text.size(), '#');
  }
  EXPECT_EQ(copy->raw(), R"(["x\"y", 1.25])");
  EXPECT_EQ(copy->at(0)->text(), "x\"y");
  EXPECT_EQ(copy->at(0)->rawText(), R"(x\"y)");
  EXPECT_EQ(copy->at(1)->raw(), "1.25");
}

TEST(Json, InvalidDocumentsAreRejectedWithSimdjsonsMessage) {
  for (std::string_view text :
       {"", "  ", "{", "[1,]", "[1 2]", R"({"a":})", R"({"a" 1})", "{\"a\":1", "[[1]", "tru",
        "nul", "[truex]", "01", "1.", "-", "1e400", R"("\x")", "\"a\tb\"", "\"\xFF\"", "{}{}",
        "[1]]", "'single'", "{a:1}"}) {
    std::string error;
    EXPECT_FALSE(json::parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_FALSE(json::parse(text)) << text;
  }
  std::string error;
  EXPECT_FALSE(json::parse("[1] 2", &error));
  EXPECT_EQ(error, simdjson::error_message(simdjson::TRAILING_CONTENT));
}

TEST(Json, ParseInt32AcceptsOnlyPlainDecimalsInRange) {
  struct Case {
    std::string_view text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {" 12 ", 12},
      {"\t7\n", 7},
      {"+3", 3},
      {"-0", 0},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1.5", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"0x10", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(json::parseInt32(c.text), c.value) << '"' << c.text << '"';
}

TEST(Json, QuotedTextParsesBackToItself) {
  std::string every;
  for (int c = 0; c < 128; ++c) every += char(c);
  for (std::string s : {std::string(), every, std::string("1\"\n"), std::string("caf\xC3\xA9 \\/ \x7f")}) {
    const std::string quoted = json::jsonQuote(s);
    auto v = json::parse(quoted);
    ASSERT_TRUE(v && v->isString()) << quoted;
    EXPECT_EQ(v->text(), s);
    for (char c : quoted) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << quoted;
  }
}
