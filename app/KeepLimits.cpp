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
  if (Limit.TextBytes >= (size_t(1) << 20) && Limit.TextBytes % (size_t(1) << 20) == 0)
    return text + IntToStr(static_cast<int64_t>(Limit.TextBytes >> 20)) + L" MB of text";
  return text + IntToStr(static_cast<int64_t>(Limit.TextBytes >> 10)) + L" KB of text";
}

size_t TextBytes(const String& Text) { return Text.size() * sizeof(wchar_t); }

std::vector<int> RowsToDrop(const std::vector<TKeptRow>& Rows, TKeepLimit Limit, int Keep) {
  size_t bytes = 0;
  for (const TKeptRow& r : Rows) bytes += r.Bytes;
  int count = static_cast<int>(Rows.size());
  std::vector<int> drop;
  auto over = [&] { return count > Limit.Count || bytes > Limit.TextBytes; };
  for (bool read : {true, false})
    for (int i = static_cast<int>(Rows.size()) - 1; i >= 0 && over(); --i) {
      if (i == Keep || Rows[i].Read != read) continue;
      drop.push_back(i);
      --count;
      bytes -= Rows[i].Bytes;
    }
  return drop;
}

size_t ContactsToTake(int Count, size_t Bytes, const std::vector<TPhoneContact>& New, TKeepLimit Limit) {
  size_t taken = 0;
  for (const TPhoneContact& c : New) {
    size_t more = TextBytes(c.Name) + TextBytes(c.Number);
    if (Count >= Limit.Count || Bytes + more > Limit.TextBytes) break;
    ++Count;
    Bytes += more;
    ++taken;
  }
  return taken;
}
