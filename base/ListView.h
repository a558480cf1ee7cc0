// The list view: the platform's SysListView32 in report view, with columns,
// items and their sub-items, images and states, custom drawing and owner
// drawing. Texts live in our own items (the window asks for them), so that a
// re-created window gets its items back.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "base/Controls.h"
#include "base/Lists.h"
#include "base/ObjectRef.h"

struct tagLVITEMW;
struct tagNMLVCUSTOMDRAW;
struct tagLVDISPINFOW;

class TCustomListView;
class TListItem;
class TListItems;
class TCustomImageList;
class TChangeLink;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

enum class TCustomDrawStateItem {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using TCustomDrawState = Set<TCustomDrawStateItem>;
enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };

enum class TItemState { isNone, isCut, isDropHilited, isFocused, isSelected, isActivating };
enum class TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };

class TListColumn : public TCollectionItem {
  VANTREL_CLASS(TListColumn)
 public:
  explicit TListColumn(TCollection* Collection);
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  String GetDisplayName() const override;

  const String& Caption() const { return FCaption; }
  VANTREL_LAST_ACT void SetCaption(const String& Value);
  // Read from the window while it exists (the user may drag the border).
  int Width();
  void SetWidth(int Value);
  TAlignment Alignment() const { return FAlignment; }
  VANTREL_LAST_ACT void SetAlignment(TAlignment Value);
  // Stored for the list's own width rules; the platform list ignores it.
  bool AutoSize() const { return FAutoSize; }
  VANTREL_LAST_ACT void SetAutoSize(bool Value);
  int ImageIndex() const { return FImageIndex; }
  VANTREL_LAST_ACT void SetImageIndex(int Value);

 private:
  friend class TCustomListView;
  String FCaption;
  int FWidth = 50;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FAutoSize = false;
  int FImageIndex = -1;
};

class TListColumns : public TCollection {
  VANTREL_CLASS(TListColumns)
 public:
  explicit TListColumns(TCustomListView* AOwner);
  VANTREL_LAST_ACT TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
  TListColumn* operator[](int Index) const { return Items(Index); }
  TCustomListView* Owner() const { return FOwner; }
  TPersistent* GetOwner() override;

 protected:
  VANTREL_LAST_ACT void Update(TCollectionItem* Item) override;

 private:
  TCustomListView* FOwner;
};

// The sub-items of an item: strings with an image each; every change shows
// at once.
class TSubItems : public TStringList {
  VANTREL_CLASS(TSubItems)
 public:
  explicit TSubItems(TListItem* AOwner) : FOwner(AOwner) {}
  VANTREL_LAST_ACT int AddObject(const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void InsertObject(int Index, const String& S, TObject* AObject) override;
  VANTREL_LAST_ACT void Delete(int Index) override;
  VANTREL_LAST_ACT void Clear() override;
  VANTREL_LAST_ACT void Exchange(int Index1, int Index2) override;
  VANTREL_LAST_ACT void Move(int CurIndex, int NewIndex) override;
  // -1 for an index without an image.
  int Image(int Index) const;
  void SetImage(int Index, int Value);

 protected:
  VANTREL_LAST_ACT void Put(int Index, const String& S) override;
  VANTREL_LAST_ACT void Changed() override;

 private:
  TListItem* FOwner;
  std::vector<int> FImages;
};

class TListItem : public TPersistent {
  VANTREL_CLASS(TListItem)
 public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  // Copies caption, sub-items with their images, image, state image, indent,
  // check mark and data (not the selection or focus).
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;

  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  int Index() const;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // A string list: its texts can be read in place (StringRef).
  TSubItems* SubItems() { return FSubItems; }
  VANTREL_LAST_ACT void SetSubItems(TStrings* Value) { FSubItems->Assign(Value); }
  int SubItemImages(int Index) const { return FSubItems->Image(Index); }
  void SetSubItemImages(int Index, int Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // The state image: index i shows image i of the state images; -1 none.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }

  // States kept by the window while it exists.
  bool Checked();
  VANTREL_OWN_FRAME void SetChecked(bool Value);
  bool Selected();
  VANTREL_OWN_FRAME void SetSelected(bool Value);
  bool Focused();
  VANTREL_OWN_FRAME void SetFocused(bool Value);

  void MakeVisible(bool PartialOK);
  TRect DisplayRect(TDisplayCode Code);
  // Frees the item and takes it out of the list.
  VANTREL_LAST_ACT void Delete();
  // Redraws the item's row.
  void Update();

 protected:
  // The sub-items end with the item (their memory stays with it): a watch
  // on them sees them go while the item's memory is kept.
  void Destroy() override;

 private:
  friend class TListItems;
  friend class TCustomListView;
  friend class TSubItems;
  void SubItemsChanged();

  TListItems* FOwner;
  String FCaption;
  TSubItems* FSubItems;
  int FImageIndex = -1;
  int FStateIndex = -1;
  int FIndent = 0;
  void* FData = nullptr;
  // Where the item is in its list: its index is this less the list's first
  // slot (TListItems).
  int64_t FSlot = 0;
  // States while there is no window.
  bool FChecked = false;
  bool FSelected = false;
  bool FFocused = false;
};

class TListItems : public TPersistent {
  VANTREL_CLASS(TListItems)
 public:
  explicit TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}
  ~TListItems() override;
  VANTREL_LAST_ACT void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TListItem* Add();
  // A new item at Index (0 <= Index <= Count), else EListError.
  TListItem* Insert(int Index);
  VANTREL_OWN_FRAME void Delete(int Index);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TListItem* Item(int Index) const;
  TListItem* operator[](int Index) const { return Item(Index); }
  int IndexOf(const TListItem* Value) const;
  // Where the row named stands now, -1 once it left the list (also when
  // another row took its address since): code that holds a row across a
  // handler finds it again so. Hint, where it stood, is looked at first.
  int IndexOf(const TObjectRef<TListItem>& Row, int Hint = -1) const;
  TCustomListView* Owner() const { return FOwner; }

  // Counts every change of which rows the list holds or of their order
  // (a row put in or taken out, a clear, a sort): a sort under way sees
  // whether its compare handler changed the rows.
  uint64_t Changes() const { return FChanges; }

  // Counted: the window stops redrawing until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 private:
  friend class TCustomListView;
  friend class TListItem;
  // The items' slots anew, from the first at 0 (after a sort).
  void Renumber();

  TCustomListView* FOwner;
  // The items in order. An item's index is its slot less FFirstSlot, so
  // that an item that comes or goes moves only the slots of the items on
  // its shorter side: one at the top or at the end moves none, however many
  // the list holds.
  std::deque<TListItem*> FItems;
  int64_t FFirstSlot = 0;
  int FUpdateCount = 0;
  uint64_t FChanges = 0;
};

using TLVAdvancedCustomDrawItemEvent = TEvent<void(TCustomListView* Sender, TListItem* Item,
                                                          TCustomDrawState State, TCustomDrawStage Stage,
                                                          bool& DefaultDraw)>;
using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, TListColumn* Column)>;
using TLVEditingEvent = TEvent<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TEvent<void(TObject* Sender, TListItem* Item, String& S)>;
using TLVInfoTipEvent = TEvent<void(TObject* Sender, TListItem* Item, String& InfoTip)>;
using TLVDrawItemEvent =
    TEvent<void(TCustomListView* Sender, TListItem* Item, const TRect& Rect, TOwnerDrawState State)>;
// Answers <0, 0 or >0 for two items; Data is CustomSort's.
using TLVCompare = std::function<int(TListItem* Item1, TListItem* Item2, LPARAM Data)>;

class TCustomListView : public TWinControl {
  VANTREL_CLASS(TCustomListView)
 public:
  explicit TCustomListView(TComponent* AOwner);

  TListColumns* Columns() { return FColumns; }
  TListItems* Items() { return FItems; }
  TCanvas* Canvas() { return FCanvas; }
  // The header window of the report view (nullptr without a window).
  HWND HeaderHandle();

  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool Checkboxes() const { return FCheckboxes; }
  VANTREL_OWN_FRAME void SetCheckboxes(bool Value);
  bool FlatScrollBars() const { return FFlatScrollBars; }
  void SetFlatScrollBars(bool Value);
  // LVS_OWNERDRAWFIXED: the window is made again, with its items.
  bool OwnerDraw() const { return FOwnerDraw; }
  VANTREL_OWN_FRAME void SetOwnerDraw(bool Value);
  TBorderStyleKind BorderStyle() const { return FBorderStyle; }
  VANTREL_OWN_FRAME void SetBorderStyle(TBorderStyleKind Value);
  // Images of the rows (SmallImages) and their state images.
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);

  // The first selected item's index, -1 when none. Setting it clears every
  // other selection first (OnSelectItem fires for the rows losing it, then
  // for the row gaining it) and focuses the row; -1 clears the selection.
  int ItemIndex();
  VANTREL_OWN_FRAME void SetItemIndex(int Value);
  int SelCount();
  // The first selected item, or nullptr; setting selects only that item.
  TListItem* Selected();
  VANTREL_OWN_FRAME void SetSelected(TListItem* Value);
  TListItem* ItemFocused();
  VANTREL_LAST_ACT void SetItemFocused(TListItem* Value);
  // The first visible row, nullptr when the list is empty or has no window.
  TListItem* TopItem();
  // Rows that fit on one page of the window.
  int VisibleRowCount();
  VANTREL_OWN_FRAME void ClearSelection();
  VANTREL_OWN_FRAME void SelectAll();
  void Scroll(int DX, int DY);
  TListItem* GetItemAt(int X, int Y);

  // The display order of the columns: entry k is the column shown at
  // position k. Without a window, the order that the window will get.
  std::vector<int> ColumnOrder();
  void SetColumnOrder(const std::vector<int>& Order);

  // Sorts the rows by Compare, which gets the items; the window takes the
  // new order once every comparison is in. Only the sign of Compare's
  // answers is read, and whatever they are (even answers that change for
  // the same pair) Compare is only ever handed rows of the list and the
  // order stays a permutation of the rows. A raising Compare leaves every
  // row where it was and passes its exception on; one that puts rows in,
  // takes them out or sorts them ends the sort with EListError, every row
  // where it was and each once. False when Compare freed the list (then
  // nothing of it is touched).
  VANTREL_OWN_FRAME bool CustomSort(const TLVCompare& Compare, LPARAM Data);
  // Removes every item.
  VANTREL_LAST_ACT virtual void Clear();
  // Begins editing the caption of the item (the window's label editor).
  VANTREL_OWN_FRAME void EditCaption(TListItem* Item);
  bool IsEditing();

  TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVInfoTipEvent OnInfoTip;
  TLVDrawItemEvent OnDrawItem;

  void Dispatch(TMessage& Message) override;

 protected:
  void Destroy() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  VANTREL_OWN_FRAME void CreateWnd() override;
  void SaveWindowState() override;

  // Reflected notifications, one handler each; descendants wrap them.
  virtual void CNNotify(TMessage& Message);
  virtual void CNDrawItem(TMessage& Message);
  virtual void CNMeasureItem(TMessage& Message) {}
  // An owner-drawn row (OwnerDraw): fires OnDrawItem.
  VANTREL_LAST_ACT virtual void DrawItem(TListItem* Item, const TRect& Rect, TOwnerDrawState State);
  VANTREL_LAST_ACT virtual void ColClick(TListColumn* Column);
  VANTREL_LAST_ACT virtual void Change(TListItem* Item, int Change) { ProgramDoor({this, Item}); }
  VANTREL_LAST_ACT virtual void DoSelectItem(TListItem* Item, bool Selected);
  VANTREL_LAST_ACT virtual bool CanEdit(TListItem* Item);
  VANTREL_LAST_ACT virtual void Edit(const tagLVITEMW& Item);
  // The item drawn by a custom-draw stage: fires OnAdvancedCustomDrawItem.
  VANTREL_LAST_ACT virtual bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage);
  bool IsCustomDrawn() const { return static_cast<bool>(OnAdvancedCustomDrawItem); }
  void SetExtendedStyle(DWORD Mask, DWORD Value);
  // The item that a notice names by its window row and lParam (0: none
  // given); nullptr for a row that is no item's, such as a stand-in row
  // (AddStandInRow), whose index is at or past the items' count.
  TListItem* ItemFromNotify(int Index, LPARAM Param) const;
  // Whether Column is one of the list's columns (a handler may have freed
  // the one it was handed).
  bool HoldsColumn(const TListColumn* Column) const;

  // Window upkeep used by items and columns.
  void UpdateColumn(int Index);
  void UpdateColumns();
  void UpdateItem(TListItem* Item);
  void InsertItemWindow(TListItem* Item);

  // The parts stay until the memory goes: code that still holds a
  // destroyed list view reads them.
  TOwned<TControlCanvas> FCanvas;
  TOwned<TFont> FCustomDrawFont;

 private:
  friend class TListColumn;
  friend class TListColumns;
  friend class TListItem;
  friend class TListItems;
  friend class TSubItems;
  VANTREL_OWN_FRAME LRESULT CustomDraw(tagNMLVCUSTOMDRAW* Draw);
  void GetDispInfo(tagLVDISPINFOW* Info);
  void SetStyleBit(DWORD Bit, bool On);
  void SaveItemStates();
  void SetItemStateBits(TListItem* Item, UINT State, UINT Mask);
  // Takes the selection from every selected row but row Keep, in row order.
  void DeselectAllBut(int Keep);
  void SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value, int Which);
  void ApplyImageList(TCustomImageList* List, int Which);
  void SyncColumns();
  void RestoreWindowItems();
  // The platform's list paints the rows it counted as its paint began: a
  // row taken out while the window paints leaves a stand-in row (no item's)
  // at the window's end, after every real row, until the outermost paint
  // has ended, so that the window's count holds and every real row keeps
  // its index.
  void AddStandInRow();
  void DropStandInRows();
  // The selected rows that are stand-ins.
  int SelectedStandIns();
  // Gives the device context of an item's custom drawing back the font it
  // held before CustomDraw selected the custom-draw font for the platform,
  // if ours is still in: the item's paint ended, or the font is about to
  // change or end, and a font is never deleted while a DC holds it.
  void PutBackDrawFont();

  TOwned<TListColumns> FColumns;
  TOwned<TListItems> FItems;
  std::vector<TListColumn*> FWindowColumns;  // columns as the window has them
  std::vector<int> FSavedOrder;
  TViewStyle FViewStyle = TViewStyle::vsIcon;
  bool FReadOnly = false;
  bool FRowSelect = false;
  bool FGridLines = false;
  bool FHideSelection = true;
  bool FShowColumnHeaders = true;
  bool FMultiSelect = false;
  bool FCheckboxes = false;
  bool FFlatScrollBars = false;
  bool FOwnerDraw = false;
  TBorderStyleKind FBorderStyle = TBorderStyleKind::bsSingle;
  bool FRestoring = false;
  // The window was told to stop redrawing (WM_SETREDRAW), by us or anyone.
  bool FRedrawOff = false;
  // Paints of the window under way, and the stand-in rows at its end.
  int FPainting = 0;
  int FStandIns = 0;
  // The row whose label edit EditCaption asked of the window: the window
  // selects the row first (OnSelectItem may take it out) and then asks to
  // begin the edit of whatever row stands at its index.
  TObjectRef<TListItem> FEditAsked;
  // Where CustomDraw selected the custom-draw font, and what it replaced.
  HDC FDrawFontDC = nullptr;
  HFONT FDrawFontInDC = nullptr;
  HGDIOBJ FDrawFontDCOld = nullptr;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  TChangeLink* FSmallChangeLink;
  TChangeLink* FStateChangeLink;
};

class TListView : public TCustomListView {
  VANTREL_CLASS(TListView)
 public:
  using TCustomListView::TCustomListView;
};
