// What the bounds of the phone link cost the window thread per message: an
// SMS to the in-box and to the out-box, and a phone-book datagram, handed to
// the main window's dispatcher while the box (or the book) is empty, half
// full and full (so that each message past the bound drops the oldest
// entry, or the datagram's contacts, with a line in the log). Each figure
// is the median of 20 deliveries. What a message costs must not grow with
// what the list holds: the empty and the half-full columns read alike, and
// the full one adds only what a drop itself costs.
#include <cstdio>
#include <functional>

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
  EndProgramWindows();
  return 0;
}
