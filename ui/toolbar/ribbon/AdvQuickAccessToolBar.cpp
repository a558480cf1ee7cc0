// The quick access toolbar's model: its control lists, size and placing,
// the overflow into the chevron drop-down and back, the customize button,
// the styler and tones, images, key tips and the hints of disabled
// controls.
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"

#include <deque>

#include "base/Hints.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/ribbon/AdvVistaButton.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"
#include "ui/runtime/KeyTipKeys.h"

namespace {
bool Scenic() { return GetGlobalWin7ScenicRibbon(); }
bool TabGlassScenic() { return GetGlobalTabGlass() && GetGlobalWin7ScenicRibbon(); }

// The controls of a list as it is now, each watched: a handler that one of
// them runs may free others, which a walk then passes over.
std::deque<TFreeWatch> WatchControls(const TDbgList* List) {
  std::deque<TFreeWatch> controls;
  for (int i = 0; i < List->Count(); ++i) controls.emplace_back(static_cast<TControl*>(List->Items(i)));
  return controls;
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

TAdvCustomQuickAccessToolBar::TAdvCustomQuickAccessToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FIsAeroVista = IsAeroAvailable(this) && !IsDesigning();
  TControlStyle style = ControlStyle();
  style.Include(TControlStyleItem::csAcceptsControls);
  style.Exclude(TControlStyleItem::csOpaque);
  if (FIsAeroVista) style.Include(TControlStyleItem::csParentBackground);
  SetControlStyle(style);
  OSVERSIONINFOW version = GetVersionExInfo();
  FIsWin7 = version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion > 0);
  FAppIconAlphaBlended = !FIsWin7;
  FCtrlList = new TDbgList();
  FHiddenCtrlList = new TDbgList();
  if (!FIsAeroVista) {
    SetDoubleBuffered(true);
  } else {
    FRefGlowButton = new TAdvGlowButton(this);
    FRefGlowButton->SetParent(this);
    FRefGlowButton->SetBounds(1, 1, 1, 1);
    FRefGlowButton->SetTabStop(false);
    FRefGlowButton->SetTransparent(true);
  }
}

void TAdvCustomQuickAccessToolBar::Destroy() {
  FHintCtrl = nullptr;
  if (FDropDownPopupMenu) FDropDownPopupMenu->RemoveFreeNotification(this);
  if (FImages) FImages->RemoveFreeNotification(this);
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDropDownPopupMenu = nullptr;
  FImages = FDisabledImages = nullptr;
  TCustomControl::Destroy();
}

TAdvToolBarPager* TAdvCustomQuickAccessToolBar::Pager() const { return dynamic_cast<TAdvToolBarPager*>(Parent()); }

bool TAdvCustomQuickAccessToolBar::IsOfficeFlatStyle() {
  TAdvToolBarPager* pager = Pager();
  return pager && pager->Itones() &&
         (pager->GroupStyle() == TGroupStyle::gsOffice2013 || pager->GroupStyle() == TGroupStyle::gsOffice2016);
}

bool TAdvCustomQuickAccessToolBar::IsOwnControl(TControl* Control) const {
  return Control && (Control == FScrollButton || Control == FCustomizeButton || Control == FRefGlowButton ||
                     Control == FOverflowWindow || Control == FOverflowWindowPanel);
}

TCustomAdvToolBarStyler* TAdvCustomQuickAccessToolBar::GetToolBarStyler() {
  TAdvToolBarPager* pager = Pager();
  return pager ? pager->CurrentToolBarStyler() : nullptr;
}

void TAdvCustomQuickAccessToolBar::SetParent(TWinControl* AParent) {
  if (AParent && !dynamic_cast<TAdvToolBarPager*>(AParent)) throw Exception(L"Invalid Parent");
  // A pager on a ribbon form keeps the toolbar on glass, whatever the
  // form's own class derived from the ribbon form.
  if (FIsAeroVista && !IsDesigning() && Parent() && AParent && !dynamic_cast<TAdvToolBarForm*>(AParent->Parent())) {
    FIsAeroVista = false;
    TControlStyle style = ControlStyle();
    style.Exclude(TControlStyleItem::csParentBackground);
    SetControlStyle(style);
    SetDoubleBuffered(true);
  }
  TCustomControl::SetParent(AParent);
}

void TAdvCustomQuickAccessToolBar::Loaded() {
  TCustomControl::Loaded();
  UpdateAppButton();
  UpdateControlList();
  UpdateSize();
  UpdateControlsPos(false);
  ArrangeQATControls();
  ApplyStylerToControls();
}

void TAdvCustomQuickAccessToolBar::Update() {
  // Each step runs handlers of the controls that may free the toolbar: the
  // relayout runs as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Update();
    UpdateAppButton();
    UpdateControlList();
    UpdateSize();
    UpdateControlsPos(false);
    ArrangeQATControls();
    ApplyStylerToControls();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::Relayout() {
  InOwnFrame(this, [&] {
    UpdateControlList();
    UpdateSize();
    UpdateControlsPos(false);
    ArrangeQATControls();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  if (FInternalUpdatingControlPos || IsDestroying()) return;
  Relayout();
}

void TAdvCustomQuickAccessToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The resize runs handlers that may free the toolbar: the rest runs as
  // its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (IsDestroying()) return;
    UpdateSize();
    ArrangeQATControls();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Controls

TControl* TAdvCustomQuickAccessToolBar::ControlListItem(int Index) const {
  return static_cast<TControl*>(FCtrlList->GetItemsEx(Index));
}

TControl* TAdvCustomQuickAccessToolBar::HiddenItem(int Index) const {
  return static_cast<TControl*>(FHiddenCtrlList->GetItemsEx(Index));
}

void TAdvCustomQuickAccessToolBar::AddToolBarControl(TControl* AControl) {
  if (!AControl || AControl->Parent() == this) return;
  // Its parenting runs handlers that may free it, or the toolbar with it.
  TFreeWatch watch(AControl);
  AControl->SetParent(this);
  if (watch.Freed()) return;
  if (IsDesigning()) AControl->SetLeft(Width());
}

void TAdvCustomQuickAccessToolBar::RemoveControl(TControl* AControl) {
  if (!AControl) return;
  // The removal runs the toolbar's handlers (its align), which may free
  // it: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    if (AControl->Parent() == this) TCustomControl::RemoveControl(AControl);
    if (AControl == FHintCtrl) FHintCtrl = nullptr;
    if (IsDestroying()) return;
    // A control being freed leaves the lists also while the toolbar moves
    // its controls (it is listed nowhere once it is gone).
    if (AControl->IsDestroying()) {
      FCtrlList->Remove(AControl);
      if (FInternalUpdatingControlPos) FHiddenCtrlList->Remove(AControl);
    }
    if (FInternalUpdatingControlPos) return;
    // Asked before the overflow panel lets go of it: the panel's handlers
    // may free the control, or the panel with its window.
    const bool own = AControl == FApp || IsOwnControl(AControl);
    int i = FHiddenCtrlList->IndexOf(AControl);
    if (i >= 0) {
      FHiddenCtrlList->Delete(i);
      if (FOverflowWindowPanel && AControl->Parent() == FOverflowWindowPanel)
        FOverflowWindowPanel->RemoveControl(AControl);
    }
    if (own) return;
    // The row closes up once the control has left.
    Relayout();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::Clear() {
  if (IsDestroying()) return;
  auto keep = [this](TControl* c) { return IsOwnControl(c) || c == FApp; };
  WithFlagSet(this, FInternalUpdatingControlPos, [&] {
    for (int i = ControlCount() - 1; i >= 0; --i) {
      if (i >= ControlCount()) continue;
      TControl* c = Controls(i);
      if (keep(c)) continue;
      FHiddenCtrlList->Remove(c);
      c->Free();
    }
    FCtrlList->Clear();
    while (FHiddenCtrlList->Count() > 0) {
      auto* c = static_cast<TControl*>(FHiddenCtrlList->Items(FHiddenCtrlList->Count() - 1));
      FHiddenCtrlList->Delete(FHiddenCtrlList->Count() - 1);
      if (keep(c)) continue;
      try {
        c->Free();
      } catch (const Exception&) {
        // A control that fails to go is left to its owner.
      }
    }
  });
  // The customize button's change and the relayout run handlers that may
  // free the toolbar.
  InOwnFrame(this, [&] {
    if (FShowCustomizeOption) {
      SetShowCustomizeOption(false);
      SetShowCustomizeOption(true);
    }
    Relayout();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::BeginUpdate() {
  // Counted whatever the visibility, so that a toolbar hidden within the
  // bracket still lays itself out when it ends.
  ++FUpdateCount;
  if (FUpdateCount == 1 && HandleAllocated() && IsWindowVisible(Handle())) {
    SendMessageW(Handle(), WM_SETREDRAW, 0, 0);
    FRedrawOff = true;
  }
}

void TAdvCustomQuickAccessToolBar::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  if (FRedrawOff) {
    FRedrawOff = false;
    // Redraw on again would show a window that was hidden meanwhile.
    if (HandleAllocated() && Visible()) {
      SendMessageW(Handle(), WM_SETREDRAW, 1, 0);
      InvalidateRect(Handle(), nullptr, FALSE);
    }
  }
  Relayout();
}

void TAdvCustomQuickAccessToolBar::BuildControlList() {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() && !IsDesigning()) continue;
    if (IsOwnControl(c) || dynamic_cast<TAppIconGlowButton*>(c) || IsHidden(c)) continue;
    int at = -1;
    for (int j = 0; j < FCtrlList->Count(); ++j)
      if (ControlListItem(j)->Left() > c->Left()) {
        at = j;
        break;
      }
    if (at < 0)
      FCtrlList->Add(c);
    else
      FCtrlList->Insert(at, c);
  }
}

void TAdvCustomQuickAccessToolBar::PurgeControlList() {
  auto lives = [this](TControl* c) {
    TWinControl* p = c->Parent();
    return p == this || (FOverflowWindowPanel && p == FOverflowWindowPanel);
  };
  for (int i = FCtrlList->Count() - 1; i >= 0; --i)
    if (!lives(ControlListItem(i))) FCtrlList->Delete(i);
  // A hidden control that left the drop-down (freed there, say) is no
  // longer ours to bring back.
  if (FInternalUpdatingControlPos) return;
  for (int i = FHiddenCtrlList->Count() - 1; i >= 0; --i)
    if (!lives(HiddenItem(i))) FHiddenCtrlList->Delete(i);
}

void TAdvCustomQuickAccessToolBar::UpdateControlList() {
  FCtrlList->Clear();
  BuildControlList();
  PurgeControlList();
}

void TAdvCustomQuickAccessToolBar::ControlInserted(TControl* Control) {
  // The new control takes the styler's look, whose handlers may free it
  // or the toolbar: the rest runs as the toolbar's own frame.
  InOwnFrame(this, [&] {
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(Control)) {
      item->SetAdvQuickAccessToolBar(this);
      if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(Control)) b->SetOffSet(1);
      // Its resize may free it.
      TFreeWatch watch(item);
      item->AdjustSize();
      if (watch.Freed()) return;
    }
    if (auto* glow = dynamic_cast<TAdvCustomGlowButton*>(Control)) {
      TCustomAdvToolBarStyler* styler = GetToolBarStyler();
      if (styler && !IsLoading() && !glow->IsDestroying()) {
        // A handler of the appearance's change may free the button.
        TFreeWatch watch(glow);
        glow->Appearance()->Assign(styler->GlowButtonAppearance());
        if (watch.Freed()) return;
      }
      if (!IsDesigning() && !glow->IsDestroying()) {
        glow->FOnInternalClick = [this](TObject* Sender) { ControlClicked(Sender); };
        glow->FOnInternalDropDown = [this](TObject* Sender) { ControlClicked(Sender); };
        glow->FInternalIsOnGlassQAT = FIsAeroVista;
      }
    }
    Relayout();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::ControlClicked(TObject*) { HideOverflowWindow(); }

void TAdvCustomQuickAccessToolBar::QATItemsChanged() {
  if (FInternalUpdatingControlPos || IsDestroying()) return;
  Relayout();
}

int TAdvCustomQuickAccessToolBar::QATButtonAreaHeight() { return GetControlsRect().Height(); }

// ---------------------------------------------------------------------------
// Geometry

TRect TAdvCustomQuickAccessToolBar::GetBarRect() {
  TRect r = ClientRect();
  if (FFullSize) return r;
  if (Scenic() || IsOfficeFlatStyle()) {
    r.top += 1;
    r.right += 1;
    r.left -= 1;
  } else {
    r.right -= FButtonWidth + FButtonGap;
    r.top += 3;
  }
  return r;
}

int TAdvCustomQuickAccessToolBar::GetLeftOffset() {
  if (FFullSize) return 4;
  if (TabGlassScenic() || IsOfficeFlatStyle()) return 11;
  return Height() / 2 + 2;
}

int TAdvCustomQuickAccessToolBar::GetRightMargin() {
  if (FFullSize) return 4;
  if (TabGlassScenic() || IsOfficeFlatStyle()) return 5;
  return 12;
}

TRect TAdvCustomQuickAccessToolBar::GetControlsRect() {
  TRect r = GetBarRect();
  r.left = GetLeftOffset();
  r.right -= GetRightMargin();
  r.bottom -= 1;
  return r;
}

int TAdvCustomQuickAccessToolBar::GetNeededWidth() {
  int w = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if ((c->Visible() || IsDesigning()) && !IsOwnControl(c) && !IsHidden(c)) w += c->Width();
  }
  for (int i = 0; i < HiddenCount(); ++i)
    if (!IsOwnControl(HiddenItem(i))) w += HiddenItem(i)->Width();
  return w + GetLeftOffset() + GetRightMargin() + FButtonWidth + FButtonGap;
}

TRect TAdvCustomQuickAccessToolBar::GetScrollButtonRect() { return TRect(Width() - FButtonWidth, 1, Width(), Height()); }

int TAdvCustomQuickAccessToolBar::GetVisibleButtonCount() {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!(c->Visible() || IsDesigning()) || c == FApp || c == FRefGlowButton) continue;
    // Buttons of a class derived from one of these count too.
    if (dynamic_cast<TAdvToolBarButton*>(c) || dynamic_cast<TAdvToolBarMenuButton*>(c) ||
        dynamic_cast<TAdvGlowButton*>(c) || dynamic_cast<TAdvGlowMenuButton*>(c))
      ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Size, placing, overflow

void TAdvCustomQuickAccessToolBar::UpdateSize() {
  TAdvToolBarPager* pager = Pager();
  if (FInternalUpdatingSize || !pager || IsDestroying()) return;
  TRect r = pager->GetQATRect();
  // No place yet (the pager has not taken the toolbar in, or shows no
  // caption): the toolbar keeps its size rather than collapsing to none,
  // from which its height would never come back.
  if (r.Height() <= 0) return;
  // The resize runs handlers that may free the toolbar: it sizes as its
  // own frame.
  InOwnFrame(this, [&] {
    WithFlagSet(this, FInternalUpdatingSize, [&] {
      if (FFullSize) {
        SetBounds(r.left, r.top, Max<int>(r.Width(), GetMinWidth()), r.Height());
      } else if (pager->Caption()->Visible()) {
        int w = Max<int>(GetMinWidth(), Min<int>(GetNeededWidth(), r.Width()));
        SetBounds(r.left, r.top, w, r.Height());
        if (!IsDesigning())
          for (int i = 0; i < pager->ControlCount(); ++i)
            if (auto* layer = dynamic_cast<TCaptionLayer*>(pager->Controls(i)); layer && layer->Visible())
              layer->Invalidate();
      }
    });
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::UpdateControlsPos(bool Resize) {
  if (FInternalUpdatingControlPos || IsLoading() || FUpdateCount > 0 || IsDestroying()) return;
  // Placing a control runs its handlers, which may free it, another one or
  // the toolbar: the controls are placed as the toolbar's own frame, over
  // its lists as they are now, each control watched, and one that went is
  // passed over.
  InOwnFrame(this, [&] {
    TRect r = GetControlsRect();
    bool scenicOrFlat = Scenic() || IsOfficeFlatStyle();
    int x = r.left;
    if (scenicOrFlat && !FFullSize) x += static_cast<int>(Round(16.0L * DPIFactor));
    WithFlagSet(this, FInternalUpdatingControlPos, [&] {
      // The row from the left, then the hidden controls still on the
      // toolbar above its top.
      std::deque<TFreeWatch> controls = WatchControls(FCtrlList);
      const size_t rowCount = controls.size();
      for (int i = 0; i < FHiddenCtrlList->Count(); ++i) controls.emplace_back(HiddenItem(i));
      size_t n = 0;
      for (const TFreeWatch& watch : controls) {
        const bool inRow = n++ < rowCount;
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c) continue;
        if (inRow) {
          int top = IsHidden(c) ? -c->Height() - 2 : r.top + (r.Height() - c->Height()) / 2;
          c->SetBounds(x, top, c->Width(), c->Height());
          if (watch.Freed()) continue;
          x += c->Width();
        } else if (c->Parent() == this) {
          c->SetTop(-c->Height() - 2);
        }
      }
      PlaceOwnButton(x, r, scenicOrFlat);
    });
    if (Resize) UpdateSize();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::PlaceOwnButton(int X, const TRect& R, bool ScenicOrFlat) {
  // The customize button while nothing is hidden, else the chevron.
  if (HiddenCount() == 0) {
    if (!FCustomizeButton || !FCustomizeButton->Visible()) return;
    int left = FFullSize ? X : ScenicOrFlat ? GetScrollButtonRect().left : Width() - FCustomizeButton->Width();
    FCustomizeButton->SetBounds(left, R.top, FCustomizeButton->Width(), R.Height());
  } else if (FScrollButton && FScrollButton->Visible()) {
    int left = FFullSize ? X : GetScrollButtonRect().left;
    FScrollButton->SetBounds(left, R.top, FScrollButton->Width(), R.Height());
  }
}

void TAdvCustomQuickAccessToolBar::ShowOwnButtonsForRow() {
  if (HiddenCount() > 0) return;
  if (FScrollButton && FScrollButton->Visible()) ShowScrollButton(false);
  if (FShowCustomizeOption &&
      (!FCustomizeButton || FCustomizeButton->Parent() != this || !FCustomizeButton->Visible())) {
    FShowCustomizeOption = false;
    SetShowCustomizeOption(true);
  }
}

void TAdvCustomQuickAccessToolBar::ArrangeQATControls() {
  TAdvToolBarPager* pager = Pager();
  if (!pager || FUpdateCount > 0 || FInternalUpdatingControlPos || FInternalUpdatingSize || IsLoading() ||
      IsDestroying())
    return;
  // Showing, hiding and moving the controls run their handlers, which may
  // free them or the toolbar: the controls are arranged as the toolbar's
  // own frame, and the arrangement ends when one of its buttons went.
  InOwnFrame(this, [&] {
    if (TAppIconGlowButton* app = FApp; app && (Scenic() || IsOfficeFlatStyle())) {
      TFreeWatch appWatch(app);
      app->SetVisible(pager->Caption()->Visible());
      if (appWatch.Freed()) return;
    }
    TRect r = GetControlsRect();
    if (TabGlassScenic() || IsOfficeFlatStyle()) r.right -= FButtonWidth;
    int first = -1;
    for (int i = 0; i < FCtrlList->Count(); ++i) {
      TControl* c = ControlListItem(i);
      if (c->Left() + c->Width() > r.right) {
        first = i;
        break;
      }
    }
    if (first >= 0) {
      WithFlagSet(this, FInternalUpdatingControlPos, [&] {
        if (!(FScrollButton && FScrollButton->Visible())) ShowScrollButton(true);
        // The newly hidden controls go in front of those hidden before, in
        // row order.
        for (int i = FCtrlList->Count() - 1; i >= first; --i) {
          void* c = FCtrlList->Items(i);
          FCtrlList->Delete(i);
          if (FHiddenCtrlList->Count() == 0)
            FHiddenCtrlList->Add(c);
          else
            FHiddenCtrlList->Insert(0, c);
        }
        if (TAdvVistaButton* b = FCustomizeButton; b && b->Visible() && b->Parent() == this) b->SetVisible(false);
      });
    } else {
      if (HiddenCount() == 0) return;
      int x = r.left;
      if (FCtrlList->Count() > 0) {
        TControl* last = ControlListItem(FCtrlList->Count() - 1);
        x = last->Left() + last->Width();
      }
      int free = r.right - x;
      int before = HiddenCount();
      WithFlagSet(this, FInternalUpdatingControlPos, [&] {
        // The hidden controls come back in order while they fit, each
        // watched: one that its move frees takes no room.
        std::deque<TFreeWatch> hidden = WatchControls(FHiddenCtrlList);
        for (const TFreeWatch& watch : hidden) {
          auto* c = static_cast<TControl*>(watch.Component());
          if (!c) continue;
          if (free <= 0 || free < c->Width()) break;
          // Off the hidden list before it moves, so that one freed by its
          // move is listed nowhere.
          FHiddenCtrlList->Remove(c);
          if (c->Parent() != this) {
            c->SetParent(this);
            if (watch.Freed()) continue;
            c->SetLeft(x);
            if (watch.Freed()) continue;
            x += c->Width();
          }
          free -= c->Width();
        }
        // Nothing hidden any more: no chevron, and the customize button back.
        ShowOwnButtonsForRow();
      });
      if (HiddenCount() == before) return;
    }
    UpdateControlList();
    // What moved between the row and the hidden list is placed at once.
    UpdateControlsPos(false);
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::SetFullSize(bool Value) {
  if (FFullSize == Value) return;
  FFullSize = Value;
  // The relayout runs the controls' handlers, which may free the toolbar.
  InOwnFrame(this, [&] {
    UpdateControlList();
    UpdateSize();
    UpdateControlsPos(false);
    ArrangeQATControls();
    UpdateControlsPos(false);
    UpdateAppButton();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Overflow drop-down

void TAdvCustomQuickAccessToolBar::ShowScrollButton(bool Value) {
  bool shown = FScrollButton && FScrollButton->Visible();
  if (Value == shown) return;
  if (!Value) {
    FScrollButton->SetVisible(false);
    return;
  }
  // The button takes the styler's look, whose handlers may free it or the
  // toolbar: the rest runs as the toolbar's own frame.
  InOwnFrame(this, [&] {
    if (!FScrollButton) {
      auto* b = new TAdvVistaButton(this);
      FScrollButton = b;
      b->SetArrowStyle(TArrowStyle::asDouble);
      b->SetScrollArrow(TScrollArrow::saRight);
      b->SetVisible(false);
      b->SetParent(this);
      b->SetBounds(0, 0, FButtonWidth, Height());
      b->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ScrollButtonMouseDown(Sender, Button, Shift, X, Y);
      };
    }
    // A handler of its resize or appearance may free the button.
    TAdvVistaButton* button = FScrollButton;
    TFreeWatch watch(button);
    TRect place = GetScrollButtonRect();
    button->SetBounds(place.left, place.top, button->Width(), button->Height());
    if (watch.Freed()) return;
    if (TCustomAdvToolBarStyler* styler = GetToolBarStyler()) {
      button->Appearance()->Assign(styler->GlowButtonAppearance());
      if (watch.Freed()) return;
    }
    button->SetVisible(true);
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::ScrollButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  FScrollButton->SetDown(true);
  ShowOverflowWindow();
}

void TAdvCustomQuickAccessToolBar::OverflowWindowHide(TObject*) {
  if (FScrollButton) FScrollButton->SetDown(false);
}

void TAdvCustomQuickAccessToolBar::UpdateOverflowWindow() {
  if (IsDesigning()) return;
  if (!FOverflowWindow)
    FOverflowWindow = TOptionSelectorWindow::CreateDropDown(this, this, 10, 10,
                                                            [this](TObject* Sender) { OverflowWindowHide(Sender); });
  if (!FOverflowWindowPanel) {
    // The panel is the window's; the toolbar hears when it goes (a
    // program's code may free it) and makes a new one here.
    auto* made = new TControlSelectorPanel(FOverflowWindow);
    made->FreeNotification(this);
    FOverflowWindowPanel = made;
    made->SetParent(FOverflowWindow);
    made->SetAdvQuickAccessToolBar(this);
  }
  TControlSelectorPanel* panel = FOverflowWindowPanel;
  // The panel's colours and the customize button's show run their
  // handlers, which may free the panel or its window (or the button): the
  // drop-down is filled and sized no more then.
  TFreeWatch panelWatch(panel);
  TFreeWatch self(this);
  panel->SetShowAddAndRemoveBtn(false);
  panel->SetOptionsMenu(nullptr);
  panel->SetTextAutoOptionMenu(L"");
  panel->SetTextOptionMenu(L"");
  panel->SetCustomizer(nullptr);
  panel->SetAdvToolBar(nullptr);
  if (TCustomAdvToolBarStyler* styler = GetToolBarStyler()) {
    AdvToolBar::TButtonAppearance* b = styler->ButtonAppearance();
    panel->SetItemColorHot(b->ColorHot());
    panel->SetItemColorHotTo(b->ColorHotTo());
    panel->SetItemColorDown(b->ColorDown());
    panel->SetItemColorDownTo(b->ColorDownTo());
    panel->SetItemTextColor(b->CaptionTextColor());
    panel->SetItemTextColorHot(b->CaptionTextColorHot());
    panel->SetItemTextColorDown(b->CaptionTextColorDown());
    panel->SetWindowBorderColor(styler->QATAppearance()->FullSizeBorderColor());
    panel->SetColor(styler->TabAppearance()->BackGround()->Color());
    if (panelWatch.Freed()) return;
    panel->SetColorTo(styler->TabAppearance()->BackGround()->Color());
  }
  FOverflowWindow->SetOptionsPanel(panel);
  panel->ClearControlList();
  // Each control's parenting runs its handlers, which may free it, another
  // one or the panel (its window and the toolbar with it): the hidden
  // controls are taken first, each is listed while it lives, and the
  // filling ends once the panel went.
  std::deque<TFreeWatch> hidden;
  for (int i = 0; i < HiddenCount(); ++i) hidden.emplace_back(HiddenItem(i));
  WithFlagSet(this, FInternalUpdatingControlPos, [&] {
    for (size_t i = 0; !panelWatch.Freed() && i < hidden.size(); ++i)
      if (auto* c = static_cast<TControl*>(hidden[i].Component())) panel->AddControl(c);
    if (!panelWatch.Freed() && FShowCustomizeOption && FCustomizeButton) {
      TAdvVistaButton* customize = FCustomizeButton;
      TFreeWatch customizeWatch(customize);
      panel->AddControl(customize);
      if (!customizeWatch.Freed()) customize->SetVisible(true);
    }
  });
  if (panelWatch.Freed() || self.Freed()) return;
  panel->ArrangeControls();
  // The panel is its window's child, and the window the toolbar's own.
  if (panelWatch.Freed()) return;
  FOverflowWindow->SetWindowSize();
}

void TAdvCustomQuickAccessToolBar::ShowOverflowWindow(int X, int Y, bool AtPosition) {
  // Filling and showing the drop-down run handlers that may free it, its
  // controls or the toolbar: it shows as the toolbar's own frame, and no
  // further once the drop-down went.
  InOwnFrame(this, [&] {
    UpdateOverflowWindow();
    if (!FOverflowWindow || !FOverflowWindowPanel) return;
    if (!AtPosition) {
      TPoint p(Left() + Width() - 12, Top() + Height() + 1);
      if (Parent()) p = Parent()->ClientToScreen(p);
      X = p.x;
      Y = p.y;
    }
    RECT area{};
    HMONITOR monitor = MonitorFromPoint(POINT{X, Y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof(info)};
    if (monitor && GetMonitorInfoW(monitor, &info))
      area = info.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    int w = FOverflowWindow->Width(), h = FOverflowWindow->Height();
    if (area.bottom < h + Y + 2) Y = area.bottom - h - 2;
    if (area.right < w + X) X = area.right - w;
    if (FOverflowWindowPanel->IsEmpty()) return;
    // Shown at no size first, so that it never flashes where it was.
    TOptionSelectorWindow* window = FOverflowWindow;
    TFreeWatch windowWatch(window);
    window->SetBounds(X, Y, 0, 0);
    if (windowWatch.Freed()) return;
    window->SetVisible(true);
    if (windowWatch.Freed()) return;
    window->SetBounds(X, Y, w, h);
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::HideOverflowWindow() {
  if (FOverflowWindow && FOverflowWindow->Visible()) FOverflowWindow->Hide();
}

// ---------------------------------------------------------------------------
// Customize button

void TAdvCustomQuickAccessToolBar::SetCustomizeHint(const String& Value) {
  FCustomizeHint = Value;
  if (FCustomizeButton) FCustomizeButton->SetHint(Value);
}

void TAdvCustomQuickAccessToolBar::SetShowCustomizeOption(bool Value) {
  if (FShowCustomizeOption == Value) return;
  FShowCustomizeOption = Value;
  // The button takes the styler's look, whose handlers may free it or the
  // toolbar: the rest runs as the toolbar's own frame.
  // A handler of the button's show, resize, parenting or appearance may
  // free it: the toolbar is laid out no more then.
  InOwnFrame(this, [&] {
    if (Value) {
      if (TAdvVistaButton* b = FCustomizeButton) {
        TFreeWatch watch(b);
        b->SetVisible(false);
        if (watch.Freed()) return;
        b->SetBounds(b->Left(), b->Top(), FButtonWidth, Height());
        if (watch.Freed()) return;
      } else {
        auto* made = new TAdvVistaButton(this);
        FCustomizeButton = made;
        made->SetArrowStyle(TArrowStyle::asWithLine);
        made->SetScrollArrow(TScrollArrow::saBottom);
        made->SetVisible(false);
        made->SetBounds(0, 0, FButtonWidth, Height());
        made->OnClick = [this](TObject* Sender) { CustomizeButtonClick(Sender); };
        made->SetHint(FCustomizeHint);
      }
      TAdvVistaButton* b = FCustomizeButton;
      TFreeWatch watch(b);
      if (b->Parent() != this) {
        b->SetParent(this);
        if (watch.Freed()) return;
      }
      if (TCustomAdvToolBarStyler* styler = GetToolBarStyler()) {
        b->Appearance()->Assign(styler->GlowButtonAppearance());
        if (watch.Freed()) return;
      }
      b->SetVisible(true);
      if (watch.Freed()) return;
    } else if (TAdvVistaButton* b = FCustomizeButton) {
      TFreeWatch watch(b);
      b->SetVisible(false);
      if (watch.Freed()) return;
      b->SetBounds(b->Left(), b->Top(), 0, 0);
      if (watch.Freed()) return;
    }
    UpdateSize();
    UpdateControlsPos(false);
    ArrangeQATControls();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::CustomizeButtonClick(TObject*) {
  // The customize button's handler: OnCustomizeClick, or a command of the
  // menu, may free this bar (with its pager or its form), which ends the
  // bar's work there.
  InOwnFrame(this, [&] {
    if (OnCustomizeClick) OnCustomizeClick(this);
    if (!FDropDownPopupMenu || !FCustomizeButton || !FCustomizeButton->Parent()) return;
    TAdvVistaButton* b = FCustomizeButton;
    TPoint p = b->Parent()->ClientToScreen(TPoint(b->Left(), b->Top() + b->Height()));
    b->SetDown(true);
    TFreeWatch self(this);
    FDropDownPopupMenu->Popup(p.x, p.y);
    if (self.Freed() || !FCustomizeButton) return;
    b->SetDown(false);
    // The pointer has most likely left it while the menu was open; the
    // leave runs the button's handlers, which may free it.
    TFreeWatch button(b);
    if (b->MouseInside()) b->Perform(CM_MOUSELEAVE);
    if (!button.Freed() && b->Enabled()) b->Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::SetDropDownPopupMenu(TPopupMenu* Value) {
  if (FDropDownPopupMenu == Value) return;
  if (FDropDownPopupMenu) FDropDownPopupMenu->RemoveFreeNotification(this);
  FDropDownPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

// ---------------------------------------------------------------------------
// Styler, tones, glass

namespace {
// Gives a control of the toolbar the styler's look: a glow button its
// appearance, another styled control the styler's style. False when a
// handler of the change freed the control.
VANTREL_LAST_ACT bool StyleControlAlive(TControl* Control, TCustomAdvToolBarStyler* Styler) {
  TFreeWatch watch(Control);
  if (auto* glow = dynamic_cast<TAdvCustomGlowButton*>(Control)) {
    glow->Appearance()->Assign(Styler->GlowButtonAppearance());
  } else if (auto* k = dynamic_cast<IKelStyle*>(Control)) {
    if (dynamic_cast<IKelStyle*>(Styler) && Styler->KelStyle() != TKelStyle::tsCustom)
      k->SetComponentStyle(Styler->KelStyle());
  }
  return !watch.Freed();
}

// A glow button of the toolbar in the tones; false when a handler of the
// change freed it.
VANTREL_LAST_ACT bool ToneControlAlive(TControl* Control, const TColorTones& Tones) {
  auto* glow = dynamic_cast<TAdvCustomGlowButton*>(Control);
  if (!glow) return true;
  TFreeWatch watch(glow);
  glow->SetColorTones(Tones);
  return !watch.Freed();
}
}  // namespace

void TAdvCustomQuickAccessToolBar::ApplyStylerToControls() {
  TCustomAdvToolBarStyler* styler = GetToolBarStyler();
  if (!styler) return;
  // The controls are styled as the toolbar's own frame; a handler that
  // frees a control (or the toolbar with it) ends the run.
  InOwnFrame(this, [&] {
    for (int i = 0; i < ControlCount(); ++i)
      if (!StyleControlAlive(Controls(i), styler)) return;
    for (int i = 0; i < HiddenCount(); ++i)
      if (!StyleControlAlive(HiddenItem(i), styler)) return;
    if (FCustomizeButton) FCustomizeButton->Appearance()->Assign(styler->GlowButtonAppearance());
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::ApplyStylerChange(int Kind) {
  if (Kind == 0 || Kind == StylerChange::Ribbon || Kind == StylerChange::PagerCaption || Kind == StylerChange::QuickAccess)
    Invalidate();
  if (Kind == 0 || Kind == StylerChange::Style || Kind == StylerChange::GlowButtons) ApplyStylerToControls();
}

void TAdvCustomQuickAccessToolBar::ApplyColorTones(const TColorTones& Tones) {
  TAdvToolBarPager* pager = Pager();
  if (ColorTonesEmpty(Tones) || !pager || !pager->Itones()) return;
  // The controls take the tones as the toolbar's own frame; a handler that
  // frees a control (or the toolbar with it) ends the run.
  InOwnFrame(this, [&] {
    for (int i = 0; i < ControlCount(); ++i)
      if (!ToneControlAlive(Controls(i), Tones)) return;
    for (int i = 0; i < HiddenCount(); ++i)
      if (!ToneControlAlive(HiddenItem(i), Tones)) return;
    if (HiddenCount() > 0 && FScrollButton && FScrollButton->Visible()) {
      TGlowButtonAppearance* a = FScrollButton->Appearance();
      ChangeOnce(a, [&] {
        a->SetColor(Tones.Background.BrushColor);
        a->SetColorMirror(Tones.Background.BrushColor);
        a->SetBorderColor(Tones.Background.BorderColor);
        a->SetColorHot(Tones.Hover.BrushColor);
        a->SetColorMirrorHot(Tones.Hover.BrushColor);
        a->SetBorderColorHot(Tones.Hover.BorderColor);
        a->SetTextColorHot(Tones.Hover.TextColor);
        a->SetColorDown(Tones.Selected.BrushColor);
        a->SetColorMirrorDown(Tones.Selected.BrushColor);
        a->SetBorderColorDown(Tones.Selected.BorderColor);
        a->SetTextColorDown(Tones.Selected.TextColor);
        for (auto set : {&TGlowButtonAppearance::SetColorTo, &TGlowButtonAppearance::SetColorMirrorTo,
                         &TGlowButtonAppearance::SetColorHotTo, &TGlowButtonAppearance::SetColorMirrorHotTo,
                         &TGlowButtonAppearance::SetColorDownTo, &TGlowButtonAppearance::SetColorMirrorDownTo})
          (a->*set)(clNone);
      });
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::SetAeroVista(bool Value) {
  if ((IsDesigning() && Value) || Value == FIsAeroVista) return;
  FIsAeroVista = Value;
  TControlStyle style = ControlStyle();
  if (Value)
    style.Include(TControlStyleItem::csParentBackground);
  else
    style.Exclude(TControlStyleItem::csParentBackground);
  SetControlStyle(style);
  SetDoubleBuffered(!Value);
}

// ---------------------------------------------------------------------------
// Images

// Each control's new size runs its handlers, which may free it, another
// one or the toolbar: the controls are sized as the toolbar's own frame,
// over the row as it is now, each watched.

void TAdvCustomQuickAccessToolBar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  InOwnFrame(this, [&] {
    if (Value) {
      Value->FreeNotification(this);
      // Sized by the difference to the list it was last sized for, so that
      // taking the images away and giving them back keeps the height.
      if (FSizedImageHeight > 0) SetHeight(Height() + Value->Height() - FSizedImageHeight);
      FSizedImageHeight = Value->Height();
    }
    auto resize = [this](bool Shades) {
      WithFlagSet(this, FInternalUpdatingControlPos, [&] {
        std::deque<TFreeWatch> row = WatchControls(FCtrlList);
        for (const TFreeWatch& watch : row) {
          auto* item = dynamic_cast<TAdvCustomToolBarControl*>(static_cast<TControl*>(watch.Component()));
          if (!item) continue;
          item->AdjustSize();
          if (watch.Freed()) continue;
          if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(item); b && Shades) b->GenerateShade();
        }
      });
    };
    resize(false);
    UpdateControlsPos(true);
    if (Value) resize(true);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  InOwnFrame(this, [&] {
    std::deque<TFreeWatch> row = WatchControls(FCtrlList);
    for (const TFreeWatch& watch : row)
      if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(static_cast<TControl*>(watch.Component())))
        item->AdjustSize();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  // The owned components hear it first, whose handlers may free the
  // toolbar: it forgets what went as its own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (AComponent == FImages) {
      FImages = nullptr;
      Invalidate();
    }
    if (AComponent == FDisabledImages) {
      FDisabledImages = nullptr;
      Invalidate();
    }
    if (AComponent == FDropDownPopupMenu) FDropDownPopupMenu = nullptr;
    if (AComponent == FHintCtrl) FHintCtrl = nullptr;
    if (AComponent == FOverflowWindow) {
      FOverflowWindow = nullptr;
      FOverflowWindowPanel = nullptr;
    }
    if (AComponent == FOverflowWindowPanel) FOverflowWindowPanel = nullptr;
    if (AComponent == FScrollButton) FScrollButton = nullptr;
    if (AComponent == FCustomizeButton) FCustomizeButton = nullptr;
    if (AComponent == FApp) FApp = nullptr;
    if (AComponent == FRefGlowButton) FRefGlowButton = nullptr;
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Key tips

void TAdvCustomQuickAccessToolBar::ShowShortCutHints() {
  // A button's key tip runs its handlers, which may free it, another one or
  // the toolbar: the tips show as the toolbar's own frame, over the row as
  // it is now, each button watched.
  InOwnFrame(this, [&] {
    std::deque<TFreeWatch> row = WatchControls(FCtrlList);
    for (const TFreeWatch& watch : row) {
      auto* b = dynamic_cast<TAdvCustomGlowButton*>(static_cast<TControl*>(watch.Component()));
      if (b && b->Enabled() && b->Visible() && b->Parent() == this) b->ShowShortCutHint();
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::HideShortCutHints() {
  for (int i = 0; i < FCtrlList->Count(); ++i)
    if (auto* b = dynamic_cast<TAdvCustomGlowButton*>(ControlListItem(i))) b->HideShortCutHint();
}

bool TAdvCustomQuickAccessToolBar::HandleShortCutHintKey(const String& Text, int& PartialCount) {
  // A copy: a click may change the row.
  std::vector<TAdvCustomGlowButton*> buttons;
  for (int i = 0; i < FCtrlList->Count(); ++i)
    if (auto* b = dynamic_cast<TAdvCustomGlowButton*>(ControlListItem(i))) buttons.push_back(b);
  for (TAdvCustomGlowButton* b : buttons) {
    const String& tip = b->ShortCutHint();
    if (tip.empty()) continue;
    if (KeyTipEquals(tip, Text)) {
      // The click may free this bar (with its pager or its form): the bar's
      // work ends there.
      InOwnFrame(this, [&] {
        if (b->Enabled() && b->Visible()) {
          TFreeWatch button(b);
          b->SetFocus();
          if (button.Freed()) return;
          b->Invalidate();
          b->InvokeClick();
        }
        RestorePagerFocus();
      });
      dispatch_frames::Resume();
      return true;
    }
    if (KeyTipStartsWith(tip, Text))
      ++PartialCount;
    else
      b->HideShortCutHint();
  }
  return false;
}

void TAdvCustomQuickAccessToolBar::RestorePagerFocus() {
  if (IsDesigning()) return;
  if (TAdvToolBarPager* pager = Pager()) pager->RestoreFocus();
}

// ---------------------------------------------------------------------------
// Messages

void TAdvCustomQuickAccessToolBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      if (!FIsAeroVista || FFullSize) TCustomControl::Dispatch(Message);
      Message.Result = 1;
      return;
    case CM_CONTROLCHANGE: {
      TCustomControl::Dispatch(Message);
      auto* c = reinterpret_cast<TControl*>(Message.WParam);
      // Removals are laid out in RemoveControl, once the control has left.
      if (!Message.LParam || FInternalUpdatingControlPos || !c || c == FOverflowWindow ||
          c == FOverflowWindowPanel || c == FRefGlowButton || IsDestroying())
        return;
      ControlInserted(c);
      return;
    }
    case CM_VISIBLECHANGED: {
      TCustomControl::Dispatch(Message);
      if (IsDestroying()) return;
      TAdvToolBarPager* pager = Pager();
      if (Visible()) {
        FVisibleChanged = true;
        BeginUpdate();
        EndUpdate();
        if (FVisibleChanged && FUpdateCount <= 0 && pager && !IsDesigning()) RepaintGlowButtons();
        FVisibleChanged = false;
      }
      if (pager && !IsDesigning() && FFullSize) pager->QATVisibleChanged();
      return;
    }
    case CM_HINTSHOW: {
      TCustomControl::Dispatch(Message);
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      TAdvToolBarPager* pager = Pager();
      if (!info || !pager || !pager->ShowDisabledControlsHint() || IsDesigning() || !FHintCtrl) return;
      if ((info->HintStr.empty() || info->HintStr == Hint()) && !FHintCtrl->Enabled() && FHintCtrl->ShowHint()) {
        info->HintStr = FHintCtrl->Hint();
        info->HintControl = FHintCtrl;
      }
      return;
    }
    default:
      TCustomControl::Dispatch(Message);
  }
}

void TAdvCustomQuickAccessToolBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  TAdvToolBarPager* pager = Pager();
  if (!pager || !pager->ShowDisabledControlsHint() || IsDesigning()) return;
  TControl* c = ControlAtPos(TPoint(X, Y), true, true);
  if (c == FHintCtrl) return;
  FHintCtrl = c;
  if (Application) Application->CancelHint();
  ProgramDoor({this});
}

void TAdvCustomQuickAccessToolBar::RepaintGlowButtons() {
  // A button's paint may run handlers that free it, another one or the
  // toolbar: the buttons paint as the toolbar's own frame, each watched.
  InOwnFrame(this, [&] {
    if (Parent()) Parent()->Invalidate();
    std::deque<TFreeWatch> buttons;
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* b = dynamic_cast<TAdvCustomGlowButton*>(Controls(i))) buttons.emplace_back(b);
    for (const TFreeWatch& watch : buttons) {
      auto* b = static_cast<TAdvCustomGlowButton*>(watch.Component());
      if (!b || !b->Visible()) continue;
      b->Repaint();
      if (watch.Freed()) continue;
      b->Invalidate();
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomQuickAccessToolBar::InvalidateRefButton() {
  if (FRefGlowButton) {
    FRefGlowButton->Invalidate();
    return;
  }
  for (int i = 0; i < ControlCount(); ++i)
    if (!dynamic_cast<TAdvVistaButton*>(Controls(i))) {
      Controls(i)->Invalidate();
      return;
    }
}
