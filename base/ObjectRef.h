// An object named by what it is, for code that holds it across program
// code (an event's handler, an overridden method, a later message) that
// may take it out of its holder or free it, and make another object in
// its place: a row of a list, a column, a status panel, a page.
#pragma once

#include <cstdint>

#include "base/Object.h"

// Holds the object's address, to find it again among its holder's objects,
// and its mark (TObject::Made), which tells it apart from an object made
// at the same address since. The address is never read through: the object
// is read only once its holder was found to hold it.
template <class T>
class TObjectRef {
 public:
  TObjectRef() = default;
  explicit TObjectRef(T* Object) noexcept : FObject(Object), FMade(Object ? Object->Made() : 0) {}
  explicit operator bool() const noexcept { return FObject != nullptr; }
  // Whether Found, an object that a holder holds now, is the one named.
  bool Is(const T* Found) const noexcept { return Found && Found == FObject && Found->Made() == FMade; }
  // Where the object stands among Count objects of a holder, ItemAt(i)
  // being the i-th: -1 when none of them is it (it was taken out or freed).
  template <class F>
  int IndexIn(int Count, F&& ItemAt) const {
    if (!FObject) return -1;
    for (int i = 0; i < Count; ++i) {
      const T* found = ItemAt(i);
      if (found == FObject) return Is(found) ? i : -1;
    }
    return -1;
  }

 private:
  T* FObject = nullptr;
  std::uint64_t FMade = 0;
};
