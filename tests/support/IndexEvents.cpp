/*
 * Keeps the libraries' tables in a fixed array that Register fills at the program's start. Both
 * queries scan every registered table: one for the entries whose event lies at a given address in
 * an object, sorted by argument position, the other for the deepest describer that claims an item.
 */
#include "tests/support/IndexEvents.h"

#include <algorithm>

namespace index_events {
namespace {

// The libraries' parts: a program links a few dozen libraries at most.
constexpr std::size_t kTables = 64;
constinit const TTable* gTables[kTables] = {};
constinit std::size_t gTableCount = 0;

}  // namespace

void Register(const TTable* Table) noexcept {
  // A table past the 64th is dropped without notice.
  if (gTableCount < kTables) gTables[gTableCount++] = Table;
}

std::size_t EntriesOf(TObject* Object, const void* Event, const TEntry** Out, std::size_t Max) noexcept {
  std::size_t n = 0;
  for (std::size_t t = 0; t < gTableCount; ++t)
    for (std::size_t e = 0; e < gTables[t]->EntryCount; ++e) {
      const TEntry& entry = gTables[t]->Entries[e];
      // Matches past Max are not stored, so the count returned never exceeds Max.
      if (n < Max && entry.Member(Object) == Event) Out[n++] = &entry;
    }
  std::sort(Out, Out + n, [](const TEntry* A, const TEntry* B) { return A->Argument < B->Argument; });
  return n;
}

bool Describe(TObject* Item, TFields& Out) {
  const TDescriber* best = nullptr;
  for (std::size_t t = 0; t < gTableCount; ++t)
    for (std::size_t d = 0; d < gTables[t]->DescriberCount; ++d) {
      const TDescriber& describer = gTables[t]->Describers[d];
      // Only a strictly deeper describer replaces the best one, so on equal depth the first one
      // registered wins.
      if ((!best || describer.Depth > best->Depth) && describer.Is(Item)) best = &describer;
    }
  if (!best) return false;
  best->Describe(Item, Out);
  return true;
}

}  // namespace index_events
