// Containers of the test programs' checks that live on the process heap,
// outside operator new: they neither show in the test programs'
// allocation counts nor call back into their heap check.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

template <class T>
struct TProcessHeapAllocator {
  using value_type = T;
  TProcessHeapAllocator() = default;
  template <class U>
  TProcessHeapAllocator(const TProcessHeapAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) {
    void* p = HeapAlloc(GetProcessHeap(), 0, N * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* P, std::size_t) noexcept { HeapFree(GetProcessHeap(), 0, P); }
  template <class U>
  bool operator==(const TProcessHeapAllocator<U>&) const noexcept {
    return true;
  }
};

using TPlainString = std::basic_string<char, std::char_traits<char>, TProcessHeapAllocator<char>>;
template <class K, class V>
using TPlainMap = std::map<K, V, std::less<K>, TProcessHeapAllocator<std::pair<const K, V>>>;
template <class T>
using TPlainVector = std::vector<T, TProcessHeapAllocator<T>>;
