#include "server/names.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace rillmark::server {
namespace {

bool utf16(const std::string& s, std::u16string& out) {
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = 0;
  u_strFromUTF8(nullptr, 0, &n, s.data(), int32_t(s.size()), &e);
  if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return false;
  out.resize(size_t(n));
  e = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), n, nullptr, s.data(), int32_t(s.size()), &e);
  return U_SUCCESS(e);
}

std::string utf8(const std::u16string& s) {
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = 0;
  u_strToUTF8(nullptr, 0, &n, s.data(), int32_t(s.size()), &e);
  std::string out(size_t(n), '\0');
  e = U_ZERO_ERROR;
  u_strToUTF8(out.data(), n, nullptr, s.data(), int32_t(s.size()), &e);
  return out;
}

template <class F>
std::u16string icuCall(const std::u16string& in, F f) {
  std::u16string out(in.size() * 3 + 8, u'\0');
  UErrorCode e = U_ZERO_ERROR;
  const int32_t n = f(out.data(), int32_t(out.size()), in.data(), int32_t(in.size()), &e);
  if (U_FAILURE(e)) return {};
  out.resize(size_t(n));
  return out;
}

}  // namespace

std::variant<Name, std::string> checkName(const std::string& raw) {
  // Longer than any name could be after trimming: refused before any work.
  if (raw.size() > 400) return std::string("the name is longer than 20 characters");
  // Invalid UTF-8 and NUL are refused rather than repaired.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"  // inside ICU's macro
  for (size_t i = 0; i < raw.size();) {
    UChar32 c = 0;
    U8_NEXT(raw.data(), i, raw.size(), c);
    if (c <= 0) return std::string("the name is not readable text (UTF-8)");
  }
#pragma GCC diagnostic pop
  std::u16string s;
  if (!utf16(raw, s)) return std::string("the name is not readable text (UTF-8)");
  UErrorCode e = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&e);
  if (U_FAILURE(e)) return std::string("names cannot be checked now");
  s = icuCall(s, [&](UChar* d, int32_t cap, const UChar* src, int32_t n, UErrorCode* err) {
    return unorm2_normalize(nfc, src, n, d, cap, err);
  });
  // Trimmed of white space of every kind, then counted in characters.
  std::vector<UChar32> chars;
  for (int32_t i = 0; i < int32_t(s.size());) {
    UChar32 c;
    U16_NEXT(s.data(), i, int32_t(s.size()), c);
    chars.push_back(c);
  }
  size_t b = 0, end = chars.size();
  while (b < end && u_isUWhiteSpace(chars[b])) ++b;
  while (end > b && u_isUWhiteSpace(chars[end - 1])) --end;
  const size_t count = end - b;
  if (count < size_t(kNameMin)) return std::string("the name is shorter than 3 characters");
  if (count > size_t(kNameMax)) return std::string("the name is longer than 20 characters");
  std::u16string shown;
  for (size_t i = b; i < end; ++i) {
    const UChar32 c = chars[i];
    const bool ok = u_isalpha(c) || u_isdigit(c) || c == ' ' || c == '-' || c == '_' ||
                    // combining marks that NFC keeps apart belong to their letter
                    (u_getCombiningClass(c) > 0 && i > b);
    if (!ok) return std::string("a name may hold only letters, digits, spaces, - and _");
    if (c == ' ' && chars[i - 1] == ' ') return std::string("a name may not hold two spaces in a row");
    UChar buf[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(buf, n, c);
    shown.append(buf, size_t(n));
  }
  const std::u16string folded = icuCall(shown, [](UChar* d, int32_t cap, const UChar* src, int32_t n, UErrorCode* err) {
    return u_strFoldCase(d, cap, src, n, U_FOLD_CASE_DEFAULT, err);
  });
  // Folding may undo NFC (a folded letter may decompose): the key is NFC again.
  const std::u16string key = icuCall(folded, [&](UChar* d, int32_t cap, const UChar* src, int32_t n, UErrorCode* err) {
    return unorm2_normalize(nfc, src, n, d, cap, err);
  });
  return Name{utf8(shown), utf8(key)};
}

}  // namespace rillmark::server
