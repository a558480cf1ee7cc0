#include "tests/sweep/SweptLibrary.h"

#include <thread>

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
}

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
