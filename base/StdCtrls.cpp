/*
 * Implements edit fields, memos, check boxes and labels: the first three over the system's EDIT
 * and BUTTON window classes, the label painted on its parent. Each setter stores its value in a
 * field and, when a window exists, sends it on at once. CreateWnd replays the stored values into
 * every new window, so settings made before the window exists, or across RecreateWnd, survive.
 * Steps that run user handlers (OnChange, OnClick, resizes) go through InOwnFrame or TFreeWatch
 * and stop touching the control once a handler has freed it. The system's notifications arrive as
 * CN_COMMAND in Dispatch.
 */
#include "base/StdCtrls.h"

// ---------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // TCustomMemo removes csFixedHeight from this set again.
  FControlStyle = {TControlStyleItem::csClickEvents, TControlStyleItem::csSetCaption,
                   TControlStyleItem::csDoubleClicks, TControlStyleItem::csFixedHeight};
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"EDIT");
  // ES_AUTOHSCROLL lets a single line scroll sideways past the field's width; the memo clears it
  // when it wraps words.
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_LEFT;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FBorderStyle == TEditBorderStyle::bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // RecreateWnd starts from a blank window, so the stored values are sent again here. A limit of
  // 0, the default, leaves the edit control its own largest limit.
  SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  // A zero password char is not sent, so a new window shows its text plainly.
  if (FPasswordChar) SendMessageW(FHandle, EM_SETPASSWORDCHAR, FPasswordChar, 0);
  // The end is sent as start plus length: FSelStart 2 and FSelLength 3 select characters 2 to 4.
  SendMessageW(FHandle, EM_SETSEL, static_cast<WPARAM>(FSelStart), FSelStart + FSelLength);
}

void TCustomEdit::SetMaxLength(int Value) {
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  if (FHandle) SendMessageW(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  if (FHandle) SendMessageW(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetPasswordChar(wchar_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (FHandle) {
    SendMessageW(FHandle, EM_SETPASSWORDCHAR, Value, 0);
    InvalidateRect(FHandle, nullptr, TRUE);
  }
}

void TCustomEdit::SetBorderStyle(TEditBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a creation style (WS_EX_CLIENTEDGE), so it takes a new window.
  RecreateWnd();
}

int TCustomEdit::SelStart() {
  // Without a window the stored value answers; with one, the control's own caret wins, since
  // typing moves it without updating these fields.
  if (!FHandle) return FSelStart;
  DWORD start = 0, end = 0;
  SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int Value) {
  FSelStart = Value;
  FSelLength = 0;
  if (FHandle) SendMessageW(FHandle, EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

int TCustomEdit::SelLength() {
  if (!FHandle) return FSelLength;
  DWORD start = 0, end = 0;
  SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int Value) {
  // SelStart is read first, so a length set after the user moved the caret counts from the caret
  // and not from a stale FSelStart.
  int start = SelStart();
  FSelStart = start;
  FSelLength = Value;
  if (FHandle) SendMessageW(FHandle, EM_SETSEL, static_cast<WPARAM>(start), start + Value);
}

String TCustomEdit::SelText() {
  String t = Text();
  int s = SelStart(), n = SelLength();
  // A start outside the text gives an empty string; substr clips a length that runs past the end,
  // so start 3 and length 10 in a 5-character text give the last 2 characters.
  if (s < 0 || s > static_cast<int>(t.size())) return String();
  return t.substr(static_cast<size_t>(s), static_cast<size_t>(n));
}

void TCustomEdit::SetSelText(const String& Value) {
  // The window's making runs handlers that may free the edit.
  InOwnFrame(this, [&] {
    // EM_REPLACESEL needs a window, so one is made first; the text replaces the current selection,
    // or goes in at the caret when nothing is selected.
    HandleNeeded();
    SendMessageW(FHandle, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  // Stored as 0 and the text's length so that a window made later selects everything; -1 as the
  // end tells an existing window to select to the end.
  FSelLength = static_cast<int>(Text().size());
  if (FHandle) SendMessageW(FHandle, EM_SETSEL, 0, -1);
}

void TCustomEdit::ScrollCaret() {
  if (FHandle) SendMessageW(FHandle, EM_SCROLLCARET, 0, 0);
}

void TCustomEdit::Change() {
  // Overrides and callers go on after it (a setter's text): a frame of
  // its own.
  const bool lives = InOwnFrame(this, [this] {
    if (OnChange) OnChange(this);
  });
  // When OnChange freed the edit, nothing of it may be touched any more.
  if (!lives) return;
  ProgramDoor({this});
}

void TCustomEdit::TextChanged() {
  // Without a window (or in a multi-line field, which does not notify an
  // assigned text) the change is reported here; otherwise by EN_CHANGE.
  if (!FHandle || MultiLine()) {
    TFreeWatch self(this);
    Change();
    if (self.Freed()) return;
  }
  ProgramDoor({this});
}

void TCustomEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    // EN_CHANGE during the window's creation is dropped, since setting up the new window's text is
    // not a change. Every CN_COMMAND ends here and is not passed on.
    if (HIWORD(Message.WParam) == EN_CHANGE && !FControlState.Contains(TControlStateItem::csCreating)) Change();
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TCustomMemo

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  FControlStyle.Exclude(TControlStyleItem::csFixedHeight);
  FWidth = 185;
  FHeight = 89;
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE | ES_WANTRETURN;
  // Without ES_AUTOHSCROLL the control breaks long lines at its width instead of scrolling
  // sideways.
  if (FWordWrap) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

// ---------------------------------------------------------------------------
// TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {TControlStyleItem::csSetCaption, TControlStyleItem::csDoubleClicks};
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
  FParentColor = true;
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, L"BUTTON");
  // A BS_3STATE box does not change its own check on a click: BN_CLICKED comes to Dispatch, and
  // Toggle picks the next state.
  Params.Style |= BS_3STATE;
  if (FAlignment == TLeftRight::taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TWinControl::CreateWnd();
  // The cast relies on TCheckBoxState's order matching BST_UNCHECKED, BST_CHECKED and
  // BST_INDETERMINATE (0, 1, 2).
  SendMessageW(FHandle, BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

void TCustomCheckBox::SetChecked(bool Value) {
  SetState(Value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  if (FHandle) SendMessageW(FHandle, BM_SETCHECK, static_cast<WPARAM>(Value), 0);
  // A new state fires Click as a user's click does, except while stored values are being loaded.
  if (!IsLoading()) Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

void TCustomCheckBox::Toggle() {
  // Cycles unchecked, grayed (only with AllowGrayed), checked, unchecked; without AllowGrayed it
  // flips between checked and unchecked.
  switch (FState) {
    case TCheckBoxState::cbUnchecked:
      SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked:
      SetState(TCheckBoxState::cbUnchecked);
      break;
    case TCheckBoxState::cbGrayed:
      SetState(TCheckBoxState::cbChecked);
      break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(TControlStyleItem::csOpaque).Include(TControlStyleItem::csReplicatable);
  FWidth = 65;
  FHeight = 17;
  FParentColor = true;
}

UINT TCustomLabel::DrawTextFlags() const {
  // Tabs always expand; without ShowAccelChar, DT_NOPREFIX draws '&' as itself instead of
  // underlining the next character.
  UINT flags = DT_EXPANDTABS;
  if (FAlignment == TAlignment::taRightJustify)
    flags |= DT_RIGHT;
  else if (FAlignment == TAlignment::taCenter)
    flags |= DT_CENTER;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::Paint() {
  TRect r = ClientRect();
  // A transparent label draws only its text over what its parent painted; an opaque one first
  // fills its client rect with its color.
  if (!FTransparent) {
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
    Canvas()->FillRect(r);
  }
  Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  String text = Text();
  if (text.empty() || (FShowAccelChar && text.size() > 1 && text[0] == L'&' && text[1] == 0)) return;
  UINT flags = DrawTextFlags();
  // Measures the text with DT_CALCRECT and moves the top down by the spare height: a 40-pixel
  // label with 16-pixel text starts 12 pixels lower when centered, 24 at the bottom.
  if (FLayout != TTextLayout::tlTop) {
    TRect calc = r;
    Canvas()->TextRect(calc, text, flags | DT_CALCRECT);
    int dy = r.Height() - calc.Height();
    r.top += FLayout == TTextLayout::tlBottom ? dy : dy / 2;
  }
  // Disabled text is drawn twice: a highlight copy one pixel down and right, then the text itself
  // in the shadow color.
  if (!FEnabled) {
    TRect shadow = r;
    shadow.Offset(1, 1);
    Canvas()->Font()->SetColor(clBtnHighlight);
    Canvas()->TextRect(shadow, text, flags);
    Canvas()->Font()->SetColor(clBtnShadow);
  }
  Canvas()->TextRect(r, text, flags);
  ProgramDoor({this});
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || IsLoading()) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  String text = Text();
  // Empty text, or a lone '&' that would show nothing, is measured as a space so the label keeps
  // one line's height.
  if (text.empty() || (FShowAccelChar && text == L"&")) text = L" ";
  // With word wrap the current width bounds the lines and DT_CALCRECT grows the height; without
  // it, a zero width lets the rect widen to the whole text.
  RECT r{0, 0, FWordWrap ? FWidth : 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawTextFlags() | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int x = FLeft;
  // A right-justified label keeps its right edge: left 10, width 100 and text 60 wide give a new
  // left of 50.
  if (FAlignment == TAlignment::taRightJustify) x = FLeft + FWidth - r.right;
  SetBounds(x, FTop, r.right, r.bottom);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(TControlStyleItem::csOpaque);
  else
    FControlStyle.Include(TControlStyleItem::csOpaque);
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // The new size runs the label's and its parent's resize handlers, which
  // may free it: the paint runs as its own frame.
  InOwnFrame(this, [&] {
    AdjustBounds();
    Invalidate();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  // The new size runs the label's and its parent's resize handlers, which
  // may free it: the paint runs as its own frame.
  InOwnFrame(this, [&] {
    AdjustBounds();
    Invalidate();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  // The free notification moves to the new control so that Notification clears the pointer when
  // that control goes.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while loading, so the size is taken once here, after all stored
  // values are in.
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  const bool lives = InOwnFrame(this, [this] { AdjustBounds(); });
  if (!lives) return;
  ProgramDoor({this});
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FONTCHANGED:
      AdjustBounds();
      break;
    case CM_DIALOGCHAR:
      if (FFocusControl && FEnabled && FShowAccelChar && FFocusControl->CanFocus()) {
        String text = Text();
        // Only the first '&' counts; the character after it is compared case-insensitively with
        // the typed one, so '&Name' answers to n or N.
        size_t amp = text.find(L'&');
        if (amp != String::npos && amp + 1 < text.size() &&
            towupper(text[amp + 1]) == towupper(static_cast<wchar_t>(Message.WParam))) {
          FFocusControl->SetFocus();
          // A result of 1 marks the key as used, and the message goes no further.
          Message.Result = 1;
          return;
        }
      }
      break;
    default:
      break;
  }
  TGraphicControl::Dispatch(Message);
}
