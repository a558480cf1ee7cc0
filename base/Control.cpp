#include "base/Controls.h"
#include "base/ControlDetail.h"

#include <windowsx.h>

#include <algorithm>

#include "base/ActnList.h"
#include "base/Forms.h"
#include "base/Menus.h"

using namespace control_detail;

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont), FConstraints(new TSizeConstraints) {
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FConstraints->OnChange = [this](TObject*) { AdjustSize(); };
  WindowProc = [this](TMessage& m) { WndProc(m); };
  FControlStyle = {TControlStyleItem::csCaptureMouse, TControlStyleItem::csClickEvents,
                   TControlStyleItem::csSetCaption, TControlStyleItem::csDoubleClicks};
}

TControl::~TControl() {
  DestroyFromDestructor([this] {
    DetachHandlers();
    TControl::Destroy();
  });
}

void TControl::DetachHandlers() {
  WindowProc = [this](TMessage& m) { WndProc(m); };
  OnClick = nullptr;
  OnDblClick = nullptr;
  OnMouseDown = nullptr;
  OnMouseUp = nullptr;
  OnMouseMove = nullptr;
  OnMouseEnter = nullptr;
  OnMouseLeave = nullptr;
  OnResize = nullptr;
  OnStartDrag = nullptr;
  OnDragOver = nullptr;
  OnDragDrop = nullptr;
  OnEndDrag = nullptr;
}

void TControl::Destroy() {
  TDragManager::ControlGone(this);
  if (Application && Application->HintControl() == this) Application->CancelHint();
  if (FActionLink) {
    FActionLink->Free();
    FActionLink = nullptr;
  }
  if (gMouseControl == this) gMouseControl = nullptr;
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  SetParent(nullptr);
  // The font object stays for whoever still reads it; its handles go.
  FFont->EndAsPart();
  TComponent::Destroy();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
  // An action that goes takes its link along, and runs no handler.
  if (Operation == TOperation::opRemove && FActionLink && AComponent == FActionLink->Action()) ReleaseActionLink();
}

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

namespace {
TControlActionLink* NewControlActionLink(TObject* AClient) { return new TControlActionLink(AClient); }
}  // namespace

TControlActionLinkClass TControl::GetActionLinkClass() { return &NewControlActionLink; }

void TControl::ReleaseActionLink() {
  if (!FActionLink) return;
  FActionLink->Free();
  FActionLink = nullptr;
}

void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    ReleaseActionLink();
    return;
  }
  if (!FActionLink) FActionLink = GetActionLinkClass()(this);
  FActionLink->SetAction(Value);
  FActionLink->OnChange = [this](TObject* Sender) { ActionChange(Sender, false); };
  Value->FreeNotification(this);
  // The action's state comes last, setter by setter, as the control's own
  // frame: a handler that one of them runs may free the control.
  InOwnFrame(this, [&] { ActionChange(Value, IsLoading()); });
  dispatch_frames::Resume();
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  // Each setter may run a handler that frees the control (an edit's
  // OnChange, its form's OnHide): the run is the control's own frame.
  InOwnFrame(this, [&] {
    if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
    if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
    if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
  // The old parent's handlers of the removal (its align, its children's
  // resize) may free this control or the new parent: the move runs as this
  // control's frame, and a new parent that went takes it no more.
  // A parent whose freeing had begun already takes it, to free it with it.
  InOwnFrame(this, [&] {
    const bool dying = AParent && AParent->IsDestroying();
    TFreeWatch target(AParent);
    auto gone = [&] { return !dying && target.Freed(); };
    if (FParent) {
      FParent->RemoveControl(this);
      dispatch_frames::Resume();
    }
    if (AParent && !gone()) AParent->InsertControl(this);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TControl::Constrain(int& AWidth, int& AHeight) const {
  const TSizeConstraints* c = FConstraints;
  if (c->MinWidth() > 0 && AWidth < c->MinWidth())
    AWidth = c->MinWidth();
  else if (c->MaxWidth() > 0 && AWidth > c->MaxWidth())
    AWidth = c->MaxWidth();
  if (c->MinHeight() > 0 && AHeight < c->MinHeight())
    AHeight = c->MinHeight();
  else if (c->MaxHeight() > 0 && AHeight > c->MaxHeight())
    AHeight = c->MaxHeight();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Constrain(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  InvalidateControl(Visible(), false);
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  InvalidateControl(Visible(), false);
  // The parent's align runs its children's handlers (their OnResize), which
  // may free this control: the rest runs as its own frame.
  InOwnFrame(this, [&] {
    RequestAlign();
    dispatch_frames::Resume();
    if (sized) Resize();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TControl::UpdateBoundsRect(const TRect& R) {
  bool sized = R.Width() != FWidth || R.Height() != FHeight;
  FLeft = R.left;
  FTop = R.top;
  FWidth = R.Width();
  FHeight = R.Height();
  if (sized) Resize();
}

TRect TControl::ClientRect() { return TRect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int Value) { SetWidth(FWidth - ClientWidth() + Value); }
void TControl::SetClientHeight(int Value) { SetHeight(FHeight - ClientHeight() + Value); }

TPoint TControl::ClientOrigin() {
  if (!FParent) return TPoint(FLeft, FTop);
  TPoint o = FParent->ClientOrigin();
  return TPoint(o.x + FLeft, o.y + FTop);
}

bool TControl::Showing() const { return FVisible && (!FParent || FParent->Showing()); }

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // A program's VisibleChanging, or a show or hide handler, may free the
  // control (a form freeing itself as the program shows or hides it): its
  // own handling ends in its frames, and the code that called this goes no
  // further with it either. (A control being freed, whose teardown hides
  // it, goes on.)
  const bool lives = InOwnFrame(this, [this] { VisibleChanging(); });
  if (!lives) return;
  FVisible = Value;
  TFreeWatch self(this);
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  if (!self.Freed()) RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

namespace {
// Set while a control takes its parent's font or colour, so that the change
// does not count as a font of its own.
thread_local TControl* gTakingParentFont = nullptr;
}  // namespace

void TControl::FontChanged() {
  if (gTakingParentFont != this) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

String TControl::Text() { return FText; }

void TControl::SetText(const String& Value) {
  if (Text() == Value) return;
  // An edit's OnChange runs inside: one that frees the control ends the
  // setter before the text-changed notice.
  InOwnFrame(this, [&] {
    TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()), 0};
    FText = Value;
    Deliver(m);
    Perform(CM_TEXTCHANGED);
  });
  dispatch_frames::Resume();
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  RequestAlign();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::SetPopupMenu(TComponent* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  FParentBiDiMode = false;
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (Value && FParent) Perform(CM_PARENTBIDIMODECHANGED);
}

bool TControl::UseRightToLeftAlignment() const {
  return SysLocaleMiddleEast() && FBiDiMode == TBiDiMode::bdRightToLeft;
}

bool TControl::UseRightToLeftReading() const {
  return SysLocaleMiddleEast() && FBiDiMode != TBiDiMode::bdLeftToRight;
}

void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  // A handler of the new bounds or font may free the control: the scale
  // runs as its frame.
  InOwnFrame(this, [&] {
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
    if (!FParentFont) FFont->SetHeight(MulDiv(FFont->Height(), M, D));
    if (auto* w = dynamic_cast<TWinControl*>(this))
      for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ChangeScale(M, D);
  });
  dispatch_frames::Resume();
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  RECT r = BoundsRect();
  InvalidateRect(FParent->Handle(), &r, !(IsOpaque || FControlStyle.Contains(TControlStyleItem::csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(Visible(), FControlStyle.Contains(TControlStyleItem::csOpaque)); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::BringToFront() {
  if (!FParent) {
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
      SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  Deliver(m);
  return m.Result;
}

void TControl::Deliver(TMessage& Message) {
  // A destroyed control (its memory kept a while: TObject::Free) hears
  // nothing more.
  if (!Destroyed()) {
    InDispatchFrame(this, [&] {
      if (WindowProc) {
        // A program may have replaced the window procedure: a door.
        TDoorCall door(&WindowProc, &WindowProc);
        WindowProc(Message);
        door.Returned();
      } else {
        WndProc(Message);
      }
    });
  }
  dispatch_frames::Resume();
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// The methods that fire the control's events are virtual, and their
// overrides and callers (the program among them: a click in code) go on
// after them: each runs as a frame of the control, so that a handler that
// frees it ends whatever runs there too.
void TControl::Click() {
  const bool lives = InOwnFrame(this, [this] {
    if (FActionLink && FActionLink->Execute(this)) return;
    if (OnClick) OnClick(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::DblClick() {
  const bool lives = InOwnFrame(this, [this] {
    if (OnDblClick) OnDblClick(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::Resize() {
  const bool lives = InOwnFrame(this, [this] {
    if (OnResize) OnResize(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::BeginDrag(bool Immediate, int Threshold) { TDragManager::BeginDrag(this, Immediate, Threshold, false); }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnStartDrag) OnStartDrag(this, DragObject);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(OnDragOver);
  const bool lives = InOwnFrame(this, [&] {
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
  });
  if (!lives) return;
  ProgramDoor({this});
}

TCustomForm* TControl::GetParentFormOf() const { return GetParentForm(const_cast<TControl*>(this)); }

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Extra) {
  TShiftState shift = MouseKeysToShiftState(Message.WParam) + Extra;
  MouseDown(Button, shift, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  MouseUp(Button, MouseKeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WndProc(TMessage& Message) {
  // A control dragged automatically takes the left press as the start of
  // its drag, not as a press (its OnStartDrag may free it: nothing after).
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && FDragMode == TDragMode::dmAutomatic &&
      !IsDesigning() && TDragManager::BeginDrag(this, DragImmediate(), DragThreshold(), true))
    return;
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  using CS = TControlStyleItem;
  switch (Message.Msg) {
    // A window's class asks the system for double clicks whatever its
    // control takes, and a graphic control gets its parent's. A control
    // that takes none has the second press of one as a plain press (it
    // clicks); the window procedure of a platform control still gets the
    // message as it came (a list view's double click is its own).
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The window's own handling (a list view's notifications) and each
      // handler may free the control: its dispatch frame then ends it
      // (base/Object.h), and nothing of it is touched after.
      DefaultHandler(Message);
      if (FControlStyle.Contains(CS::csCaptureMouse)) SetMouseCapture(true);
      bool dbl = Message.Msg == WM_LBUTTONDBLCLK && TakesDoubleClicks();
      if (dbl) DblClick();
      if (!dbl && FControlStyle.Contains(CS::csClickEvents)) FControlState.Include(TControlStateItem::csClicked);
      DoMouseDown(Message, TMouseButton::mbLeft, dbl ? TShiftState{TShiftStateItem::ssDouble} : TShiftState{});
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      DefaultHandler(Message);  // a list view runs its right click here
      DoMouseDown(Message, TMouseButton::mbRight,
                  Message.Msg == WM_RBUTTONDBLCLK && TakesDoubleClicks() ? TShiftState{TShiftStateItem::ssDouble}
                                                                          : TShiftState{});
      return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      DefaultHandler(Message);
      DoMouseDown(Message, TMouseButton::mbMiddle,
                  Message.Msg == WM_MBUTTONDBLCLK && TakesDoubleClicks() ? TShiftState{TShiftStateItem::ssDouble}
                                                                          : TShiftState{});
      return;
    case WM_LBUTTONUP: {
      // A list view sends its click from its own handling of the release.
      DefaultHandler(Message);
      if (FControlStyle.Contains(CS::csCaptureMouse)) SetMouseCapture(false);
      bool clicked = FControlState.Contains(TControlStateItem::csClicked);
      FControlState.Exclude(TControlStateItem::csClicked);
      TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      // The up event first, then the click; a handler of either may free
      // the control.
      DoMouseUp(Message, TMouseButton::mbLeft);
      if (clicked && ClientRect().Contains(p)) Click();
      return;
    }
    case WM_RBUTTONUP:
      DefaultHandler(Message);
      DoMouseUp(Message, TMouseButton::mbRight);
      return;
    case WM_MBUTTONUP:
      DefaultHandler(Message);
      DoMouseUp(Message, TMouseButton::mbMiddle);
      return;
    case WM_MOUSEMOVE:
      DefaultHandler(Message);
      MouseMove(MouseKeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      return;
    case WM_CONTEXTMENU:
      if (auto* menu = dynamic_cast<TPopupMenu*>(FPopupMenu); menu && menu->AutoPopup()) {
        TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        if (p.x == -1 && p.y == -1) p = ClientToScreen(TPoint(0, 0));
        menu->SetPopupComponent(this);
        menu->Popup(p.x, p.y);
        Message.Result = 1;
        return;
      }
      DefaultHandler(Message);
      return;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_VISIBLECHANGED:
      InvalidateControl(true, FVisible && FControlStyle.Contains(CS::csOpaque));
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TextChanged();
      Invalidate();
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        TControl* saved = gTakingParentFont;
        gTakingParentFont = this;
        FFont->Assign(FParent->Font());
        gTakingParentFont = saved;
        FParentFont = true;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
        FParentColor = true;
      }
      return;
    case CM_PARENTBIDIMODECHANGED:
      if (FParentBiDiMode && FParent) {
        SetBiDiMode(FParent->BiDiMode());
        FParentBiDiMode = true;
      }
      return;
    case CM_BIDIMODECHANGED:
      if (auto* w = dynamic_cast<TWinControl*>(this)) {
        TMessage m{CM_PARENTBIDIMODECHANGED, 0, 0, 0};
        w->Broadcast(m);
      }
      Invalidate();
      return;
    default:
      TComponent::Dispatch(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<wchar_t*>(Message.LParam);
      size_t cap = static_cast<size_t>(Message.WParam);
      if (!buf || cap == 0) {
        Message.Result = 0;
        return;
      }
      size_t n = Min(FText.size(), cap - 1);
      FText.copy(buf, n);
      buf[n] = 0;
      Message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_SETTEXT:
      FText = Message.LParam ? reinterpret_cast<const wchar_t*>(Message.LParam) : L"";
      Message.Result = 1;
      return;
    default:
      break;
  }
}
