// The toolbar's chevron drop-down: the option window with the items that
// did not fit, the options entry and the add-or-remove entry.
#include <algorithm>

#include "ui/controls/menus/AdvMenus.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"
#include "ui/toolbar/bars/AdvToolBarCustomizer.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

namespace {

// The right edge of the monitor nearest to P (the screen's without one).
int MonitorRight(TPoint P) {
  HMONITOR monitor = MonitorFromPoint(POINT{P.x, P.y}, MONITOR_DEFAULTTONULL);
  MONITORINFO info{sizeof(info)};
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcMonitor.right;
  return GetSystemMetrics(SM_CXSCREEN);
}

}  // namespace

TPoint TAdvCustomToolBar::OptionDropPoint() {
  if (FToolBarState == TToolBarState::tsFloating)
    return ClientToScreen(TPoint(Left() + Width() - (FShowClose ? 40 : 20), Top() + FCaptionHeight - 2));
  TPoint p(Left() + Width() - 12, Top() + Height() + 1);
  return Parent() ? Parent()->ClientToScreen(p) : p;
}

void TAdvCustomToolBar::OptionIndicatorClick() {
  // OnOptionClick and the drop-down run handlers, which may free the
  // toolbar: the click runs as its own frame.
  InOwnFrame(this, [this] {
    if (Parent() && (OnOptionClick || FOptionMenu || FCustomizer)) {
      TPoint screen = OptionDropPoint();
      TPoint client = FToolBarState == TToolBarState::tsFloating
                          ? ScreenToClient(screen)
                          : (Parent() ? Parent()->ScreenToClient(screen) : screen);
      if (OnOptionClick) OnOptionClick(this, client, screen);
      ShowOptionWindow(0, 0, false);
      if (FDownPopupIndicator || FHotPopupIndicator) {
        FDownPopupIndicator = FHotPopupIndicator = false;
        DrawRightHandle();
      }
      return;
    }
    ShowOptionWindow(0, 0, false);
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::CaptionOptionClick() {
  if (FToolBarState == TToolBarState::tsFloating || !Parent()) return;
  TPoint screen = OptionDropPoint();
  if (OnOptionClick)
    OnOptionClick(this, Parent()->ScreenToClient(screen), screen);
  else if (FOptionMenu)
    FOptionMenu->Popup(screen.x, screen.y);
}

void TAdvCustomToolBar::BuildOptionWindow() { FillOptionWindow(false); }

bool TAdvCustomToolBar::WasDropped(TControl* AControl) const {
  return std::find(FDroppedItems.begin(), FDroppedItems.end(), AControl) != FDroppedItems.end();
}

void TAdvCustomToolBar::FillOptionWindow(bool Refill) {
  if (IsDesigning()) return;
  // Making the window, moving the items into its panel and sizing both run
  // handlers, which may free an item, the window or the toolbar: the
  // filling runs as the toolbar's own frame, the panel's part as the
  // panel's, and an item freed on the way is not listed.
  InOwnFrame(this, [&] {
    if (!FOptionWindow) {
      FOptionWindow =
          TOptionSelectorWindow::CreateDropDown(this, this, 10, 10, [this](TObject*) { OptionWindowHide(); });
      FOptionWindow->SetAdvToolBar(this);
    }
    if (!FOptionWindowPanel) {
      // The panel is the window's; the toolbar hears when it goes (a
      // program's code may free it) and makes a new one here.
      auto* made = new TControlSelectorPanel(FOptionWindow);
      made->FreeNotification(this);
      made->SetParent(FOptionWindow);
      FOptionWindowPanel = made;
      FOptionWindow->SetOptionsPanel(made);
    }
    TControlSelectorPanel* panel = FOptionWindowPanel;
    panel->SetShowAddAndRemoveBtn(FAutoOptionMenu);
    if (auto* styled = dynamic_cast<TAdvPopupMenu*>(FOptionMenu); styled && FCurrentToolBarStyler)
      styled->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
    panel->SetOptionsMenu(FOptionMenu);
    panel->SetTextAutoOptionMenu(FTextAutoOptionMenu);
    panel->SetTextOptionMenu(FTextOptionMenu);
    panel->SetCustomizer(FCustomizer);
    panel->SetAdvToolBar(this);
    panel->TakeItemColors(FCurrentToolBarStyler, FMenu != nullptr, true);

    // A drop-down filled again while it is open keeps what it dropped with:
    // an item of it that came back to the toolbar and is hidden again is
    // listed again. Items hidden since are listed only with the
    // add-or-remove entry on.
    if (!Refill) FDroppedItems.clear();
    auto listable = [&](TControl* c) {
      return IsHiddenControl(c) && (!Refill || FAutoOptionMenu || IsToolBarSeparator(c) || WasDropped(c));
    };
    if (!InOwnFrame(panel, [&] {
          panel->ClearControlList();
          {
            FlagGuard updation(this, FInternalControlUpdation, true);
            int hidden = 0;
            for (int i = 0; i < FATBControls->Count(); ++i)
              if (listable(ToolBarControls(i))) ++hidden;
            TAdvToolBarSeparator* remembered = nullptr;
            for (int i = 0; i < FATBControls->Count(); ++i) {
              TControl* c = ToolBarControls(i);
              auto* sep = dynamic_cast<TAdvToolBarSeparator*>(c);
              if (sep) remembered = sep;
              if (!listable(c)) continue;
              if (sep) {
                // No separator opens the list or closes it.
                int entries = panel->ListedCount();
                if (entries == 0 || entries >= hidden - 1) continue;
                panel->AddControl(c);
                remembered = nullptr;
                continue;
              }
              if (remembered && panel->ListedCount() > 0) panel->AddSeparator(remembered);
              remembered = nullptr;
              if (panel->AddControl(c) >= 0 && !WasDropped(c)) FDroppedItems.push_back(c);
            }
          }
          panel->ArrangeControls();
        }))
      return;
    FOptionWindow->SetWindowSize();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::RefillOptionWindow() {
  if (!FOptionWindow || !FOptionWindow->Visible() || IsDestroying()) return;
  // The filling runs handlers, which may free the toolbar.
  InOwnFrame(this, [this] {
    FillOptionWindow(true);
    // An empty drop-down shows nothing.
    if (FOptionWindowPanel->IsEmpty()) HideOptionWindow();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::ShowOptionWindow(int X, int Y, bool AtPoint) {
  // Filling, placing and showing the drop-down run handlers, which may free
  // it or the toolbar: the showing runs as the toolbar's own frame, and a
  // drop-down that went shows no more.
  InOwnFrame(this, [&] {
    BuildOptionWindow();
    if (!FOptionWindow || !FOptionWindowPanel) return;
    TOptionSelectorWindow* window = FOptionWindow;
    int w = window->Width(), h = window->Height();
    if (!AtPoint) {
      TPoint p = OptionDropPoint();
      if (FToolBarState != TToolBarState::tsFloating) {
        RECT area{};
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) && p.y + h > area.bottom) p.y = area.bottom - h - 2;
        int right = MonitorRight(p);
        if (p.x + w > right) {
          if (FPosition == TDockAlign::daRight)
            p.x = ClientToScreen(TPoint(Left() - w, Top() + Height() + 1)).x;
          else
            p.x = right - w;
        }
      }
      X = p.x;
      Y = p.y;
    }
    if (FOptionWindowPanel->IsEmpty()) return;
    // Shown at no size first, so that it never flashes where it was.
    TFreeWatch shown(window);
    window->SetBounds(X, Y, 0, 0);
    if (shown.Freed()) return;
    window->SetVisible(true);
    if (shown.Freed()) return;
    window->SetBounds(X, Y, w, h);
    if (shown.Freed()) return;
    DrawRightHandle();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::ShowCustomizer() {
  if (FCustomizer) FCustomizer->ShowCustomizer(this);
}

void TAdvCustomToolBar::HideOptionWindow() {
  if (FOptionWindow && FOptionWindow->Visible()) FOptionWindow->Hide();
}

void TAdvCustomToolBar::OptionWindowHide() {
  FDroppedItems.clear();
  // The new overflow runs handlers, which may free the toolbar.
  InOwnFrame(this, [this] {
    UpdateOverflow();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::OptionWindowControlRemoved(TControl* AControl) {
  // The toolbar moves its items in and out itself; an item that leaves the
  // panel otherwise (freed, or given another parent) leaves the toolbar.
  if (!FInternalControlUpdation && !IsDestroying() && IsListed(AControl)) RemoveItem(AControl);
}

void TAdvCustomToolBar::TakeBackFromOptionWindow() {
  if (!FOptionWindowPanel) return;
  // Each item's new parent runs handlers, which may free it, another item
  // or the toolbar: the items come back as the toolbar's own frame, over a
  // copy of its list that passes over one gone meanwhile.
  std::vector<TControl*> items;
  for (int i = 0; i < FATBControls->Count(); ++i) items.push_back(ToolBarControls(i));
  InOwnFrame(this, [&] {
    FlagGuard updation(this, FInternalControlUpdation, true);
    for (TControl* c : items)
      if (IndexOfToolBarControl(c) >= 0 && c->Parent() == FOptionWindowPanel && !c->IsDestroying())
        c->SetParent(this);
  });
  dispatch_frames::Resume();
}
