#include "base/ListView.h"
#include "base/ListViewDetail.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "base/ImgList.h"

using namespace listview_detail;

// ---------------------------------------------------------------------------
// TListColumn

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}

void TListColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TListColumn*>(Source)) {
    FCaption = c->FCaption;
    FAlignment = c->FAlignment;
    FAutoSize = c->FAutoSize;
    FImageIndex = c->FImageIndex;
    // The width first: the change notice is the last act.
    SetWidth(c->Width());
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

String TListColumn::GetDisplayName() const { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }

void TListColumn::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed(false);
}

int TListColumn::Width() {
  auto* cols = static_cast<TListColumns*>(Collection());
  if (cols && cols->Owner()->HandleAllocated()) {
    TCustomListView* lv = cols->Owner();
    // Where the window has the column (inside a bracket the collection may
    // have moved it already).
    const auto& shown = lv->FWindowColumns;
    int i = Index();
    if (i < 0 || i >= static_cast<int>(shown.size()) || shown[i] != this)
      i = static_cast<int>(std::find(shown.begin(), shown.end(), this) - shown.begin());
    if (i < static_cast<int>(shown.size()))
      FWidth = static_cast<int>(Send(lv->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i)));
  }
  return FWidth;
}

void TListColumn::SetWidth(int Value) {
  if (Value < 0) Value = 0;
  FWidth = Value;
  auto* cols = static_cast<TListColumns*>(Collection());
  if (cols && cols->Owner()->HandleAllocated()) {
    TCustomListView* lv = cols->Owner();
    int i = Index();
    if (i >= 0 && i < static_cast<int>(lv->FWindowColumns.size()) && lv->FWindowColumns[i] == this)
      Send(lv->Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(Value, 0));
  }
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed(false);
}

void TListColumn::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  Changed(false);
}

void TListColumn::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

TListColumns::TListColumns(TCustomListView* AOwner) : TCollection(ItemClass<TListColumn>()), FOwner(AOwner) {}

TPersistent* TListColumns::GetOwner() { return FOwner; }

void TListColumns::Update(TCollectionItem* Item) {
  if (FOwner->HandleAllocated()) {
    if (Item)
      FOwner->UpdateColumn(Item->Index());
    else
      FOwner->UpdateColumns();
  }
  ProgramDoor({this, Item});
}

// ---------------------------------------------------------------------------
// TSubItems

// Each change tells OnChanging and OnChange, whose handlers may free the
// sub-items (with their row or list): the images are left alone then.
int TSubItems::AddObject(const String& S, TObject* AObject) {
  TLifeWatch life(LifeMarks());
  int i = TStringList::AddObject(S, AObject);
  if (life.Gone()) return -1;
  if (i >= 0 && i <= static_cast<int>(FImages.size())) FImages.insert(FImages.begin() + i, -1);
  return i;
}

void TSubItems::InsertObject(int Index, const String& S, TObject* AObject) {
  TLifeWatch life(LifeMarks());
  TStringList::InsertObject(Index, S, AObject);
  if (life.Gone()) return;
  if (Index <= static_cast<int>(FImages.size())) FImages.insert(FImages.begin() + Index, -1);
}

void TSubItems::Delete(int Index) {
  TLifeWatch life(LifeMarks());
  TStringList::Delete(Index);
  if (life.Gone()) return;
  if (Index < static_cast<int>(FImages.size())) FImages.erase(FImages.begin() + Index);
}

void TSubItems::Clear() {
  FImages.clear();
  TStringList::Clear();
}

void TSubItems::Exchange(int Index1, int Index2) {
  TLifeWatch life(LifeMarks());
  TStringList::Exchange(Index1, Index2);
  if (life.Gone()) return;
  int a = Image(Index1), b = Image(Index2);
  SetImage(Index1, b);
  SetImage(Index2, a);
}

void TSubItems::Move(int CurIndex, int NewIndex) {
  int img = Image(CurIndex);
  TLifeWatch life(LifeMarks());
  TStringList::Move(CurIndex, NewIndex);
  if (life.Gone()) return;
  if (CurIndex < static_cast<int>(FImages.size())) FImages.erase(FImages.begin() + CurIndex);
  if (NewIndex > static_cast<int>(FImages.size())) FImages.resize(static_cast<size_t>(NewIndex), -1);
  FImages.insert(FImages.begin() + NewIndex, img);
}

int TSubItems::Image(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FImages.size()) ? FImages[Index] : -1;
}

void TSubItems::SetImage(int Index, int Value) {
  if (Index < 0) return;
  if (Index >= static_cast<int>(FImages.size())) {
    if (Value == -1) return;
    FImages.resize(static_cast<size_t>(Index) + 1, -1);
  }
  FImages[Index] = Value;
}

void TSubItems::Put(int Index, const String& S) { TStringList::Put(Index, S); }

void TSubItems::Changed() {
  // The notice's handler may free the sub-items (with their row or list).
  TLifeWatch life(LifeMarks());
  TStringList::Changed();
  if (life.Gone()) return;
  if (UpdateCount() == 0 && FOwner) FOwner->SubItemsChanged();
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(new TSubItems(this)) {}

TListItem::~TListItem() { delete FSubItems; }

void TListItem::Destroy() {
  FSubItems->EndAsPart();
  TPersistent::Destroy();
}

void TListItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListItem*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  // All of the source is read first: a change of this row's state in the
  // window runs the list's Change, which a program may override to take
  // rows out, the source among them. The copy stops once this row went.
  const int image = src->FImageIndex, indent = src->FIndent, stateIndex = src->FStateIndex;
  const bool checked = src->Checked();
  TStringList subs;
  subs.Assign(src->FSubItems);
  std::vector<int> images(static_cast<size_t>(subs.Count()));
  for (int i = 0; i < subs.Count(); ++i) images[static_cast<size_t>(i)] = src->FSubItems->Image(i);
  FCaption = src->FCaption;
  FData = src->FData;
  TLifeWatch self(FSubItems->LifeMarks());
  SetImageIndex(image);
  SetIndent(indent);
  if (self.Gone()) return;
  SetStateIndex(stateIndex);
  if (self.Gone()) return;
  SetChecked(checked);
  if (self.Gone()) return;
  // The sub-items last, as one update: its end updates the item in the
  // list, and a handler run then may free the list, its items with it.
  InListUpdate(FSubItems, [&] {
    FSubItems->Assign(&subs);
    for (size_t i = 0; i < images.size(); ++i) FSubItems->SetImage(static_cast<int>(i), images[i]);
  });
}

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }

int TListItem::Index() const { return FOwner ? static_cast<int>(FSlot - FOwner->FFirstSlot) : -1; }

namespace {
bool InWindow(const TListItem* Item, TCustomListView* lv) { return lv && lv->HandleAllocated() && Item->Index() >= 0; }
}  // namespace

void TListItem::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Update();
}

void TListItem::SetSubItemImages(int Index, int Value) {
  if (FSubItems->Image(Index) == Value) return;
  FSubItems->SetImage(Index, Value);
  Update();
}

void TListItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Update();
}

void TListItem::SetStateIndex(int Value) {
  if (Value == FStateIndex) return;
  FStateIndex = Value;
  TCustomListView* lv = ListView();
  if (InWindow(this, lv) && !lv->Checkboxes())
    lv->SetItemStateBits(this, StateImageBits(false, false, Value), LVIS_STATEIMAGEMASK);
}

void TListItem::SetIndent(int Value) {
  if (Value == FIndent) return;
  FIndent = Value;
  TCustomListView* lv = ListView();
  if (InWindow(this, lv)) {
    LVITEMW it{};
    it.mask = LVIF_INDENT;
    it.iItem = Index();
    it.iIndent = Value;
    Send(lv->Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
}

bool TListItem::Checked() {
  TCustomListView* lv = ListView();
  if (InWindow(this, lv)) {
    UINT s = static_cast<UINT>(Send(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_STATEIMAGEMASK));
    FChecked = (s >> 12) == 2;
  }
  return FChecked;
}

void TListItem::SetChecked(bool Value) {
  FChecked = Value;
  TCustomListView* lv = ListView();
  if (InWindow(this, lv))
    InOwnFrame(lv, [&] { lv->SetItemStateBits(this, INDEXTOSTATEIMAGEMASK(Value ? 2 : 1), LVIS_STATEIMAGEMASK); });
  dispatch_frames::Resume();
}

bool TListItem::Selected() {
  TCustomListView* lv = ListView();
  if (InWindow(this, lv))
    FSelected = Send(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_SELECTED) != 0;
  return FSelected;
}

void TListItem::SetSelected(bool Value) {
  TCustomListView* lv = ListView();
  if (!InWindow(this, lv)) {
    FSelected = Value;
    return;
  }
  // The window tells the rows' selection changes (OnSelectItem) while it
  // takes them: a handler that frees the list ends the change there.
  InOwnFrame(lv, [&] {
    // One selection at a time: the rows losing it report first. Their
    // handlers may take this row out.
    if (Value && !lv->MultiSelect()) {
      TObjectRef<TListItem> self(this);
      const uint64_t changes = lv->FItems->Changes();
      lv->DeselectAllBut(Index());
      if (lv->FItems->Changes() != changes && lv->FItems->IndexOf(self) < 0) return;
    }
    lv->SetItemStateBits(this, Value ? LVIS_SELECTED : 0, LVIS_SELECTED);
  });
  dispatch_frames::Resume();
}

bool TListItem::Focused() {
  TCustomListView* lv = ListView();
  if (InWindow(this, lv))
    FFocused = Send(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_FOCUSED) != 0;
  return FFocused;
}

void TListItem::SetFocused(bool Value) {
  FFocused = Value;
  TCustomListView* lv = ListView();
  // The window's change of the row's state runs the list's handlers: a
  // frame of the list, ended when one frees it.
  if (InWindow(this, lv))
    InOwnFrame(lv, [&] { lv->SetItemStateBits(this, Value ? LVIS_FOCUSED : 0, LVIS_FOCUSED); });
  dispatch_frames::Resume();
}

void TListItem::MakeVisible(bool PartialOK) {
  TCustomListView* lv = ListView();
  if (InWindow(this, lv)) Send(lv->Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(Index()), PartialOK);
}

TRect TListItem::DisplayRect(TDisplayCode Code) {
  TCustomListView* lv = ListView();
  RECT r{};
  if (InWindow(this, lv)) {
    r.left = static_cast<int>(Code);
    Send(lv->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&r));
  }
  return TRect(r);
}

void TListItem::Delete() {
  if (FOwner) FOwner->Delete(Index());
}

void TListItem::Update() {
  TCustomListView* lv = ListView();
  if (InWindow(this, lv)) lv->UpdateItem(this);
}

void TListItem::SubItemsChanged() { Update(); }

// ---------------------------------------------------------------------------
// TListItems

TListItems::~TListItems() {
  for (TListItem* item : FItems) {
    item->FOwner = nullptr;
    item->Free();
  }
}

TPersistent* TListItems::GetOwner() { return FOwner; }

void TListItems::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListItems*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  // The copy is one update of this list, run as a frame of its view: a
  // copied item's change may run handlers that free the view (these items
  // with it) or the source's view, whose items the copy then leaves alone.
  InListUpdate(this, [&] {
    Clear();
    TFreeWatch source(src->FOwner);
    const int n = src->Count();
    for (int i = 0; i < n && !source.Freed() && i < src->Count(); ++i) Add()->Assign(src->Item(i));
  });
}

void TListItems::Renumber() {
  ++FChanges;
  FFirstSlot = 0;
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->FSlot = static_cast<int64_t>(i);
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  if (Index < 0 || Index > Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  auto* item = new TListItem(this);
  try {
    FItems.insert(FItems.begin() + Index, item);
  } catch (...) {
    item->FOwner = nullptr;
    item->Free();
    throw;
  }
  const int n = Count();
  if (Index < n - 1 - Index) {
    // Nearer the start: the items before it move one slot down.
    --FFirstSlot;
    for (int i = 0; i < Index; ++i) --FItems[i]->FSlot;
  } else {
    for (int i = Index + 1; i < n; ++i) ++FItems[i]->FSlot;
  }
  item->FSlot = FFirstSlot + Index;
  ++FChanges;
  if (FOwner->HandleAllocated()) FOwner->InsertItemWindow(item);
  return item;
}

void TListItems::Delete(int Index) {
  TListItem* item = Item(Index);
  TObjectRef<TListItem> row(item);
  TCustomListView* lv = FOwner;
  // A selected row tells the list that it lost its selection
  // (OnSelectItem) before the window takes it out: told by the window in
  // the middle of its deletion, a handler that took the row out itself
  // and added one would see the window go on to take out the row that
  // then stood at that place. A handler that frees the list ends the
  // deletion there, the items with it; one that takes the row out leaves
  // nothing more to do. While the window paints, a stand-in row at its end
  // keeps the count the platform's paint counted on
  // (TCustomListView::AddStandInRow).
  InOwnFrame(lv, [&] {
    if (lv->HandleAllocated()) {
      const UINT held = LVIS_SELECTED | LVIS_FOCUSED;
      if (Send(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index), held) != 0) {
        lv->SetItemStateBits(item, 0, held);
        if (IndexOf(row) < 0) return;
      }
      if (lv->FPainting > 0) lv->AddStandInRow();
      Send(lv->Handle(), LVM_DELETEITEM, static_cast<WPARAM>(item->Index()));
    }
    // The handler may have moved the rows: the item goes from where it is
    // (found by what it is: a handler that took it out may have put
    // another row at its address).
    const int at = Index < Count() && row.Is(FItems[Index]) ? Index : IndexOf(row);
    if (at < 0) return;
    const int n = Count();
    if (at < n - 1 - at) {
      // Nearer the start: the items before it move one slot up.
      ++FFirstSlot;
      for (int i = 0; i < at; ++i) ++FItems[i]->FSlot;
    } else {
      for (int i = at + 1; i < n; ++i) --FItems[i]->FSlot;
    }
    FItems.erase(FItems.begin() + at);
    ++FChanges;
    item->FOwner = nullptr;
    item->Free();
  });
  dispatch_frames::Resume();
}

void TListItems::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  if (FOwner->HandleAllocated()) {
    // While the window paints, it goes on with the rows it counted as its
    // paint began: each row taken out leaves a stand-in row until the
    // outermost paint has ended (TCustomListView::AddStandInRow).
    const int shown = FOwner->FPainting > 0 ? static_cast<int>(Send(FOwner->Handle(), LVM_GETITEMCOUNT)) : 0;
    Send(FOwner->Handle(), LVM_DELETEALLITEMS);
    FOwner->FStandIns = 0;
    for (int i = 0; i < shown; ++i) FOwner->AddStandInRow();
  }
  std::deque<TListItem*> items;
  items.swap(FItems);
  FFirstSlot = 0;
  ++FChanges;
  for (TListItem* item : items) {
    item->FOwner = nullptr;
    item->Free();
  }
  EndUpdate();
}

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (%d)", {Index});
  return FItems[Index];
}

int TListItems::IndexOf(const TListItem* Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TListItems::IndexOf(const TObjectRef<TListItem>& Row, int Hint) const {
  return Row.IndexIn(Count(), [this](int i) { return FItems[static_cast<size_t>(i)]; }, Hint);
}

void TListItems::BeginUpdate() {
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) Send(FOwner->Handle(), WM_SETREDRAW, FALSE);
}

void TListItems::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    Send(FOwner->Handle(), WM_SETREDRAW, TRUE);
    InvalidateRect(FOwner->Handle(), nullptr, TRUE);
  }
}
