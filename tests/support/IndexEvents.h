// The events that hand their handler an index of an item (a list view's
// row or column, a status panel, a pager's page or tab group, a
// collection's own item), and how each class of item's state reads: the
// table that tools/index_events.py writes from the headers, a source for
// each library (index_events_<library>.cpp), which each test program that
// links the library takes (tests/CMakeLists.txt) and which registers its
// part at the program's start. The sweep's item kind frees the item at
// such an index (EventCallCore.h), and its check of the owner's other
// items (Neighbours.h) reads their state by the describers.
// Nothing here allocates: the registry is a fixed array.
#pragma once

#include <cstddef>
#include <string>

#include "base/Types.h"

class TObject;

namespace index_events {

// An item's state as its fields' texts, in order.
class TFields {
 public:
  virtual void Add(const char* Name, const String& Value) = 0;
  void Add(const char* Name, const wchar_t* Value) { Add(Name, String(Value)); }
  void Add(const char* Name, bool Value) { Add(Name, String(Value ? L"true" : L"false")); }
  void Add(const char* Name, long long Value) { Add(Name, std::to_wstring(Value)); }
  void Add(const char* Name, int Value) { Add(Name, static_cast<long long>(Value)); }

 protected:
  ~TFields() = default;
};

// One index argument of an event member of a class.
struct TEntry {
  const char* Name;                           // "TAdvListView::OnLeftClickCell(iItem)"
  const void* (*Member)(TObject* Object);     // the event's address in Object, of its class; else nullptr
  unsigned Argument;                          // the argument's position, the sender's 0
  const char* Kind;                           // "row", "column", "panel", "page", "tab group", "item"
  int (*Count)(TObject* Object);              // how many items of the kind Object holds
  TObject* (*At)(TObject* Object, int Index); // the item at Index; nullptr for a bad index
};

// How the state of a class of items reads. Is tells an item of the class;
// Depth is the class's depth below TPersistent: the deepest class that an
// item is tells its state.
struct TDescriber {
  const char* Class;
  int Depth;
  bool (*Is)(TObject* Item);
  void (*Describe)(TObject* Item, TFields& Out);
};

struct TTable {
  const TEntry* Entries;
  std::size_t EntryCount;
  const TDescriber* Describers;
  std::size_t DescriberCount;
};

// A library's part of the table (each index_events_<library>.cpp at the
// program's start).
void Register(const TTable* Table) noexcept;

// The entries of Object's class whose event lies at Event, at most Max, in
// the order of their arguments; their count.
std::size_t EntriesOf(TObject* Object, const void* Event, const TEntry** Out, std::size_t Max) noexcept;

// Tells Item's state into Out by the deepest describer of its class;
// false when none describes it.
bool Describe(TObject* Item, TFields& Out);

}  // namespace index_events
