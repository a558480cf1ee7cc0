// What the bounds of the phone link cost the window thread per message: an
// SMS to the in-box and to the out-box, and a phone-book datagram, handed to
// the main window's dispatcher while the box (or the book) is empty, half
// full and full (so that each message past the bound drops the oldest
// entry, or the datagram's contacts, with a line in the log). Each figure
// is the median of 20 deliveries. What a message costs must not grow with
// what the list holds: the half-full and the full columns read alike. The
// step from the empty column is the platform list's once it scrolls: the
// last row is the platform's own list doing the in-box's rows alone.
// Then what finds a message's row and a sender's name: a status and a
// delivery datagram for the out-box's oldest message, the box holding that
// message alone and full, and a status for no message in the box, taking
// turns with the platform's own list doing the same to the same rows; and
// the name of an SMS's sender looked up in an empty and a full phone book,
// taking turns with the platform's own comparison over a plain array of
// the same numbers. In microseconds: these must not grow with what the
// box or the book holds beyond what the platform's way does.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>

#include "app/ContactSearch.h"
#include "app/KeepLimits.h"
#include "app/OutBoxStatus.h"
#include "bench/TakeTurns.h"
#include "bench/display/ProgramBench.h"

namespace {

const int kTimed = 20;

// One kind of message and the list it fills.
struct TKind {
  const char* Name;
  std::function<String(int I)> Packet;  // the I-th datagram
  std::function<int()> Count;           // entries of the list it fills
  std::function<void()> Empty;          // empties the list
};

double Timed(const TKind& K, int& Next) {
  std::vector<double> ms;
  for (int i = 0; i < kTimed; ++i) ms.push_back(Deliver(K.Packet(Next++)));
  return Median(ms);
}

// Fills the list until it is full, that is until a delivery leaves its
// count where it was (the oldest entry, or the whole datagram, was
// dropped); the time of each delivery, in order.
std::vector<double> Fill(const TKind& K, int& Next) {
  std::vector<double> ms;
  for (int i = 0; i < 20000; ++i) {
    int before = K.Count();
    ms.push_back(Deliver(K.Packet(Next++)));
    if (K.Count() <= before) break;
  }
  return ms;
}

String Number(int I) { return L"+48600" + IntToStr(100000 + I % 900000); }

// The platform's own report list, shown at a box list's place and size
// with its columns and styles, doing by itself what a message does to the
// box's rows: inside one redraw bracket a row with its four texts goes in
// at the top, the last goes past the box's count, the selection moves to
// the new row; then the list is drawn. What it costs beside the in-box is
// the platform's part of the in-box's figures. For the out-box's rows it
// finds a row by its number and id and sets its status or its report.
class TPlainList {
 public:
  explicit TPlainList(TAdvListView* Box) {
    RECT r{};
    HWND box = Box->Handle();
    GetWindowRect(box, &r);
    FParent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    FList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS |
                                LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                            0, 0, r.right - r.left, r.bottom - r.top, FParent, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    TListColumns* columns = Box->Columns();
    for (int c = 0; c < columns->Count(); ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_WIDTH;
      col.cx = columns->Items(c)->Width();
      SendMessageW(FList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    Pump();
  }
  ~TPlainList() { DestroyWindow(FParent); }
  int Count() const { return static_cast<int>(SendMessageW(FList, LVM_GETITEMCOUNT, 0, 0)); }
  void Clear() {
    SendMessageW(FList, LVM_DELETEALLITEMS, 0, 0);
    Pump();
  }
  // One message's rows; the time it took, the drawing included, in ms.
  double Message(const String& Number, const String& Body, int Limit) {
    double start = NowMs();
    SendMessageW(FList, WM_SETREDRAW, FALSE, 0);
    String texts[] = {L"", Number, L"", Body};
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.pszText = texts[0].data();
    int at = static_cast<int>(SendMessageW(FList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    for (int c = 1; c < 4; ++c) {
      LVITEMW sub{};
      sub.iSubItem = c;
      sub.pszText = texts[c].data();
      SendMessageW(FList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    }
    int n = Count();
    if (n > Limit) SendMessageW(FList, LVM_DELETEITEM, static_cast<WPARAM>(n - 1), 0);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    if (n > 1) SendMessageW(FList, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(FList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(FList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FList, nullptr, TRUE);
    Pump();
    return NowMs() - start;
  }

  // A row of these texts (caption first) at the top, not drawn yet.
  void Put(const std::vector<String>& Texts) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    String caption = Texts[0];
    it.pszText = caption.data();
    int at = static_cast<int>(SendMessageW(FList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    for (size_t c = 1; c < Texts.size(); ++c) SetText(at, static_cast<int>(c), Texts[c]);
  }
  // Scrolls Row into sight.
  void Show(int Row) {
    SendMessageW(FList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Row), FALSE);
    Pump();
  }
  // Rows put in between are drawn once, at the end.
  void BeginFill() { SendMessageW(FList, WM_SETREDRAW, FALSE, 0); }
  void EndFill() {
    SendMessageW(FList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FList, nullptr, TRUE);
    Pump();
  }

  // An out-box status (Report false) or delivery report (true), the
  // platform's way: the newest row whose number and id are the datagram's,
  // read from the list into a buffer row by row, gets its counts, texts
  // and image; then the list is drawn. The time it took, in ms.
  double OutBoxNews(const String& Number, const String& Id, bool Report) {
    double start = NowMs();
    int n = Count(), row = -1;
    for (int i = 0; i < n && row < 0; ++i)
      if (TextIs(i, 1 + obNumber, Number) && TextIs(i, 1 + obId, Id)) row = i;
    if (row >= 0) {
      String count = IntToStr(++FNews);
      if (Report) {
        SetText(row, 1 + obRpCnt, count);
        SetText(row, 1 + obDelivered, count);
        LVITEMW it{};
        it.mask = LVIF_IMAGE;
        it.iItem = row;
        it.iImage = 1;
        SendMessageW(FList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      } else {
        SetText(row, 1 + obStCnt, count);
        SetText(row, 1 + obStatus, count);
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(11);
        SendMessageW(FList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
      }
    }
    Pump();
    return NowMs() - start;
  }

 private:
  void SetText(int Row, int Column, const String& Text) {
    String text = Text;
    LVITEMW sub{};
    sub.iSubItem = Column;
    sub.pszText = text.data();
    SendMessageW(FList, LVM_SETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&sub));
  }
  bool TextIs(int Row, int Column, const String& Text) {
    wchar_t buf[256];
    LVITEMW it{};
    it.iSubItem = Column;
    it.pszText = buf;
    it.cchTextMax = 256;
    SendMessageW(FList, LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&it));
    return Text == buf;
  }

  HWND FParent = nullptr;
  HWND FList = nullptr;
  int FNews = 0;
};

// The platform list's figures for messages of Body, as the in-box's.
void PlainFigures(const char* Name, const String& Body) {
  TPlainList list(frmSmsInBox->ListView1);
  const int limit = static_cast<int>(DefaultBoxLimit.Count);
  int next = 0;
  std::vector<double> empty, half, full;
  for (int i = 0; i < kTimed; ++i) {
    list.Clear();
    empty.push_back(list.Message(Number(next++), Body, limit));
  }
  list.Clear();
  while (list.Count() < limit) {
    double ms = list.Message(Number(next++), Body, limit);
    if (std::abs(list.Count() - limit / 2) <= kTimed / 2 && half.size() < kTimed) half.push_back(ms);
  }
  for (int i = 0; i < kTimed; ++i) full.push_back(list.Message(Number(next++), Body, limit));
  std::printf("  %-38s %8.2f %8.2f %8.2f   %d entries\n", Name, Median(empty), Median(half), Median(full),
              list.Count());
  std::fflush(stdout);
}

// The out-box's texts of a message the phone accepted: caption first, then
// the sub-items as the box starts them.
std::vector<String> OutBoxRow(int I) {
  return {L"", L"1", Number(I), L"", L"text", L"", L"0", IntToStr(I), L"", L"0", L"0"};
}

// Ours and the platform's way in turns (bench/TakeTurns.h): 15 batches of
// 10 runs each.
TTurnTimes Turns(const std::function<void()>& Box, const std::function<void()>& Plain) {
  return TakeTurns(Box, Plain, 10, 15);
}

// A ratio of runs below a microsecond tells the cost of a call, not of
// the work: it shows as "-".
std::string RatioText(const TTurnTimes& T) {
  if (T.Ours < 1 || T.Platform < 1) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", T.Ratio);
  return text;
}

void TurnsLine(const char* Name, const TTurnTimes (&T)[2], const String& Full) {
  std::printf("  %-40s %8.1f %8.1f %9.1f %8.1f %8s %6s   %s\n", Name, T[0].Ours, T[1].Ours, T[0].Platform, T[1].Platform,
              RatioText(T[0]).c_str(), RatioText(T[1]).c_str(), WideToAnsi(Full).c_str());
  std::fflush(stdout);
}

// Status and delivery datagrams for the out-box's oldest message (the
// message 0), with that message alone in the box and with the box full:
// every row above it is looked at before it is found; and a status for a
// message the box does not hold, which looks at every row and changes
// nothing. The platform's list holds the same rows.
void OutBoxNewsFigures() {
  const int limit = static_cast<int>(DefaultBoxLimit.Count);
  TListItems* rows = frmSMSOutBox->ListView1->Items();
  TPlainList plain(frmSMSOutBox->ListView1);
  TTurnTimes status[2], report[2], none[2];
  for (int full = 0; full < 2; ++full) {
    const int n = full ? limit : 1;
    frmSMSOutBox->ClearClick(nullptr);
    plain.Clear();
    rows->BeginUpdate();
    plain.BeginFill();
    for (int i = 0; i < n; ++i) {
      frmSMSOutBox->AddSMS(Number(i), L"text", IntToStr(i), L"1");
      plain.Put(OutBoxRow(i));
    }
    plain.EndFill();
    // No row selected: the status labels, which follow the selected row,
    // stay as they are, the box empty or full.
    frmSMSOutBox->ListView1->SetItemIndex(-1);
    rows->EndUpdate();
    // The oldest message in sight in both lists, as the only one is when
    // the box holds nothing else: each of its datagrams draws its row.
    rows->Item(n - 1)->MakeVisible(false);
    plain.Show(n - 1);
    Pump();
    const String number = Number(0), id = L"0", other = Number(limit + 1);
    status[full] = Turns([&] { Deliver(L"AT+SMS_SEND_STATUS=" + number + L"," + id + L",1,"); },
                             [&] { plain.OutBoxNews(number, id, false); });
    report[full] = Turns([&] { Deliver(L"AT+SMS_DELIVERED_OK=" + number + L"," + id); },
                             [&] { plain.OutBoxNews(number, id, true); });
    none[full] = Turns([&] { Deliver(L"AT+SMS_SEND_STATUS=" + other + L"," + id + L",1,"); },
                           [&] { plain.OutBoxNews(other, id, false); });
  }
  const String full = IntToStr(rows->Count()) + L" rows";
  frmSMSOutBox->ClearClick(nullptr);
  TurnsLine("out-box, status of the oldest message", status, full);
  TurnsLine("out-box, delivery of the oldest message", report, full);
  TurnsLine("out-box, status of no message in it", none, full);
}

// The platform's own comparison without regard to case over a plain array
// of the phone book's numbers, in place, with the same second try for a
// number with "+" and a country code: the index of the first match, or -1.
int PlainNameLookup(const std::vector<String>& Numbers, const String& Sender) {
  auto find = [&](const wchar_t* Text, int Size) {
    if (Size <= 0) return -1;
    for (size_t i = 0; i < Numbers.size(); ++i)
      if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Numbers[i].data(), static_cast<int>(Numbers[i].size()),
                         Text, Size) == CSTR_EQUAL)
        return static_cast<int>(i);
    return -1;
  };
  int i = find(Sender.data(), static_cast<int>(Sender.size()));
  if (i < 0 && !Sender.empty() && Sender[0] == L'+') i = find(Sender.data() + 3, static_cast<int>(Sender.size()) - 3);
  return i;
}

// The name of an SMS's sender whose number is in no contact, so that both
// tries look at every number: the phone book empty, and full of contacts
// with short names (the count bound comes first).
void NameLookupFigures() {
  const String sender = L"+48700123456";
  TTurnTimes turns[2];
  volatile size_t sink = 0;
  for (int full = 0; full < 2; ++full) {
    Deliver(L"AT+NEW_CONTACTS");
    for (int d = 0; full && d < 100; ++d) {
      int before = ContactNames->Count();
      String packet = L"AT+CONTACT=";
      for (int c = 0; c < 500; ++c) packet += L"Contact " + IntToStr(d * 500 + c) + L";" + Number(d * 500 + c) + L"^";
      Deliver(packet);
      if (ContactNames->Count() == before) break;
    }
    std::vector<String> numbers;
    for (int i = 0; i < ContactNumbers->Count(); ++i) numbers.push_back(ContactNumbers->Strings(i));
    turns[full] = Turns([&] { sink = sink + ContactNameOf(*ContactNames, *ContactNumbers, sender).size(); },
                            [&] { sink = sink + static_cast<size_t>(PlainNameLookup(numbers, sender) + 1); });
  }
  TurnsLine("SMS sender's name, number in no contact", turns, IntToStr(ContactNames->Count()) + L" contacts");
  Deliver(L"AT+NEW_CONTACTS");
}

}  // namespace

int main() {
  if (!StartProgramWindows()) return 3;
  const size_t kLong = 60000;  // about a datagram's worth of characters
  const size_t kShort = 100;
  const String longText = Repeat(L"lorem ipsum ", kLong), shortText = Repeat(L"lorem ipsum ", kShort);
  // Contacts with long names, 300 to a datagram: the book's 4 MB come
  // before its 10,000 contacts.
  auto contacts = [](int I) {
    String packet = L"AT+CONTACT=";
    for (int c = 0; c < 300; ++c)
      packet += L"Contact " + IntToStr(I) + L"-" + IntToStr(c) + Repeat(L" name", 190) + L";" + Number(c) + L"^";
    return packet;
  };
  TListItems* in = frmSmsInBox->ListView1->Items();
  TListItems* out = frmSMSOutBox->ListView1->Items();
  auto inbox = [&](const char* Name, const String& Text) {
    return TKind{Name, [&, Text](int I) { return L"AT+NEWSMS=" + Number(I) + L"~" + Text; },
                 [in] { return in->Count(); }, [] { frmSmsInBox->ClearClick(nullptr); }};
  };
  auto outbox = [&](const char* Name, const String& Text) {
    return TKind{Name,
                 [&, Text](int I) { return L"AT+SMS_SEND_OK=" + Number(I) + L"~" + IntToStr(I) + L"~1~" + Text; },
                 [out] { return out->Count(); }, [] { frmSMSOutBox->ClearClick(nullptr); }};
  };
  TKind kinds[] = {
      inbox("in-box, SMS of 60,000 characters", longText),
      inbox("in-box, SMS of 100 characters", shortText),
      outbox("out-box, SMS of 60,000 characters", longText),
      outbox("out-box, SMS of 100 characters", shortText),
      {"phone book, 300 contacts a datagram", contacts, [] { return ContactNames->Count(); },
       [] { Deliver(L"AT+NEW_CONTACTS"); }},
  };
  std::printf("One message to the dispatcher, the list empty, half full and full (median of %d, ms):\n", kTimed);
  std::printf("  %-38s %8s %8s %8s   %s\n", "", "empty", "half", "full", "full at");
  for (const TKind& k : kinds) {
    int next = 0;
    std::vector<double> empty;
    for (int i = 0; i < kTimed; ++i) {
      k.Empty();
      empty.push_back(Deliver(k.Packet(next++)));
    }
    k.Empty();
    std::vector<double> fill = Fill(k, next);
    size_t middle = fill.size() / 2, from = middle > kTimed / 2 ? middle - kTimed / 2 : 0;
    std::vector<double> half(fill.begin() + static_cast<ptrdiff_t>(from),
                             fill.begin() + static_cast<ptrdiff_t>(std::min(fill.size(), from + kTimed)));
    double full = Timed(k, next);
    std::printf("  %-38s %8.2f %8.2f %8.2f   %d entries\n", k.Name, Median(empty), Median(half), full, k.Count());
    std::fflush(stdout);
    k.Empty();
  }
  std::printf("The platform's list alone, the same rows (median of %d, ms):\n", kTimed);
  PlainFigures("list, SMS of 100 characters", shortText);
  std::printf("Finding a message's row and a sender's name, the box (the phone book) empty and full, beside the\n"
              "platform's own way (us a datagram or a lookup, medians of 15 batches of 10 taking turns):\n");
  std::printf("  %-40s %17s %18s %15s   %s\n", "", "Vantrel", "platform", "ratio", "");
  std::printf("  %-40s %8s %8s %9s %8s %8s %6s   %s\n", "", "empty", "full", "empty", "full", "empty", "full",
              "full at");
  OutBoxNewsFigures();
  NameLookupFigures();
  EndProgramWindows();
  return 0;
}
