// What a long modal session keeps of what its handlers free: a modal dialog
// is open and a timer, ten thousand times, frees the list item, the bitmap
// and the glyph toolbar button that its last tick made and makes new ones.
// No loop's top below the dialog comes meanwhile; the dialog's own rounds
// give back what was made since the dialog's loop began. Read at the
// first tick and after 5,000 and 10,000: the freed objects whose memory is
// kept, the heap's bytes in use (counted by this program's operator new)
// and the GDI objects the library holds (gdi_count: wine's GetGuiResources
// answers none). Beside it, the platform's own way of the same work: a
// plain loop that inserts and deletes a row of a list-view window, makes,
// draws and deletes a bitmap, and makes and destroys a button window with
// a bitmap on it, with the GDI objects it made and has not yet deleted.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/GdiCount.h"
#include "base/Graphics.h"
#include "base/ListView.h"
#include "base/Units.h"
#include "bench/Measure.h"
#include "bench/ToolBarUnits.h"
#include "bench/freeing/CountingHeap.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"

namespace {

struct TReading {
  int Round = 0;
  size_t Kept = 0;       // freed objects whose memory is kept at the round's start
  size_t KeptInRound = 0;  // the most kept right after a round's frees, so far
  long long HeapKiB = 0;  // the heap in use
  long Gdi = 0;           // GDI objects held
};

void Print(const char* Way, const std::vector<TReading>& Readings, bool Kept) {
  std::printf("  %s\n", Way);
  for (const TReading& r : Readings) {
    if (Kept)
      std::printf("    after %5d rounds: kept objects %4zu (at most %zu within a round)   heap in use %6lld KiB   "
                  "GDI objects held %4ld\n",
                  r.Round, r.Kept, r.KeptInRound, r.HeapKiB, r.Gdi);
    else
      std::printf("    after %5d rounds:                       heap in use %6lld KiB   GDI objects held %4ld\n",
                  r.Round, r.HeapKiB, r.Gdi);
  }
}

bool IsReadingRound(int Round, int Rounds) { return Round == 0 || Round == Rounds / 2 || Round == Rounds; }

TBitmap* MakeBitmap(int Round) {
  auto* b = new TBitmap();
  b->SetSize(16, 16);
  b->Canvas()->Brush()->SetColor(Round % 2 ? clRed : clBlue);
  b->Canvas()->FillRect(TRect(0, 0, 16, 16));
  return b;
}

std::vector<TReading> ChurnUnderADialog(int Rounds, double& MsPerRound) {
  std::vector<TReading> readings;
  auto* dialog = new TForm(nullptr);
  dialog->SetBounds(80, 80, 420, 260);
  auto* list = new TListView(dialog);
  list->SetParent(dialog);
  list->SetBounds(0, 40, 400, 180);
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetCaption(L"Name");
  auto* bar = new TAdvToolBar(dialog);
  bar->SetParent(dialog);
  bar->SetBounds(0, 0, 400, 30);
  TListItem* item = nullptr;
  TBitmap* bitmap = nullptr;
  TAdvToolBarButton* button = nullptr;
  auto* timer = new TTimer(dialog);
  timer->SetInterval(1);
  int round = 0;
  double spent = 0;
  size_t keptInRound = 0;
  timer->SetOnTimer([&](TObject*) {
    if (IsReadingRound(round, Rounds))
      readings.push_back(TReading{round, dispatch_frames::KeptCount(), keptInRound, LiveHeapBytes() / 1024,
                                  gdi_count::Live()});
    if (round == Rounds) {
      timer->SetEnabled(false);
      dialog->SetModalResult(mrOk);
      return;
    }
    ++round;
    const double t0 = BenchSeconds();
    if (item) item->Delete();
    if (bitmap) bitmap->Free();
    if (button) button->Free();
    keptInRound = std::max(keptInRound, dispatch_frames::KeptCount());
    item = list->Items()->Add();
    item->SetCaption(L"Row " + std::to_wstring(round));
    bitmap = MakeBitmap(round);
    button = new TAdvToolBarButton(dialog);
    button->Glyph()->Assign(bitmap);
    button->SetAdvToolBar(bar);
    button->Repaint();
    spent += BenchSeconds() - t0;
  });
  dialog->ShowModal();
  MsPerRound = spent * 1000.0 / std::max(round, 1);
  if (bitmap) bitmap->Free();
  dialog->Free();
  Application->ProcessMessages();
  return readings;
}

// The same work the platform's way, in a plain loop: Held counts the GDI
// objects made and not yet deleted.
std::vector<TReading> PlainLoop(int Rounds, double& MsPerRound) {
  std::vector<TReading> readings;
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 80, 80, 420, 260, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 40, 400, 180, host,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 120;
  column.pszText = const_cast<wchar_t*>(L"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  long held = 0;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  HWND button = nullptr;
  double spent = 0;
  for (int round = 0;; ++round) {
    if (IsReadingRound(round, Rounds)) readings.push_back(TReading{round, 0, 0, LiveHeapBytes() / 1024, held});
    if (round == Rounds) break;
    const double t0 = BenchSeconds();
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) SendMessageW(list, LVM_DELETEITEM, 0, 0);
    if (button) DestroyWindow(button);
    if (bitmap) held -= DeleteObject(bitmap);
    std::wstring caption = L"Row " + std::to_wstring(round + 1);
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.pszText = caption.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    bitmap = CreateCompatibleBitmap(screen, 16, 16);
    held += bitmap != nullptr;
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(round % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_BITMAP, 0, 0, 24, 24, host, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    UpdateWindow(button);
    spent += BenchSeconds() - t0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  MsPerRound = spent * 1000.0 / std::max(Rounds, 1);
  if (button) DestroyWindow(button);
  if (bitmap) held -= DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  DestroyWindow(host);
  return readings;
}

bool Flat(const std::vector<TReading>& Readings) {
  return Readings.size() == 3 && Readings[1].Kept == Readings[2].Kept && Readings[1].Gdi == Readings[2].Gdi &&
         Readings[0].Gdi + 16 >= Readings[2].Gdi;
}

}  // namespace

int main(int argc, char** argv) {
  // "churn_bench ROUNDS" measures another number of rounds.
  if (!InitializeToolBarUnits()) return 3;
  const int rounds = argc == 2 ? std::max(2, atoi(argv[1])) : 10000;
  std::printf("A modal dialog open, a timer %d times frees and makes a list item, a bitmap and a glyph toolbar "
              "button\n",
              rounds);
  double oursMs = 0, plainMs = 0;
  const std::vector<TReading> ours = ChurnUnderADialog(rounds, oursMs);
  Print("the library (the program's way of releasing)", ours, true);
  std::printf("    %.3f ms a round\n", oursMs);
  const std::vector<TReading> plain = PlainLoop(rounds, plainMs);
  Print("a plain loop of the same work (platform)", plain, false);
  std::printf("    %.3f ms a round\n", plainMs);
  std::fflush(stdout);
  FinalizeUnits();
  return Flat(ours) ? 0 : 1;
}
