// Where a toolbar's items go, how the toolbar sizes itself to them and which
// size constraints it keeps, and the overflow: a docked toolbar that has
// become too short hides its least used items (and separators left alone)
// behind the chevron and shows them again when room returns.
#include <algorithm>
#include <deque>

#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"
#include "ui/toolbar/bars/FloatingWindow.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"

namespace {

// A glow button smaller than large, or a toolbar button (of a class derived
// from it too).
bool IsSmallRibbonButton(TControl* C) {
  if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(C)) return g->ButtonSizeState() != TButtonSizeState::bsLarge;
  return dynamic_cast<TAdvToolBarButton*>(C) != nullptr;
}

}  // namespace

bool TAdvCustomToolBar::GripShown() {
  if (FToolBarState == TToolBarState::tsFloating) return false;
  if (FCurrentToolBarStyler->DragGripStyle() == TDragGripStyle::dsNone) return false;
  TWinControl* p = FParent;
  if (p && IsClass(p, L"TCompactWindow") && FSelfClone) return false;
  return !OnPageOrCompactWindow();
}

bool TAdvCustomToolBar::RightHandleShown() {
  return FShowPopupIndicator && FShowRightHandle && FToolBarState != TToolBarState::tsFloating && !FFullSize;
}

int TAdvCustomToolBar::StartOffset() { return GripShown() ? FDragGripWidth + 2 : 2; }

int TAdvCustomToolBar::ItemLength(TControl* C) const {
  return IsHorizontal(FPosition) || FToolBarState == TToolBarState::tsFloating ? C->Width() : C->Height();
}

int TAdvCustomToolBar::ItemFarEdge(TControl* C) const {
  return IsHorizontal(FPosition) ? C->Left() + C->Width() : C->Top() + C->Height();
}

void TAdvCustomToolBar::MoveAway(TControl* C) {
  if (IsHorizontalBar() || FToolBarState == TToolBarState::tsFloating)
    C->SetTop(FHeight + 2);
  else
    C->SetLeft(FWidth + 2);
}

// ---------------------------------------------------------------------------
// Placing the items

void TAdvCustomToolBar::PositionControls(bool WithSizing) {
  if (IsLoading() || IsDestroying() || FUpdateCount > 0) return;
  if (FToolBarState == TToolBarState::tsFixed && !FAutoPositionControls) return;
  // An item's resize handler may free it, another item or the toolbar (with
  // its page or form): the placing runs as the toolbar's own frame, and an
  // item that went (or left the toolbar) is passed over and takes no room.
  InOwnFrame(this, [&] { PlaceControls(WithSizing); });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::PlaceControls(bool WithSizing) {
  FlagGuard positioning(this, FInternalControlPositioning, true);
  bool runTime = !IsDesigning();
  // Each round takes its item anew from its watch: one that a handler freed
  // or that left the toolbar is passed over and takes no room. A free of
  // the toolbar ends the frame this runs in.
  std::deque<TFreeWatch> watches;
  for (int i = 0; i < FATBControls->Count(); ++i) watches.emplace_back(ToolBarControls(i));
  bool floating = FToolBarState == TToolBarState::tsFloating;

  // A ribbon group whose items flow in rows of their own.
  if (PageOf(this) && !FAutoSize && FAutoPositionMultiRow) {
    // Where the items placed so far stand: a new row starts right of the
    // taller ones.
    std::vector<TRect> placed;
    int x = 2, y = 0;
    for (const TFreeWatch& watch : watches) {
      auto* c = static_cast<TControl*>(watch.Component());
      if (!c || !IsListed(c)) continue;
      if (!c->Visible()) {
        if (runTime) MoveAway(c);
        continue;
      }
      if (FWidth - x - 2 < c->Width()) {
        int right = 2;
        for (const TRect& o : placed)
          if (o.Height() > c->Height()) right = std::max(right, static_cast<int>(o.right));
        x = right;
        y += c->Height();
      }
      c->SetBounds(x, y, c->Width(), c->Height());
      if (watch.Freed() || !IsListed(c)) continue;
      placed.push_back(c->BoundsRect());
      x += c->Width();
    }
    return;
  }

  if (floating) {
    int y0 = FCaptionHeight + 2;
    if (FFloatingRows > 1 && WithSizing) AutoSizeToolBar();
    int x = 2, y = y0;
    for (const TFreeWatch& watch : watches) {
      auto* c = static_cast<TControl*>(watch.Component());
      if (!c || !IsListed(c)) continue;
      if (!c->Visible()) {
        MoveAway(c);
        continue;
      }
      if (FFloatingRows > 1 && FWidth - x - 2 < c->Width() && x > 2) {
        y += FSizeAtDock;
        x = 2;
      }
      c->SetBounds(x, y, c->Width(), c->Height());
      if (watch.Freed() || !IsListed(c)) continue;
      x += c->Width();
    }
    if (FFloatingRows <= 1 && WithSizing) AutoSizeToolBar();
    return;
  }

  int start = StartOffset();
  int across0 = FShowCaption && FCaptionPosition == TCaptionPosition::cpTop ? FCaptionHeight + 2 : 2;
  if (IsHorizontalBar()) {
    if (OnPageOrCompactWindow()) {
      // Columns: a large glow button has one of its own, smaller glow
      // buttons stack up to three, any other control starts one (moved
      // right by the margin of its label, when it has one).
      int colLeft = start, colRight = start, stacked = 0, y = across0;
      bool stackColumn = false;
      for (const TFreeWatch& watch : watches) {
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c || !IsListed(c) || IsClass(c, L"TAdvBadge")) continue;
        if (!c->Visible()) {
          if (runTime) MoveAway(c);
          continue;
        }
        auto* g = dynamic_cast<TAdvCustomGlowButton*>(c);
        if (g) g->SetIsOnRibbon(true);
        if (watch.Freed() || !IsListed(c)) continue;
        if (g && g->ButtonSizeState() != TButtonSizeState::bsLarge) {
          if (!stackColumn || stacked >= 3) {
            colLeft = colRight;
            stacked = 0;
            y = across0;
            stackColumn = true;
          }
          c->SetBounds(colLeft, y, c->Width(), c->Height());
          if (watch.Freed() || !IsListed(c)) continue;
          y += c->Height();
          ++stacked;
          colRight = std::max(colRight, colLeft + c->Width());
        } else {
          colLeft = colRight;
          colLeft += c->LabelMargin().value_or(0);
          stackColumn = false;
          c->SetBounds(colLeft, across0, c->Width(), c->Height());
          if (watch.Freed() || !IsListed(c)) continue;
          colRight = colLeft + c->Width();
        }
      }
    } else {
      int x = start;
      for (const TFreeWatch& watch : watches) {
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c || !IsListed(c)) continue;
        if (!IsShown(c)) {
          if (runTime || c->Visible()) MoveAway(c);
          continue;
        }
        c->SetBounds(x, across0, c->Width(), c->Height());
        if (watch.Freed() || !IsListed(c)) continue;
        x += c->Width();
      }
    }
  } else {
    int y = start;
    for (const TFreeWatch& watch : watches) {
      auto* c = static_cast<TControl*>(watch.Component());
      if (!c || !IsListed(c)) continue;
      if (!IsShown(c)) {
        if (runTime || c->Visible()) MoveAway(c);
        continue;
      }
      c->SetBounds(across0, y, c->Width(), c->Height());
      if (watch.Freed() || !IsListed(c)) continue;
      y += c->Height();
    }
  }
  if (WithSizing) AutoSizeToolBar();
}

// ---------------------------------------------------------------------------
// Sizing

int TAdvCustomToolBar::GetFullLength() {
  int len = StartOffset();
  for (int i = 0; i < FATBControls->Count(); ++i) {
    TControl* c = ToolBarControls(i);
    if (c->Visible()) len += ItemLength(c);
  }
  if (FShowPopupIndicator) len += FPopupIndicatorWidth;
  return std::max(len, FMinLength);
}

void TAdvCustomToolBar::GetFloatingSize(int& W, int& H) { FloatingSizeFor(FFloatingRows, false, W, H); }

void TAdvCustomToolBar::FloatingSizeFor(int Rows, bool AllItems, int& W, int& H) {
  auto counts = [AllItems](TControl* c) { return AllItems || c->Visible(); };
  bool horz = IsHorizontalBar();
  auto extent = [horz](TControl* c) { return horz ? c->Width() : c->Height(); };
  int w = 0;
  for (int i = 0; i < FATBControls->Count(); ++i)
    if (counts(ToolBarControls(i))) w = std::max(w, extent(ToolBarControls(i)));
  w = std::max(w + 4, FMinLength);
  int slack = w;
  int rows = 1, x = 2;
  // Widens by 10 until the items fit in the rows asked for.
  for (int tries = 0; tries < 10000; ++tries) {
    rows = 1;
    x = 2;
    for (int i = 0; i < FATBControls->Count() && rows <= Rows; ++i) {
      TControl* c = ToolBarControls(i);
      if (!counts(c)) continue;
      if (w - x - 2 < extent(c)) {
        slack = std::min(slack, w - x - 2);
        x = 2;
        ++rows;
        if (rows > Rows) break;
      }
      x += extent(c);
    }
    if (rows <= Rows) break;
    w += 10;
  }
  H = rows * FSizeAtDock + FCaptionHeight;
  if (rows > 1) {
    slack = std::min(slack, w - x - 2);
    w -= slack;
  }
  W = w;
}

// The size rules and the new size run handlers (the constraints', a
// resize) that may free the toolbar: the sizing runs as its own frame.
void TAdvCustomToolBar::AutoSizeToolBar() {
  if (IsDestroying()) return;
  InOwnFrame(this, [&] {
    TSizeConstraints* k = FConstraints;
    if (FToolBarState == TToolBarState::tsFloating) {
      k->SetLimits(0, 0, 0, 0);
      if (FFloatingRows <= 1) {
        int right = 0;
        for (int i = FATBControls->Count() - 1; i >= 0; --i)
          if (ToolBarControls(i)->Visible()) {
            right = ToolBarControls(i)->Left() + ToolBarControls(i)->Width();
            break;
          }
        SetBounds(FLeft, FTop, std::max(FMinLength, right + 2), FSizeAtDock + FCaptionHeight);
      } else {
        int w, h;
        GetFloatingSize(w, h);
        SetBounds(FLeft, FTop, w, h);
      }
      // The window follows, also while it hides with its form: it comes
      // back at the toolbar's size.
      if (FFloatingWindow && FFloatingWindow->AdvCustomToolBar() == this) FFloatingWindow->SetWindowSize();
      return;
    }
    bool horz = IsHorizontalBar();
    if (!horz && FFullSize) return;
    int n = FATBControls->Count();
    bool group = OnPageOrCompactWindow();
    auto farEdge = [horz](TControl* c) { return horz ? c->Left() + c->Width() : c->Top() + c->Height(); };

    // The length needed to show the items.
    int needed;
    if (n == 0) {
      needed = FMinLength;
    } else {
      needed = 15;
      for (int i = n - 1; i >= 0; --i) {
        TControl* c = ToolBarControls(i);
        if (!IsHiddenControl(c) && (c->Visible() || IsDesigning())) {
          needed = farEdge(c);
          break;
        }
      }
      if (horz && group) {
        int edge = 0, small = 0;
        for (int i = n - 1; i >= 0; --i) {
          TControl* c = ToolBarControls(i);
          if (!c->Visible()) continue;
          edge = std::max(edge, farEdge(c));
          if (!IsSmallRibbonButton(c)) break;
          if (++small >= 3) break;
        }
        if (edge != 0) needed = edge;
      }
    }
    // Room for the right handle after the items (a toolbar without items
    // is just its minimum length).
    if (FShowPopupIndicator && n > 0) needed += FPopupIndicatorWidth;

    // The full length and the thickness.
    int full = StartOffset(), thick = 26;
    bool anyVisible = false;
    if (FVisible)
      for (int i = 0; i < n; ++i) {
        TControl* c = ToolBarControls(i);
        if (!c->Visible() && !IsDesigning()) continue;
        anyVisible = anyVisible || c->Visible();
        full += horz ? c->Width() : c->Height();
        if (!IsToolBarSeparator(c)) thick = std::max(thick, (horz ? c->Height() : c->Width()) + 4);
      }
    if (FShowPopupIndicator) full += FPopupIndicatorWidth;
    full = horz && group ? needed : std::max(full, needed);
    if (!FVisible || (FHideOnEmpty && PageOf(this) && !IsDesigning() && !anyVisible)) needed = full = 0;
    FMaxLength = full;
    if (!FAutoSize) return;

    if (horz) {
      k->SetMinHeight(0);
      k->SetMaxHeight(0);
      k->SetMinWidth(std::min(FMinLength, needed));
      if (FDoCheckBoundChange && k->MaxWidth() != full && full < FWidth && FWidth != needed) SetWidth(needed);
      k->SetMaxWidth(full);
      if (FWidth < needed) {
        SetWidth(needed);
      } else if (FWidth > needed && FWidth > full) {
        FlagGuard bound(this, FAllowBoundChange, !FDoCheckBoundChange);
        SetWidth(needed);
      }
      if (FShowCaption) thick += FCaptionHeight;
      if (IsClass(FParent, L"TCompactWindow") && FSelfClone && !IsDesigning()) thick = FSelfClone->Height();
      if (FHeight != thick) SetHeight(thick);
    } else {
      k->SetMinWidth(0);
      k->SetMaxWidth(0);
      k->SetMinHeight(std::min(FMinLength, needed));
      k->SetMaxHeight(full);
      if (FHeight < needed || (FHeight > needed && FHeight > full)) SetHeight(needed);
      if (FShowCaption) thick += FCaptionHeight;
      if (FWidth != thick) SetWidth(thick);
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Overflow

int TAdvCustomToolBar::SeparatorBefore(int Index, bool Hidden) const {
  for (int i = Index - 1; i >= 0; --i) {
    TControl* c = ToolBarControls(i);
    if (!IsToolBarSeparator(c)) continue;
    if (Hidden ? IsHiddenControl(c) : IsShown(c)) return i;
  }
  return -1;
}

int TAdvCustomToolBar::SeparatorAfter(int Index, bool Hidden) const {
  for (int i = Index + 1; i < FATBControls->Count(); ++i) {
    TControl* c = ToolBarControls(i);
    if (!IsToolBarSeparator(c)) continue;
    if (Hidden ? IsHiddenControl(c) : IsShown(c)) return i;
  }
  return -1;
}

bool TAdvCustomToolBar::GroupHasShownItem(int Index) const {
  for (int i = Index - 1; i >= 0 && !IsToolBarSeparator(ToolBarControls(i)); --i)
    if (IsShown(ToolBarControls(i))) return true;
  for (int i = Index + 1; i < FATBControls->Count() && !IsToolBarSeparator(ToolBarControls(i)); ++i)
    if (IsShown(ToolBarControls(i))) return true;
  return false;
}

void TAdvCustomToolBar::GiveBack(TControl* C) {
  if (C->Parent() == this || IsDesigning() || IsLoading()) {
    FLUHidedControls->Remove(C);
    return;
  }
  // Its new parent runs handlers, which may free it or the toolbar: an item
  // that went leaves every list of the toolbar's.
  TFreeWatch self(this);
  TFreeWatch item(C);
  void* const key = C;
  {
    FlagGuard updation(this, FInternalControlUpdation, true);
    FlagGuard updating(this, FUpdatingControls, true);
    C->SetParent(this);
  }
  if (self.Freed()) return;
  if (item.Freed()) {
    ForgetItem(key);
    return;
  }
  FLUHidedControls->Remove(C);
}

void TAdvCustomToolBar::UpdateOverflow() {
  if (FToolBarState != TToolBarState::tsDocked || !FCurrentDock || FUpdateCount > 0 || FUpdatingControls) return;
  if (IsLoading() || IsDestroying()) return;
  // The fit runs the items' handlers, which may free the toolbar: as its
  // own frame.
  InOwnFrame(this, [&] {
    FlagGuard running(this, FUpdatingControls, true);
    // What was hidden, by address alone.
    std::vector<void*> before;
    for (int i = 0; i < FLUHidedControls->Count(); ++i) before.push_back(FLUHidedControls->GetItemsEx(i));
    FitOverflow();
    // An open chevron drop-down follows: it lists what is hidden now and
    // takes its size (an item handed back, or hidden again).
    bool changed = static_cast<int>(before.size()) != FLUHidedControls->Count();
    for (size_t i = 0; !changed && i < before.size(); ++i) changed = FLUHidedControls->IndexOf(before[i]) < 0;
    if (changed) RefillOptionWindow();
  });
  dispatch_frames::Resume();
}

// Items handed back run their handlers, which may free the toolbar: the
// fit runs as its own frame.
void TAdvCustomToolBar::FitOverflow() {
  InOwnFrame(this, [&] { FitItems(); });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::FitItems() {
  if (FFullSize) {
    ShowAllHiddenControls();
    return;
  }
  int n = FATBControls->Count();
  int length = IsHorizontalBar() ? FWidth : FHeight;
  int handle = FPopupIndicatorWidth;

  // A last item whose group separator went behind the chevron goes too.
  for (int i = n - 1; i >= 0; --i) {
    TControl* c = ToolBarControls(i);
    if (!IsShown(c) || IsToolBarSeparator(c)) continue;
    for (int j = i - 1; j >= 0; --j)
      if (IsToolBarSeparator(ToolBarControls(j))) {
        if (IsHiddenControl(ToolBarControls(j))) FLUHidedControls->Add(c);
        break;
      }
    break;
  }

  TControl* last = nullptr;
  for (int i = n - 1; i >= 0 && !last; --i)
    if (IsShown(ToolBarControls(i))) last = ToolBarControls(i);

  if (!last) {
    if (FLUHidedControls->Count() == 0) return;
    int free = length - handle - (GripShown() ? FDragGripWidth : 0);
    while (free > 0 && FLUHidedControls->Count() > 0) {
      auto* c = static_cast<TControl*>(FLUHidedControls->Last());
      int len = ItemLength(c);
      if (len > free) break;
      GiveBack(c);
      free -= len;
    }
  } else if (ItemFarEdge(last) >= length - handle) {
    int excess = ItemFarEdge(last) + handle - length;
    while (excess > 0) {
      TControl* victim = nullptr;
      for (int i = FRUControls->Count() - 1; i >= 0; --i) {
        auto* c = static_cast<TControl*>(FRUControls->GetItemsEx(i));
        if (IsShown(c) && !IsToolBarSeparator(c)) {
          victim = c;
          break;
        }
      }
      if (!victim) break;
      FLUHidedControls->Add(victim);
      excess -= ItemLength(victim);
      int idx = FATBControls->IndexOf(victim);
      if (idx >= 0 && !GroupHasShownItem(idx)) {
        int sep = SeparatorBefore(idx, false);
        if (sep < 0) sep = SeparatorAfter(idx, false);
        if (sep >= 0) {
          FLUHidedControls->Add(ToolBarControls(sep));
          excess -= ItemLength(ToolBarControls(sep));
        }
      }
    }
  } else if (FLUHidedControls->Count() > 0) {
    int room = length - handle - ItemFarEdge(last);
    for (;;) {
      TControl* cand = nullptr;
      for (int i = FLUHidedControls->Count() - 1; i >= 0 && !cand; --i) {
        auto* c = static_cast<TControl*>(FLUHidedControls->GetItemsEx(i));
        if (!IsToolBarSeparator(c)) cand = c;
      }
      if (!cand) break;
      int len = ItemLength(cand);
      if (room < len) break;
      int idx = FATBControls->IndexOf(cand);
      TControl* sep = nullptr;
      if (idx >= 0 && !GroupHasShownItem(idx)) {
        int before = -1;
        for (int j = idx - 1; j >= 0; --j)
          if (IsToolBarSeparator(ToolBarControls(j))) {
            before = j;
            break;
          }
        int after = -1;
        for (int j = idx + 1; j < n; ++j)
          if (IsToolBarSeparator(ToolBarControls(j))) {
            after = j;
            break;
          }
        int hb = before >= 0 && IsHiddenControl(ToolBarControls(before)) ? before : -1;
        int ha = after >= 0 && IsHiddenControl(ToolBarControls(after)) ? after : -1;
        int s = hb >= 0 ? hb : ha;  // the one before it first
        if (s >= 0) sep = ToolBarControls(s);
      }
      if (sep) {
        int both = len + ItemLength(sep);
        if (room < both) break;
        GiveBack(sep);
        GiveBack(cand);
        room -= both;
      } else {
        GiveBack(cand);
        room -= len;
      }
      bool onlySeparators = true;
      for (int i = 0; i < FLUHidedControls->Count(); ++i)
        if (!IsToolBarSeparator(static_cast<TControl*>(FLUHidedControls->GetItemsEx(i)))) onlySeparators = false;
      if (onlySeparators) break;
    }
  }
  PositionControls(false);
}

void TAdvCustomToolBar::ShowAllHiddenControls() {
  // Each item's new parent runs its handlers, which may free it, another or
  // the toolbar: as the toolbar's own frame, each item taken anew from its
  // watch.
  InOwnFrame(this, [&] {
    {
      FlagGuard updation(this, FInternalControlUpdation, true);
      FlagGuard updating(this, FUpdatingControls, true);
      if (!IsDesigning() && !IsLoading()) {
        std::deque<TFreeWatch> hidden;
        for (int i = 0; i < FLUHidedControls->Count(); ++i)
          hidden.emplace_back(static_cast<TControl*>(FLUHidedControls->GetItemsEx(i)));
        for (const TFreeWatch& watch : hidden) {
          auto* c = static_cast<TControl*>(watch.Component());
          if (c && c->Parent() != this) c->SetParent(this);
        }
      }
    }
    FLUHidedControls->Clear();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::RecheckHiddenControls() {
  // The overflow runs the items' handlers, which may free the toolbar.
  InOwnFrame(this, [&] { RecheckHidden(); });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::RecheckHidden() {
  for (int guard = 0; guard < 1000; ++guard) {
    TControl* last = nullptr;
    for (int i = FATBControls->Count() - 1; i >= 0 && !last; --i)
      if (IsShown(ToolBarControls(i))) last = ToolBarControls(i);
    if (!last) return;
    int length = IsHorizontalBar() ? FWidth : FHeight;
    int room = length - FPopupIndicatorWidth - ItemFarEdge(last);
    if (room <= 0) return;
    TControl* cand = nullptr;
    for (int i = FLUHidedControls->Count() - 1; i >= 0 && !cand; --i) {
      auto* c = static_cast<TControl*>(FLUHidedControls->GetItemsEx(i));
      if (!IsToolBarSeparator(c)) cand = c;
    }
    if (!cand || room < ItemLength(cand)) return;
    int before = FLUHidedControls->Count();
    UpdateOverflow();
    if (FLUHidedControls->Count() == before) return;
  }
}

void TAdvCustomToolBar::MoveToFront(TControl* AControl) {
  if (!IsListed(AControl) || IsDestroying()) return;
  // Items handed back and the overflow run handlers that may free the
  // toolbar: as its own frame.
  InOwnFrame(this, [&] { MoveItemToFront(AControl); });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::MoveItemToFront(TControl* AControl) {
  if (FAutoArrangeButtons) {
    FRUControls->Remove(AControl);
    FRUControls->Insert(0, AControl);
    if (IsHiddenControl(AControl)) {
      int idx = FATBControls->IndexOf(AControl);
      if (!IsToolBarSeparator(AControl) && !GroupHasShownItem(idx)) {
        int sep = -1;
        for (int j = idx - 1; j >= 0; --j)
          if (IsToolBarSeparator(ToolBarControls(j))) {
            sep = j;
            break;
          }
        if (sep < 0 || !IsHiddenControl(ToolBarControls(sep))) {
          sep = -1;
          for (int j = idx + 1; j < FATBControls->Count(); ++j)
            if (IsToolBarSeparator(ToolBarControls(j))) {
              if (IsHiddenControl(ToolBarControls(j))) sep = j;
              break;
            }
        }
        if (sep >= 0) {
          TFreeWatch item(AControl);
          GiveBack(ToolBarControls(sep));
          if (item.Freed()) return;
        }
      }
      GiveBack(AControl);
    }
  }
  HideOptionWindow();
  UpdateOverflow();
}

void TAdvCustomToolBar::UpdateSeparatorVisibility() {
  // Not before the toolbar has a place: a toolbar filled before it is put
  // on a dock panel keeps its separators.
  if (!IsHorizontalBar() || FUpdateCount > 0 || !FParent) return;
  // A separator's new place and visibility run handlers that may free it,
  // another item or the toolbar: as the toolbar's own frame, and the walk
  // ends once the separator went.
  InOwnFrame(this, [&] { PlaceSeparators(); });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::PlaceSeparators() {
  bool onDock = DockPanelParent() != nullptr;
  int count = 0;
  TControl* prev = nullptr;
  for (int guard = 0; guard <= ControlCount(); ++guard) {
    TControl* pick = nullptr;
    int limit = prev ? prev->Left() + 1 : 0;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (!c->Visible() || IsPopupChild(c) || c->Left() <= limit) continue;
      if (!pick || c->Left() < pick->Left()) pick = c;
    }
    if (!pick && !prev && ControlCount() > 0 && Controls(0)->Visible()) pick = Controls(0);
    if (!pick) break;
    prev = pick;
    if (!IsToolBarSeparator(pick)) {
      ++count;
      continue;
    }
    if (!onDock) {
      TFreeWatch watch(pick);
      pick->SetTop(FToolBarState == TToolBarState::tsFloating ? FCaptionHeight + 2 : 2);
      if (watch.Freed()) return;
      if (count == 0) {
        pick->SetVisible(false);
        if (watch.Freed()) return;
      }
    }
    count = 0;
  }
}

void TAdvCustomToolBar::AdjustClientRect(TRect& Rect) {
  if (IsHorizontalBar() && PageOf(this) && FToolBarState != TToolBarState::tsFloating && FShowCaption &&
      !FAutoPositionControls)
    Rect = GetItemsRect();
  // The separators' new visibility may run handlers that free the bar.
  const bool lives = InOwnFrame(this, [this] {
    if (FAutoPositionControls) UpdateSeparatorVisibility();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  // The children's resize handlers may free the control moved.
  TFreeWatch item(AControl);
  TCustomControl::AlignControls(AControl, Rect);
  if (item.Freed()) return;
  if (!FInternalControlPositioning) ControlMoved(AControl);
}

void TAdvCustomToolBar::ControlMoved(TControl* AControl) {
  int idx = FATBControls->IndexOf(AControl);
  if (idx < 0) return;
  if (IsDesigning() || IsLoading()) {
    ReorderControl(idx, AControl->Left(), AControl->Top());
    return;
  }
  // The placing, the overflow and the row's arranging run handlers that
  // may free the toolbar: as its own frame, which the row's arranging ends
  // only for the panel, so a watch asks after it.
  InOwnFrame(this, [&] {
    if (FToolBarState == TToolBarState::tsDocked && FCurrentDock) {
      {
        FlagGuard check(this, FDoCheckBoundChange, true);
        PositionControls(true);
        UpdateOverflow();
      }
      if (!FAllowBoundChange && FCurrentDock && FRow >= 0 && FRow < FCurrentDock->RowCount()) {
        TFreeWatch self(this);
        FCurrentDock->Rows()->Items(FRow)->ArrangeToolBars();
        if (self.Freed()) return;
      }
    } else if (FToolBarState == TToolBarState::tsFloating) {
      // The items close up behind one that hid or shrank and make room for
      // one that grew; the toolbar, and its window, size round them.
      PositionControls(true);
    }
    // An open chevron drop-down lists what is hidden now; not while the
    // toolbar itself moves items between the drop-down and itself.
    if (FAutoOptionMenu && !FInternalControlUpdation) RefillOptionWindow();
  });
  dispatch_frames::Resume();
}

// The size rules, the new bounds and the items' turn run handlers that may
// free the toolbar: the turn runs as its own frame.
void TAdvCustomToolBar::SetPosition(TDockAlign Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  InOwnFrame(this, [&] {
    FlagGuard bound(this, FAllowBoundChange, true);
    TSizeConstraints* k = FConstraints;
    if (!IsHorizontal(Value)) {
      k->SetLimits(0, FMinLength, 0, FMaxLength);
      SetBounds(FLeft, FTop, FSizeAtDock, FMaxLength);
    } else {
      k->SetLimits(FMinLength, 0, FMaxLength, 0);
      SetBounds(FLeft, FTop, FMaxLength, FSizeAtDock);
    }
    {
      FlagGuard positioning(this, FInternalControlPositioning, true);
      // An item's new size runs its handlers, which may free it or another
      // item: over a copy, each looked up again before its turn.
      std::vector<TAdvCustomToolBarControl*> items;
      for (int i = 0; i < FATBControls->Count(); ++i)
        if (auto* tc = dynamic_cast<TAdvCustomToolBarControl*>(ToolBarControls(i))) items.push_back(tc);
      for (TAdvCustomToolBarControl* tc : items) {
        if (IndexOfToolBarControl(tc) < 0) continue;
        tc->SetPosition(Value);
      }
    }
    FMaxLength = GetFullLength();
    if (IsHorizontal(Value)) {
      k->SetMaxWidth(FMaxLength);
      SetWidth(FMaxLength);
    } else {
      k->SetMaxHeight(FMaxLength);
      SetHeight(FMaxLength);
    }
    PositionControls(false);
    UpdateOverflow();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::Resize() {
  // The resize handler may free the bar: the rest runs in its own frame.
  const bool lives = InOwnFrame(this, [this] {
    TCustomControl::Resize();
    if (IsDesigning() && PageOf(this) && FAutoPositionControls) PositionControls(false);
  });
  if (!lives) return;
  ProgramDoor({this});
}
