// What the bounds of the phone link cost the window thread per message: an
// SMS to the in-box and to the out-box, and a phone-book datagram, handed to
// the main window's dispatcher while the box (or the book) is empty, half
// full and full (so that each message past the bound drops the oldest
// entry, or the datagram's contacts, with a line in the log). Each figure
// is the median of 20 deliveries. What a message costs must not grow with
// what the list holds: the half-full and the full columns read alike. The
// step from the empty column is the platform list's once it scrolls: the
// last row is the platform's own list doing the in-box's rows alone.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/KeepLimits.h"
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

// The platform's own report list, shown at the in-box list's place and
// size with its columns and styles, doing by itself what a message does to
// the in-box's rows: inside one redraw bracket a row with its four texts
// goes in at the top, the last goes past the box's count, the selection
// moves to the new row; then the list is drawn. What it costs beside the
// in-box is the platform's part of the in-box's figures.
class TPlainList {
 public:
  TPlainList() {
    RECT r{};
    HWND box = frmSmsInBox->ListView1->Handle();
    GetWindowRect(box, &r);
    FParent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    FList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS |
                                LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                            0, 0, r.right - r.left, r.bottom - r.top, FParent, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    SendMessageW(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    TListColumns* columns = frmSmsInBox->ListView1->Columns();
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

 private:
  HWND FParent = nullptr;
  HWND FList = nullptr;
};

// The platform list's figures for messages of Body, as the in-box's.
void PlainFigures(const char* Name, const String& Body) {
  TPlainList list;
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
  EndProgramWindows();
  return 0;
}
