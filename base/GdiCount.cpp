/*
 * Keeps one atomic live count per GDI object kind: Made raises it, Deleted lowers it, and Live
 * reads one kind or sums all of them.
 */
#include "base/GdiCount.h"

#include <atomic>

namespace gdi_count {

namespace {
std::atomic<long> gLive[KindCount];
}  // namespace

void Made(TKind Kind) noexcept { gLive[static_cast<int>(Kind)].fetch_add(1, std::memory_order_relaxed); }

void Deleted(TKind Kind) noexcept { gLive[static_cast<int>(Kind)].fetch_sub(1, std::memory_order_relaxed); }

long Live() noexcept {
  long n = 0;
  for (const auto& k : gLive) n += k.load(std::memory_order_relaxed);
  return n;
}

long Live(TKind Kind) noexcept { return gLive[static_cast<int>(Kind)].load(std::memory_order_relaxed); }

void Delete(HGDIOBJ Object, TKind Kind) noexcept {
  // A null handle or a failed DeleteObject leaves the count unchanged.
  if (Object && DeleteObject(Object)) Deleted(Kind);
}

}  // namespace gdi_count
