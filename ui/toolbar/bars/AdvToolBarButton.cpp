/*
 * Provides the items that sit on an advanced toolbar: a base control that joins and leaves a
 * toolbar, a separator drawn as a two-tone line, an action link that ties an action's checked
 * state and group index to a button, and the button itself with hot tracking, grouped down state,
 * drop-down menus, auto-sizing and derived disabled and shaded glyphs. A press flows from
 * MouseDown through MouseMove to MouseUp and then Click, with grouping handed to ButtonGroup
 * through GroupMember. A button takes its styler and images from FAdvToolBar first, else from
 * FAdvQuickAccessToolBar. Steps that can run handlers are wrapped in InOwnFrame or checked
 * afterwards with TFreeWatch, so nothing freed is touched again.
 */
#include "ui/toolbar/bars/AdvToolBarButton.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/EndParts.h"
#include "base/Forms.h"
#include "base/Hints.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBarContainer.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"
#include "ui/toolbar/bars/ToolBarPaint.h"

// ---------------------------------------------------------------------------
// The control base

TAdvCustomToolBarControl::TAdvCustomToolBarControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

// Setting the toolbar already held does nothing. With a null Value the item is only taken off its
// old toolbar and unparented.
void TAdvCustomToolBarControl::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (Value == FAdvToolBar) return;
  // Leaving the old toolbar and joining the new one place their items,
  // whose handlers may free either toolbar or this item: the move runs as
  // the item's own frame and joins no toolbar that went.
  TFreeWatch target(Value);
  InOwnFrame(this, [&] {
    if (FAdvToolBar) FAdvToolBar->RemoveItem(this);
    if (!Value) {
      SetParent(nullptr);
      return;
    }
    // Each Freed check comes after a step that runs handlers; once the target toolbar is gone, the
    // next step would call into a freed object.
    if (target.Freed()) return;
    SetParent(Value);
    if (target.Freed()) return;
    if (!Value->IsListed(this)) Value->InsertItem(this);
    if (target.Freed()) return;
    // Parenting or insertion must have left FAdvToolBar equal to Value; otherwise the exception is
    // thrown from inside the frame.
    if (FAdvToolBar != Value) throw Exception(L"AdvToolBar not set");
  });
  dispatch_frames::Resume();
}

// FAdvToolBar changes only when the new parent is a TAdvToolBarContainer: it becomes that
// container's parent, or null if that parent is not a toolbar. Any other parent, null included,
// leaves FAdvToolBar as it was.
void TAdvCustomToolBarControl::SetParent(TWinControl* AParent) {
  // The parent change runs handlers, which may free this item: it runs as
  // the item's own frame.
  InOwnFrame(this, [&] {
    TGraphicControl::SetParent(AParent);
    if (dynamic_cast<TAdvToolBarContainer*>(AParent))
      FAdvToolBar = dynamic_cast<TAdvCustomToolBar*>(AParent->Parent());
  });
  dispatch_frames::Resume();
}

// The size depends on the orientation (the separator's IsHorizontal branch, the button's
// IsRotated), so a new position refits.
void TAdvCustomToolBarControl::SetPosition(TDockAlign Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  Refit();
}

// Resizes first and then repaints; both run inside the item's frame.
void TAdvCustomToolBarControl::Refit() {
  // The new size runs the item's OnResize, which may free it.
  InOwnFrame(this, [this] {
    AdjustSize();
    Invalidate();
  });
  dispatch_frames::Resume();
}

// Turning auto-size off keeps the current bounds; turning it on resizes at once.
void TAdvCustomToolBarControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// ---------------------------------------------------------------------------
// Menu buttons

TAdvToolBarMenuButton::TAdvToolBarMenuButton(TComponent* AOwner) : TAdvCustomToolBarButton(AOwner) {
  // A menu button starts out taking its fonts and look from the toolbar's styler.
  SetParentStyler(true);
}

TAdvGlowMenuButton::TAdvGlowMenuButton(TComponent* AOwner) : TAdvCustomGlowButton(AOwner) {
  // A glow menu button is a drop-down button from the start, 32 pixels wide.
  SetDropDownButton(true);
  SetWidth(32);
}

// ---------------------------------------------------------------------------
// Separator

TAdvToolBarSeparator::TAdvToolBarSeparator(TComponent* AOwner) : TAdvCustomToolBarControl(AOwner) {
  // The default size is 10 by 22; with auto-size on, AdjustSize replaces it.
  FWidth = 10;
  FHeight = 22;
}

// Only the style and the line colour are copied from another separator; any other source goes to
// the base Assign.
void TAdvToolBarSeparator::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TAdvToolBarSeparator*>(Source)) {
    SetSeparatorStyle(s->FSeparatorStyle);
    SetLineColor(s->FLineColor);
    return;
  }
  TAdvCustomToolBarControl::Assign(Source);
}

// A horizontal separator is 10 wide; its height follows the toolbar only when the toolbar
// auto-positions its controls. Example: toolbar height 30, caption height 12 with a page gives 30
// - 12 - 4 = 14, without a page 26. A vertical one is 10 high and the toolbar's width less 4 wide.
void TAdvToolBarSeparator::AdjustSize() {
  const bool lives = InOwnFrame(this, [&] {
    if (!FAutoSize) return;
    TAdvCustomToolBar* t = FAdvToolBar;
    if (IsHorizontal(FPosition)) {
      int h = FHeight;
      if (t && t->AutoPositionControls()) h = PageOf(t) ? t->Height() - t->CaptionHeight() - 4 : t->Height() - 4;
      SetBounds(FLeft, FTop, 10, h);
    } else {
      SetBounds(FLeft, FTop, t ? t->Width() - 4 : FWidth, 10);
    }
  });
  // When InOwnFrame returns false the trailing ProgramDoor call is skipped.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvToolBarSeparator::SetSeparatorStyle(TAdvSeparatorStyle Value) {
  if (FSeparatorStyle == Value) return;
  FSeparatorStyle = Value;
  Invalidate();
}

void TAdvToolBarSeparator::SetLineColor(TColor Value) {
  if (FLineColor == Value) return;
  FLineColor = Value;
  Invalidate();
}

// Draws an etched line across the middle: a line in FLineColor inset 3 pixels from both ends, then
// a white line one pixel over and one pixel further along. Example: a 10 by 22 client gives x = 5
// with the coloured line from y 3 to 19 and the white one at x 6 from y 4 to 20.
void TAdvToolBarSeparator::Paint() {
  if (FSeparatorStyle == TAdvSeparatorStyle::ssBlank) return;
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(TPenStyle::psSolid);
  if (IsHorizontal(FPosition)) {
    int x = r.left + r.Width() / 2;
    c->Pen()->SetColor(FLineColor);
    c->MoveTo(x, r.top + 3);
    c->LineTo(x, r.bottom - 3);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(x + 1, r.top + 4);
    c->LineTo(x + 1, r.bottom - 2);
  } else {
    int y = r.top + r.Height() / 2;
    c->Pen()->SetColor(FLineColor);
    c->MoveTo(r.left + 3, y);
    c->LineTo(r.right - 3, y);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(r.left + 4, y + 1);
    c->LineTo(r.right - 2, y + 1);
  }
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Draw position and action link

void TAdvToolBarButtonDrawPosition::Assign(TPersistent* Source) {
  // A source of any other type is ignored, with no fallback to a base Assign.
  auto* s = dynamic_cast<TAdvToolBarButtonDrawPosition*>(Source);
  if (!s) return;
  ChangeOnce(this, [&] {
    SetEnabled(s->FEnabled);
    SetTextX(s->FTextX);
    SetTextY(s->FTextY);
    SetImageX(s->FImageX);
    SetImageY(s->FImageY);
  });
}

// FButton is null when the client is not a toolbar button, and both linked checks then fail.
TAdvToolBarButtonActionLink::TAdvToolBarButtonActionLink(TObject* AClient)
    : TControlActionLink(AClient), FButton(dynamic_cast<TAdvCustomToolBarButton*>(AClient)) {}

// Linked only when the base link agrees and the action's Checked already equals the button's Down,
// so SetChecked forwards a value only while the two match.
bool TAdvToolBarButtonActionLink::IsCheckedLinked() {
  auto* a = dynamic_cast<TCustomAction*>(Action());
  return TControlActionLink::IsCheckedLinked() && FButton && a && a->Checked() == FButton->Down();
}

// Unlike the checked test, this one does not ask the base link; it only compares the action's
// group index with the button's.
bool TAdvToolBarButtonActionLink::IsGroupIndexLinked() {
  auto* a = dynamic_cast<TCustomAction*>(Action());
  return FButton && a && a->GroupIndex() == FButton->GroupIndex();
}

void TAdvToolBarButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FButton->SetDown(Value);
}

void TAdvToolBarButtonActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked()) FButton->SetGroupIndex(Value);
}

// ---------------------------------------------------------------------------
// The button

TAdvCustomToolBarButton::TAdvCustomToolBarButton(TComponent* AOwner)
    : TAdvCustomToolBarControl(AOwner),
      FGlyph(new TBitmap),
      FGlyphDisabled(new TBitmap),
      FGlyphHot(new TBitmap),
      FGlyphDown(new TBitmap),
      FGlyphChecked(new TBitmap),
      FGlyphShade(new TBitmap),
      FAppearance(new AdvToolBar::TButtonAppearance),
      FPicture(new TPicture),
      FPictureDisabled(new TPicture),
      FUnHotTimer(new TTimer(nullptr)),
      FDrawPosition(new TAdvToolBarButtonDrawPosition),
      FOfficeHint(new TAdvHintInfo) {
  // Glyph and picture changes refit the button, while appearance and draw-position changes only
  // repaint it.
  FPosition = TDockAlign::daTop;
  FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
  FDrawPosition->OnChange = [this](TObject*) { Invalidate(); };
  FLeft = 0;
  FTop = 0;
  FWidth = 23;
  FHeight = 22;
  FControlStyle = {TControlStyleItem::csCaptureMouse, TControlStyleItem::csDoubleClicks};
  SetParentFont(true);
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
  FAutoSize = true;
  // The Tahoma font is set only for a button placed in the designer, not one whose owner is
  // streaming it in.
  if (IsDesigning() && !(Owner() && Owner()->IsLoading())) Font()->SetName(L"Tahoma");
  FPicture->OnChange = [this](TObject*) { Refit(); };
  FPictureDisabled->OnChange = [this](TObject*) { Refit(); };
  // The timer polls the pointer every millisecond once MouseEnter starts it.
  FUnHotTimer->SetInterval(1);
  FUnHotTimer->SetEnabled(false);
  FUnHotTimer->SetOnTimer([this](TObject* Sender) { UnHotTimerTick(Sender); });
}

// The timer is stopped first so that no tick runs during teardown, and the toolbar's hot-button
// slot is cleared if it points here.
void TAdvCustomToolBarButton::Destroy() {
  FUnHotTimer->SetEnabled(false);
  if (FAdvToolBar && FAdvToolBar->FHotButton == this) FAdvToolBar->FHotButton = nullptr;
  // The glyphs, pictures and appearance stay for whoever still asks the
  // button for them, holding nothing.
  EndParts(FGlyph, FGlyphDisabled, FGlyphHot, FGlyphDown, FGlyphChecked, FGlyphShade, FPicture, FPictureDisabled,
           FAppearance);
  TAdvCustomToolBarControl::Destroy();
}

void TAdvCustomToolBarButton::GlyphChanged() { Refit(); }

// SetDown records the value in FInitialDown while loading, and SetShaded defers the shade while
// loading, so both are applied here once loading ends, followed by a resize.
void TAdvCustomToolBarButton::Loaded() {
  TAdvCustomToolBarControl::Loaded();
  if (FInitialDown != FDown) SetDown(FInitialDown);
  if (FShaded) GenerateShade();
  AdjustSize();
}

// Skipped while the button itself is being destroyed. Losing the owner's image list sets
// FImageIndex to -1 without a repaint.
void TAdvCustomToolBarButton::Notification(TComponent* AComponent, TOperation Operation) {
  // The button lets go of what went first: the inherited telling runs
  // handlers, which may free the button.
  if (Operation == TOperation::opRemove && !IsDestroying()) {
    if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
    if (AComponent == FMenuItem) FMenuItem = nullptr;
    if ((FAdvToolBar && AComponent == FAdvToolBar->Images()) ||
        (FAdvQuickAccessToolBar && AComponent == FAdvQuickAccessToolBar->QATImages()))
      FImageIndex = -1;
  }
  TAdvCustomToolBarControl::Notification(AComponent, Operation);
}

// The toolbar takes precedence over the quick access toolbar; with neither the result is null, as
// in the two lookups below.
TCustomAdvToolBarStyler* TAdvCustomToolBarButton::CurrentStyler() const {
  if (FAdvToolBar) return FAdvToolBar->CurrentToolBarStyler();
  if (FAdvQuickAccessToolBar) return FAdvQuickAccessToolBar->QATStyler();
  return nullptr;
}

TCustomImageList* TAdvCustomToolBarButton::OwnerImages() const {
  if (FAdvToolBar) return FAdvToolBar->Images();
  if (FAdvQuickAccessToolBar) return FAdvQuickAccessToolBar->QATImages();
  return nullptr;
}

TCustomImageList* TAdvCustomToolBarButton::OwnerDisabledImages() const {
  if (FAdvToolBar) return FAdvToolBar->DisabledImages();
  if (FAdvQuickAccessToolBar) return FAdvQuickAccessToolBar->QATDisabledImages();
  return nullptr;
}

// Three layers decide the result: the owner's list and FImageIndex, replaced by the action list's
// images and index when the action has them, replaced back when FForceImageIndex is set and
// FImageIndex is not negative. Example: action index 3, FImageIndex 5 forced gives the owner list
// at 5; FImageIndex -1 forced keeps the action's 3.
void TAdvCustomToolBarButton::ImagesAndIndex(TCustomImageList*& List, int& Index) const {
  List = OwnerImages();
  Index = FImageIndex;
  auto* a = dynamic_cast<TCustomAction*>(Action());
  if (a && a->ActionList() && a->ActionList()->Images()) {
    List = a->ActionList()->Images();
    Index = a->ImageIndex();
  }
  if (FForceImageIndex && FImageIndex >= 0) {
    List = OwnerImages();
    Index = FImageIndex;
  }
}

// Rotated only when docked vertically and rotation is allowed.
bool TAdvCustomToolBarButton::IsRotated() const { return !IsHorizontal(FPosition) && FCanRotate; }

bool TAdvCustomToolBarButton::InGlassMode() const { return FAdvQuickAccessToolBar && FAdvQuickAccessToolBar->QATGlass(); }

// The styler's fonts are used only when the button follows the styler and that styler has a menu
// styler; menu buttons use the root menu item's font, others the caption font.
TFont* TAdvCustomToolBarButton::MeasuringFont() {
  TCustomAdvToolBarStyler* s = CurrentStyler();
  if (FParentStyler && s && s->CurrentAdvMenuStyler()) {
    if (IsMenuButton()) return s->CurrentAdvMenuStyler()->RootItem()->Font();
    return s->ButtonAppearance()->CaptionFont();
  }
  return Font();
}

void TAdvCustomToolBarButton::Click() {
  // Closing the toolbar's pop-ups, the click and the new order may free the
  // button, or its toolbar with it (a program rebuilding its bar): neither
  // is touched afterwards.
  TFreeWatch self(this);
  if (TAdvCustomToolBar* owner = FAdvToolBar) {
    TFreeWatch shut(owner);
    owner->HideOptionWindow();
    if (self.Freed() || shut.Freed()) return;
  }
  if (FAdvQuickAccessToolBar) {
    FAdvQuickAccessToolBar->QATHideOverflow();
    if (self.Freed()) return;
  }
  TAdvCustomToolBar* t = FAdvToolBar;
  TFreeWatch bar(t);
  TAdvCustomToolBarControl::Click();
  if (self.Freed() || bar.Freed()) return;
  // A button still listed moves to the front of the toolbar's order, then the toolbar lays out its
  // controls and updates its overflow, with a free check after each step.
  if (t->IsListed(this)) {
    t->MoveToFront(this);
    if (bar.Freed()) return;
    t->PositionControls(false);
    if (bar.Freed()) return;
    t->UpdateOverflow();
    if (self.Freed()) return;
  }
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Menus

void TAdvCustomToolBarButton::DoDropDown() {
  // The pressed drop-down look is shown before the menu opens.
  if (!IsMenuButton()) return;
  FState = TAdvButtonState::absDropDown;
  Invalidate();
  // The menu's handlers may free the button.
  TFreeWatch self(this);
  const bool dropped = CheckMenuDropdown();
  if (self.Freed() || dropped) return;
  // Nothing dropped: the button does not stay pressed.
  FState = TAdvButtonState::absUp;
  Invalidate();
}

bool TAdvCustomToolBarButton::CheckMenuDropdown() {
  // The toolbar tracks the menus of its buttons: a main-menu item's, and a
  // drop-down menu that pops up by itself.
  if (IsDesigning() || !FAdvToolBar) return false;
  // Only a drop-down menu that pops up by itself or a main-menu item gives the toolbar anything to
  // drop.
  if (!(FDropDownMenu && FDropDownMenu->AutoPopup()) && !FMenuItem) return false;
  return FAdvToolBar->DropButtonMenu(this);
}

void TAdvCustomToolBarButton::SetMenuItem(TMenuItem* Value) {
  // A null item only clears the pointer; the free notification on the old item stays.
  if (!Value) {
    FMenuItem = nullptr;
    return;
  }
  // The free notification is registered only for an item not already held.
  if (Value != FMenuItem) Value->FreeNotification(this);
  // The item's state is read first: each setter runs handlers, which may
  // free the item, or the button (its own frame ends then).
  TBasicAction* action = Value->Action();
  const String caption = Value->Caption(), hint = Value->Hint();
  const bool checked = Value->Checked(), enabled = Value->Enabled(), visible = Value->Visible();
  const int imageIndex = Value->ImageIndex();
  TFreeWatch item(Value);
  InOwnFrame(this, [&] {
    SetAction(action);
    SetCaption(caption);
    SetDown(checked);
    SetEnabled(enabled);
    SetHint(hint);
    SetImageIndex(imageIndex);
    SetVisible(visible);
    // If a setter freed the item, the button keeps no pointer to it.
    FMenuItem = item.Freed() ? nullptr : Value;
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBarButton::ResetState() {
  FMouseDownInControl = false;
  FMouseInControl = false;
  FHot = false;
  FState = TAdvButtonState::absUp;
  Invalidate();
}

// The drop-down menu wins over the menu item. Only direct children count: five items with two
// hidden give 3.
int TAdvCustomToolBarButton::VisibleMenuItemCount() {
  TMenuItem* root = FDropDownMenu ? FDropDownMenu->Items() : FMenuItem;
  if (!root) return 0;
  int n = 0;
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Visible()) ++n;
  return n;
}

// -1 when the button is on no toolbar.
int TAdvCustomToolBarButton::GetIndex() { return FAdvToolBar ? FAdvToolBar->IndexOfToolBarControl(this) : -1; }

// ---------------------------------------------------------------------------
// Hot state and tracking

void TAdvCustomToolBarButton::SetHot(bool Value) {
  bool old = FPropHot;
  FPropHot = Value && FState == TAdvButtonState::absUp;
  if (FAdvToolBar) {
    if (FPropHot) {
      TAdvCustomToolBarButton* prev = FAdvToolBar->FHotButton;
      FAdvToolBar->FHotButton = this;
      if (prev && prev != this) prev->SetHot(false);
    } else if (FAdvToolBar->FHotButton == this) {
      FAdvToolBar->FHotButton = nullptr;
    }
  } else if (!FAdvQuickAccessToolBar) {
    FPropHot = false;
  }
  if (old != FPropHot) Invalidate();
}

// True only while the toolbar is in its menu loop with a menu focused.
bool TAdvCustomToolBarButton::ToolBarMenuFocused() const {
  return FAdvToolBar && FAdvToolBar->FInMenuLoop && FAdvToolBar->FMenuFocused;
}

// The timer starts even for a disabled button, so leaving is noticed by polling as well as by
// CM_MOUSELEAVE.
void TAdvCustomToolBarButton::MouseEnter() {
  if (IsDesigning()) return;
  FMouseInControl = true;
  if (FEnabled) {
    if (FAdvToolBar || FAdvQuickAccessToolBar) SetHot(true);
    Invalidate();
  }
  FUnHotTimer->SetEnabled(true);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvCustomToolBarButton::MouseLeave() {
  if (IsDesigning()) return;
  FUnHotTimer->SetEnabled(false);
  FMouseInControl = false;
  FHot = false;
  // With a toolbar, hot is kept while its menu has focus; with neither toolbar SetHot is not
  // called.
  if (FAdvToolBar ? !ToolBarMenuFocused() : FAdvQuickAccessToolBar != nullptr) SetHot(false);
  if (FEnabled) Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}

// Each tick checks the pointer: the button stays hot while the pointer is inside, or while its own
// drop-down menu is open (FMenuSel is set during PopupDropDown). Otherwise it stops the timer and
// clears hot state as MouseLeave does, without calling OnMouseLeave.
void TAdvCustomToolBarButton::UnHotTimerTick(TObject*) {
  if (!FParent || !FParent->HandleAllocated()) return;
  POINT pt;
  GetCursorPos(&pt);
  TPoint p = ScreenToClient(TPoint(pt));
  if (ClientRect().Contains(p)) return;
  if (IsMenuButton() && FDropDownButton && FMenuSel && (FDropDownMenu || FMenuItem)) return;
  FUnHotTimer->SetEnabled(false);
  FMouseInControl = false;
  FHot = false;
  if (FAdvToolBar ? !ToolBarMenuFocused() : FAdvQuickAccessToolBar != nullptr) SetHot(false);
  if (FEnabled) Invalidate();
}

// Only flat, enabled buttons track. The control under the pointer decides whether the button sends
// itself CM_MOUSEENTER or CM_MOUSELEAVE, which Dispatch turns into MouseEnter or MouseLeave.
void TAdvCustomToolBarButton::UpdateTracking() {
  if (!FFlat || !FEnabled) return;
  POINT pt;
  GetCursorPos(&pt);
  if (FindDragTarget(TPoint(pt), true) == this)
    Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
  else
    Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
}

// ---------------------------------------------------------------------------
// Down and groups

ButtonGroup::TMember TAdvCustomToolBarButton::GroupMember() {
  // Bundles the button's down flag, state, all-up rule, group index and whether it is a check
  // button for the ButtonGroup calls.
  return {this, FDown, FState, FAllowAllUp, FGroupIndex, FStyle == TAdvToolButtonStyle::tasCheck};
}

void TAdvCustomToolBarButton::SetDown(bool Value) {
  // While loading, the value is also kept for Loaded to apply again.
  if (IsLoading()) FInitialDown = Value;
  // The repaint runs handlers, which may free the button.
  InOwnFrame(this, [&] {
    // The group's exclusivity is updated only when ButtonGroup reports a change.
    if (ButtonGroup::SetDown(GroupMember(), Value)) UpdateExclusive();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBarButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TAdvCustomToolBarButton::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

// The choice is ordered: the toolbar when the button sits in a container rather than on the
// toolbar, else an open option window, else the quick access toolbar's control.
void TAdvCustomToolBarButton::UpdateExclusive() {
  // The group's members that lie elsewhere too: the toolbar's own items
  // around a container, else the pop-up of its hidden items, or the quick
  // access toolbar's.
  TWinControl* also = nullptr;
  if (FAdvToolBar && FParent != FAdvToolBar)
    also = FAdvToolBar;
  else if (FAdvToolBar && FAdvToolBar->FOptionWindow)
    also = FAdvToolBar->FOptionWindow;
  else if (FAdvQuickAccessToolBar)
    also = FAdvQuickAccessToolBar->QATControl();
  ButtonGroup::UpdateExclusive(GroupMember(), {also});
}

void TAdvCustomToolBarButton::ButtonPressed(TMessage& Message) {
  // The rules are built once and shared by every button.
  static const ButtonGroup::TRules rules{.UncheckAction = true, .TakeAllowAllUp = true};
  // Presses from anything that is not a toolbar button are ignored.
  if (auto* sender = dynamic_cast<TAdvCustomToolBarButton*>(ButtonGroup::Sender(Message)))
    ButtonGroup::ButtonPressed(GroupMember(), Message, sender->GroupMember(), rules);
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvCustomToolBarButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // OnMouseDown and OnDropDown may free the button (or its toolbar): it is
  // left alone then.
  TFreeWatch self(this);
  TAdvCustomToolBarControl::MouseDown(Button, Shift, X, Y);
  if (self.Freed() || Button != TMouseButton::mbLeft || !FEnabled || IsDesigning()) return;
  FMouseDownInControl = true;
  // The drop zone is the last 14 pixels along the button: X > FWidth - 14 when horizontal or not
  // rotatable, else Y > FHeight - 14. Example: width 40 gives X from 27 to 39.
  bool dropZone = IsHorizontal(FPosition) || !FCanRotate ? X > FWidth - 14 : Y > FHeight - 14;
  // A menu button without a separate drop-down part opens its menu on press rather than on
  // release.
  if (IsMenuButton() && !FDropDownButton && (FDropDownMenu || FMenuItem)) {
    Invalidate();
    bool dropped = FAdvToolBar && FAdvToolBar->MenuDropped();
    // The menu opens only when none is dropped, closing or shown, or when FInternalClick forces
    // it; a press while a menu is closing only clears that flag.
    if ((!dropped && !FMenuBeingClosed && !FMenuDisplayed) || FInternalClick) {
      // FInternalClick stays set during the drop only when there is a menu item that the toolbar
      // reports does not drop.
      bool keep = FMenuItem && !(FAdvToolBar && FAdvToolBar->MenuItemDrops(this));
      if (!keep) FInternalClick = false;
      DoDropDown();
      if (self.Freed()) return;  // freed while its menu was open
      FInternalClick = false;
    } else if (FMenuBeingClosed) {
      FMenuBeingClosed = false;
    }
    return;
  }
  // A plain button, or a split button pressed outside the drop zone, goes down and starts tracking
  // the press; a check button is repainted at once.
  if (!FDropDownButton || (FDropDownSplit && !dropZone)) {
    if (FState != TAdvButtonState::absDown) {
      FState = TAdvButtonState::absDown;
      Invalidate();
    }
    if (FStyle == TAdvToolButtonStyle::tasCheck) {
      FState = TAdvButtonState::absDown;
      Repaint();
    }
    FDragging = true;
    return;
  }
  // Otherwise the press was on the drop-down part: the button returns to up and the menu opens
  // instead of a click.
  FState = TAdvButtonState::absUp;
  FMouseInControl = false;
  FMouseDownInControl = false;
  Invalidate();
  if (OnDropDown) OnDropDown(this);
  if (!self.Freed() && FDropDownMenu) PopupDropDown();
  ProgramDoor({this});
}

// A plain button is shown not down while its menu is open. The menu is styled by the current
// styler and popped up at the button's bottom-left corner in screen coordinates.
void TAdvCustomToolBarButton::PopupDropDown() {
  if (FStyle == TAdvToolButtonStyle::tasButton) FDown = false;
  FHot = false;
  FMenuSel = true;
  // The repaints run handlers, which may free the button.
  TFreeWatch watch(this);
  Repaint();
  if (watch.Freed()) return;
  if (TCustomAdvToolBarStyler* s = CurrentStyler()) FDropDownMenu->SetMenuStyler(s->CurrentAdvMenuStyler());
  TPoint p = ClientToScreen(TPoint(0, FHeight));
  FDropDownMenu->Popup(p.x, p.y);
  if (watch.Freed()) return;  // freed while its menu was open
  // FMenuSel goes back to false once Popup returns, so the hot timer can clear the button again.
  FMenuSel = false;
  Repaint();
  if (watch.Freed()) return;
  Invalidate();
}

void TAdvCustomToolBarButton::MouseMove(TShiftState Shift, int X, int Y) {
  TAdvCustomToolBarControl::MouseMove(Shift, X, Y);
  if (IsDesigning()) return;
  // While a press is tracked, ButtonGroup updates the pressed look as the pointer moves; otherwise
  // a pointer not yet marked inside is checked with UpdateTracking.
  if (FDragging) {
    ButtonGroup::TrackPress(GroupMember(), X, Y);
  } else if (!FMouseInControl) {
    UpdateTracking();
  }
  ProgramDoor({this});
}

void TAdvCustomToolBarButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // OnMouseUp may free the button (or its toolbar): no click then.
  TFreeWatch self(this);
  TAdvCustomToolBarControl::MouseUp(Button, Shift, X, Y);
  if (self.Freed()) return;
  // The menu flags are cleared on every release, even in the designer.
  FMenuBeingClosed = false;
  FMenuDisplayed = false;
  if (IsDesigning()) return;
  FMouseDownInControl = false;
  Invalidate();
  // Menu buttons did their work on press, and a release only counts when a press started tracking.
  if (IsMenuButton() && !FDropDownButton && (FDropDownMenu || FMenuItem)) return;
  if (!FDragging) return;
  FDragging = false;
  // The bottom edge counts as inside, the right edge does not.
  bool inside = ButtonGroup::Inside(GroupMember(), X, Y);
  // Grouped buttons leave the release to ButtonGroup; an ungrouped check button toggles Down when
  // released inside, and the state is then forced back to up.
  if (FGroupIndex != 0) {
    // The group sets Down through the button's own setter, called back
    // inside the button's handling of the release.
    ButtonGroup::ReleaseInGroup(GroupMember(), inside, std::bind_front(&TAdvCustomToolBarButton::SetDown, this));
  } else {
    FState = TAdvButtonState::absUp;
    FMouseInControl = false;
    FHot = false;
    if (FStyle == TAdvToolButtonStyle::tasCheck && inside) {
      SetDown(!FDown);
      FState = TAdvButtonState::absUp;
    }
    if (inside && FState != TAdvButtonState::absDown && FState != TAdvButtonState::absExclusive) Invalidate();
  }
  UpdateTracking();
  // Last: the click may free the button.
  if (inside) Click();
  ProgramDoor({this});
}

void TAdvCustomToolBarButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The button tells OnMouseEnter and OnMouseLeave itself, once it shows
    // the pointer's coming or going (the inherited handling would tell
    // them a first time before that).
    case CM_MOUSEENTER:
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      MouseLeave();
      return;
    case CM_BUTTONPRESSED:
      ButtonPressed(Message);
      return;
    case CM_TEXTCHANGED:
      TAdvCustomToolBarControl::Dispatch(Message);
      AdjustSize();
      Invalidate();
      // In the designer a non-empty new caption also switches ShowCaption on.
      if (IsDesigning() && !IsLoading() && !Caption().empty()) SetShowCaption(true);
      return;
    case CM_VISIBLECHANGED:
      TAdvCustomToolBarControl::Dispatch(Message);
      // A visibility change lets an auto-sizing toolbar resize and the quick access toolbar update
      // its items.
      if (FAdvToolBar && FAdvToolBar->AutoSize()) FAdvToolBar->AutoSizeToolBar();
      if (FAdvQuickAccessToolBar) FAdvQuickAccessToolBar->QATItemsChanged();
      return;
    case CM_HINTSHOW:
      TAdvCustomToolBarControl::Dispatch(Message);
      // A disabled button empties the hint text that the inherited handling filled in.
      if (!FEnabled)
        if (auto* hi = reinterpret_cast<THintInfo*>(Message.LParam)) hi->HintStr.clear();
      return;
    default:
      break;
  }
  TAdvCustomToolBarControl::Dispatch(Message);
}

TControlActionLinkClass TAdvCustomToolBarButton::GetActionLinkClass() {
  // Returns a factory that creates the button's own action link.
  return [](TObject* AClient) -> TControlActionLink* { return new TAdvToolBarButtonActionLink(AClient); };
}

// The group index is taken from the action only when defaults are checked or the button has no
// group yet (0); image index and checked state are always taken.
void TAdvCustomToolBarButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  // Each setter runs handlers, which may free the button: the change runs
  // as its own frame.
  InOwnFrame(this, [&] {
    TAdvCustomToolBarControl::ActionChange(Sender, CheckDefaults);
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(a->GroupIndex());
    SetImageIndex(a->ImageIndex());
    SetDown(a->Checked());
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Setters

void TAdvCustomToolBarButton::SetCanRotate(bool Value) {
  if (FCanRotate == Value) return;
  FCanRotate = Value;
  Refit();
}

void TAdvCustomToolBarButton::SetGlyphPosition(TToolGlyphPosition Value) {
  if (FGlyphPosition == Value) return;
  FGlyphPosition = Value;
  Refit();
}

void TAdvCustomToolBarButton::SetDropDownButton(bool Value) {
  if (FDropDownButton == Value) return;
  FDropDownButton = Value;
  Refit();
}

void TAdvCustomToolBarButton::SetDropDownMenu(TAdvPopupMenu* Value) {
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = Value;
  if (Value) Value->FreeNotification(this);
}

// No equality check: every call refits.
void TAdvCustomToolBarButton::SetShowCaption(bool Value) {
  FShowCaption = Value;
  Refit();
}

// The shade depends on the image, so a new index regenerates it before refitting.
void TAdvCustomToolBarButton::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  InOwnFrame(this, [this] {
    if (FShaded) GenerateShade();
    Refit();
  });
  dispatch_frames::Resume();
}

// No equality check; while loading, generation waits for Loaded, and turning shading off keeps the
// old shade bitmap.
void TAdvCustomToolBarButton::SetShaded(bool Value) {
  FShaded = Value;
  if (Value && !IsLoading()) GenerateShade();
}

void TAdvCustomToolBarButton::SetParentStyler(bool Value) {
  if (FParentStyler == Value) return;
  FParentStyler = Value;
  Invalidate();
}

void TAdvCustomToolBarButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TAdvCustomToolBarButton::SetRotateDirection(TRotateDirection Value) {
  if (FRotateDirection == Value) return;
  FRotateDirection = Value;
  Invalidate();
}

// A picture's or glyph's change runs the button's handlers (a new size),
// which may free the button: each setter runs as the button's own frame.
void TAdvCustomToolBarButton::SetPicture(TPicture* Value) {
  InOwnFrame(this, [&] {
    FPicture->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBarButton::SetPictureDisabled(TPicture* Value) {
  InOwnFrame(this, [&] {
    FPictureDisabled->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBarButton::SetGlyph(TBitmap* Value) {
  InOwnFrame(this, [&] {
    FGlyph->Assign(Value);
    // The disabled glyph is derived only while none exists, so a disabled glyph already present is
    // kept when the glyph changes.
    if (FGlyphDisabled->Empty() && Value && !Value->Empty()) {
      // The disabled look: each pixel a grey of half its brightness, lifted.
      TOwned<TBitmap> grey(NewScratch<TBitmap>());
      grey->Assign(Value);
      TCanvas* c = grey->Canvas();
      for (int y = 0; y < grey->Height(); ++y)
        for (int x = 0; x < grey->Width(); ++x) {
          TColor p = ColorToRGB(c->Pixels(x, y));
          int g = static_cast<int>(std::nearbyint((GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3.0));
          // Example: pixel (200, 100, 30) averages 110, giving 55 + 96 = 151; results run from 96
          // for black to 223 for white.
          int level = g / 2 + 96;
          c->SetPixels(x, y, RGB(level, level, level));
        }
      FGlyphDisabled->Assign(grey);
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Size

void TAdvCustomToolBarButton::AdjustSize() {
  const bool lives = InOwnFrame(this, [&] {
    // No parent or no auto-size leaves the bounds unchanged.
    if (!FParent || !FAutoSize) return;
    TCustomImageList* images = OwnerImages();
    auto* a = dynamic_cast<TCustomAction*>(Action());
    int index = FImageIndex;
    if (a && a->ActionList() && a->ActionList()->Images()) {
      images = a->ActionList()->Images();
      index = a->ImageIndex();
    }
    int W = 0, H = 0;
    // An image list with a valid index gives the image size; otherwise the largest non-empty
    // glyph, or the picture when the normal, hot, down and checked glyphs are all empty (a
    // disabled glyph alone does not stop that).
    if (index >= 0 && images) {
      W = images->Width();
      H = images->Height();
    } else {
      for (TBitmap* g : {FGlyph.Get(), FGlyphHot.Get(), FGlyphDown.Get(), FGlyphChecked.Get(), FGlyphDisabled.Get()})
        if (!g->Empty()) {
          W = std::max(W, g->Width());
          H = std::max(H, g->Height());
        }
      if (FGlyph->Empty() && FGlyphHot->Empty() && FGlyphDown->Empty() && FGlyphChecked->Empty() &&
          FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
        W = FPicture->Width();
        H = FPicture->Height();
      }
    }
    // Measured on a canvas of our own, so that no window is needed.
    TOwned<TBitmap> probe(NewScratch<TBitmap>(1, 1));
    TCanvas* c = probe->Canvas();
    c->Font()->Assign(MeasuringFont());
    int T = 0;
    String caption = Caption();
    if (FShowCaption && !caption.empty()) {
      TRect r(0, 0, 1000, 100);
      // In glass mode, unless the quick access toolbar is full size, the caption is measured by
      // DrawTextEllipsis; elsewhere by DT_CALCRECT in a 1000 by 100 rectangle.
      if (InGlassMode() && !FAdvQuickAccessToolBar->QATFullSize()) {
        TRect bounds;
        DrawTextEllipsis(c, TAlignment::taLeftJustify, DT_SINGLELINE, r, caption, c->Font(), true, false,
                         TAntiAlias::aaClearType, false, false, bounds);
        T = bounds.Width();
      } else {
        c->TextRect(r, caption, DT_SINGLELINE | DT_CALCRECT);
        T = r.Width();
      }
    }
    int width, height;
    if (!IsRotated()) {
      // The caption was measured with the styler's font, but the text height comes from the
      // button's own font.
      c->Font()->Assign(Font());
      int gh = c->TextHeight(L"gh");
      if (FGlyphPosition == TToolGlyphPosition::gpTop || FGlyphPosition == TToolGlyphPosition::gpBottom) {
        width = std::max(T, W) + 2 * FOffSet;
        height = H + gh + FSpacing + 2 * FOffSet;
      } else {
        // Glyph beside caption: spacing is added only when both exist. Example: W 16, T 40,
        // FSpacing 2, FOffSet 3 gives 16 + 2 + 40 + 2 * 3 = 64 on a toolbar, or 70 with 4 * 3 on
        // the quick access toolbar.
        width = W && T ? W + FSpacing + T : W + T;
        width += (FAdvQuickAccessToolBar ? 4 : 2) * FOffSet;
        height = std::max(H, gh) + 2 * FOffSet;
      }
      // At least 15 wide before the drop-down section is added.
      width = std::max(width, 15);
      if (FDropDownButton) width += FDropDownSectWidth;
      TAdvCustomToolBar* t = FAdvToolBar;
      bool setHeight = FAdvQuickAccessToolBar ||
                       (t && (t->AutoPositionControls() || t->GetToolBarState() == TToolBarState::tsFloating));
      if (FAdvQuickAccessToolBar) {
        height = std::max(height, FAdvQuickAccessToolBar->QATButtonAreaHeight() - 1);
      } else if (t && t->GetToolBarState() == TToolBarState::tsFloating) {
        if (FCanRotate) height = std::max(height, t->SizeAtDock() - 4);
      } else if (t) {
        bool captionCounts =
            t->ShowCaption() && (dynamic_cast<TAdvDockPanel*>(t->Parent()) || (!caption.empty() && FShowCaption));
        // A docked button fills the toolbar's height less 4, less the caption height too when the
        // toolbar shows a caption and it is on a dock panel or the button shows a caption.
        height = std::max(height, captionCounts ? t->Height() - t->CaptionHeight() - 4 : t->Height() - 4);
      }
      // The computed height is applied only with no toolbar, the quick access toolbar,
      // auto-positioning or floating; otherwise FHeight is kept.
      SetBounds(FLeft, FTop, width, setHeight || !t ? height : FHeight);
      return;
    }
    // Rotated, width and height swap roles, and the caption is measured again with the font still
    // on the canvas.
    int gh = c->TextHeight(L"gh");
    if (FShowCaption && !caption.empty()) {
      TRect r(0, 0, 1000, 100);
      c->TextRect(r, caption, DT_SINGLELINE | DT_CALCRECT);
      T = r.Width();
    }
    if (FGlyphPosition == TToolGlyphPosition::gpTop || FGlyphPosition == TToolGlyphPosition::gpBottom) {
      height = std::max(T, H) + 2 * FOffSet;
      width = W + gh + FSpacing + 2 * FOffSet;
    } else {
      height = H && T ? H + FSpacing + T : H + T;
      width = std::max(W, gh);
      height += 2 * FOffSet;
      width += 2 * FOffSet;
    }
    height = std::max(height, 15);
    if (FDropDownButton) height += FDropDownSectWidth;
    TAdvCustomToolBar* t = FAdvToolBar;
    // The rotated width is applied only with no toolbar, auto-positioning or floating.
    bool setWidth = !t || t->AutoPositionControls() || t->GetToolBarState() == TToolBarState::tsFloating;
    SetBounds(FLeft, FTop, setWidth ? width : FWidth, height);
  });
  if (!lives) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Shade

void TAdvCustomToolBarButton::GenerateShade() {
  // The source is the owner-list image drawn on a filled bitmap when the index is in range, else
  // the glyph; with neither, the shade is left as it is. FShadedForGlyph records which source was
  // used.
  TCustomImageList* images = OwnerImages();
  TOwned<TBitmap> work;
  TBitmap* src = nullptr;
  if (FImageIndex >= 0 && images && FImageIndex < images->Count()) {
    work = new TBitmap(images->Width(), images->Height());
    work->Canvas()->Brush()->SetColor(static_cast<TColor>(0xFF00FF));
    work->Canvas()->FillRect(TRect(0, 0, images->Width(), images->Height()));
    images->Draw(work->Canvas(), 0, 0, FImageIndex);
    src = work;
    FShadedForGlyph = false;
  } else if (!FGlyph->Empty()) {
    src = FGlyph;
    FShadedForGlyph = true;
  } else {
    return;
  }
  // A grey silhouette of the glyph on the mask colour, read before the
  // shade takes its size: the shade's change may run handlers, which may
  // free the button, so that runs as the button's own frame and touches
  // only the shade after it.
  int w = src->Width(), h = src->Height();
  TCanvas* sc = src->Canvas();
  // The bottom-left pixel is taken as the background: pixels equal to it stay, every other pixel
  // becomes the grey.
  TColor mask = sc->Pixels(0, h - 1);
  // Negative sizes are clamped to zero so the buffer size cannot wrap.
  std::vector<TColor> shade(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      shade[static_cast<size_t>(y) * w + x] = sc->Pixels(x, y) == mask ? mask : static_cast<TColor>(0x808080);
  InOwnFrame(this, [&] {
    FGlyphShade->SetSize(w, h);
    TCanvas* dc = FGlyphShade->Canvas();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dc->SetPixels(x, y, shade[static_cast<size_t>(y) * w + x]);
  });
  dispatch_frames::Resume();
}
