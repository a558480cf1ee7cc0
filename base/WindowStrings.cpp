#include "base/WindowStrings.h"

#include <algorithm>

const TWindowStrings::TItem& TWindowStrings::At(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TWindowStrings::AddObject(const String& S, TObject* AObject) {
  // Where the row went: a handler of the change may free the strings, or
  // add or take rows; -1 when they are gone.
  int at = -1;
  InOwnFrame(FOwner, [&] { at = InsertAt(kAtEnd, S, AObject); });
  dispatch_frames::Resume();
  return at;
}

// A change runs OnChanging and OnChange, whose handlers may free the
// owner and these strings with it: it runs as a frame of the owner.
void TWindowStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  if (Index < 0 || Index > Count()) IndexError(Index);
  InOwnFrame(FOwner, [&] { InsertAt(Index, S, AObject); });
  dispatch_frames::Resume();
}

int TWindowStrings::InsertAt(int Index, const String& S, TObject* AObject) {
  if (OnChanging) OnChanging(this);
  // The handler may have added or taken rows: a row added goes at the end
  // as the rows stand now, and a place past it is an index error.
  if (Index == kAtEnd)
    Index = Count();
  else if (Index > Count())
    IndexError(Index);
  FItems.insert(FItems.begin() + Index, TItem{S, AObject});
  if (FOwner->HandleAllocated())
    SendMessageW(FOwner->Handle(), FMessages.Insert, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
  else if (FItemIndex >= Index)
    ++FItemIndex;
  if (OnChange) OnChange(this);
  return Index;
}

void TWindowStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  InOwnFrame(FOwner, [&] {
    if (OnChanging) OnChanging(this);
    // The handler may have taken rows away.
    if (Index >= Count()) IndexError(Index);
    FItems.erase(FItems.begin() + Index);
    if (FOwner->HandleAllocated())
      SendMessageW(FOwner->Handle(), FMessages.Delete, static_cast<WPARAM>(Index), 0);
    else if (FItemIndex == Index)
      FItemIndex = -1;
    else if (FItemIndex > Index)
      --FItemIndex;
    if (OnChange) OnChange(this);
  });
  dispatch_frames::Resume();
}

void TWindowStrings::Clear() {
  InOwnFrame(FOwner, [&] {
    if (OnChanging) OnChanging(this);
    FItems.clear();
    FItemIndex = -1;
    if (FOwner->HandleAllocated()) SendMessageW(FOwner->Handle(), FMessages.Reset, 0, 0);
    if (OnChange) OnChange(this);
  });
  dispatch_frames::Resume();
}

void TWindowStrings::FillWindow() {
  for (const TItem& item : FItems)
    SendMessageW(FOwner->Handle(), FMessages.Insert, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.S.c_str()));
}

String TWindowStrings::Get(int Index) const { return At(Index).S; }

void TWindowStrings::Put(int Index, const String& S) {
  TObject* object = At(Index).Object;
  int selected = FOwner->HandleAllocated()
                     ? static_cast<int>(SendMessageW(FOwner->Handle(), FMessages.GetSelection, 0, 0))
                     : FItemIndex;
  InOwnFrame(FOwner, [&] {
    Delete(Index);
    InsertObject(std::min(Index, Count()), S, object);
    if (selected != Index) return;
    FItemIndex = Index;
    if (FOwner->HandleAllocated())
      SendMessageW(FOwner->Handle(), FMessages.SetSelection, static_cast<WPARAM>(Index), 0);
  });
  dispatch_frames::Resume();
}

TObject* TWindowStrings::GetObject(int Index) const { return At(Index).Object; }

void TWindowStrings::PutObject(int Index, TObject* AObject) {
  At(Index);
  FItems[static_cast<size_t>(Index)].Object = AObject;
  if (FOwner->HandleAllocated()) InvalidateRect(FOwner->Handle(), nullptr, FALSE);
}
