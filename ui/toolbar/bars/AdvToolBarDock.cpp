// The parent change that makes a toolbar docked, floating or fixed, and the
// bounds requests that a docked toolbar leaves to its dock panel's rows.
#include "base/Forms.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/FloatingWindow.h"

void TAdvCustomToolBar::SetParent(TWinControl* AParent) {
  if (AParent == FParent) {
    if (!IsLoading() && IsDesigning())
      if (auto* dp = dynamic_cast<TAdvDockPanel*>(AParent)) SetToolBarStyler(dp->CurrentToolBarStyler());
    return;
  }
  if (IsDestroying()) {
    if (FCurrentDock) FCurrentDock->RemoveToolBar(this);
    FCurrentDock = nullptr;
    TCustomControl::SetParent(AParent);
    return;
  }
  // The bar's own method: OnDocked and OnUnDocked may free the bar, which
  // then ends here, and its callers with it.
  InOwnFrame(this, [&] { WithFlagSet(this, FChangingParent, [&] { ChangeParent(AParent); }); });
}

void TAdvCustomToolBar::ChangeParent(TWinControl* AParent) {
  if (!IsLoading()) HideOptionWindow();
  FOldState = FToolBarState;
  // While a grip drag runs the window stays, and with it the drag's mouse
  // capture: the button-up that ends the drag reaches the window it knows.
  if (FDragging)
    SetParentKeepingWindow(AParent);
  else
    TCustomControl::SetParent(AParent);

  auto* panel = dynamic_cast<TAdvDockPanel*>(AParent);
  bool docked = false, undocked = false;
  // The row the bar leaves in its old panel may go, and the rows' handler
  // free the bar: the change ends there.
  TFreeWatch self(this);
  auto leaveDock = [&] {
    if (FCurrentDock) FCurrentDock->RemoveToolBar(this);
    if (self.Freed()) return false;
    FCurrentDock = nullptr;
    return true;
  };
  if (panel && panel != FCurrentDock) {
    if (!leaveDock()) return;
    if (FOldState == TToolBarState::tsFloating) {
      if (FTimerID && HandleAllocated()) KillTimer(FHandle, FTimerID);
      FTimerID = 0;
      if (IsHorizontalBar()) {
        FConstraints->SetLimits(FConstraints->MinWidth(), 0, FConstraints->MaxWidth(), 0);
        SetHeight(FSizeAtDock);
      }
    }
    FToolBarState = TToolBarState::tsDocked;
    // The panel's rows run handlers, which may free the panel: the change
    // ends there.
    TFreeWatch dock(panel);
    int row = panel->AddToolBar(this);
    if (dock.Freed()) return;
    if (row < 0) {
      FToolBarState = FOldState;
    } else {
      FLastDock = panel;
      FLastDock->FreeNotification(this);
      SetParentStyler(FParentStyler);
      if (FFloatingWindow) FFloatingWindow->Hide();
      docked = true;
    }
  } else if (dynamic_cast<TFloatingWindow*>(AParent)) {
    FToolBarState = TToolBarState::tsFloating;
    if (!leaveDock()) return;
    if (!IsHorizontalBar())
      SetPosition(TDockAlign::daTop);
    else
      SetHeight(FHeight + FCaptionHeight);
    undocked = true;
  } else if (!panel) {
    IToolBarPage* page = dynamic_cast<IToolBarPage*>(AParent);
    if (!page || !(page->PageParentPager() || page->PageMinimizedWindowPager())) SetParentStyler(false);
    FToolBarState = TToolBarState::tsFixed;
    if (!leaveDock()) return;
  }
  PositionControls(true);
  if (!IsLoading()) {
    if (docked && OnDocked) OnDocked(this, panel);
    if (undocked && OnUnDocked) OnUnDocked(this);
  }
  if (!IsLoading() && IsDesigning() && panel) SetToolBarStyler(panel->CurrentToolBarStyler());
}

void TAdvCustomToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The rows' change and the resize run handlers (OnResize, the items')
  // that may free the toolbar, its page or its form: the change runs as its
  // own frame and goes no further then.
  InOwnFrame(this, [&] {
    if (FToolBarState == TToolBarState::tsDocked && FCurrentDock && FParent == FCurrentDock && !FAllowBoundChange)
      FCurrentDock->SetToolBarBounds(this, ALeft, ATop, AWidth, AHeight);
    int oldLength = IsHorizontalBar() ? FWidth : FHeight;
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    int newLength = IsHorizontalBar() ? FWidth : FHeight;
    if (!IsLoading() && newLength != oldLength) UpdateOverflow();
  });
}

void TAdvCustomToolBar::Update() {
  TCustomControl::Update();
  if (IsDestroying()) return;
  if (FToolBarState == TToolBarState::tsDocked && FCurrentDock && !IsDesigning()) {
    FCurrentDock->ArrangeRowsIfNeeded();
    UpdateOverflow();
  }
  PositionControls(true);
}
