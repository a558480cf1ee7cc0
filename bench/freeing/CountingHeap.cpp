#include "bench/freeing/CountingHeap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gLiveBytes{0};
}  // namespace

long long LiveHeapBytes() { return gLiveBytes.load(); }

void* operator new(std::size_t Size) {
  void* p = std::malloc(Size ? Size : 1);
  if (!p) throw std::bad_alloc();
  gLiveBytes += static_cast<long long>(_msize(p));
  return p;
}
void operator delete(void* P) noexcept {
  if (!P) return;
  gLiveBytes -= static_cast<long long>(_msize(P));
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }
