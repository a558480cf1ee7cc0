// How much of what the phone link brings the program keeps. Any host on the
// network can send messages and contacts without end, each datagram up to
// 64 KB: the in-box, the out-box and the phone book are bounded by a count
// and by the text they hold, whichever comes first, so that memory stays
// flat under a flood. What goes past a bound is dropped and the main
// window's log says so.
#pragma once

#include <cstddef>
#include <vector>

#include "app/PhoneProtocol.h"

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

// One row of a message list: the bytes of its text, and whether it was
// read (read rows go first).
struct TKeptRow {
  size_t Bytes;
  bool Read;
};
// The rows to drop, in the order they go, so that the rows (newest first)
// keep within Limit: read rows from the oldest on, then the others from the
// oldest on; never the row Keep (the one just added or changed).
std::vector<int> RowsToDrop(const std::vector<TKeptRow>& Rows, TKeepLimit Limit, int Keep);

// How many of the new contacts, in order, a phone book of Count contacts
// holding Bytes of text takes within Limit; the rest are dropped.
size_t ContactsToTake(int Count, size_t Bytes, const std::vector<TPhoneContact>& New, TKeepLimit Limit);
