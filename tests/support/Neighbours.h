// The check of the sweep's item runs: freeing the item that a handler was
// handed (or the item at the index it was handed) changes no other item
// of its owner. Right after the run's free, as the handler's last
// statement left them, the state of the owner's other items is taken (a
// list view's rows: caption, sub-items' texts, checked, selected,
// focused; its columns: caption, width; status panels: text, width,
// style; a pager's pages: caption; a collection's items: name and ID;
// and their order), by the describers of the table of index events
// (IndexEvents.h); once the library's code has returned to the test's
// code (Sweep.cpp: a one-shot breakpoint at the return address in the
// test's frame, ReturnTrap.h), it is taken again and compared: a write
// onto another item (the library going on by a saved index) is the
// library's fault, even where no freed memory is touched. Only the items
// the owner holds then are read, and only while the owner lives: nothing
// freed is touched. Its own memory is the process heap's (PlainHeap.h).
#pragma once

#include <string>

class TObject;

namespace neighbours {

// The items of an owner: how many Items holds, and the one at an index;
// Owner is the object whose life guards every read (the list view, the
// collection, the status bar, the pager).
struct TOwner {
  TObject* Owner = nullptr;
  TObject* Items = nullptr;
  int (*Count)(TObject* Items) = nullptr;
  TObject* (*At)(TObject* Items, int Index) = nullptr;
  const char* Kind = "";  // "row", "column", "panel", "page", "tab group", "item"
};

// Takes the state of Owner's items (the freed one is out already).
void Take(const TOwner& Owner);
// Whether a state is taken and not yet compared.
bool Taken();
// Takes the state again and compares: each change a line in Out ("the
// row at 1 (at 2 before): caption "B" -> "typed""); true when the state
// could be taken again (the owner lives). The state is dropped.
bool Compare(std::string& Out);
// Drops the state uncompared.
void Drop();

}  // namespace neighbours
