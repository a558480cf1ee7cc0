// The Content-Length text of an HTTP answer, as the update's transfers read
// it, on any text: a length is taken only from decimal digits (blanks
// around them allowed) whose value fits the transfer's 63-bit counter, and
// then it is that value.
#include "tests/fuzz/Fuzz.h"
#include "update/NetUpdate.h"

void FuzzOne(const uint8_t* Data, size_t Size) {
  String text = AnsiToWide(std::string(reinterpret_cast<const char*>(Data), Size), CP_UTF8);
  int64_t length = -1;
  bool taken = TNetUpdate::ContentLength(text, length);
  // The same rule, said another way: trimmed, nothing but digits, and its
  // value at most INT64_MAX compared as text.
  size_t first = text.find_first_not_of(L" \t"), last = text.find_last_not_of(L" \t");
  String digits = first == String::npos ? String() : text.substr(first, last - first + 1);
  bool plain = !digits.empty() && digits.find_first_not_of(L"0123456789") == String::npos;
  String value = plain ? digits.substr(std::min(digits.find_first_not_of(L'0'), digits.size() - 1)) : String();
  const String max = L"9223372036854775807";
  bool fits = plain && (value.size() < max.size() || (value.size() == max.size() && value <= max));
  FuzzCheck(taken == fits, "a length was taken that does not fit, or one that fits was refused");
  if (taken) FuzzCheck(std::to_wstring(length) == value, "the length taken is not the text's value");
}
