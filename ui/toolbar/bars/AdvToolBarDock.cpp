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
    // The row the bar leaves may go, and its handler free the panel, which
    // lets go of the bar then.
    TAdvDockPanel* dock = FCurrentDock;
    FCurrentDock = nullptr;
    if (dock) {
      TFreeWatch watch(dock);
      dock->RemoveToolBar(this);
      if (watch.Freed()) return;
    }
    TCustomControl::SetParent(AParent);
    return;
  }
  // The bar's own method: OnDocked and OnUnDocked may free the bar, which
  // then ends here, and its callers with it.
  InOwnFrame(this, [&] { WithFlagSet(this, FChangingParent, [&] { ChangeParent(AParent); }); });
  dispatch_frames::Resume();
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
  // free the bar: the change ends there. The answer: the bar lives (and so
  // does its new parent).
  TFreeWatch self(this);
  auto leftDockAlive = [&] {
    if (FCurrentDock) FCurrentDock->RemoveToolBar(this);
    if (self.Freed()) return false;
    FCurrentDock = nullptr;
    return true;
  };
  if (panel && panel != FCurrentDock) {
    if (!leftDockAlive()) return;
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
      // The window's OnHide may free the bar.
      if (FFloatingWindow) {
        FFloatingWindow->Hide();
        if (self.Freed()) return;
      }
      docked = true;
    }
  } else if (dynamic_cast<TFloatingWindow*>(AParent)) {
    FToolBarState = TToolBarState::tsFloating;
    if (!leftDockAlive()) return;
    if (!IsHorizontalBar())
      SetPosition(TDockAlign::daTop);
    else
      SetHeight(FHeight + FCaptionHeight);
    undocked = true;
  } else if (!panel) {
    IToolBarPage* page = dynamic_cast<IToolBarPage*>(AParent);
    if (!page || !(page->PageParentPager() || page->PageMinimizedWindowPager())) SetParentStyler(false);
    FToolBarState = TToolBarState::tsFixed;
    if (!leftDockAlive()) return;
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
    if (FToolBarState == TToolBarState::tsDocked && FCurrentDock && FParent == FCurrentDock && !FAllowBoundChange) {
      // The panel's frame ends only for the panel: a handler of the rows'
      // change that frees the toolbar alone is seen here.
      TFreeWatch self(this);
      FCurrentDock->SetToolBarBounds(this, ALeft, ATop, AWidth, AHeight);
      if (self.Freed()) return;
    }
    int oldLength = IsHorizontalBar() ? FWidth : FHeight;
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    int newLength = IsHorizontalBar() ? FWidth : FHeight;
    if (!IsLoading() && newLength != oldLength) UpdateOverflow();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::Update() {
  TCustomControl::Update();
  if (IsDestroying()) return;
  // The rows' arranging, the overflow and the placing run handlers that may
  // free the toolbar: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    if (FToolBarState == TToolBarState::tsDocked && FCurrentDock && !IsDesigning()) {
      TFreeWatch self(this);
      FCurrentDock->ArrangeRowsIfNeeded();
      if (self.Freed()) return;
      UpdateOverflow();
    }
    PositionControls(true);
  });
  dispatch_frames::Resume();
}
