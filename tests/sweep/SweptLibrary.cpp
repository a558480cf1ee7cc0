#include "tests/sweep/SweptLibrary.h"

#include <thread>

#include "base/Object.h"

void TSwept::PokeAndGoOn() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: GoesOn
  ++Count;
}

void TSwept::PokeLast() {
  ++Count;
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: EndsThere
}

namespace {
int gRuns = 0;

// Touches the control: code of its own, called last.
__attribute__((noinline)) void TouchLater(TSwept* Control) { ++Control->Count; }
}  // namespace

void TSwept::Run(const std::function<void()>& Step) {
  Step();
  ++gRuns;
}

void TSwept::PokeThenWorker() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Worker
  int seen = 0;
  std::thread worker([this, &seen] { seen = Count; });
  worker.join();
  (void)seen;
}

__attribute__((noinline)) void TSwept::Inner() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Deep
}

__attribute__((noinline)) void TSwept::Middle() {
  Inner();
  asm volatile("");  // not a call in tail position: the frame stays
}

void TSwept::OuterGoesOn() {
  Middle();
  ++Count;
}

void TSwept::OuterEnds() {
  ++Count;
  Middle();
  asm volatile("");
}

void TSwept::PokeWatchingPartner() {
  TFreeWatch partner(Partner);
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Shared
  if (partner.Freed()) return;
  ++Count;
}

namespace {
// Puts Busy back on every way out, whether or not the control lives.
struct TBusy {
  TSwept* Control;
  explicit TBusy(TSwept* C) : Control(C) { Control->Busy = true; }
  ~TBusy() { Control->Busy = false; }
};
}  // namespace

void TSwept::PokeInFrameWithCleanUp() {
  InDispatchFrame(this, [this] {
    TBusy busy(this);
    if (OnPoke) OnPoke(this);  // sweep place: InFrame
  });
}

void TSwept::PokeThenTouch() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: Tail
  TouchLater(this);
}

void TSweptThing::PokeAndGoOn() {
  if (OnPoke) OnPoke.AsLastAct(this);  // sweep place: OwnThing
  ++Count;
}
