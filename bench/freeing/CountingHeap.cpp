/*
 * Replaces the global operator new and delete so that each block's usable size (_msize) is added
 * to a live-byte total when allocated and subtracted when freed; the peak follows the live total
 * until ResetPeakHeapBytes sets it back to it.
 */
#include "bench/freeing/CountingHeap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gLiveBytes{0};
std::atomic<long long> gPeakBytes{0};
}  // namespace

long long LiveHeapBytes() { return gLiveBytes.load(); }
long long PeakHeapBytes() { return gPeakBytes.load(); }
void ResetPeakHeapBytes() { gPeakBytes = gLiveBytes.load(); }

void* operator new(std::size_t Size) {
  void* p = std::malloc(Size ? Size : 1);
  if (!p) throw std::bad_alloc();
  const long long live = gLiveBytes += static_cast<long long>(_msize(p));
  long long peak = gPeakBytes.load();
  // On failure compare_exchange_weak reloads peak, so the loop retries until the stored peak is at
  // least live.
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void operator delete(void* P) noexcept {
  if (!P) return;
  gLiveBytes -= static_cast<long long>(_msize(P));
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }
