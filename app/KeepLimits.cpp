/*
 * Holds the limits in force and applies them. RowsToDrop chooses which message rows go.
 * ContactsToTake and TakeContacts admit phone-book entries. TTextTallyList keeps a running byte
 * total, which TakeContacts reads through TextBytes() instead of counting again. Each of the
 * list's overrides calls the base method first and updates the tally only if the list outlived
 * that call's notices.
 */
#include "app/KeepLimits.h"

#include "base/SysUtils.h"

namespace {
TKeepLimit gBoxLimit = DefaultBoxLimit;
TKeepLimit gPhoneBookLimit = DefaultPhoneBookLimit;
}  // namespace

TKeepLimit BoxLimit() { return gBoxLimit; }
TKeepLimit PhoneBookLimit() { return gPhoneBookLimit; }
void SetBoxLimit(TKeepLimit Limit) { gBoxLimit = Limit; }
void SetPhoneBookLimit(TKeepLimit Limit) { gPhoneBookLimit = Limit; }

String LimitText(TKeepLimit Limit, const String& Entries) {
  String text = IntToStr(Limit.Count) + L" " + Entries + L" or ";
  // MB is used only for whole megabytes: 33554432 bytes reads "32 MB", but 1572864 reads "1536
  // KB", and 1500 bytes rounds down to "1 KB".
  if (Limit.TextBytes >= (size_t(1) << 20) && Limit.TextBytes % (size_t(1) << 20) == 0)
    return text + IntToStr(static_cast<int64_t>(Limit.TextBytes >> 20)) + L" MB of text";
  return text + IntToStr(static_cast<int64_t>(Limit.TextBytes >> 10)) + L" KB of text";
}

size_t TextBytes(const String& Text) { return Text.size() * sizeof(wchar_t); }

std::vector<int> RowsToDrop(const TKeptRows& Rows, TKeepLimit Limit, int Keep) {
  size_t bytes = Rows.Bytes;
  int count = Rows.Count;
  std::vector<int> drop;
  // Both counters fall as rows are chosen, so each scan stops as soon as the list fits both
  // bounds.
  auto over = [&] { return count > Limit.Count || bytes > Limit.TextBytes; };
  // Example with Limit.Count 2, four rows read as [no, yes, no, yes] and Keep 0: the read pass
  // drops 3 (count 3), skips 2, drops 1 (count 2), then stops, giving {3, 1}.
  for (bool read : {true, false})
    for (int i = Rows.Count - 1; i >= 0 && over(); --i) {
      if (i == Keep || Rows.Read(i) != read) continue;
      drop.push_back(i);
      --count;
      size_t b = Rows.RowBytes(i);
      // Clamped at zero so that a row larger than the remaining total cannot wrap the unsigned
      // byte count.
      bytes = b < bytes ? bytes - b : 0;
    }
  return drop;
}

// The list's notices may free it (a handler of its owner's): the tally is
// kept only while the list lives.

int TTextTallyList::AddObject(const String& S, TObject* AObject) {
  // The watch is taken before the base call, whose notices may free the list; a failed add (i < 0)
  // adds no bytes.
  TLifeWatch life(LifeMarks());
  int i = TStringList::AddObject(S, AObject);
  if (!life.Gone() && i >= 0) FTextBytes += ::TextBytes(S);
  return i;
}

void TTextTallyList::InsertObject(int Index, const String& S, TObject* AObject) {
  TLifeWatch life(LifeMarks());
  // A rise in Count, not a return value, is what shows that the insert took place.
  const int before = Count();
  TStringList::InsertObject(Index, S, AObject);
  if (!life.Gone() && Count() > before) FTextBytes += ::TextBytes(S);
}

void TTextTallyList::Delete(int Index) {
  // The bytes are measured before the delete, while the string is still in the list.
  size_t gone = ::TextBytes(Get(Index));
  TLifeWatch life(LifeMarks());
  const int before = Count();
  TStringList::Delete(Index);
  if (!life.Gone() && Count() < before) FTextBytes -= gone;
}

void TTextTallyList::Clear() {
  TLifeWatch life(LifeMarks());
  TStringList::Clear();
  if (!life.Gone()) FTextBytes = 0;
}

void TTextTallyList::Put(int Index, const String& S) {
  size_t gone = ::TextBytes(Get(Index));
  TLifeWatch life(LifeMarks());
  TStringList::Put(Index, S);
  // The net change is applied: for "abc" (6 bytes) replaced by "abcde" (10 bytes), the total rises
  // by 4.
  if (!life.Gone()) FTextBytes = FTextBytes - gone + ::TextBytes(S);
}

size_t TakeContacts(TTextTallyList* Names, TTextTallyList* Numbers, const std::vector<TPhoneContact>& New,
                    TKeepLimit Limit) {
  // The combined bytes of both lists are checked against the limit, together with the count of
  // names alone.
  size_t take = ContactsToTake(Names->Count(), Names->TextBytes() + Numbers->TextBytes(), New, Limit);
  // The lists' notices may free them: the taking ends there.
  TLifeWatch names(Names->LifeMarks()), numbers(Numbers->LifeMarks());
  for (size_t i = 0; i < take; ++i) {
    // Each name goes in before its number at the same index, and both lists are checked after each
    // add.
    Names->Add(New[i].Name);
    if (names.Gone() || numbers.Gone()) break;
    Numbers->Add(New[i].Number);
    if (names.Gone() || numbers.Gone()) break;
  }
  return New.size() - take;
}

size_t ContactsToTake(int Count, size_t Bytes, const std::vector<TPhoneContact>& New, TKeepLimit Limit) {
  size_t taken = 0;
  for (const TPhoneContact& c : New) {
    size_t more = TextBytes(c.Name) + TextBytes(c.Number);
    // The first contact that does not fit ends the taking instead of being skipped, so what is
    // taken is always a leading run of New: with Limit.Count 10 and Count 9, exactly one is taken.
    if (Count >= Limit.Count || Bytes + more > Limit.TextBytes) break;
    ++Count;
    Bytes += more;
    ++taken;
  }
  return taken;
}
