/*
 * Searches the phone book's two index-parallel lists, names and numbers. FindContaining matches a
 * substring without regard to case. FindNumberExact matches a whole number, and WithSecondTry
 * repeats either search once without a leading country code. ContactNameOf turns an exact match's
 * index into the entry at the same place in the names list.
 */
#include "app/ContactSearch.h"

namespace {

// Drops the "+" and the two-digit country code.
String WithoutCountryCode(const String& Number) { return Copy(Number, 4, static_cast<int>(Number.size())); }

// An empty number is never taken for one with a code, so Number[0] is read only when it exists.
bool HasCountryCode(const String& Number) { return !Number.empty() && Number[0] == L'+'; }

template <class Find>
int WithSecondTry(const String& Number, Find find) {
  int i = find(Number);
  // The second search runs only after a miss and only for a number that starts with "+"; any other
  // number gets one search.
  if (i < 0 && HasCountryCode(Number)) i = find(WithoutCountryCode(Number));
  return i;
}

}  // namespace

int FindContaining(const TStrings& List, const String& Text) {
  if (Text.empty()) return -1;
  // The needle is upper-cased once, but each entry is upper-cased again for every comparison.
  const String needle = AnsiUpperCase(Text);
  for (int i = 0; i < List.Count(); ++i)
    if (AnsiUpperCase(List.Strings(i)).find(needle) != String::npos) return i;
  return -1;
}

int FindNumberContaining(const TStrings& Numbers, const String& Number) {
  return WithSecondTry(Number, [&](const String& n) { return FindContaining(Numbers, n); });
}

int FindNumberExact(const TStringList& Numbers, const String& Number) {
  return WithSecondTry(Number, [&](const String& n) {
    // No number is no one's number.
    if (n.empty()) return -1;
    for (int i = 0; i < Numbers.Count(); ++i)
      if (AnsiSameText(Numbers.StringRef(i), n)) return i;
    return -1;
  });
}

String ContactNameOf(const TStrings& Names, const TStringList& Numbers, const String& Number) {
  int i = FindNumberExact(Numbers, Number);
  // The index comes from the numbers list; the bound on Names gives "" when the names list is
  // shorter there, instead of reading past its end.
  return i >= 0 && i < Names.Count() ? Names.Strings(i) : String();
}
