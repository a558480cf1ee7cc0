// Lists of pointers and strings, and collections of owned items.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "base/Object.h"

class TStream;

// How text files and streams hold their characters.
enum class TTextEncoding { teAnsi, teUTF16LE, teUTF8 };

// The characters of a text file as they stand (line ends untouched): a
// UTF-16 or UTF-8 byte-order mark decides, else the ANSI code page.
// EFOpenError names a file that cannot be read.
String LoadTextFile(const String& FileName);

// A list of untyped pointers. Bad indexes raise EListError.
class TList : public TObject {
  VANTREL_CLASS(TList)
 public:
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Removes the first occurrence; returns its former index or -1.
  int Remove(void* Item);
  int IndexOf(void* Item) const;
  void Move(int CurIndex, int NewIndex);
  void Exchange(int Index1, int Index2);
  int Count() const { return static_cast<int>(FList.size()); }
  void Clear() { FList.clear(); }
  void* Items(int Index) const;
  void SetItems(int Index, void* Item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  void CheckIndex(int Index) const;
  std::vector<void*> FList;
};

// An ordered list of strings, each with an associated object. Descendants
// store the strings anywhere (a window's lines, a combo box's items) by
// implementing Get, GetCount, Insert, Delete and Clear, and where they can,
// Put, GetObject, PutObject and SetUpdateState.
class TStrings : public TPersistent {
  VANTREL_CLASS(TStrings)
 public:
  TNotifyEvent OnChange;    // after a change, or at the end of an update
  TNotifyEvent OnChanging;  // before a change, or at the start of an update

  VANTREL_LAST_ACT virtual int Add(const String& S);
  VANTREL_LAST_ACT virtual int AddObject(const String& S, TObject* AObject);
  VANTREL_LAST_ACT virtual void Insert(int Index, const String& S) = 0;
  VANTREL_LAST_ACT virtual void InsertObject(int Index, const String& S, TObject* AObject);
  VANTREL_LAST_ACT virtual void Delete(int Index) = 0;
  VANTREL_LAST_ACT virtual void Clear() = 0;
  VANTREL_LAST_ACT virtual void Exchange(int Index1, int Index2);
  VANTREL_LAST_ACT virtual void Move(int CurIndex, int NewIndex);

  int Count() const { return GetCount(); }
  // A copy of the string at Index (a string list can read it in place, see
  // TStringList::StringRef).
  String Strings(int Index) const { return Get(Index); }
  VANTREL_LAST_ACT void SetStrings(int Index, const String& S) { Put(Index, S); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  VANTREL_LAST_ACT void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // Case-insensitive unless a descendant says otherwise; -1 when absent.
  virtual int IndexOf(const String& S) const;
  int IndexOfObject(TObject* AObject) const;

  // Each line followed by CRLF: a single empty line gives "\r\n".
  virtual String Text() const;
  // Splits on CRLF, CR or LF; a final line break adds no empty line.
  VANTREL_LAST_ACT virtual void SetText(const String& Value);

  // The strings as one line: separated by commas, each one in double quotes
  // (inner double quotes doubled) when it is empty or holds a space, a
  // control character, a comma or a double quote.
  String CommaText() const;
  // Replaces the strings by the items of Value: items end at a comma or at
  // a run of spaces and control characters outside double quotes; a
  // double-quoted part may hold them, and a doubled double quote in it
  // stands for one. A comma at the end adds an empty item.
  VANTREL_LAST_ACT void SetCommaText(const String& Value);

  // Copies the strings and objects of another TStrings.
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;

  // Text streams and files: lines end with CR LF. Loading reads from the
  // stream's position, recognises a UTF-16 or UTF-8 byte-order mark and
  // otherwise takes the ANSI code page; saving writes at the position, with
  // the byte-order mark of a Unicode encoding. File errors raise
  // EFOpenError / EFCreateError naming the file.
  VANTREL_LAST_ACT virtual void LoadFromStream(TStream* Stream);
  VANTREL_OWN_FRAME virtual void SaveToStream(TStream* Stream, TTextEncoding Encoding = TTextEncoding::teAnsi);
  VANTREL_LAST_ACT void LoadFromFile(const String& FileName);
  VANTREL_OWN_FRAME void SaveToFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::teAnsi);

  VANTREL_LAST_ACT void BeginUpdate();
  VANTREL_LAST_ACT void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Tells a TLifeWatch that the list ended: a handler of its change
  // notices may free it (its own, or the component that holds it).
  TLifeMarks& LifeMarks() { return FLife; }

 protected:
  virtual String Get(int Index) const = 0;
  virtual int GetCount() const = 0;
  VANTREL_LAST_ACT virtual void Put(int Index, const String& S);  // default: Delete, then InsertObject
  virtual TObject* GetObject(int Index) const { return nullptr; }
  VANTREL_LAST_ACT virtual void PutObject(int Index, TObject* AObject) {}
  // Called when the first BeginUpdate opens and the last EndUpdate closes.
  VANTREL_LAST_ACT virtual void SetUpdateState(bool Updating) {}
  virtual int CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] static void IndexError(int Index);

 private:
  int FUpdateCount = 0;
  TLifeMarks FLife{this};
};

// A stable merge sort of Order by Less (taking two entries of Order), made
// so that no answer of Less can lead it astray: each pass writes every
// entry once into the other buffer, so the result is a permutation of
// Order, and every read and write stays within the two buffers, whatever
// Less answers (also answers that change for the same pair). Less may
// raise to end the sort; Order is then a permutation still.
template <class L>
void MergeSortIndexes(std::vector<size_t>& Order, L&& Less) {
  const size_t n = Order.size();
  std::vector<size_t> merged(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      // An entry of the right run goes first only when it is less: equal
      // entries keep their order.
      while (i < mid && j < hi) merged[k++] = Less(Order[j], Order[i]) ? Order[j++] : Order[i++];
      while (i < mid) merged[k++] = Order[i++];
      while (j < hi) merged[k++] = Order[j++];
    }
    Order.swap(merged);
  }
}

class TStringList;
// Answers <0, 0 or >0 for the strings at Index1 and Index2.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
  VANTREL_CLASS(TStringList)
 public:
  explicit TStringList(bool OwnsObjects = false) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;

  VANTREL_LAST_ACT int Add(const String& S) override { return AddObject(S, nullptr); }
  VANTREL_LAST_ACT int AddObject(const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void Insert(int Index, const String& S) override { InsertObject(Index, S, nullptr); }
  VANTREL_LAST_ACT void InsertObject(int Index, const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void Delete(int Index) override;
  VANTREL_LAST_ACT void Clear() override;
  VANTREL_LAST_ACT void Exchange(int Index1, int Index2) override;
  VANTREL_LAST_ACT void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const String& S) const override;

  // Binary search of a sorted list: true when found, Index at the first
  // match or where S would go.
  bool Find(const String& S, int& Index) const;
  // The string at Index where the list keeps it, for reading without a
  // copy (what Strings returns); valid until the list changes. Raises
  // EListError for an index out of bounds, as Strings does.
  const String& StringRef(int Index) const;
  VANTREL_LAST_ACT void Sort();
  // Stable; does nothing on a Sorted list, which keeps its own order.
  // Compare sees the list as it was; one that puts a string in or takes
  // one out ends the sort with EListError, the strings in their order,
  // and one that frees the list ends it at once.
  VANTREL_LAST_ACT virtual void CustomSort(const TStringListSortCompare& Compare);

  // Keeps the list in order, duplicates accepted; a new duplicate goes after
  // its equals. Insert, Exchange, Move and SetStrings raise EListError.
  bool Sorted() const { return FSorted; }
  VANTREL_LAST_ACT void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  VANTREL_LAST_ACT void SetCaseSensitive(bool Value);
  // Delete, Clear and the destructor free the objects (replacing one through
  // SetObjects does not).
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

 protected:
  // Final: StringRef reads the same string in place.
  String Get(int Index) const final;
  int GetCount() const override { return static_cast<int>(FList.size()); }
  VANTREL_LAST_ACT void Put(int Index, const String& S) override;
  TObject* GetObject(int Index) const override;
  VANTREL_LAST_ACT void PutObject(int Index, TObject* AObject) override;
  VANTREL_LAST_ACT void SetUpdateState(bool Updating) override;
  int CompareStrings(const String& S1, const String& S2) const override;
  // The change notices (outside an update), each ending in its door. A
  // handler may free the list: Changing is followed by the change only
  // while the list lives, and Changed is the last act of every method that
  // calls it.
  VANTREL_LAST_ACT virtual void Changing();
  VANTREL_LAST_ACT virtual void Changed();
  // Frees the objects the list owns.
  void Destroy() override;

 private:
  struct TStringItem {
    String S;
    TObject* Object;
  };
  void CheckIndex(int Index) const;
  void CheckUnsorted() const;
  // Changing, then whether the list lives for the change to go on.
  VANTREL_LAST_ACT bool ChangingLives();
  VANTREL_LAST_ACT void InsertItem(int Index, const String& S, TObject* AObject);
  int UpperBound(const String& S) const;
  std::vector<TStringItem> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects;
};

// ---------------------------------------------------------------------------
// Collections: a list of items of one class, owned by the collection and
// reported to its virtual Update.

class TCollection;

class TCollectionItem : public TPersistent {
  VANTREL_CLASS(TCollectionItem)
 public:
  // Joins Collection (if any) at its end, without an update: create items
  // through TCollection::Add or Insert, which update once the item is whole.
  explicit TCollectionItem(TCollection* Collection);
  // Only memory goes here: an item whose constructor failed leaves its
  // collection without an update.
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  int Index() const;
  // Moves the item; raises EListError for an index outside the collection.
  VANTREL_LAST_ACT virtual void SetIndex(int Value);
  // Unique in the collection, never reused.
  int ID() const { return FID; }
  virtual String GetDisplayName() const { return ClassName(); }
  TPersistent* GetOwner() override;

  // A run of the item's setters (ChangeOnce, base/ChangeOnce.h) is a run of
  // its collection's: the changes it reports wait, and the run's end
  // updates the collection once. An item of no collection reports nothing.
  void BeginChangeRun() noexcept;
  bool EndChangeRun() noexcept;
  VANTREL_LAST_ACT void TellChange();

 protected:
  // Reports a change of this item (AllItems: of the whole collection).
  VANTREL_LAST_ACT void Changed(bool AllItems);
  // An item freed on its own leaves its collection before its Destroy chain
  // runs, as Delete takes it out first; once the chain has run, the
  // collection updates, and what its Update raises reaches the caller of
  // Free.
  void BeforeDestruction() override;
  VANTREL_LAST_ACT void Destroy() override;
  // The collection the item last left, and the index it had there: while
  // the item is being freed, where it stood (a collection takes its items
  // out before it frees them).
  TCollection* LastCollection() const { return FLastCollection; }
  int LastIndex() const { return FLastIndex; }
  // The collection this item left as it began to be freed is gone (a
  // handler of the item's teardown freed it): the end of the teardown
  // does not update it.
  void ForgetLeftCollection() { FLeftCollection = nullptr; }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  TCollection* FLeftCollection = nullptr;  // left while being freed, to update
  TCollection* FLastCollection = nullptr;
  int FLastIndex = -1;
  int FID = 0;
};

using TCollectionItemFactory = std::function<TCollectionItem*(TCollection* Collection)>;

// The factory for item class T: T(TCollection*).
template <class T>
TCollectionItemFactory ItemClass() {
  return [](TCollection* c) -> TCollectionItem* { return new T(c); };
}

class TCollection : public TPersistent {
  VANTREL_CLASS(TCollection)
 public:
  explicit TCollection(TCollectionItemFactory ItemFactory);
  ~TCollection() override;  // frees the items, without updates

  // The new item; nullptr when a handler of the change freed the
  // collection (and the item with it).
  VANTREL_LAST_ACT TCollectionItem* Add();
  // Raises EListError unless 0 <= Index <= Count. Answers as Add.
  VANTREL_LAST_ACT TCollectionItem* Insert(int Index);
  // False when the item's teardown, or a handler of the change, freed the
  // collection or its owner: nothing of them is touched then.
  VANTREL_LAST_ACT bool Delete(int Index);
  VANTREL_LAST_ACT void Clear();
  // Replaces the items by copies of Source's (each item Assigns its peer).
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  // Whether Item is one of the items (by its address only: a handler may
  // have freed the one it was handed).
  bool HoldsItem(const TCollectionItem* Item) const {
    return std::find(FItems.begin(), FItems.end(), Item) != FItems.end();
  }

  // Updates are counted; the last EndUpdate calls Update(nullptr).
  virtual void BeginUpdate();
  VANTREL_LAST_ACT virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // A run of setters of the collection or of its items (ChangeOnce,
  // base/ChangeOnce.h) counts as an update; the changes reported meanwhile
  // wait, and the end of the last run or update tells them once: the end of
  // a run calls Update only when a change came, for the one item that
  // changed or, when more than one did, for all.
  void BeginChangeRun() noexcept { ++FUpdateCount; }
  bool EndChangeRun() noexcept;
  VANTREL_LAST_ACT void TellChange();

  // Tells a TLifeWatch that the collection ended: an item's teardown may
  // run handlers that free it (with its owner).
  TLifeMarks& LifeMarks() { return FLife; }

 protected:
  // Calls Update(nullptr) unless an update is open.
  VANTREL_LAST_ACT void Changed();
  // Item changed, or nullptr: all of them. A change reported while Update
  // runs (a repaint setting a property) does not call it again at once;
  // one more Update(nullptr) follows when it returns.
  VANTREL_LAST_ACT virtual void Update(TCollectionItem* Item) { ProgramDoor({this, Item}); }

 private:
  friend class TCollectionItem;
  VANTREL_LAST_ACT void DoUpdate(TCollectionItem* Item);
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  // Frees every item; false when an item's teardown freed the collection
  // or Owner (which it was not already being), and nothing of them is
  // touched then.
  bool FreeItems(TComponent* Owner);
  TCollectionItemFactory FItemFactory;
  std::vector<TCollectionItem*> FItems;
  // Notes a change reported while an update or a run is open.
  void HoldChange(TCollectionItem* Item) noexcept;
  int FUpdateCount = 0;
  int FNextID = 0;
  bool FInUpdate = false;
  bool FChangedInUpdate = false;
  bool FChangeHeld = false;
  // The item whose change waits (nullptr: all), and the item the end of a
  // run tells.
  TCollectionItem* FHeldItem = nullptr;
  TCollectionItem* FTellItem = nullptr;
  TLifeMarks FLife{this};
};

// A collection that answers GetOwner with the persistent given to it.
class TOwnedCollection : public TCollection {
  VANTREL_CLASS(TOwnedCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemFactory ItemFactory)
      : TCollection(std::move(ItemFactory)), FOwner(AOwner) {}
  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// Runs f inside BeginUpdate/EndUpdate of list; the update closes on an
// exception too. The handlers of the update's start and end may free the
// list: nothing of it is touched after. A list that a component owns (a
// control's lines or items) goes with it: f runs as a frame of the owner,
// so that a handler of one of its steps that frees the owner ends f there
// and leaves the list alone, and the list of a live owner closes its
// update whatever ended f. A list of no component closes it unless a freed
// control's frame unwinds (its holder may have gone with that control).
template <class L, class F>
VANTREL_LAST_ACT void InListUpdate(L* list, F&& f) {
  if constexpr (requires { list->LifeMarks(); }) {
    TComponent* owner = OwningComponent(list);
    const bool dying = owner && owner->IsDestroying();
    TFreeWatch ownerWatch(owner);
    TLifeWatch life(list->LifeMarks());
    list->BeginUpdate();
    if (life.Gone() || (owner && !dying && ownerWatch.Freed())) return;
    auto end = [list, &life] {
      if (!life.Gone()) list->EndUpdate();
    };
    if (owner) {
      WithFinish(owner, [&] { InOwnFrame(owner, f); }, end);
      dispatch_frames::Resume();
      return;
    }
    try {
      f();
    } catch (const EControlFreed&) {
      throw;
    } catch (...) {
      end();
      throw;
    }
    end();
  } else {
    list->BeginUpdate();
    if (TComponent* owner = OwningComponent(list)) {
      WithFinish(owner, [&] { InOwnFrame(owner, f); }, [list] { list->EndUpdate(); });
      dispatch_frames::Resume();
      return;
    }
    try {
      f();
    } catch (const EControlFreed&) {
      throw;
    } catch (...) {
      list->EndUpdate();
      throw;
    }
    list->EndUpdate();
  }
}

// The same for a list that a component holds as an owned part.
template <class L, class F>
VANTREL_LAST_ACT void InListUpdate(TOwned<L>& list, F&& f) {
  InListUpdate(list.Get(), std::forward<F>(f));
}
