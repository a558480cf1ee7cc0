// What the program's deferred release costs: a thousand controls with
// windows freed in one handler (a timer's tick run by the application's
// loop), their memory kept until the loop's top, beside releasing each at
// once, the platform's own way (a window's memory goes with DestroyWindow;
// the test programs release so too). Measured in one run, alternating:
// the time of the frees in the handler, the time of the release at the
// loop's top, and the memory kept meanwhile: the heap's bytes that the
// freed controls still hold (counted by this program's operator new), and
// what the process's committed private memory grows by when the same
// handler then makes as many controls anew (a page built again), which
// cannot reuse memory that is kept.
#include <windows.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/CommittedMemory.h"
#include "base/Button.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/StdCtrls.h"
#include "base/Units.h"
#include "bench/Measure.h"
#include "bench/freeing/CountingHeap.h"

namespace {

double NowMs() { return BenchSeconds() * 1000.0; }

double PrivateKiB() { return CommittedPrivateKiB(GetCurrentProcess()); }

enum class TKind { Buttons, Mix };

TControl* MakeControl(TKind Kind, int Index, TForm* Form) {
  TControl* c = nullptr;
  switch (Kind == TKind::Buttons ? 0 : Index % 4) {
    case 0: {
      auto* b = new TButton(Form);
      b->SetCaption(L"Button " + std::to_wstring(Index));
      c = b;
      break;
    }
    case 1: {
      auto* e = new TEdit(Form);
      e->SetText(L"Edit " + std::to_wstring(Index));
      c = e;
      break;
    }
    case 2: {
      auto* x = new TCheckBox(Form);
      x->SetCaption(L"Check " + std::to_wstring(Index));
      c = x;
      break;
    }
    default: {
      auto* p = new TPanel(Form);
      p->SetCaption(L"Panel " + std::to_wstring(Index));
      c = p;
      break;
    }
  }
  c->SetParent(Form);
  c->SetBounds((Index % 40) * 24, (Index / 40) * 24, 22, 22);
  return c;
}

struct TRound {
  double FreeMs = 0, ReleaseMs = 0, KeptKiB = 0, GrownPrivateKiB = 0;
};

// One round: Count controls with their windows on a shown form, freed in
// one timer tick; the application's loop turns until the tick has run.
TRound FreeInOneHandler(TKind Kind, int Count, bool AtOnce) {
  event_calls::gReleaseAtOnce = AtOnce;
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 700);
  std::vector<TControl*> controls;
  for (int i = 0; i < Count; ++i) controls.push_back(MakeControl(Kind, i, form));
  form->Show();
  for (TControl* c : controls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
  Application->ProcessMessages();

  TRound round;
  bool ran = false;
  double handlerEnd = 0;
  long long liveInHandler = 0;
  auto* timer = new TTimer(form);
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) {
    if (ran) return;
    ran = true;
    timer->SetEnabled(false);
    const double privateBefore = PrivateKiB();
    double t0 = NowMs();
    for (TControl* c : controls) c->Free();
    round.FreeMs = NowMs() - t0;
    for (int i = 0; i < Count; ++i)
      if (auto* w = dynamic_cast<TWinControl*>(MakeControl(Kind, i, form))) w->HandleNeeded();
    round.GrownPrivateKiB = PrivateKiB() - privateBefore;
    liveInHandler = LiveHeapBytes();
    handlerEnd = NowMs();
  });
  // The rounds of the application's loop: the one that ran the tick
  // releases what it kept at its end.
  for (int i = 0; !ran && i < 100000; ++i) Application->HandleMessage();
  round.ReleaseMs = NowMs() - handlerEnd;
  round.KeptKiB = static_cast<double>(liveInHandler - LiveHeapBytes()) / 1024.0;
  form->Free();
  Application->ProcessMessages();
  event_calls::gReleaseAtOnce = false;
  return round;
}

void Compare(const char* Name, TKind Kind, int Count, int Runs) {
  std::vector<double> freeMs[2], releaseMs[2], kept[2], grown[2];
  // Alternating, so that a slow moment of the machine falls on both.
  for (int i = 0; i < Runs; ++i)
    for (int atOnce = 0; atOnce < 2; ++atOnce) {
      TRound r = FreeInOneHandler(Kind, Count, atOnce != 0);
      freeMs[atOnce].push_back(r.FreeMs);
      releaseMs[atOnce].push_back(r.ReleaseMs);
      kept[atOnce].push_back(r.KeptKiB);
      grown[atOnce].push_back(r.GrownPrivateKiB);
    }
  std::printf("%s\n", Name);
  const char* ways[2] = {"deferred (the program)", "at once (the platform's way)"};
  for (int w = 0; w < 2; ++w)
    std::printf("  %-30s frees %7.1f ms   release at the loop's top %6.1f ms   heap kept until then %6.0f KiB   "
                "private memory grown by freeing and making anew %6.0f KiB\n",
                ways[w], BenchMedian(freeMs[w]), BenchMedian(releaseMs[w]), BenchMedian(kept[w]),
                BenchMedian(grown[w]));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // "freeing_bench COUNT RUNS" measures one size only.
  if (!InitializeUnits(BaseUnits())) return 3;
  const int count = argc == 3 ? std::max(1, atoi(argv[1])) : 1000;
  const int runs = argc == 3 ? std::max(1, atoi(argv[2])) : 5;
  std::printf("Freeing %d controls with windows in one handler, median of %d alternating rounds\n", count, runs);
  Compare("buttons", TKind::Buttons, count, runs);
  Compare("a mix: buttons, edits, check boxes, panels", TKind::Mix, count, runs);
  FinalizeUnits();
  return 0;
}
