// The rows of a dock panel. Each row has its rectangle and the toolbars in
// it in order along the row; the rows stack the toolbars across the panel,
// keep a row's toolbars apart, let shortened toolbars grow back into free
// room, pull toolbars back and shorten them when a row overflows, answer the
// bounds every docked toolbar asks for, move toolbars between rows and size
// the panel to its rows. Told for horizontal docks (daTop, daBottom);
// vertical docks exchange x and y.
#pragma once

#include "base/Lists.h"
#include "ui/runtime/ToolBarRuntime.h"

class TAdvDockPanel;
class TAdvCustomToolBar;
class TRowCollection;

using TOnDeleteItemEvent = TEvent<void(TObject* Sender, int Index)>;

class TRowCollectionItem : public TCollectionItem {
  VANTREL_CLASS(TRowCollectionItem)
 public:
  explicit TRowCollectionItem(TCollection* Collection);

  // The largest toolbar across (at least 26; 26 when empty).
  int Height();
  TRect RowRect() const { return FRowRect; }
  void SetRowRect(const TRect& R) { FRowRect = R; }
  int ToolBarCount() const { return FToolBarList->Count(); }
  TAdvCustomToolBar* ToolBars(int Index) const;
  int IndexOf(TAdvCustomToolBar* T) const { return FToolBarList->IndexOf(T); }
  // Told when the row ends (it goes, or the rows go with their panel).
  TLifeMarks& LifeMarks() { return FLife; }

  // The row takes T: not when its first toolbar is full size, nor a full-
  // size T when the row holds anything.
  bool IsAllowed(TAdvCustomToolBar* T);
  // Appends T after the last toolbar; its index, or -1.
  VANTREL_LAST_ACT int AddToolBar(TAdvCustomToolBar* T);
  // T goes in front of the first toolbar whose Left (Top) is greater than
  // its own; True when it went in front of one.
  VANTREL_LAST_ACT bool InsertToolBar(TAdvCustomToolBar* T, int X);
  // Takes T out of the row and arranges the rest; the row stays, emptied
  // or not (no row goes).
  VANTREL_LAST_ACT void TakeOutToolBar(TAdvCustomToolBar* T);
  // The same, then the row goes when it emptied (DeleteIfEmpty): its
  // OnDeleteItem may free the panel, the rows or T.
  VANTREL_LAST_ACT void RemoveToolBar(TAdvCustomToolBar* T, bool DeleteIfEmpty);
  // Puts the toolbars in place along and across the row. Their new bounds
  // run their handlers (OnResize, their items'), which may free the panel
  // (the rows with it), this row or a toolbar of it, or take a toolbar out
  // of the row or put one in: the arranging stops there, and the change
  // arranges the row anew itself.
  VANTREL_LAST_ACT void ArrangeToolBars();
  bool NeedsArrange();
  // The free room between A and B (nullptr: the row's start or end).
  int FreeSpaceBetween(TAdvCustomToolBar* A, TAdvCustomToolBar* B);
  // The within-row half of a bounds request.
  VANTREL_LAST_ACT void SetToolBarLeftAndWidth(TAdvCustomToolBar* T, int& ALeft, int& AWidth);
  VANTREL_LAST_ACT void SetToolBarTopAndHeight(TAdvCustomToolBar* T, int& ATop, int& AHeight);

 protected:
  VANTREL_LAST_ACT void Destroy() override;

 private:
  TRowCollection* Rows() const;
  bool Vertical() const;
  int Gap() const;
  // Geometry along the row (Left/Width, or Top/Height in vertical docks).
  int Start(TAdvCustomToolBar* T) const;
  int Length(TAdvCustomToolBar* T) const;
  int RowStart() const;
  int RowEnd() const;
  int RowLength() const { return RowEnd() - RowStart(); }
  int Grow(TAdvCustomToolBar* T);
  int Shrink(TAdvCustomToolBar* T);
  // Changes made with the toolbar's bound change on, so the toolbar takes
  // them directly.
  VANTREL_LAST_ACT void MoveTo(TAdvCustomToolBar* T, int NewStart);
  VANTREL_LAST_ACT void MoveBy(TAdvCustomToolBar* T, int Delta) { MoveTo(T, Start(T) + Delta); }
  VANTREL_LAST_ACT void Resize(TAdvCustomToolBar* T, int NewLength);
  VANTREL_LAST_ACT void SetAcross(TAdvCustomToolBar* T, int NewStart);
  VANTREL_LAST_ACT void FitFullSize(TAdvCustomToolBar* T);
  TAdvCustomToolBar* At(int Index) const { return ToolBars(Index); }
  int FreeAfter(int Index);
  int FreeBefore(int Index);
  // The within-row answer along the row (Left/Width, or Top/Height).
  VANTREL_LAST_ACT void AlongRow(TAdvCustomToolBar* T, int& AStart, int& ALength, bool KeepShorter);

  TOwned<TDbgList> FToolBarList;
  TRect FRowRect;
  TLifeMarks FLife{this};
};

class TRowCollection : public TCollection {
  VANTREL_CLASS(TRowCollection)
 public:
  explicit TRowCollection(TAdvDockPanel* AOwner);

  VANTREL_OWN_FRAME TRowCollectionItem* Add();
  VANTREL_OWN_FRAME TRowCollectionItem* Insert(int Index);
  TRowCollectionItem* Items(int Index) const;
  void SetItems(int Index, TRowCollectionItem* Value);
  TPersistent* GetOwner() override;
  TAdvDockPanel* Owner() const { return FOwner; }
  int OffSetX() const { return FOffSetX; }
  int OffSetY() const { return FOffSetY; }

  // The first row holding T, or -1.
  int IsToolBarAlreadyAdded(TAdvCustomToolBar* T);
  // Raises "Invalid Row Index" for a row that does not exist.
  VANTREL_OWN_FRAME void MoveToolBarToRow(TAdvCustomToolBar* T, int ARowIndex);
  // The across-rows half of a bounds request. A row that goes may free the
  // panel, the rows or T: the request ends there.
  VANTREL_OWN_FRAME void SetToolBarTopAndHeight(TAdvCustomToolBar* T, int& ATop, int& AHeight);
  VANTREL_OWN_FRAME void SetToolBarLeftAndWidth(TAdvCustomToolBar* T, int& ALeft, int& AWidth);
  VANTREL_OWN_FRAME void UpdateRowRects();
  VANTREL_OWN_FRAME void UpdateDockSize();
  VANTREL_OWN_FRAME void DeleteRowIfEmpty(TRowCollectionItem* Row);
  VANTREL_OWN_FRAME void ArrangeAllRows();
  // T gets a row of its own where its row was; the row it leaves goes,
  // which may free the panel, the rows or T, and the placing ends there.
  VANTREL_OWN_FRAME void PlaceFullSizeToolBar(TAdvCustomToolBar* T);
  // A hidden T leaves its row, which goes when it empties.
  VANTREL_OWN_FRAME void ToolBarVisibilityChanged(TAdvCustomToolBar* T);
  // The panel's height is held: no rows come or go by drags, the panel
  // keeps its size.
  bool HeightLocked() const;
  bool Vertical() const;

  TOnDeleteItemEvent OnDeleteItem;

 private:
  // Takes T out of its row (deleting the row when it empties) and gives it
  // a new row at Index; ends when the row's going freed the rows or T.
  VANTREL_OWN_FRAME void NewRowFor(TAdvCustomToolBar* T, int Index);
  VANTREL_OWN_FRAME void AcrossRows(TAdvCustomToolBar* T, int& AStart, int& ASize, bool VerticalDock);
  // A new row at Index (0 <= Index <= Count) holding T, arranged when
  // Arrange; ends when the rows' change freed the rows or T.
  VANTREL_OWN_FRAME void NewRowAt(int Index, TAdvCustomToolBar* T, bool Arrange = false);

  TAdvDockPanel* FOwner;
  int FOffSetY = 1;
  int FOffSetX = 2;
};
