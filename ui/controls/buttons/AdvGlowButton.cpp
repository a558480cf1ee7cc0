#include "ui/controls/buttons/AdvGlowButton.h"

#include <windowsx.h>

#include <memory>

#include "base/EndParts.h"
#include "base/Forms.h"
#include "base/ImgList.h"
#include "base/Menus.h"
#include "ui/draw/GdipPicture.h"

using namespace GlowButton;

namespace {
// The glow timer's period for a touch or pen press, whatever the glow
// interval of all buttons is.
constexpr int kTouchGlowInterval = 20;
}  // namespace

String TAdvCustomGlowButton::VersionText(int Nr) {
  return IntToStr((Nr >> 24) & 0xFF) + L"." + IntToStr((Nr >> 16) & 0xFF) + L"." + IntToStr((Nr >> 8) & 0xFF) + L"." +
         IntToStr(Nr & 0xFF);
}

// ---------------------------------------------------------------------------
// Life

TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Exclude(TControlStyleItem::csDoubleClicks);
  SetDoubleBuffered(true);
  FIPicture = new TGDIPPicture;
  FIPicture->OnChange = [this](TObject*) { UpdateAutoSize(); };
  FIDisabledPicture = new TGDIPPicture;
  FIDisabledPicture->OnChange = [this](TObject*) { UpdateAutoSize(); };
  FIHotPicture = new TGDIPPicture;
  FIDownPicture = new TGDIPPicture;
  FAppearance = new TGlowButtonAppearance;
  FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
  FOfficeHint = new TAdvHintInfo;
  SetBounds(FLeft, FTop, 100, 41);
  FOldLayout = FLayout;
  FOldDropDownPosition = FDropDownPosition;
  FNotes = new TStringList;
  FNotes->OnChange = [this](TObject*) {
    // The measure paints, and its handlers may free the button.
    InOwnFrame(this, [this] {
      if (FAutoSize && UpdateAutoSize()) Invalidate();
    });
  };
  FNotesFont = new TFont;
  FNotesFont->SetName(L"Tahoma");
  FNotesFont->SetSize(8);
  FImageChangeLink = new TChangeLink;
  FImageChangeLink->OnChange = [this](TObject*) {
    if (HandleAllocated()) Invalidate();
  };
  FDisabledImageChangeLink = new TChangeLink;
  FDisabledImageChangeLink->OnChange = [this](TObject*) { Invalidate(); };
  FHotImageChangeLink = new TChangeLink;
  FHotImageChangeLink->OnChange = [this](TObject*) { Invalidate(); };
  // Buttons made at run time (toolbars make theirs) are never loaded.
  FIsVista = IsVistaOrLater();
}

void TAdvCustomGlowButton::Destroy() {
  if (FShortCutHint) FreeAndNil(FShortCutHint);
  if (FIcon) FreeAndNil(FIcon);
  // The lists keep no pointer to links that are gone.
  FImageChangeLink.Reset();
  FDisabledImageChangeLink.Reset();
  FHotImageChangeLink.Reset();
  // The notes' font stays for whoever still reads it, holding nothing.
  EndPart(FNotesFont);
  TCustomControl::Destroy();
}

void TAdvCustomGlowButton::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Double clicks arrive as two single presses.
  Params.WindowClass.style &= ~static_cast<UINT>(CS_DBLCLKS);
}

void TAdvCustomGlowButton::CreateWnd() {
  TCustomControl::CreateWnd();
  FActive = FDefault;
  FParentForm = GetParentForm(this);
  FGlowState = TGlowState::gsNone;
  FLeftDown = FMouseInControl = FMouseEnter = FMouseDown = FHot = false;
  if (!FInitialDown) {
    FState = TAdvButtonState::absUp;
    FDown = false;
  }
  FDragging = false;
  FFirstPaint = true;
  FStepHover = 0;
  if (MouseCapture()) SetMouseCapture(false);
  if (FTimer) FreeAndNil(FTimer);
}

void TAdvCustomGlowButton::Loaded() {
  TCustomControl::Loaded();
  if (FInitialDown != FDownChecked) SetDown(FInitialDown);
  FIsVista = IsVistaOrLater();
  if (FAutoSize) UpdateAutoSize();
}

void TAdvCustomGlowButton::Notification(TComponent* AComponent, TOperation Operation) {
  // The control's part may run handlers that free the button: the rest
  // follows as the button's own frame.
  InOwnFrame(this, [&] {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (AComponent == FHotImages) FHotImages = nullptr;
    if (FDropDownMenu && AComponent == static_cast<TComponent*>(FDropDownMenu)) FDropDownMenu = nullptr;
    if (AComponent == FShortCutHint) FShortCutHint = nullptr;
    if (AComponent == FTimer) FTimer = nullptr;
    if (AComponent == FRepeatTimer) FRepeatTimer = nullptr;
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TAdvCustomGlowButton*>(Source);
  if (!s) return;
  // The measures of the setters wait for the run's end: one measure and
  // paint. The source is read as a frame of its own: a program's code in a
  // setter (a handler, an override) that frees it ends the copy there, with
  // what was copied so far.
  ChangeOnce(this, [&] {
    InOwnFrame(s, [&] {
      SetAlign(s->Align());
      SetAction(s->Action());
      SetAntiAlias(s->AntiAlias());
      SetAutoSize(s->AutoSize());
      SetBorderStyle(s->BorderStyle());
      SetCancel(s->Cancel());
      SetCaption(s->Caption());
      Constraints()->Assign(s->Constraints());
      SetDefault(s->Default());
      Font()->Assign(s->Font());
      SetImageIndex(s->ImageIndex());
      SetImages(s->Images());
      SetDisabledImages(s->DisabledImages());
      SetDisabledPicture(s->DisabledPicture());
      SetFocusType(s->FocusType());
      SetHotImages(s->HotImages());
      SetHotPicture(s->HotPicture());
      SetDownPicture(s->DownPicture());
      SetMarginVert(s->MarginVert());
      SetMarginHorz(s->MarginHorz());
      SetModalResult(s->ModalResult());
      SetNotes(s->Notes());
      SetNotesFont(s->NotesFont());
      SetOfficeHint(s->OfficeHint());
      SetParentFont(s->ParentFont());
      SetPicture(s->Picture());
      SetPopupMenu(s->PopupMenu());
      SetPosition(s->Position());
      SetInitRepeatPause(s->InitRepeatPause());
      SetRepeatPause(s->RepeatPause());
      SetRepeatClick(s->RepeatClick());
      SetRounded(s->Rounded());
      SetShortCutHint(s->ShortCutHint());
      SetShortCutHintPos(s->ShortCutHintPos());
      SetShowCaption(s->ShowCaption());
      SetShowDisabled(s->ShowDisabled());
      SetSpacing(s->Spacing());
      SetTransparent(s->Transparent());
      SetTrimming(s->Trimming());
      SetWordWrap(s->WordWrap());
      SetShowHint(s->ShowHint());
      SetParentShowHint(s->ParentShowHint());
      SetTabOrder(s->TabOrder());
      SetTabStop(s->TabStop());
      SetVisible(s->Visible());
      SetDown(s->Down());
    });
  });
}

// ---------------------------------------------------------------------------
// Property setters

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias Value) {
  if (FAntiAlias == Value) return;
  FAntiAlias = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  UpdateAutoSize();
}

void TAdvCustomGlowButton::SetBorderStyle(TBorderStyleKind Value) {
  FBorderStyle = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetDownPicture(TGDIPPicture* Value) { FIDownPicture->Assign(Value); }

void TAdvCustomGlowButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateAutoSize();
}

void TAdvCustomGlowButton::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The measure paints, and its handlers may free the button.
  InOwnFrame(this, [&] {
    GlowButton::ReplaceImageList(this, FImages, FImageChangeLink, Value);
    if (UpdateAutoSize()) Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  GlowButton::ReplaceImageList(this, FDisabledImages, FDisabledImageChangeLink, Value);
  Invalidate();
}

void TAdvCustomGlowButton::SetHotImages(TCustomImageList* Value) {
  if (FHotImages == Value) return;
  GlowButton::ReplaceImageList(this, FHotImages, FHotImageChangeLink, Value);
  Invalidate();
}

void TAdvCustomGlowButton::SetDisabledPicture(TGDIPPicture* Value) {
  InOwnFrame(this, [&] {
    FIDisabledPicture->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetHotPicture(TGDIPPicture* Value) { FIHotPicture->Assign(Value); }

void TAdvCustomGlowButton::SetImageListType(TImageListType Value) {
  if (FImageListType == Value) return;
  FImageListType = Value;
  InOwnFrame(this, [&] {
    if (UpdateAutoSize()) Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetMarginVert(int Value) {
  if (FMarginVert == Value) return;
  FMarginVert = Value;
  UpdateAutoSize();
}

void TAdvCustomGlowButton::SetMarginHorz(int Value) {
  if (FMarginHorz == Value) return;
  FMarginHorz = Value;
  UpdateAutoSize();
}

void TAdvCustomGlowButton::SetNotes(TStrings* Value) {
  InOwnFrame(this, [&] {
    FNotes->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetNotesFont(TFont* Value) {
  InOwnFrame(this, [&] {
    FNotesFont->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetOfficeHint(TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }

void TAdvCustomGlowButton::SetPicture(TGDIPPicture* Value) {
  InOwnFrame(this, [&] {
    FIPicture->Assign(Value);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetPosition(TButtonPosition Value) {
  FButtonPosition = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetRounded(bool Value) {
  if (FRounded == Value) return;
  FRounded = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetShowCaption(bool Value) {
  FShowCaption = Value;
  InOwnFrame(this, [&] {
    if (UpdateAutoSize()) Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetShowDisabled(bool Value) {
  FShowDisabled = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetSpacing(int Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetTrimming(StringTrimming Value) {
  if (FTrimming == Value) return;
  FTrimming = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

void TAdvCustomGlowButton::AppearanceChanged() {
  Invalidate();
  // The hint's colour change (last) runs its handlers.
  if (FShortCutHint) {
    FShortCutHint->SetColorTo(FAppearance->Color());
    FShortCutHint->SetColor(clWhite);
  }
}

void TAdvCustomGlowButton::SetAppearance(TGlowButtonAppearance* Value) {
  InOwnFrame(this, [&] {
    FAppearance->Assign(Value);
    // The hint's colour change (last) runs its handlers.
    if (FShortCutHint) {
      FShortCutHint->SetColorTo(FAppearance->Color());
      FShortCutHint->SetColor(clWhite);
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetWideCaption(const String& Value) {
  if (FWideCaption == Value) return;
  FWideCaption = Value;
  if (FAutoSize && !IsDesigning() && !IsLoading() && FParent && HandleAllocated())
    PaintMeasured();
  else
    Invalidate();
}

void TAdvCustomGlowButton::SetDrawSplitLineAlways(bool Value) {
  FDrawSplitLineAlways = Value;
  GlowButton::SetDrawSplitLineAlways(Value);
  Invalidate();
}

void TAdvCustomGlowButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TAdvCustomGlowButton::SetAlwaysShowAccel(bool Value) {
  if (FAlwaysShowAccel == Value) return;
  FAlwaysShowAccel = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

void TAdvCustomGlowButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState Value) {
  if (FMaxButtonSizeState == Value) return;
  FMaxButtonSizeState = Value;
  SetButtonSizeState(Value);
}

void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState Value) {
  if (FMinButtonSizeState == Value) return;
  FMinButtonSizeState = Value;
  if (FButtonSizeState < Value) SetButtonSizeState(Value);
}

void TAdvCustomGlowButton::SetDropDownButton(bool Value) {
  if (FDropDownButton == Value) return;
  FDropDownButton = Value;
  // The size change runs the resize handlers, which may free the button.
  InOwnFrame(this, [&] {
    AdjustSize();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition Value) {
  if (FDropDownPosition == Value) return;
  FDropDownPosition = Value;
  InOwnFrame(this, [&] {
    if (FDropDownButton) AdjustSize();
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection Value) {
  if (FDropDownDirection == Value) return;
  FDropDownDirection = Value;
  Invalidate();
}

void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* Value) {
  if (FDropDownMenu == Value) return;
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = Value;
  if (Value) Value->FreeNotification(this);
}

bool TAdvCustomGlowButton::UpdateAutoSize() {
  Invalidate();
  if (!FAutoSize || !FParent || IsDesigning() || IsLoading() || !HandleAllocated()) return true;
  return PaintMeasured();
}

bool TAdvCustomGlowButton::PaintMeasured() {
  if (HoldChange()) return true;
  TFreeWatch watch(this);
  WithFlagSet(this, FDoAutoSize, [&] { Paint(); });
  return !watch.Freed();
}

void TAdvCustomGlowButton::TellChange() {
  InOwnFrame(this, [this] { UpdateAutoSize(); });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::ChangeScale(int M, int D) {
  // The control's scaling resizes it (its handlers may free the button):
  // the notes' font follows as the button's own frame.
  InOwnFrame(this, [&] {
    TCustomControl::ChangeScale(M, D);
    if (D != 0) FNotesFont->SetSize(MulDiv(FNotesFont->Size(), M, D));
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Down and groups

namespace {
// Glow buttons answer the group update of glow buttons on their own parent
// only, and keep their AllowAllUp and the Checked of an action that does
// not check itself.
const ButtonGroup::TRules kGroupRules{.SameParentOnly = true};
}  // namespace

ButtonGroup::TMember TAdvCustomGlowButton::GroupMember() {
  return {this, FDownChecked, FState, FAllowAllUp, FGroupIndex, FStyle == TAdvButtonStyle::bsCheck};
}

void TAdvCustomGlowButton::SetDown(bool Value) {
  // The repaint and the group update (the other members' answers uncheck
  // their actions) run handlers that may free the button: the change runs
  // as the button's own frame.
  InOwnFrame(this, [&] {
    if (IsLoading() || !HandleAllocated()) FInitialDown = Value;
    if (ButtonGroup::SetDown(GroupMember(), Value)) UpdateExclusive();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::UpdateExclusive() { ButtonGroup::UpdateExclusive(GroupMember()); }

void TAdvCustomGlowButton::ButtonPressed(TMessage& Message) {
  if (auto* sender = dynamic_cast<TAdvCustomGlowButton*>(ButtonGroup::Sender(Message)))
    ButtonGroup::ButtonPressed(GroupMember(), Message, sender->GroupMember(), kGroupRules);
}

// ---------------------------------------------------------------------------
// Glow animation

unsigned TAdvCustomGlowButton::GlowTimerInterval() const { return FTimer ? FTimer->Interval() : 0; }

void TAdvCustomGlowButton::EnsureGlowTimer(int Interval) {
  if (FTimer || Interval <= 0) return;
  FTimer = new TTimer(this);
  FTimer->SetInterval(static_cast<unsigned>(Interval));
  FTimer->SetOnTimer([this](TObject* s) { GlowTimerTick(s); });
  FTimer->SetEnabled(true);
}

void TAdvCustomGlowButton::FinishGlow() {
  FGlowState = TGlowState::gsNone;
  if (FTimer) FreeAndNil(FTimer);
}

void TAdvCustomGlowButton::GlowTimerTick(TObject*) {
  switch (FGlowState) {
    case TGlowState::gsHover:
      FStepHover += FTimeInc;
      if (FStepHover > 100 || FStepHover < 0) {
        FStepHover = Max(0, Min(100, FStepHover));
        FinishGlow();
      } else {
        Invalidate();
      }
      break;
    case TGlowState::gsPush:
      FStepPush += FTimeInc;
      if (FStepPush > 100) {
        FStepPush = 100;
        FinishGlow();
      } else {
        Invalidate();
      }
      break;
    case TGlowState::gsNone:
      break;
  }
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvCustomGlowButton::MouseEnter() {
  if (IsDesigning() || FMouseEnter) return;
  FHot = true;
  FDown = FLeftDown;
  EnsureGlowTimer(GetGlowInterval());
  if (!FDown && FGlowState != TGlowState::gsPush) {
    FTimeInc = 20;
    FGlowState = TGlowState::gsHover;
  }
  Invalidate();
  FMouseInControl = FMouseEnter = FHasMouse = true;
}

void TAdvCustomGlowButton::MouseLeave() {
  if (IsDesigning() || !FMouseEnter) return;
  FHasMouse = FMouseEnter = FMouseInControl = FHot = FInButton = false;
  if (FDown && FMouseDown) {
    FDown = false;
    FTimeInc = -20;
    FGlowState = TGlowState::gsHover;
    Invalidate();
    FLeftDown = true;
  } else {
    FDown = false;
    FStepHover = 100;
    FTimeInc = -20;
    FGlowState = TGlowState::gsHover;
    Invalidate();
  }
  EnsureGlowTimer(GetGlowInterval());
}

void TAdvCustomGlowButton::UpdateTracking() {
  if (!Enabled()) return;
  bool over = Screen && FindDragTarget(Screen->CursorPos(), true) == this;
  if (over != FMouseInControl) return;
  FMouseInControl = !over;
  if (over)
    MouseEnter();
  else
    MouseLeave();
}

TPoint TAdvCustomGlowButton::DropPoint() {
  TPoint p = FDropDownDirection == TDropDownDirection::ddRight ? TPoint(FLeft + FWidth, FTop)
                                                               : TPoint(FLeft, FTop + FHeight);
  if (FParent) p = FParent->ClientToScreen(p);
  if (FDropDownMenu) {
    if (FDropDownMenu->Alignment() == TPopupAlignment::paRight)
      p.x += FWidth;
    else if (FDropDownMenu->Alignment() == TPopupAlignment::paCenter)
      p.x += FWidth / 2;
  }
  return p;
}

void TAdvCustomGlowButton::PopupDropDownMenu() {
  TPoint p = DropPoint();
  FDropDownMenu->Popup(p.x, p.y);
}

void TAdvCustomGlowButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FGotButtonClick = Button == TMouseButton::mbLeft;
  // A finger or a pen comes down with no hover before it: the press first
  // enters the button, as the pointer arriving over it would.
  bool touch = Shift.Contains(TShiftStateItem::ssTouch) || Shift.Contains(TShiftStateItem::ssPen);
  if (touch) MouseEnter();
  // OnMouseDown (or OnDropDown, or anything while the menu below is open)
  // may free the button: its dispatch frame ends it then (base/Object.h).
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  if (FRepeatClick) {
    if (!FRepeatTimer) {
      FRepeatTimer = new TTimer(this);
      FRepeatTimer->SetOnTimer([this](TObject* s) { RepeatTimerTick(s); });
    }
    FRepeatTimer->SetInterval(static_cast<unsigned>(FInitRepeatPause));
    FRepeatTimer->SetEnabled(true);
  }
  FDown = true;
  FMouseDown = true;
  if (FTabStop && CanFocus()) SetFocus();
  EnsureGlowTimer(GetGlowInterval());
  FTimeInc = 20;
  FGlowState = TGlowState::gsPush;

  int a = DropDownPartWidth();
  bool onDrop = (FDropDownPosition == TDropDownPosition::dpRight && X > FWidth - a) ||
                (FDropDownPosition == TDropDownPosition::dpBottom && Y > FHeight - a);
  bool drops = (!FDropDownButton && IsMenuButton()) || (FDropDownButton && onDrop && FDropDownSplit) ||
               (FDropDownButton && !FDropDownSplit && FStyle == TAdvButtonStyle::bsButton && FGroupIndex <= 0);
  if (drops) {
    // A press that drops the menu is no click (the menu takes the release).
    FControlState.Exclude(TControlStateItem::csClicked);
    FGotButtonClick = false;
    FMouseInControl = false;
    // A button in a drop-down (the quick access toolbar's overflow) closes
    // it first, as a drop by key does.
    if (FDropDownMenu && FOnInternalDropDown) FOnInternalDropDown(this);
    if (OnDropDown) OnDropDown(this);
    if (FDropDownMenu) {
      FDropDownMenu->SetPopupComponent(this);
      FDown = !FDropDownSplit;
      FDroppedDown = true;
      FMouseEnter = false;
      Repaint();
      // The menu runs its own loop: our capture would keep its clicks.
      if (MouseCapture()) SetMouseCapture(false);
      PopupDropDownMenu();
      FDown = FDroppedDown = FMouseEnter = FMouseInControl = FHot = FInButton = false;
      Repaint();
    }
    Invalidate();
  } else {
    if (FStyle == TAdvButtonStyle::bsCheck) SetDown(!FDownChecked);
    if (!FDownChecked) {
      FState = TAdvButtonState::absDown;
      Invalidate();
    }
    if (FStyle == TAdvButtonStyle::bsCheck) {
      FState = TAdvButtonState::absDown;
      Repaint();
    }
    FDragging = true;
  }
  // A touch or pen press glows also where no glow timer runs (the glow
  // interval 0, or a glow that ended while a menu was open).
  if (touch) EnsureGlowTimer(kTouchGlowInterval);
  ProgramDoor({this});
}

void TAdvCustomGlowButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (IsDesigning()) return;
  int a = static_cast<int>(Round(static_cast<long double>(GetDPIFactor()) * 12.0L));
  bool inButton = FDropDownButton && ((FDropDownPosition == TDropDownPosition::dpRight && X >= FWidth - a) ||
                                      (FDropDownPosition == TDropDownPosition::dpBottom && Y >= FHeight - a));
  if (inButton != FInButton) {
    FInButton = inButton;
    Invalidate();
  }
  if (FDragging) {
    ButtonGroup::TrackPress(GroupMember(), X, Y);
  } else if (!FMouseInControl) {
    // Back over the button after its menu closed: the pointer never left the
    // window, so no new enter comes; this move is the enter.
    if (!FMouseEnter && !FDroppedDown && ClientRect().Contains(TPoint(X, Y)))
      MouseEnter();
    else
      UpdateTracking();
  }
  ProgramDoor({this});
}

void TAdvCustomGlowButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  ProgramDoor({this});
}

void TAdvCustomGlowButton::WMLButtonUp(TMessage& Message) {
  int X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  TRect client = ClientRect();
  FTimeInc = -10;
  FStepPush = 100;
  if (client.Contains(TPoint(X, Y))) {
    FGlowState = TGlowState::gsHover;
    FHot = FHasMouse = FMouseEnter = true;
  } else {
    FGlowState = TGlowState::gsNone;
    FHasMouse = FMouseDown = FMouseEnter = FHot = FInButton = false;
  }
  FMouseDown = false;
  FLeftDown = false;
  bool inheritedRan = false;
  // The click comes with the inherited handling: its handler may free the
  // button (a ribbon page closed by its own button), which then goes no
  // further (its dispatch frame ends it).
  auto inherited = [&] {
    inheritedRan = true;
    TCustomControl::Dispatch(Message);
  };
  auto* action = dynamic_cast<TCustomAction*>(Action());
  auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(ActionLink());
  if ((FDropDownButton || !IsMenuButton()) && FDragging) {
    FDragging = false;
    bool inside = ButtonGroup::Inside(GroupMember(), X, Y);
    if (FGroupIndex != 0) {
      if (ActionDrivesDown()) {
        inherited();
        return;
      }
      // ReleaseInGroup's steps, the toggle in the release's own handling.
      if (inside) SetDown(!FDownChecked);
      ButtonGroup::ShowRelease(GroupMember(), inside);
    } else {
      FState = TAdvButtonState::absUp;
      FMouseInControl = false;
      bool ended = false;
      if (FStyle == TAdvButtonStyle::bsCheck) {
        if (action && link) {
          if (FGotButtonClick) FControlState.Include(TControlStateItem::csClicked);
          FGotButtonClick = false;
          // Read before the click: the action's handler may take it off the
          // button or free it, and its link with it.
          bool linked = link->IsCheckedLinked() || link->IsGroupIndexLinked() || action->AutoCheck();
          inherited();
          ended = linked;
        }
        if (!ended) {
          if (!inside && FDownChecked) SetDown(false);
          FMouseInControl = true;
          Repaint();
        }
      }
      if (!ended && inside && FState != TAdvButtonState::absDown && FState != TAdvButtonState::absExclusive)
        Invalidate();
    }
    UpdateTracking();
  }
  if (FGotButtonClick) FControlState.Include(TControlStateItem::csClicked);
  FGotButtonClick = false;
  if (!inheritedRan && !FDroppedDown) inherited();
  if (FStyle == TAdvButtonStyle::bsCheck || FGroupIndex > 0) Repaint();
  Invalidate();
}

void TAdvCustomGlowButton::RepeatTimerTick(TObject*) {
  // The repeated click is the button's own handling, as a pressed click
  // is: a click that frees the button ends there, also what a derived
  // button's click does after it.
  InDispatchFrame(this, [&] {
    FRepeatTimer->SetInterval(static_cast<unsigned>(FRepeatPause));
    if (!FDown || !MouseCapture()) return;
    // A click that raises stops the repeat (the press stays until it is
    // released); a button that the click freed is left alone.
    bool clicked = false;
    TRestoreWhileAlive stop(this, [&]() noexcept {
      if (!clicked && FRepeatTimer) FRepeatTimer->SetEnabled(false);
    });
    Click();
    clicked = true;
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Clicks and drop-downs

bool TAdvCustomGlowButton::ActionDrivesDown() {
  auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(ActionLink());
  return dynamic_cast<TCustomAction*>(Action()) && link && (link->IsCheckedLinked() || link->IsGroupIndexLinked());
}

void TAdvCustomGlowButton::Click() {
  // The button's own method: the hook, the action or OnClick may free the
  // button or its form, which ends it there (also when the program or
  // another control's handler clicks it).
  const bool lives = InOwnFrame(this, [&] {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    if (FOnInternalClick) FOnInternalClick(this);
    TCustomControl::Click();
    // The group's down member and its self-checking action agree again.
    ButtonGroup::AgreeWithAction(GroupMember(), Action());
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::InvokeClick() {
  if ((!FDropDownButton && IsMenuButton()) ||
      (FDropDownButton && FStyle == TAdvButtonStyle::bsButton && FGroupIndex <= 0 && !FDropDownSplit)) {
    if (FDropDownMenu)
      DoDropDown();
    else
      Click();
    return;
  }
  // The toggle and its repaint run handlers that may free the button: the
  // click follows as the button's own frame.
  InOwnFrame(this, [&] {
    if (FStyle == TAdvButtonStyle::bsCheck) {
      SetDown(!FDownChecked);
      FState = TAdvButtonState::absDown;
      Repaint();
    }
    Click();
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::DoDropDown() {
  if (!IsMenuButton() && !FDropDownMenu) return;
  // The button's own method (key tips and menu bars drop it too): the hook,
  // OnDropDown, or anything while the menu is open may free the button or
  // its form, which ends it there.
  InOwnFrame(this, [&] {
    if (FDropDownMenu) {
      if (FOnInternalDropDown) FOnInternalDropDown(this);
      if (!FDropDownMenu) return;
      FDropDownMenu->SetPopupComponent(this);
      FState = TAdvButtonState::absDown;
      if (OnDropDown) OnDropDown(this);
      Invalidate();
      if (FDropDownMenu) PopupDropDownMenu();
      FState = TAdvButtonState::absUp;
      Repaint();
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Keyboard and focus

// OnKeyDown, OnKeyPress, OnKeyUp and what the key runs may free the button:
// its dispatch frame ends it then, and nothing more of the key reaches it.
void TAdvCustomGlowButton::KeyDown(WORD& Key, TShiftState Shift) {
  const bool lives = InOwnFrame(this, [&] {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_RETURN || Key == VK_SPACE) {
      FDown = true;
      FState = TAdvButtonState::absDown;
      Repaint();
    }
    if (Key == VK_F4 && !Shift.Contains(TShiftStateItem::ssShift) && !Shift.Contains(TShiftStateItem::ssCtrl) &&
        !Shift.Contains(TShiftStateItem::ssAlt)) {
      DoDropDown();
    }
    if (FOnInternalKeyDown) FOnInternalKeyDown(this, Key, Shift);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::KeyPress(wchar_t& Key) {
  const bool lives = InOwnFrame(this, [&] {
    TCustomControl::KeyPress(Key);
    // The same click as the mouse's: modal result, hooks, the action and the
    // data-aware operation of descendants. An ungrouped check button toggles
    // first, as a press does (a grouped one toggles on key release).
    if (Key == L' ' || Key == L'\r') {
      if (FStyle == TAdvButtonStyle::bsCheck && FGroupIndex == 0) SetDown(!FDownChecked);
      Click();
    }
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::KeyUp(WORD& Key, TShiftState Shift) {
  const bool lives = InOwnFrame(this, [&] {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_RETURN || Key == VK_SPACE) {
      FDown = false;
      if (FGroupIndex == 0) {
        FState = TAdvButtonState::absUp;
      } else {
        // Through the Down rules: a down button of a group that may not be
        // all up stays down. An action that drives Down set it already in
        // the key's click, as it does for a release of the mouse.
        if (!ActionDrivesDown()) SetDown(!FDownChecked);
        FState = FDownChecked ? TAdvButtonState::absExclusive : TAdvButtonState::absUp;
        UpdateExclusive();
      }
    }
    Repaint();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::DoEnter() {
  const bool lives = InOwnFrame(this, [&] {
    TCustomControl::DoEnter();
    Invalidate();
    FHasFocus = true;
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::DoExit() {
  const bool lives = InOwnFrame(this, [&] {
    TCustomControl::DoExit();
    if (FGroupIndex == 0) {
      FDown = false;
      FState = TAdvButtonState::absUp;
    }
    FHasFocus = false;
    Invalidate();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvCustomGlowButton::DialogKey(TMessage& Message) {
  WORD key = static_cast<WORD>(Message.WParam);
  TShiftState shift = KeyboardStateToShiftState();
  bool modifiers = shift.Contains(TShiftStateItem::ssShift) || shift.Contains(TShiftStateItem::ssCtrl) ||
                   shift.Contains(TShiftStateItem::ssAlt);
  if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && !modifiers && CanFocus()) {
    // The key is taken before the click, which may free the button.
    Message.Result = 1;
    InvokeClick();
    if (FGroupIndex == 0) FState = TAdvButtonState::absUp;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TAdvCustomGlowButton::DialogChar(TMessage& Message) {
  bool alt = (Message.LParam & 0x20000000) != 0;
  if (!alt && FParent && FParent->ClassName() == L"TAdvToolBar") {
    TCustomControl::Dispatch(Message);
    return;
  }
  if (!CanFocus()) return;
  auto ch = static_cast<wchar_t>(Message.WParam);
  bool menu = IsMenuButton();
  String caption = Caption();
  if (!caption.empty() && GlowButton::IsAccel(ch, caption)) {
    // The key is taken before the click, which may free the button.
    Message.Result = 1;
    if (menu || (FDropDownMenu && !FDropDownSplit))
      DoDropDown();
    else
      Click();
    return;
  }
  for (const String& text : {FWideCaption, Hint(), FOfficeHint->Title()}) {
    if (!text.empty() && GlowButton::IsAccel(ch, text)) {
      Message.Result = 1;
      if (menu || FDropDownMenu)
        DoDropDown();
      else
        Click();
      return;
    }
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Messages

void TAdvCustomGlowButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      // OnMouseEnter or OnMouseLeave may free the button: its dispatch
      // frame ends it then.
      TCustomControl::Dispatch(Message);
      if (Message.Msg == CM_MOUSEENTER)
        MouseEnter();
      else
        MouseLeave();
      return;
    }
    case WM_LBUTTONUP:
      WMLButtonUp(Message);
      return;
    case WM_SETTEXT:
      TCustomControl::Dispatch(Message);
      if (FAutoSize) UpdateAutoSize();
      return;
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case CM_DESIGNHITTEST:
      if (FDesignClicks) {
        Message.Result = 1;
        return;
      }
      break;
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == 0) Click();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(Message);
      FDown = false;
      FState = TAdvButtonState::absDisabled;
      Invalidate();
      return;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(Message);
      FHasFocus = true;
      return;
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(Message);
      FHasFocus = false;
      Invalidate();
      return;
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
      if (dynamic_cast<TAdvCustomGlowButton*>(focused))
        FActive = focused == this;
      else
        FActive = FDefault;
      TCustomControl::Dispatch(Message);
      return;
    }
    case CM_DIALOGKEY:
      DialogKey(Message);
      return;
    case CM_DIALOGCHAR:
      DialogChar(Message);
      return;
    case WM_GETDLGCODE:
      if (FOnInternalKeyDown) {
        Message.Result = DLGC_WANTARROWS;
        return;
      }
      break;
    case CM_BUTTONPRESSED:
      ButtonPressed(Message);
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Key tips

void TAdvCustomGlowButton::ShowShortCutHint() {
  // The button's own method (the toolbars show their key tips from their
  // own code): a placement hook that frees the button ends it there.
  InOwnFrame(this, [&] {
    if (!FShortCutHint) {
      auto* made = new TShortCutHintWindow(this);
      made->SetParentWindow(Handle());
      // Made now, so that making the window (which starts its colours at
      // clInfoBk) comes before the colours below.
      made->HandleNeeded();
      made->SetVisible(false);
      made->SetColor(clWhite);
      made->SetColorTo(FAppearance->Color());
      FShortCutHint = made;
    }
    // The hint's text and bounds run its handlers, which may free it: the
    // showing stops then.
    TFreeWatch hint(FShortCutHint);
    FShortCutHint->SetText(FShortCutHintText);
    if (hint.Freed()) return;
    TPoint o = ClientOrigin();
    TShortCutHintPos pos = FShortCutHintPos;
    if (FOnGetShortCutHintPos) FOnGetShortCutHintPos(this, FButtonSizeState, pos);
    if (hint.Freed()) return;
    TPoint p =
        ShortCutHintPosition(pos, o.x, o.y, FWidth, FHeight, FShortCutHint->Width(), FShortCutHint->Height());
    FShortCutHint->SetBounds(p.x, p.y, FShortCutHint->Width(), FShortCutHint->Height());
    if (hint.Freed()) return;
    FShortCutHint->SetVisible(true);
  });
  dispatch_frames::Resume();
}

void TAdvCustomGlowButton::HideShortCutHint() {
  if (FShortCutHint) FShortCutHint->SetVisible(false);
}

// ---------------------------------------------------------------------------
// Actions

TAdvGlowButtonActionLink::TAdvGlowButtonActionLink(TObject* AClient)
    : TControlActionLink(AClient), FClient(dynamic_cast<TAdvCustomGlowButton*>(AClient)) {}

bool TAdvGlowButtonActionLink::IsCheckedLinked() {
  auto* a = CustomAction();
  bool r = TControlActionLink::IsCheckedLinked() && a && FClient && a->Checked() == FClient->Down();
  if (FClient) FClient->FCheckLinked = r;
  return r;
}

bool TAdvGlowButtonActionLink::IsGroupIndexLinked() {
  auto* a = CustomAction();
  bool r = a && FClient && a->GroupIndex() == FClient->GroupIndex();
  if (FClient) FClient->FGroupIndexLinked = r;
  return r;
}

bool TAdvGlowButtonActionLink::IsImageIndexLinked() {
  auto* a = CustomAction();
  return TControlActionLink::IsImageIndexLinked() && a && a->ImageIndex() == FImageIndex;
}

bool TAdvGlowButtonActionLink::IsHelpLinked() {
  auto* a = CustomAction();
  return a && FClient && a->HelpContext() == FClient->HelpContext() && a->HelpKeyword() == FClient->HelpKeyword() &&
         a->HelpType() == FClient->HelpType();
}

void TAdvGlowButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked() && FClient) FClient->SetDown(Value);
}

void TAdvGlowButtonActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked() && FClient) FClient->SetGroupIndex(Value);
}

void TAdvGlowButtonActionLink::SetImageIndex(int Value) {
  // The image follows the action's image (not its group).
  if (!FClient || !IsImageIndexLinked()) return;
  FImageIndex = Value;
  FClient->Invalidate();
  FClient->SetImageIndex(Value);
}

void TAdvGlowButtonActionLink::SetHelpContext(int Value) {
  if (IsHelpLinked()) FClient->SetHelpContext(Value);
}

void TAdvGlowButtonActionLink::SetHelpKeyword(const String& Value) {
  if (IsHelpLinked()) FClient->SetHelpKeyword(Value);
}

void TAdvGlowButtonActionLink::SetHelpType(THelpType Value) {
  if (IsHelpLinked()) FClient->SetHelpType(Value);
}

namespace {
TControlActionLink* NewGlowButtonActionLink(TObject* AClient) { return new TAdvGlowButtonActionLink(AClient); }
}  // namespace

TControlActionLinkClass TAdvCustomGlowButton::GetActionLinkClass() { return &NewGlowButtonActionLink; }

void TAdvCustomGlowButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  // The control's part and the setters below run handlers that may free
  // the button: the change runs as the button's own frame.
  InOwnFrame(this, [&] {
    TCustomControl::ActionChange(Sender, CheckDefaults);
    if (auto* a = dynamic_cast<TCustomAction*>(Sender)) {
      // The action's help, as the control takes its caption and hint.
      if (!CheckDefaults || FHelpContext == 0) SetHelpContext(a->HelpContext());
      if (!CheckDefaults || FHelpKeyword.empty()) SetHelpKeyword(a->HelpKeyword());
      if (!CheckDefaults || FHelpType == THelpType::htKeyword) SetHelpType(a->HelpType());
      if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(a->GroupIndex());
      SetImageIndex(a->ImageIndex());
      // The link follows the image the button now shows.
      if (auto* link = dynamic_cast<TAdvGlowButtonActionLink*>(ActionLink())) link->FImageIndex = a->ImageIndex();
      SetDown(a->Checked());
    }
    if (FAutoSize && FParent && HandleAllocated()) PaintMeasured();
  });
  dispatch_frames::Resume();
}
