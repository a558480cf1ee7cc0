// How much of what the phone link brings the program keeps. Any host on the
// network can send messages and contacts without end, each datagram up to
// 64 KB: the in-box, the out-box and the phone book are bounded by a count
// and by the text they hold, whichever comes first, so that memory stays
// flat under a flood. What goes past a bound is dropped and the main
// window's log says so.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "app/PhoneProtocol.h"
#include "base/Lists.h"

// At most Count entries holding at most TextBytes of text (two bytes a
// character).
struct TKeepLimit {
  int Count;
  size_t TextBytes;
};
// The in-box and the out-box each: 2,000 messages or 32 MB of text.
constexpr TKeepLimit DefaultBoxLimit{2000, size_t(32) << 20};
// The phone book: 10,000 contacts or 4 MB of text.
constexpr TKeepLimit DefaultPhoneBookLimit{10000, size_t(4) << 20};

// The limits in force: the figures above unless a test has set others.
TKeepLimit BoxLimit();
TKeepLimit PhoneBookLimit();
void SetBoxLimit(TKeepLimit Limit);
void SetPhoneBookLimit(TKeepLimit Limit);

// The limit in words: "2000 messages or 32 MB of text".
String LimitText(TKeepLimit Limit, const String& Entries);

// The bytes a text takes, two a character.
size_t TextBytes(const String& Text);

// A message list as its bound sees it, newest row first: how many rows it
// has and the bytes of their text (running totals, so that nothing is
// counted anew for each message), and for one row whether it was read and
// the bytes of its text (asked only of rows that go).
struct TKeptRows {
  int Count;
  size_t Bytes;
  std::function<bool(int Row)> Read;
  std::function<size_t(int Row)> RowBytes;
};
// The rows to drop, in the order they go, so that the rows keep within
// Limit: read rows from the oldest on, then the others from the oldest on;
// never the row Keep (the one just added or changed).
std::vector<int> RowsToDrop(const TKeptRows& Rows, TKeepLimit Limit, int Keep);

// A string list that keeps the bytes of its strings as a running total,
// whichever way they come and go (the phone book's lists).
class TTextTallyList : public TStringList {
  VANTREL_CLASS(TTextTallyList)
 public:
  using TStringList::TStringList;
  VANTREL_LAST_ACT int AddObject(const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void InsertObject(int Index, const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void Delete(int Index) override;
  VANTREL_LAST_ACT void Clear() override;
  // The bytes of all its strings, two a character.
  size_t TextBytes() const { return FTextBytes; }

 protected:
  VANTREL_LAST_ACT void Put(int Index, const String& S) override;

 private:
  size_t FTextBytes = 0;
};

// Adds the new contacts, in order, to the phone book's two lists as far as
// Limit lets them in; the count of those dropped.
size_t TakeContacts(TTextTallyList* Names, TTextTallyList* Numbers, const std::vector<TPhoneContact>& New,
                    TKeepLimit Limit);

// How many of the new contacts, in order, a phone book of Count contacts
// holding Bytes of text takes within Limit; the rest are dropped.
size_t ContactsToTake(int Count, size_t Bytes, const std::vector<TPhoneContact>& New, TKeepLimit Limit);
