#include "base/Lists.h"

#include <algorithm>
#include <numeric>

namespace {

[[noreturn]] void ListIndexError(int Index) { throw EListError(L"List index out of bounds (%d)", {Index}); }

// Moves the element at cur to stand at dest, shifting those between.
template <class V>
void MoveElement(V& v, size_t cur, size_t dest) {
  if (cur < dest)
    std::rotate(v.begin() + cur, v.begin() + cur + 1, v.begin() + dest + 1);
  else if (dest < cur)
    std::rotate(v.begin() + dest, v.begin() + cur, v.begin() + cur + 1);
}


}  // namespace

// ---------------------------------------------------------------------------
// TList

void TList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

int TList::Add(void* Item) {
  FList.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FList.insert(FList.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index);
  FList.erase(FList.begin() + Index);
}

int TList::Remove(void* Item) {
  int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(void* Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  MoveElement(FList, CurIndex, NewIndex);
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[Index1], FList[Index2]);
}

void* TList::Items(int Index) const {
  CheckIndex(Index);
  return FList[Index];
}

void TList::SetItems(int Index, void* Item) {
  CheckIndex(Index);
  FList[Index] = Item;
}

// ---------------------------------------------------------------------------
// TStrings

void TStrings::IndexError(int Index) { ListIndexError(Index); }

int TStrings::Add(const String& S) {
  int i = GetCount();
  Insert(i, S);
  return i;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  TLifeWatch life(FLife);
  int i = Add(S);
  if (!life.Gone()) PutObject(i, AObject);
  return i;
}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  TLifeWatch life(FLife);
  Insert(Index, S);
  if (!life.Gone()) PutObject(Index, AObject);
}

void TStrings::Put(int Index, const String& S) {
  TObject* o = GetObject(Index);
  InListUpdate(this, [&] {
    Delete(Index);
    InsertObject(Index, S, o);
  });
}

void TStrings::Exchange(int Index1, int Index2) {
  String s1 = Get(Index1), s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  InListUpdate(this, [&] {
    Put(Index1, s2);
    PutObject(Index1, o2);
    Put(Index2, s1);
    PutObject(Index2, o1);
  });
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= GetCount()) IndexError(NewIndex);
  String s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  InListUpdate(this, [&] {
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  });
}

int TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

int TStrings::IndexOf(const String& S) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

String TStrings::Text() const {
  String r;
  for (int i = 0, n = GetCount(); i < n; ++i) {
    r += Get(i);
    r += L"\r\n";
  }
  return r;
}

void TStrings::SetText(const String& Value) {
  InListUpdate(this, [&] {
    Clear();
    size_t i = 0, n = Value.size();
    while (i < n) {
      size_t start = i;
      while (i < n && Value[i] != L'\r' && Value[i] != L'\n') ++i;
      Add(Value.substr(start, i - start));
      // CR, LF or CR LF ends the line.
      if (i < n && Value[i] == L'\r') ++i;
      if (i < n && Value[i] == L'\n') ++i;
    }
  });
}

void TStrings::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TStrings*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  // The source is read whole before the first change is told: a program's
  // code that the change runs (a handler, an override) may free it.
  std::vector<std::pair<String, TObject*>> rows;
  rows.reserve(static_cast<std::size_t>(src->Count()));
  for (int i = 0, n = src->Count(); i < n; ++i) rows.emplace_back(src->Get(i), src->GetObject(i));
  InListUpdate(this, [&] {
    Clear();
    for (auto& [text, object] : rows) AddObject(text, object);
  });
}

void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) {
    // The update's opening handler may free the list.
    TLifeWatch life(FLife);
    SetUpdateState(true);
    if (life.Gone()) return;
  }
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  DestroyFromDestructor([this] { TStringList::Destroy(); });
}

void TStringList::Destroy() {
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects) {
    std::vector<TStringItem> items;
    items.swap(FList);
    for (auto& it : items) FreeObject(it.Object);
  }
  TStrings::Destroy();
}

// Each notice is the last act on the list's holder; a program's list goes
// on at the door while the list lives.
void TStringList::Changing() {
  TLifeWatch life(LifeMarks());
  if (UpdateCount() == 0 && OnChanging) OnChanging.AsLastAct(this);
  if (life.Gone()) return;
  ProgramDoor({this});
}

bool TStringList::ChangingLives() {
  TLifeWatch life(LifeMarks());
  Changing();
  return !life.Gone();
}

void TStringList::Changed() {
  TLifeWatch life(LifeMarks());
  if (UpdateCount() == 0 && OnChange) OnChange.AsLastAct(this);
  if (life.Gone()) return;
  ProgramDoor({this});
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

void TStringList::CheckUnsorted() const {
  if (FSorted) throw EListError(L"Operation not allowed on sorted list");
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

String TStringList::Get(int Index) const { return StringRef(Index); }

const String& TStringList::StringRef(int Index) const {
  CheckIndex(Index);
  return FList[Index].S;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[Index].Object;
}

// Each change: its notice before, which may free the list or change it
// (the indexes are checked again then), the change only while the list
// lives, its notice after as the last act.

void TStringList::Put(int Index, const String& S) {
  CheckUnsorted();
  CheckIndex(Index);
  if (!ChangingLives()) return;
  CheckIndex(Index);
  FList[Index].S = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  if (!ChangingLives()) return;
  CheckIndex(Index);
  FList[Index].Object = AObject;
  Changed();
}

void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
  if (!ChangingLives()) return;
  if (Index > Count()) IndexError(Index);
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

int TStringList::AddObject(const String& S, TObject* AObject) {
  if (!FSorted) {
    // At the end as it stands after the notice.
    if (!ChangingLives()) return -1;
    const int i = Count();
    FList.push_back(TStringItem{S, AObject});
    Changed();
    return i;
  }
  // Sorted: the place is found once the notice's handler is done.
  if (!ChangingLives()) return -1;
  const int i = UpperBound(S);
  FList.insert(FList.begin() + i, TStringItem{S, AObject});
  Changed();
  return i;
}

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  CheckUnsorted();
  if (Index < 0 || Index > Count()) IndexError(Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  if (!ChangingLives()) return;
  CheckIndex(Index);
  TObject* o = FList[Index].Object;
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects) FreeObject(o);
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  if (!ChangingLives()) return;
  std::vector<TStringItem> items;
  items.swap(FList);
  if (FOwnsObjects)
    for (auto& it : items) FreeObject(it.Object);
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckUnsorted();
  CheckIndex(Index1);
  CheckIndex(Index2);
  if (!ChangingLives()) return;
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[Index1], FList[Index2]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  CheckUnsorted();
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (CurIndex == NewIndex) return;
  if (!ChangingLives()) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  MoveElement(FList, CurIndex, NewIndex);
  Changed();
}

bool TStringList::Find(const String& S, int& Index) const {
  // The first position whose string is not less than S.
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FList[mid].S, S) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  return lo < Count() && CompareStrings(FList[lo].S, S) == 0;
}

int TStringList::UpperBound(const String& S) const {
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (CompareStrings(S, FList[mid].S) < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int i;
  return Find(S, i) ? i : -1;
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || Count() < 2) return;
  // A permutation is sorted, so that Compare sees the list unchanged
  // meanwhile, by a sort that stays within its buffers whatever Compare
  // answers. A Compare that frees the list ends the sort there; one that
  // changes the list's rows ends it with EListError, every row in place.
  TLifeWatch life(LifeMarks());
  const size_t count = FList.size();
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t(0));
  struct TFreed {};
  try {
    MergeSortIndexes(order, [&](size_t a, size_t b) {
      const int answer = Compare(this, static_cast<int>(a), static_cast<int>(b));
      if (life.Gone()) throw TFreed();
      if (FList.size() != count)
        throw EListError(L"The strings changed while they were sorted (a compare function put one in or took one "
                         L"out): the sort ended, the strings stay in their order");
      return answer < 0;
    });
  } catch (const TFreed&) {
    return;
  }
  if (!ChangingLives()) return;
  if (FList.size() != count) return;
  std::vector<TStringItem> sorted;
  sorted.reserve(count);
  for (size_t i : order) sorted.push_back(std::move(FList[i]));
  FList.swap(sorted);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList* l, int a, int b) { return l->CompareStrings(l->FList[a].S, l->FList[b].S); });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) {
    // The sort's notices may free the list.
    TLifeWatch life(LifeMarks());
    Sort();
    if (life.Gone()) return;
  }
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    FSorted = false;
    TLifeWatch life(LifeMarks());
    Sort();
    if (life.Gone()) return;
    FSorted = true;
  }
}

// ---------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (Collection) Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  if (FCollection) {
    FLeftCollection = FCollection;
    FCollection->RemoveItem(this);
  }
}

void TCollectionItem::Destroy() {
  TPersistent::Destroy();
  if (TCollection* c = FLeftCollection) {
    FLeftCollection = nullptr;
    c->Changed();
  }
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& v = FCollection->FItems;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || cur == Value) return;
  if (Value < 0 || Value >= FCollection->Count()) ListIndexError(Value);
  MoveElement(FCollection->FItems, cur, Value);
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  if (!FCollection) return;
  if (FCollection->FUpdateCount == 0)
    FCollection->DoUpdate(AllItems ? nullptr : this);
  else
    FCollection->HoldChange(AllItems ? nullptr : this);
}

void TCollectionItem::BeginChangeRun() noexcept {
  if (FCollection) FCollection->BeginChangeRun();
}

bool TCollectionItem::EndChangeRun() noexcept { return FCollection && FCollection->EndChangeRun(); }

void TCollectionItem::TellChange() {
  if (FCollection) FCollection->TellChange();
}

TCollection::TCollection(TCollectionItemFactory ItemFactory) : FItemFactory(std::move(ItemFactory)) {}

TCollection::~TCollection() { FreeItems(nullptr); }

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  if (FHeldItem == Item) FHeldItem = nullptr;
  if (FTellItem == Item) FTellItem = nullptr;
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) {
    Item->FLastCollection = this;
    Item->FLastIndex = static_cast<int>(it - FItems.begin());
    FItems.erase(it);
  }
  Item->FCollection = nullptr;
}

bool TCollection::FreeItems(TComponent* Owner) {
  // Newest first; each item leaves the list before it is freed, so whatever
  // its freeing runs sees only live items. An item's teardown may run
  // handlers (a row's OnDeleteItem) that free the collection, or Owner:
  // nothing of it is touched after, and the owner's frame ends at the
  // resume that the teardown could not make.
  const bool dying = Owner && Owner->IsDestroying();
  TFreeWatch ownerWatch(Owner);
  TLifeWatch life(FLife);
  while (!FItems.empty()) {
    TCollectionItem* item = FItems.back();
    if (FHeldItem == item) FHeldItem = nullptr;
    if (FTellItem == item) FTellItem = nullptr;
    item->FLastCollection = this;
    item->FLastIndex = static_cast<int>(FItems.size()) - 1;
    FItems.pop_back();
    item->FCollection = nullptr;
    item->Free();
    if (life.Gone() || (Owner && !dying && ownerWatch.Freed())) {
      dispatch_frames::Resume();
      return false;
    }
  }
  return true;
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = FItemFactory(this);
  if (item->FCollection != this) {
    if (item->FCollection) item->FCollection->RemoveItem(item);
    InsertItem(item);
  }
  // The change's handlers may free the collection, the new item with it.
  TLifeWatch life(FLife);
  Changed();
  if (life.Gone()) return nullptr;
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  TCollectionItem* item = nullptr;
  TLifeWatch life(FLife);
  InListUpdate(this, [&] {
    item = Add();
    if (item) item->SetIndex(Index);
  });
  if (life.Gone()) return nullptr;
  return item;
}

bool TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  // The item's teardown may run handlers (a row's OnDeleteItem) that free
  // the collection, or its owner: nothing of it is touched after, and the
  // owner's frame ends at the resume that the teardown could not make.
  TComponent* owner = OwningComponent(this);
  const bool dying = owner && owner->IsDestroying();
  TFreeWatch ownerWatch(owner);
  TLifeWatch life(FLife);
  RemoveItem(item);
  item->Free();
  auto freed = [&] { return life.Gone() || (owner && !dying && ownerWatch.Freed()); };
  if (freed()) {
    dispatch_frames::Resume();
    return false;
  }
  // So may the change's handlers.
  Changed();
  return !freed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TComponent* owner = OwningComponent(this);
  InListUpdate(this, [&] { FreeItems(owner); });
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  TComponent* owner = OwningComponent(this);
  InListUpdate(this, [&] {
    if (!FreeItems(owner)) return;
    for (int i = 0; i < src->Count(); ++i) Add()->Assign(src->Items(i));
  });
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[Index];
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) {
    FChangeHeld = false;
    DoUpdate(nullptr);
  } else {
    HoldChange(nullptr);
  }
}

void TCollection::HoldChange(TCollectionItem* Item) noexcept {
  if (!FChangeHeld) {
    FChangeHeld = true;
    FHeldItem = Item;
  } else if (FHeldItem != Item) {
    FHeldItem = nullptr;
  }
}

bool TCollection::EndChangeRun() noexcept {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0 || !FChangeHeld) return false;
  FChangeHeld = false;
  FTellItem = FHeldItem;
  FHeldItem = nullptr;
  return true;
}

void TCollection::TellChange() {
  TCollectionItem* item = FTellItem;
  FTellItem = nullptr;
  DoUpdate(item);
}

void TCollection::DoUpdate(TCollectionItem* Item) {
  if (FInUpdate) {
    FChangedInUpdate = true;
    return;
  }
  // An update may run handlers that free the collection, or its owner and
  // the collection with it (a collection of no component, whose OnChange
  // frees it): then nothing of it is touched.
  TComponent* owner = OwningComponent(this);
  TFreeWatch watch(owner);
  TLifeWatch life(FLife);
  auto lives = [&] { return !life.Gone() && !(owner && watch.Freed()); };
  FInUpdate = true;
  FChangedInUpdate = false;
  WithFinishWhile(
      lives,
      [&] {
        Update(Item);
        if (life.Gone()) return;
        if (owner && watch.Freed()) return;
        if (FChangedInUpdate) {
          // Once only: a repaint that changes something on every pass ends
          // here.
          FChangedInUpdate = false;
          Update(nullptr);
        }
      },
      [this] { FInUpdate = false; });
}
