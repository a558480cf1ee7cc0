// What keeping freed objects until the loop's top costs the program's own
// work at its largest: the phone sends a phone book of 1,000,000 contacts
// (3,334 datagrams of 300; the book takes 10,000 and drops the rest), and
// 2,500 SMS fill the in-box past its 2,000 messages (each past the bound
// drops the oldest). Each datagram reaches the main window's dispatcher
// in a round of the application's loop, as a worker's synchronized call
// does in the program, so the loop's top after it gives back what its
// handling freed. Read: the peak of the heap in use (counted by this
// program's operator new, the same on any machine for the same build)
// and of the committed private memory (sampled after each datagram's
// handling, before the loop's top), and the time. Then one long handler
// (a message of the same loop) that makes and frees 2,000 bitmaps and
// 2,000 string lists, and reloads a list view's 200 rows 200 times: the
// freed objects kept when it returns, the heap's peak, and what the
// loop's top then gives back. Run against two builds, it tells what one
// costs beside the other.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/ContactSearch.h"
#include "base/Graphics.h"
#include "base/ListView.h"
#include "app/CommittedMemory.h"
#include "bench/display/ProgramBench.h"
#include "bench/freeing/CountingHeap.h"

namespace {

constexpr UINT kDeliverMessage = WM_APP + 41;

struct TPeak {
  long long HeapBytes = 0;
  double CommittedKiB = 0;
  double Ms = 0;
};

constexpr UINT kLongHandlerMessage = WM_APP + 42;

std::function<String(int)> gPacket;
TPeak* gPeak = nullptr;

// What the long handler left kept when it returned.
struct TLongHandler {
  size_t KeptAtReturn = 0;
  long long HeapPeakBytes = 0;
  long long HeapAtReturnBytes = 0;
  long long HeapAfterTopBytes = 0;
};
TLongHandler gLong;
TListView* gRows = nullptr;

// The long handler's work, run inside a window procedure of the library's
// (a boundary, as a message's handling is).
void LongHandler() {
  TDispatchBoundary handling;
  for (int i = 0; i < 2000; ++i) {
    auto* bitmap = new TBitmap();
    bitmap->SetSize(16, 16);
    bitmap->Canvas()->FillRect(TRect(0, 0, 16, 16));
    bitmap->Free();
    auto* list = new TStringList();
    list->Add(L"entry");
    list->Free();
  }
  for (int reload = 0; reload < 200; ++reload) {
    gRows->Items()->BeginUpdate();
    gRows->Items()->Clear();
    for (int r = 0; r < 200; ++r) gRows->Items()->Add()->SetCaption(L"row " + IntToStr(r));
    gRows->Items()->EndUpdate();
  }
  gLong.KeptAtReturn = dispatch_frames::KeptCount();
  gLong.HeapAtReturnBytes = LiveHeapBytes();
}

LRESULT CALLBACK DeliverProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == kLongHandlerMessage) {
    LongHandler();
    return 0;
  }
  if (Msg != kDeliverMessage) return DefWindowProcW(Window, Msg, WParam, LParam);
  String response;
  Form1->OvUDPS1GetPacketUDP(Form1->OvUDPS1, gPacket(static_cast<int>(WParam)), L"", L"10.77.0.1", L"43000",
                             response);
  // Sampled before the loop's top gives back what the handling freed.
  gPeak->CommittedKiB = std::max(gPeak->CommittedKiB, CommittedPrivateKiB(GetCurrentProcess()));
  return 0;
}

// Delivers Count datagrams, each in a round of the application's loop.
TPeak Run(HWND Window, int Count, std::function<String(int)> Packet) {
  TPeak peak;
  gPacket = std::move(Packet);
  gPeak = &peak;
  ResetPeakHeapBytes();
  const long long before = LiveHeapBytes();
  const double start = NowMs();
  for (int i = 0; i < Count; ++i) {
    PostMessageW(Window, kDeliverMessage, static_cast<WPARAM>(i), 0);
    // The posted message, and whatever its handling posted, each a round.
    for (int rounds = 0; rounds < 64; ++rounds) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
      Application->HandleMessage();
    }
  }
  peak.Ms = NowMs() - start;
  peak.HeapBytes = PeakHeapBytes() - before;
  return peak;
}

String Number(int I) { return L"+48600" + IntToStr(100000 + I % 900000); }

}  // namespace

int main() {
  if (!StartProgramWindows()) return 3;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DeliverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VantrelKeepBench";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  const int kContactDatagrams = 3334;  // 300 contacts each: 1,000,200
  const TPeak book = Run(window, kContactDatagrams, [](int I) {
    String packet = L"AT+CONTACT=";
    for (int c = 0; c < 300; ++c) packet += L"Contact " + IntToStr(I * 300 + c) + L";" + Number(I * 300 + c) + L"^";
    return packet;
  });
  const int contacts = ContactNames->Count();
  const String body = Repeat(L"lorem ipsum ", 100);
  const TPeak inbox = Run(window, 2500, [&](int I) { return L"AT+NEWSMS=" + Number(I) + L"~" + body; });
  const int messages = frmSmsInBox->ListView1->Items()->Count();
  gRows = new TListView(Form1);
  gRows->SetParent(Form1);
  gRows->SetViewStyle(TViewStyle::vsReport);
  gRows->Columns()->Add();
  ResetPeakHeapBytes();
  const long long beforeLong = LiveHeapBytes();
  PostMessageW(window, kLongHandlerMessage, 0, 0);
  Application->HandleMessage();
  gLong.HeapPeakBytes = PeakHeapBytes() - beforeLong;
  gLong.HeapAfterTopBytes = LiveHeapBytes() - beforeLong;
  gLong.HeapAtReturnBytes -= beforeLong;
  std::printf("Peak memory of the program's largest work, each datagram a round of the application's loop:\n");
  std::printf("  %-52s %14s %18s %10s\n", "", "heap peak KiB", "committed peak KiB", "time ms");
  std::printf("  %-52s %14.0f %18.0f %10.0f\n", "phone book of 1,000,200 contacts (3,334 datagrams)",
              static_cast<double>(book.HeapBytes) / 1024.0, book.CommittedKiB, book.Ms);
  std::printf("  %-52s %14.0f %18.0f %10.0f\n", "in-box, 2,500 SMS of 100 characters",
              static_cast<double>(inbox.HeapBytes) / 1024.0, inbox.CommittedKiB, inbox.Ms);
  std::printf("  kept: %d contacts, %d messages\n", contacts, messages);
  std::printf("One long handler: 2,000 bitmaps and 2,000 string lists made and freed, a list's 200 rows "
              "reloaded 200 times:\n");
  std::printf("  freed objects kept at its return %zu; heap above its start: peak %.0f KiB, at its return %.0f KiB, "
              "after the loop's top %.0f KiB\n",
              gLong.KeptAtReturn, static_cast<double>(gLong.HeapPeakBytes) / 1024.0,
              static_cast<double>(gLong.HeapAtReturnBytes) / 1024.0,
              static_cast<double>(gLong.HeapAfterTopBytes) / 1024.0);
  DestroyWindow(window);
  EndProgramWindows();
  return 0;
}
