/*
 * Decides when hint pop-ups appear and draws them. Each mouse move reaches
 * TApplication::HintMessage, which updates the status hint and then arms a pause timer for a
 * control that shows hints and has a non-empty short hint. HintTimerExpired passes the pause to
 * ActivateHint, which sends CM_HINTSHOW to the control, makes or replaces the hint window from the
 * registered maker, sizes and shows it, and arms a hide timer. Button presses, key presses, the
 * hide timer and CancelHint stop the timers and hide the window. FHintControl, FHintShowing and
 * the window-class flag are the state these calls share.
 */
#include "base/Hints.h"

#include <windowsx.h>

#include "base/Forms.h"
#include "base/HintAction.h"

// The text before the first "|", or the whole text when there is none: "Open|Opens a file" gives
// "Open".
String GetShortHint(const String& Hint) {
  size_t bar = Hint.find(L'|');
  return bar == String::npos ? Hint : Hint.substr(0, bar);
}

// Climbs the parents while each one defers through ParentShowHint. The first control with ShowHint
// set gives true; a control that neither shows nor defers, or running out of parents, gives false.
bool ControlShowsHint(TControl* Control) {
  while (Control) {
    if (Control->ShowHint()) return true;
    if (!Control->ParentShowHint()) return false;
    Control = Control->Parent();
  }
  return false;
}

// ---------------------------------------------------------------------------
// THintWindow

namespace {
// The system's status-bar font, the font of hints.
VANTREL_LAST_ACT void AssignHintFont(TFont* Font) {
  ChangeOnce(Font, [&] {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    // SetHandle copies the made font's attributes and leaves the handle with us, so it is deleted
    // right after. If the call fails the font keeps its old attributes, and the colour is set
    // either way.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
      HFONT f = CreateFontIndirectW(&ncm.lfStatusFont);
      Font->SetHandle(f);
      DeleteObject(f);
    }
    Font->SetColor(clInfoText);
  });
}

// Measures on a screen DC with DT_CALCRECT. With DT_WORDBREAK the text wraps within MaxWidth and
// the height grows to fit; with DT_SINGLELINE the width is the text's full extent.
TSize MeasureText(TFont* Font, const String& Text, int MaxWidth, UINT Flags) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  RECT r{0, 0, MaxWidth, 0};
  DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, Flags | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return TSize(r.right - r.left, r.bottom - r.top);
}
}  // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FColor = clInfoBk;
  FBrush->SetColor(FColor);
  AssignHintFont(FFont);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A bordered popup that is a tool window and stays topmost.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
  OSVERSIONINFOW vi{sizeof(vi)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // CS_DROPSHADOW is added only on system version 5.1 or later.
  if (GetVersionExW(&vi) && (vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1)))
    Params.WindowClass.style |= CS_DROPSHADOW;
#pragma GCC diagnostic pop
  Params.WndParent = FParentWindow;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*) {
  TSize s = MeasureText(FFont, AHint, MaxWidth, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // Paint insets the text 2 pixels per side, which takes 4 of each margin; the width keeps 2 more.
  // Text of 100x16 gives 0,0,106,20.
  return TRect(0, 0, s.cx + 6, s.cy + 4);
}

void THintWindow::TextChanged() {
  String text = Text();
  TSize s = MeasureText(FFont, text, 0, DT_SINGLELINE | DT_NOPREFIX);
  // InOwnFrame tells whether the window outlived the resize's handlers; nothing more is done to a
  // freed window.
  const bool lives = InOwnFrame(this, [&] { SetBounds(FLeft, FTop, s.cx + 6, s.cy + 4); });
  if (!lives) return;
  ProgramDoor({this});
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  // The text's and the size's handlers may free the window: it shows as its
  // own frame.
  InOwnFrame(this, [&] {
    SetText(AHint);
    SetBounds(Rect.left, Rect.top, Rect.Width(), Rect.Height());
    SetVisible(true);
    Invalidate();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void THintWindow::SetVisible(bool Value) {
  FVisible = Value;
  if (Value) {
    // SWP_NOACTIVATE keeps the hint from taking activation. Hiding acts only when a handle exists,
    // so a hide never creates the window.
    SetWindowPos(Handle(), HWND_TOPMOST, FLeft, FTop, FWidth, FHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FShowing = true;
  } else if (FHandle) {
    ShowWindow(FHandle, SW_HIDE);
    FShowing = false;
  }
}

void THintWindow::ReleaseHandle() {
  SetVisible(false);
  DestroyHandle();
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  TCanvas* c = Canvas();
  c->Brush()->SetColor(FColor);
  c->FillRect(r);
  // The text sits 2 pixels inside the filled rect, drawn with a clear brush so the fill shows
  // through.
  r.Inflate(-2, -2);
  c->Font()->Assign(FFont);
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  String text = Text();
  c->TextRect(r, text, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  ProgramDoor({this});
}

void THintWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // HTTRANSPARENT passes mouse hits to the window beneath, and MA_NOACTIVATE keeps clicks from
    // activating the hint.
    case WM_NCHITTEST:
      Message.Result = HTTRANSPARENT;
      return;
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------
// The application's hint manager

namespace {
// Timer ids on the application's window, which HintTimerExpired tells apart.
constexpr UINT_PTR kHintPauseTimer = 0x4801;
constexpr UINT_PTR kHintHideTimer = 0x4802;

// Input that ends a pending or showing hint.
bool IsButtonOrKey(UINT Msg) {
  switch (Msg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}
}  // namespace

namespace {
THintWindowClass gHintWindowClass = nullptr;
bool gHintWindowClassChanged = false;
}  // namespace

void SetHintWindowClass(THintWindowClass Make) {
  // The same maker again changes nothing; a new one marks the current window for replacement at
  // the next ActivateHint.
  if (Make == gHintWindowClass) return;
  gHintWindowClass = Make;
  gHintWindowClassChanged = true;
}

THintWindowClass HintWindowClass() { return gHintWindowClass; }

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

void TApplication::CancelHint() {
  // The timers live on the application window, so without its handle there are none to kill.
  if (FHandle) {
    KillTimer(FHandle, kHintPauseTimer);
    KillTimer(FHandle, kHintHideTimer);
  }
  if (FHintWindow && FHintShowing) FHintWindow->SetVisible(false);
  if (FHintWindow) FHintWindow->SetHintControl(nullptr);
  FHintShowing = false;
  FHintControl = nullptr;
}

void TApplication::HintMessage(const MSG& Msg) {
  if (Msg.message == WM_MOUSEMOVE) {
    POINT p{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
    ClientToScreen(Msg.hwnd, &p);
    TControl* c = FindDragTarget(TPoint(p), true);
    // The status hint follows the pointer whether or not hints pop up. Its
    // handlers (a status bar's OnHint) may free the control or its form:
    // no hint waits for a freed control.
    TFreeWatch control(c);
    SetApplicationHint(c, c ? GetLongHint(c->Hint()) : String());
    // A control freed by the status hint's handlers counts as no control.
    if (c && control.Freed()) c = nullptr;
    if (!FShowHint) return;
    // The same control as before keeps its pending or showing hint.
    if (c == FHintControl) return;
    CancelHint();
    if (c && ControlShowsHint(c) && !GetShortHint(c->Hint()).empty()) {
      FHintControl = c;
      // A pause of zero or less becomes 1 ms, so the hint still arrives through the timer.
      SetTimer(Handle(), kHintPauseTimer, static_cast<UINT>(FHintPause > 0 ? FHintPause : 1), nullptr);
    }
  } else if (IsButtonOrKey(Msg.message) && FHintControl) {
    TControl* c = FHintControl;
    CancelHint();
    // The pointer is still over the control: no new hint until it leaves.
    FHintControl = c;
  }
}

void TApplication::HintTimerExpired(UINT_PTR Id) {
  // Window timers repeat, so each one is killed as it fires and acts once.
  KillTimer(FHandle, Id);
  if (Id == kHintHideTimer) {
    TControl* c = FHintControl;
    CancelHint();
    // Keeping the control blocks a new hint until the pointer moves to another one.
    FHintControl = c;
  } else if (Id == kHintPauseTimer) {
    ActivateHint(Screen ? Screen->CursorPos() : TPoint());
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  TControl* c = FindDragTarget(CursorPos, true);
  if (!c) {
    CancelHint();
    return;
  }
  // Set even when hints are off, so further moves over the control do not start again.
  FHintControl = c;
  if (!FShowHint || !ControlShowsHint(c)) return;
  THintInfo info;
  info.HintControl = c;
  info.HintColor = FHintColor;
  info.HintMaxWidth = Screen ? Screen->Width() : 0;
  info.CursorPos = c->ScreenToClient(CursorPos);
  info.CursorRect = c->ClientRect();
  // The hint sits below the pointer by half the cursor height plus 4.
  info.HintPos = TPoint(CursorPos.x, CursorPos.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4);
  info.HideTimeout = FHintHidePause;
  info.HintStr = GetShortHint(c->Hint());
  // The control's handling of CM_HINTSHOW may free it (its form closing):
  // then no hint shows, and the hint window is never told of it.
  TFreeWatch control(c);
  const LRESULT cancelled = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  if (control.Freed()) {
    FHintControl = nullptr;
    return;
  }
  // A nonzero reply or a hint string the control emptied cancels the hint.
  if (cancelled != 0 || info.HintStr.empty()) return;
  // After a new maker is registered, the old window is freed and one of the new class is made.
  if (FHintWindow && gHintWindowClassChanged) {
    FHintWindow->Free();
    FHintWindow = nullptr;
  }
  gHintWindowClassChanged = false;
  if (!FHintWindow) FHintWindow = gHintWindowClass ? gHintWindowClass(this) : new THintWindow(this);
  // The window's colour and size run its handlers, which may free it (its
  // link here goes with it): it shows no more then.
  THintWindow* window = FHintWindow;
  TFreeWatch shown(window);
  window->SetColor(info.HintColor);
  if (shown.Freed()) return;
  window->SetHintControl(info.HintControl);
  TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  if (shown.Freed()) return;
  // CalcHintRect's rect starts at 0,0, so it is moved to HintPos.
  r.Offset(info.HintPos.x, info.HintPos.y);
  window->ActivateHint(r, info.HintStr);
  FHintShowing = true;
  // A timeout of zero or less leaves the hint up until something cancels it.
  if (info.HideTimeout > 0) SetTimer(Handle(), kHintHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}
