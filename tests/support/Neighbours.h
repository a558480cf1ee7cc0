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
// library's fault, even where no freed memory is touched. What the
// library would have done to the others without the free too (the row
// asked to be selected, selected after the handler of the row that lost
// the selection) is no fault: a change counts only where the others'
// state also differs from the reference, the same test run with nothing
// freed. Only the items the owner holds then are read, and only while the
// owner lives: nothing freed is touched. Its own memory is the process
// heap's (PlainHeap.h).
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

// The reference: the run's test once more beforehand with nothing freed
// (a pass of its own in the same start), its state taken at the same
// return to the test's frame, the item the run frees left out. Armed at
// the place with the item that the run would free; taken when the trap
// fires (TakeReference); kept for the run ForRun.
void ArmReference(const TOwner& Owner, const TObject* Excluded, int ForRun);
bool ReferencePending();
void TakeReference();
// Takes the state of Owner's items (the freed one is out already).
void Take(const TOwner& Owner);
// Whether a state is taken and not yet compared.
bool Taken();
// Takes the state again and compares, each fault a line in Out ("the row
// at 1: caption "B" -> "typed""): a field of another item that changed
// since the free and that differs from the reference, where the
// reference of Run holds as many items (else the item's change itself);
// the count of items where it differs from the reference's. Referenced
// tells whether the reference was there. True when the state could be
// taken again (the owner lives). The state is dropped.
bool Compare(int Run, std::string& Out, bool& Referenced);
// Drops what is taken, uncompared.
void Drop();

}  // namespace neighbours
