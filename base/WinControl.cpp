#include "base/Controls.h"
#include "base/ControlDetail.h"

#include <windowsx.h>

#include <algorithm>
#include <deque>

#include "base/ActnList.h"
#include "base/Forms.h"
#include "base/Menus.h"
#include "base/SharedResources.h"

using namespace control_detail;

// ---------------------------------------------------------------------------
// Windows whose platform procedure runs
//
// A platform control's procedure (a list view's, a tab control's) sends
// notifications from inside its own handling of a message, a paint among
// them, and goes on with the window afterwards: a handler that frees the
// control, its parent or its form must not destroy the window under it.
// Such a window is let go of instead (LeaveBusyWindow): the control and its
// overrides hear the window's end as usual, the window is detached (its
// messages go to the platform's procedure alone), hidden, taken out of its
// parent, and destroyed by a message posted to itself once no call of its
// platform procedure runs any more. The plain default procedure
// (DefWindowProcW) is made for windows destroyed under it and is not
// counted.

namespace {

struct TPlatformCall {
  HWND Window;
  int Depth;
};
// The windows of this thread whose platform procedure runs, with how many
// calls of it are under way.
thread_local std::vector<TPlatformCall> tPlatformCalls;

struct TLeftWindow {
  HWND Window;
  WNDPROC Proc;             // the platform's procedure, which alone serves it now
  bool Destroying = false;  // its DestroyWindow runs
};
// The windows let go of while their platform procedure ran, until they go.
thread_local std::vector<TLeftWindow> tLeftWindows;

// The window whose end its control hears from LeaveBusyWindow: its
// WM_DESTROY and WM_NCDESTROY do not reach the platform's procedure, which
// hears of the end when the window really goes.
thread_local HWND tLeavingWindow = nullptr;

int PlatformDepth(HWND Window) {
  for (const TPlatformCall& c : tPlatformCalls)
    if (c.Window == Window) return c.Depth;
  return 0;
}

TLeftWindow* LeftWindow(HWND Window) {
  for (TLeftWindow& w : tLeftWindows)
    if (w.Window == Window) return &w;
  return nullptr;
}

void ForgetLeftWindow(HWND Window) {
  std::erase_if(tLeftWindows, [Window](const TLeftWindow& w) { return w.Window == Window; });
}

// Counts a call of a platform procedure for its time; a window let go of
// meanwhile goes once the last such call has returned.
class TPlatformCallCount {
 public:
  explicit TPlatformCallCount(HWND Window) : FWindow(Window) {
    for (TPlatformCall& c : tPlatformCalls)
      if (c.Window == Window) {
        ++c.Depth;
        return;
      }
    tPlatformCalls.push_back({Window, 1});
  }
  ~TPlatformCallCount() {
    auto it = std::find_if(tPlatformCalls.begin(), tPlatformCalls.end(),
                           [this](const TPlatformCall& c) { return c.Window == FWindow; });
    if (it == tPlatformCalls.end() || --it->Depth > 0) return;
    tPlatformCalls.erase(it);
    if (const TLeftWindow* left = LeftWindow(FWindow); left && !left->Destroying)
      PostMessageW(FWindow, CM_DESTROYLEFTWINDOW, 0, 0);
  }
  TPlatformCallCount(const TPlatformCallCount&) = delete;
  TPlatformCallCount& operator=(const TPlatformCallCount&) = delete;

 private:
  HWND FWindow;
};

LRESULT CallPlatformProc(WNDPROC Proc, HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Proc || Proc == DefWindowProcW) return CallWindowProcW(DefWindowProcW, Window, Msg, WParam, LParam);
  TPlatformCallCount count(Window);
  return CallWindowProcW(Proc, Window, Msg, WParam, LParam);
}

// A window let go of: its platform procedure serves it until it goes.
LRESULT ServeLeftWindow(HWND Window, WNDPROC Proc, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TDispatchBoundary boundary;  // no control of ours is behind this window any more
  if (Msg == CM_DESTROYLEFTWINDOW) {
    // A call of the platform's procedure that began since the message was
    // posted posts another when it returns.
    TLeftWindow* left = LeftWindow(Window);
    if (!left || left->Destroying || PlatformDepth(Window) > 0) return 0;
    left->Destroying = true;
    DestroyWindow(Window);
    return 0;
  }
  LRESULT result = CallPlatformProc(Proc, Window, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) ForgetLeftWindow(Window);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush) {
  FBrush->SetColor(FColor);
}

TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
  auto* c = new TWinControl(nullptr);
  c->SetParentWindow(ParentWindow);
  return c;
}

void TWinControl::Destroy() {
  // The focus leaves while the children still know their parents: the
  // form forgets a focused control anywhere inside.
  if (FParent)
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
  // Children still parented to us go first, each with its own window.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    FControls.pop_back();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), c), FTabList.end());
    c->FParent = nullptr;
    // A child whose freeing began already (a handler of its teardown frees
    // this parent) is only let go: its own Free goes on.
    if (!c->FreeBegun()) c->Free();
  }
  if (FHandle) DestroyWindowHandle();
  FBrush->EndAsPart();
  TControl::Destroy();
}

TWinControl::~TWinControl() {
  DestroyFromDestructor([this] {
    DetachHandlers();
    OnEnter = nullptr;
    OnExit = nullptr;
    OnKeyDown = nullptr;
    OnKeyUp = nullptr;
    OnKeyPress = nullptr;
    TWinControl::Destroy();
  });
}

void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle && Value) {
    ::SetParent(FHandle, Value);
  } else if (FHandle && !Value) {
    DestroyHandle();
  }
  FParentWindow = Value;
  UpdateControlState();
}

HWND TWinControl::Handle() {
  if (FHandle) return FHandle;
  // The window's making runs its handlers, which may free this control:
  // then there is no window to give.
  TFreeWatch self(this);
  HandleNeeded();
  return self.Freed() ? nullptr : FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // A destroyed control gets no window again (InOwnFrame runs nothing).
  if (Destroyed()) event_calls::Refuse(this, "a window made for a destroyed control");
  // The parent's window comes first; its making runs handlers that may free
  // this control: the making runs as its frame.
  InOwnFrame(this, [&] {
    if (FParent) {
      FParent->HandleNeeded();
      dispatch_frames::Resume();
    }
    CreateHandle();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(TControlStyleItem::csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcW;
  Params.WindowClass.hCursor = SharedCursor(nullptr, IDC_ARROW);
  Params.WindowClass.hInstance = ModuleInstance();
  Params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const wchar_t* ControlClassName) {
  WNDCLASSW wc{};
  auto find = [&] {
    return GetClassInfoW(nullptr, ControlClassName, &wc) || GetClassInfoW(ModuleInstance(), ControlClassName, &wc);
  };
  if (!find()) InitCommonControlClasses();  // the common controls register theirs on first need
  if (!find())
    throw EInvalidOperation(L"Window class %s is not registered", {String(ControlClassName)});
  HINSTANCE inst = Params.WindowClass.hInstance;
  Params.WindowClass = wc;
  Params.WindowClass.style = wc.style & ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS);
  Params.WindowClass.hInstance = inst;
  Params.WindowClass.lpszClassName = nullptr;
  Params.WindowClass.lpszMenuName = nullptr;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation(L"Control '%s' has no parent window", {Name()});
  FDefWndProc = params.WindowClass.lpfnWndProc;
  // A drop shadow belongs to the window class, and a class takes its style
  // once, when it is registered: windows that ask for a shadow get a class
  // of their own, so that one window's shadow never changes another's.
  if (params.WindowClass.style & CS_DROPSHADOW) params.WinClassName += L"Shadow";
  WNDCLASSW existing{};
  bool registered = GetClassInfoW(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing) != 0;
  if (!registered || existing.lpfnWndProc != &TWinControl::InitWndProc) {
    if (registered) UnregisterClassW(params.WinClassName.c_str(), params.WindowClass.hInstance);
    const WNDCLASSW& from = params.WindowClass;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = from.style;
    wc.lpfnWndProc = &TWinControl::InitWndProc;
    wc.cbClsExtra = from.cbClsExtra;
    wc.cbWndExtra = from.cbWndExtra;
    wc.hInstance = from.hInstance;
    wc.hIcon = from.hIcon;
    wc.hCursor = from.hCursor;
    wc.hbrBackground = from.hbrBackground;
    wc.lpszMenuName = from.lpszMenuName;
    wc.lpszClassName = params.WinClassName.c_str();
    wc.hIconSm = SharedSmallIcon(from.hIcon);
    if (!RegisterClassExW(&wc)) RaiseLastOSError();
  }
  FControlState.Include(TControlStateItem::csCreating);
  {
    TRestoreWhileAlive creating(this, [this] { FControlState.Exclude(TControlStateItem::csCreating); });
    CreateWindowHandle(params);
  }
  // A control freed by the window's first handlers goes no further.
  dispatch_frames::Resume();
  if (!FHandle) RaiseLastOSError();
  FText.clear();  // the window holds the text now
  GiveWindowFont(false);
  // The font's message runs the window's handlers too: what an override
  // does after this method reaches the control only while it lives.
  dispatch_frames::Resume();
}

void TWinControl::GiveWindowFont(bool Redraw) {
  // The window holds the handle it is given: one that a new smoothing
  // retired goes once the window has let go of it (TFont::HoldHandle).
  const HFONT old = FWindowFont;
  FWindowFont = FFont->HoldHandle();
  FFont->LetGoOfHandle(old);
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FWindowFont), Redraw);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  TWinControl* saved = gCreationControl;
  gCreationControl = this;
  // Child windows get ids of their own, by which a parent finds the child
  // that a WM_MEASUREITEM is about.
  static UINT_PTR nextChildId = 0x1000;
  HMENU id = nullptr;
  if (Params.Style & WS_CHILD) {
    id = reinterpret_cast<HMENU>(nextChildId);
    nextChildId = nextChildId >= 0xBFFF ? 0x1000 : nextChildId + 1;
  }
  // The window's first messages run its handlers (a replaced WindowProc
  // among them), which may free this control: its window then goes with it,
  // and nothing of the control is touched after.
  // (In its own teardown its window's end is its own.)
  const bool dying = IsDestroying();
  TFreeWatch self(this);
  HWND h = CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                           Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, id,
                           Params.WindowClass.hInstance, Params.Param);
  if (!dying && self.Freed()) {
    // A window the control's end left behind goes unowned.
    if (h && IsWindow(h)) {
      ClearWindowControl(h);
      gCreationControl = nullptr;
      DestroyWindow(h);
    }
    gCreationControl = saved;
    return;
  }
  gCreationControl = saved;
  if (h && !FHandle) {
    FHandle = h;
    SetWindowControl(h, this);
  }
}

void TWinControl::CreateHandle() {
  // A destroyed control gets no window again.
  if (FHandle) return;
  if (Destroyed()) {
    event_calls::Refuse(this, "a window made for a destroyed control");
    return;
  }
  // The window's messages and the children's run handlers that may free a
  // child or this control: the making runs as its frame, and a child that
  // left meanwhile is passed over.
  InOwnFrame(this, [&] {
    CreateWnd();
    dispatch_frames::Resume();
    UpdateBounds();
    // Windowed children follow their parent's window.
    const std::vector<TWinControl*> children = FTabList;
    for (TWinControl* c : children)
      if (HoldsChild(c)) c->UpdateControlState();
    if (!FControls.empty()) Realign();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::SaveWindowState() {
  if (!FHandle) return;
  int n = GetWindowTextLengthW(FHandle);
  String s(static_cast<size_t>(n), L'\0');
  if (n) {
    int got = GetWindowTextW(FHandle, s.data(), n + 1);
    s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  }
  FText = s;
}

void TWinControl::DestroyWindowHandle() {
  FControlState.Include(TControlStateItem::csDestroyingHandle);
  SaveWindowState();
  HWND h = FHandle;
  if (h) {
    // Windows inside this one whose platform procedure still runs further
    // down the stack are taken out first: destroying this window would
    // destroy them under it.
    std::vector<HWND> busy;
    for (const TPlatformCall& c : tPlatformCalls)
      if (c.Window != h && IsChild(h, c.Window)) busy.push_back(c.Window);
    for (HWND b : busy) {
      if (!IsWindow(b) || !IsChild(h, b)) continue;
      if (TWinControl* c = WindowControl(b)) {
        c->LeaveBusyWindow();
      } else if (LeftWindow(b)) {
        ::SetParent(b, HWND_MESSAGE);
      }
    }
  }
  if (h && PlatformDepth(h) > 0) {
    LeaveBusyWindow();
  } else {
    if (h) DestroyWindow(h);
    if (FHandle == h) {
      // The window of a control whose procedure was replaced may not have
      // reached us with its last message.
      ClearWindowControl(h);
      FHandle = nullptr;
    }
  }
  FShowing = false;
  FFont->LetGoOfHandle(FWindowFont);
  FWindowFont = nullptr;
  FControlState.Exclude(TControlStateItem::csDestroyingHandle);
}

void TWinControl::LeaveBusyWindow() {
  HWND h = FHandle;
  if (!h) return;
  const WNDPROC proc = FDefWndProc;
  // The control and its overrides hear of the window's end as usual while
  // the control is whole (a timer killed, a procedure given back); the
  // platform's procedure hears of it when the window really goes.
  {
    HWND outer = tLeavingWindow;
    tLeavingWindow = h;
    try {
      Perform(WM_DESTROY, 0, 0);
      Perform(WM_NCDESTROY, 0, 0);
    } catch (...) {
      tLeavingWindow = outer;
      throw;
    }
    tLeavingWindow = outer;
  }
  // From here on no message of the window reaches the control.
  ClearWindowControl(h);
  if (FHandle == h) FHandle = nullptr;
  FShowing = false;
  if (!LeftWindow(h)) tLeftWindows.push_back({h, proc, false});
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  // Out of a parent that may be going: destroying the parent's window would
  // take this one along.
  if (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ::SetParent(h, HWND_MESSAGE);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TWinControl* c : FTabList)
    if (c->HandleAllocated()) c->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (!FHandle || Destroyed()) return;
  // The focus leaves with the old window; the new one takes it back.
  HWND focus = GetFocus();
  bool hadFocus = focus && (focus == FHandle || IsChild(FHandle, focus));
  FControlState.Include(TControlStateItem::csRecreating);
  // The window's end and making run handlers that may free this control:
  // the rest runs as its frame.
  InOwnFrame(this, [&] {
    DestroyHandle();
    // The window's end ran this control's handlers: a control they freed
    // ends its frame here.
    dispatch_frames::Resume();
    UpdateControlState();
    FControlState.Exclude(TControlStateItem::csRecreating);
    if (hadFocus && FHandle && IsWindowVisible(FHandle)) ::SetFocus(FHandle);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

LRESULT CALLBACK TWinControl::InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* c = WindowControl(hwnd);
  if (!c) {
    if (const TLeftWindow* left = LeftWindow(hwnd)) {
      const WNDPROC proc = left->Proc;
      return ServeLeftWindow(hwnd, proc, msg, wParam, lParam);
    }
    c = gCreationControl;
    if (!c || c->FHandle) return DefWindowProcW(hwnd, msg, wParam, lParam);
    c->FHandle = hwnd;
    SetWindowControl(hwnd, c);
  }
  TMessage m{msg, wParam, lParam, 0};
  // The message runs as a dispatch frame of the control: a handler that
  // frees it ends its handling, and its memory goes when the frame ends.
  // The frame's answer says whether the memory is still there (an outer
  // frame may keep a freed control's), the watch whether the control lives
  // (in its own teardown the window's end is its own).
  const bool dying = c->IsDestroying();
  TFreeWatch watch(c);
  auto gone = [&] { return !dying && watch.Freed(); };
  bool alive = true;
  try {
    alive = InDispatchFrame(c, [&] {
      try {
        // A program may have replaced the window procedure: a door.
        TDoorCall door(&c->WindowProc, &c->WindowProc);
        c->WindowProc(m);
        door.Returned();
      } catch (const EControlFreed&) {
        throw;
      } catch (...) {
        if (Application) Application->HandleException(c);
      }
    });
  } catch (...) {
    // Nothing leaves a window procedure.
  }
  if (msg == WM_NCDESTROY) ClearWindowControl(hwnd);
  if (msg == WM_NCDESTROY && alive && !gone() && c->FHandle == hwnd) {
    c->FHandle = nullptr;
    c->FShowing = false;
  }
  return m.Result;
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (FHandle) {
    // A window being let go of tells its platform procedure of its end
    // when it really goes.
    if ((Message.Msg == WM_DESTROY || Message.Msg == WM_NCDESTROY) && FHandle == tLeavingWindow) return;
    Message.Result = CallPlatformProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
    // The platform's procedure may have run our handlers (a list view's
    // notifications): a control freed there goes no further.
    dispatch_frames::Resume();
    return;
  }
  TControl::DefaultHandler(Message);
}

String TWinControl::Text() {
  if (!FHandle) return FText;
  int n = static_cast<int>(SendMessageW(FHandle, WM_GETTEXTLENGTH, 0, 0));
  String s(static_cast<size_t>(n), L'\0');
  if (n) {
    LRESULT got = SendMessageW(FHandle, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(got));
  }
  return s;
}

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r;
  LONG style = static_cast<LONG>(GetWindowLongPtrW(FHandle, GWL_STYLE));
  if (IsIconic(FHandle) && !(style & WS_CHILD)) {
    WINDOWPLACEMENT wp{sizeof(wp)};
    GetWindowPlacement(FHandle, &wp);
    POINT o = WorkAreaOrigin(FHandle);
    r = wp.rcNormalPosition;
    OffsetRect(&r, o.x, o.y);
  } else {
    GetWindowRect(FHandle, &r);
    if (style & WS_CHILD) {
      HWND parent = GetParent(FHandle);
      if (parent) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    }
  }
  UpdateBoundsRect(TRect(r));
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Constrain(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The window's size messages and the resize run handlers that may free
  // this control (OnResize, the children's): the change runs as its frame
  // and ends there.
  InOwnFrame(this, [&] { ApplyBounds(ALeft, ATop, AWidth, AHeight); });
  dispatch_frames::Resume();
}

void TWinControl::ApplyBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (FHandle) {
    LONG style = static_cast<LONG>(GetWindowLongPtrW(FHandle, GWL_STYLE));
    if (IsIconic(FHandle) && !(style & WS_CHILD)) {
      // A minimized window keeps its normal position for the restore.
      WINDOWPLACEMENT wp{sizeof(wp)};
      GetWindowPlacement(FHandle, &wp);
      POINT o = WorkAreaOrigin(FHandle);
      wp.rcNormalPosition = RECT{ALeft - o.x, ATop - o.y, ALeft - o.x + AWidth, ATop - o.y + AHeight};
      wp.showCmd = IsWindowVisible(FHandle) ? SW_SHOWMINNOACTIVE : SW_HIDE;
      wp.flags = 0;
      SetWindowPlacement(FHandle, &wp);
      // The window's messages ran inside; a handler that freed the control
      // (its OnResize) ends this frame here, when the platform returned.
      dispatch_frames::Resume();
      UpdateBoundsRect(Bounds(ALeft, ATop, AWidth, AHeight));
    } else {
      SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      // The window's size messages ran its handlers: a control they freed
      // ends its frame here, untouched.
      dispatch_frames::Resume();
      UpdateBounds();
    }
  } else {
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (sized) {
      Resize();
      // No window tells us of the new size: the aligned children follow now.
      Realign();
    }
  }
  RequestAlign();
}

TRect TWinControl::ClientRect() {
  if (FHandle) {
    RECT r;
    GetClientRect(FHandle, &r);
    return TRect(r);
  }
  return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return TPoint(p);
  }
  return TControl::ClientOrigin();
}

void TWinControl::Invalidate() {
  if (FHandle)
    InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(TControlStyleItem::csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

int TWinControl::ControlIndex(TControl* Control) const {
  auto it = std::find(FControls.begin(), FControls.end(), Control);
  return it == FControls.end() ? -1 : static_cast<int>(it - FControls.begin());
}

void TWinControl::InsertControl(TControl* AControl) {
  // A destroyed control takes no child: the child would keep a parent
  // whose memory goes.
  if (Destroyed()) return;
  AControl->FParent = this;
  FControls.push_back(AControl);
  auto* w = dynamic_cast<TWinControl*>(AControl);
  if (w) FTabList.push_back(w);
  // The child's notices and the window's moves run handlers that may free
  // the child or this control: the insertion runs as this control's frame,
  // and stops at a child that went (its freeing took it out again).
  InOwnFrame(this, [&] {
    const bool dying = AControl->IsDestroying();
    TFreeWatch child(AControl);
    auto gone = [&] { return !dying && child.Freed(); };
    if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED);
    if (gone()) return;
    if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED);
    if (gone()) return;
    if (AControl->FParentBiDiMode) AControl->Perform(CM_PARENTBIDIMODECHANGED);
    if (gone()) return;
    if (w) {
      if (w->FHandle && w->FControlState.Contains(TControlStateItem::csReparenting) && FHandle) {
        // The kept window moves over to ours, at the place the control has,
        // and shows as this one does.
        TRect r = w->BoundsRect();
        ::SetParent(w->FHandle, FHandle);
        SetWindowPos(w->FHandle, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (gone()) return;
        w->UpdateBounds();
        if (gone()) return;
        w->UpdateShowing();
      } else if (FHandle) {
        w->UpdateControlState();
      }
    } else {
      AControl->Invalidate();
    }
    if (gone()) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    if (gone()) return;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    if (gone()) return;
    AControl->RequestAlign();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::RemoveControl(TControl* AControl) {
  // The notices and the window's end run handlers that may free the child
  // or this control: the removal runs as this control's frame, and a child
  // that went (its freeing took it out itself) is left alone.
  InOwnFrame(this, [&] {
    const bool dying = AControl->IsDestroying();
    TFreeWatch child(AControl);
    auto gone = [&] { return !dying && child.Freed(); };
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (gone()) return;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w, true);
      if (!w->FControlState.Contains(TControlStateItem::csReparenting)) w->DestroyHandle();
    } else {
      AControl->Invalidate();
    }
    if (gone()) return;
    if (gCaptureControl == AControl) SetCaptureControl(nullptr);
    if (gMouseControl == AControl) gMouseControl = nullptr;
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
    AControl->FParent = nullptr;
    const bool aligned = AControl->FAlign != TAlign::alNone;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (aligned) Realign();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::SetParentKeepingWindow(TWinControl* AParent) {
  bool keep = FHandle && AParent && AParent != FParent && !FControlState.Contains(TControlStateItem::csReparenting);
  if (keep) {
    // The new parent's window is made first; a parent that can have none
    // takes the control the ordinary way.
    TFreeWatch parent(AParent);
    try {
      AParent->HandleNeeded();
    } catch (const EControlFreed&) {
      throw;
    } catch (const Exception&) {
      keep = false;
    }
    dispatch_frames::Resume();
    // A parent that its window's creation freed takes nothing.
    if (parent.Freed()) return;
    keep = keep && AParent->HandleAllocated();
  }
  if (!keep) {
    TControl::SetParent(AParent);
    return;
  }
  FControlState.Include(TControlStateItem::csReparenting);
  // The move runs handlers that may free this control: the rest runs as its
  // own frame, and a freed control is touched no more.
  InOwnFrame(this, [&] {
    try {
      TControl::SetParent(AParent);
    } catch (const EControlFreed&) {
      throw;
    } catch (...) {
      FControlState.Exclude(TControlStateItem::csReparenting);
      // A window left in another window than its parent's goes; the next
      // need makes it again in the right place.
      if (FHandle && (!FParent || !FParent->FHandle || GetParent(FHandle) != FParent->FHandle)) DestroyHandle();
      throw;
    }
    FControlState.Exclude(TControlStateItem::csReparenting);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && (!AllowWinControls || IsPopupChild(c))) continue;
    if (!c->Visible() || (!c->Enabled() && !AllowDisabled)) continue;
    if (c->BoundsRect().Contains(Pos)) return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message, TComponent* Handed) {
  // A child's handling may free a later child, or this control (another
  // window hands a message to a panel's children too): the children hear it
  // as this control's frame, over a copy that passes over one that left.
  TFreeWatch handed(Handed);
  InOwnFrame(this, [&] {
    const std::vector<TControl*> list = FControls;
    for (TControl* c : list) {
      if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
      if (Handed && handed.Freed()) Message.LParam = 0;
      c->Deliver(Message);
      if (Message.Result != 0) return;
    }
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t start = 0;
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) start = static_cast<size_t>(it - FControls.begin());
  }
  // A child's paint handler may free a later child, or this control: the
  // children paint as this control's frame, over a copy that passes over
  // one that left meanwhile.
  InOwnFrame(this, [&] {
    const std::vector<TControl*> controls(FControls.begin() + static_cast<std::ptrdiff_t>(start), FControls.end());
    for (TControl* c : controls) {
      if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
      if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
      RECT r = c->BoundsRect();
      if (!RectVisible(DC, &r)) continue;
      int saved = SaveDC(DC);
      POINT org;
      GetViewportOrgEx(DC, &org);
      SetViewportOrgEx(DC, org.x + c->Left(), org.y + c->Top(), nullptr);
      IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
      c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
      RestoreDC(DC, saved);
    }
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  // The control's own frame: a paint handler (its own, a child's, a row's
  // drawing) may free the control, its parent or its form, and the
  // painting ends there. The DC is put back on every way out; it is the
  // caller's, never the control's.
  struct TDCBack {
    HDC DC;
    int Saved;
    ~TDCBack() { RestoreDC(DC, Saved); }
  };
  InOwnFrame(this, [&] {
    HandleNeeded();
    TDCBack back{DC, SaveDC(DC)};
    OffsetViewportOrgEx(DC, X, Y, nullptr);
    TRect client = ClientRect();
    IntersectClipRect(DC, 0, 0, client.Width(), client.Height());
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    // A copy: a child's paint handler may free a sibling, which leaves the
    // list and is passed over then.
    const std::vector<TWinControl*> children = FTabList;
    for (TWinControl* c : children) {
      if (std::find(FTabList.begin(), FTabList.end(), c) == FTabList.end()) continue;
      if (!c->Visible() || IsPopupChild(c)) continue;
      c->PaintTo(DC, c->Left(), c->Top());
    }
  });
  dispatch_frames::Resume();
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT ps{};
  // The paint ends by the window's handle: a paint handler may free the
  // control.
  HWND window = FHandle;
  if (!dc) dc = BeginPaint(window, &ps);
  try {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
  } catch (...) {
    if (!Message.WParam) EndPaint(window, &ps);
    throw;
  }
  if (!Message.WParam) EndPaint(window, &ps);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  DoAlign(TAlign::alTop, Rect);
  DoAlign(TAlign::alBottom, Rect);
  DoAlign(TAlign::alLeft, Rect);
  DoAlign(TAlign::alRight, Rect);
  DoAlign(TAlign::alClient, Rect);
}

void TWinControl::DoAlign(TAlign AAlign, TRect& Rect) {
  std::vector<TControl*> list;
  for (TControl* c : FControls)
    if (c->FAlign == AAlign && c->Visible()) list.push_back(c);
  // Stable order by current position, so that the user's layout is kept.
  auto key = [AAlign](TControl* c) {
    switch (AAlign) {
      case TAlign::alTop: return c->Top();
      case TAlign::alBottom: return -(c->Top() + c->Height());
      case TAlign::alLeft: return c->Left();
      case TAlign::alRight: return -(c->Left() + c->Width());
      default: return 0;
    }
  };
  std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
  for (TControl* c : list) {
    // An earlier child's resize handler may have freed this one, or taken
    // it elsewhere: only the children still here are placed.
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    int w = c->Width(), h = c->Height();
    switch (AAlign) {
      case TAlign::alTop:
        c->SetBounds(Rect.left, Rect.top, Rect.Width(), h);
        Rect.top += h;
        break;
      case TAlign::alBottom:
        c->SetBounds(Rect.left, Rect.bottom - h, Rect.Width(), h);
        Rect.bottom -= h;
        break;
      case TAlign::alLeft:
        c->SetBounds(Rect.left, Rect.top, w, Rect.Height());
        Rect.left += w;
        break;
      case TAlign::alRight:
        c->SetBounds(Rect.right - w, Rect.top, w, Rect.Height());
        Rect.right -= w;
        break;
      case TAlign::alClient:
        c->SetBounds(Rect.left, Rect.top, Max<LONG>(0, Rect.Width()), Max<LONG>(0, Rect.Height()));
        break;
      default:
        break;
    }
  }
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (FAlignLevel > 0 || IsDestroying()) return;
  ++FAlignLevel;
  TRestoreWhileAlive level(this, [this] { --FAlignLevel; });
  // The children's resize handlers may free this control: the align runs
  // as its frame and ends there.
  InOwnFrame(this, [&] {
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(AControl, r);
  });
  dispatch_frames::Resume();
}

bool TWinControl::CanFocus() {
  TControl* c = this;
  while (c) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (!c->Parent()) return dynamic_cast<TCustomForm*>(c) != nullptr || static_cast<TWinControl*>(c)->FParentWindow;
    c = c->Parent();
  }
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this) {
    form->FocusControl(this);
  } else if (FParentWindow) {
    ::SetFocus(Handle());
  } else if (auto* f = dynamic_cast<TCustomForm*>(this)) {
    if (f->Visible() && f->Enabled()) {
      ::SetFocus(Handle());
    }
  }
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    SetWindowLongPtrW(FHandle, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& v = FParent->FTabList;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& v = FParent->FTabList;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  if (Value < 0) Value = 0;
  if (Value > static_cast<int>(v.size())) Value = static_cast<int>(v.size());
  v.insert(v.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    if (IsPopupChild(c)) continue;  // a window of its own, with its own tab order
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), CurControl);
  int start = it == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c == CurControl) continue;
    if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (next) next->SetFocus();
}

void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->FParent) {
    c = c->FParent;
    if (!c->FShowing) return;
  }
  if (dynamic_cast<TCustomForm*>(c) || c->FParentWindow) UpdateShowing();
}

void TWinControl::UpdateShowing() {
  // Showing needs the parent showing too (or about to show): a hidden
  // parent hides its children, pop-ups included. The change runs the
  // handlers of this control and its children (a form's OnShow and
  // OnHide): it runs as a frame of this control, whoever asks for it.
  InOwnFrame(this, [this] {
    bool show = FVisible && (!FParent || FParent->FShowing || FParent->FShowingChildren);
    std::vector<TWinControl*> children = FTabList;
    if (show) {
      if (!FHandle) CreateHandle();
      // Child windows are ready before this one appears; pop-ups come after.
      ShowChildren();
    }
    if (FHandle && FShowing != show) {
      FShowing = show;
      TFreeWatch watch(this);
      try {
        Perform(CM_SHOWINGCHANGED, show ? 1 : 0);
      } catch (...) {
        if (!watch.Freed()) FShowing = !show;
        throw;
      }
    }
    // A child that a handler freed or moved meanwhile is left alone: it is
    // looked up among the children before it is read.
    for (TWinControl* c : children)
      if (HoldsChild(c) && (!show || IsPopupChild(c))) c->UpdateShowing();
  });
  dispatch_frames::Resume();
}

void TWinControl::ShowChildren() {
  std::vector<TWinControl*> children = FTabList;
  WithFlagSet(this, FShowingChildren, [&] {
    // A child that an earlier one's handler freed or moved is left alone.
    for (TWinControl* c : children)
      if (HoldsChild(c) && !IsPopupChild(c)) c->UpdateShowing();
  });
}

bool TWinControl::HoldsChild(const TWinControl* Child) const {
  return std::find(FTabList.begin(), FTabList.end(), Child) != FTabList.end();
}

void TWinControl::ShowingChanged() {
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::DoEnter() {
  const bool lives = InOwnFrame(this, [&] {
    if (OnEnter) OnEnter(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TWinControl::DoExit() {
  const bool lives = InOwnFrame(this, [&] {
    if (OnExit) OnExit(this);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TWinControl::KeyPress(wchar_t& Key) {
  const bool lives = InOwnFrame(this, [&] {
    if (OnKeyPress) OnKeyPress(this, Key);
  });
  if (!lives) return;
  ProgramDoor({this});
}

// A key's handlers (the form's preview too) may free the control: its
// dispatch frame ends then, and nothing of the control is touched after.
bool TWinControl::DoKeyDown(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.LParam);
  WORD key = static_cast<WORD>(Message.WParam);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    form->KeyDownPreview(key, shift);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  Message.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.LParam);
  WORD key = static_cast<WORD>(Message.WParam);
  KeyUp(key, shift);
  Message.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  wchar_t ch = static_cast<wchar_t>(Message.WParam);
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    form->KeyPressPreview(ch);
    if (ch == 0) return true;
  }
  KeyPress(ch);
  Message.WParam = ch;
  return ch == 0;
}

void TWinControl::WndProc(TMessage& Message) {
  // While a drag holds this window's capture, its mouse and keys are the
  // drag's. The drag's handlers (a target's, run for this window's
  // message) may free this control, and so may the handling of the
  // capture change that a drag's end sends this window while it gives the
  // capture back (no handler of the drag resumes after that one): its
  // frame ends here, before anything of it is touched.
  const bool dragged = TDragManager::WindowMessage(this, Message);
  dispatch_frames::Resume();
  if (dragged) return;
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      if (form && form != this && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // A handler of the pointer entering or leaving a control may free
      // this one: its dispatch frame ends then, and nothing more of the
      // move reaches it.
      TrackMouse(Message);
      if (Message.Msg == WM_MOUSELEAVE) {
        DefaultHandler(Message);
        return;
      }
      break;
    default:
      break;
  }
  // A graphic child's click may free this control: its dispatch frame
  // ends then, before the window's own handling.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MBUTTONDBLCLK && IsControlMouseMsg(Message)) {
    if (Message.Result == 0 && FHandle) DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* target = nullptr;
  if (GetCapture() == FHandle && gCaptureControl && gCaptureControl->Parent() == this) {
    target = gCaptureControl;
  } else {
    TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    target = ControlAtPos(p, false);
  }
  if (!target) return false;
  int x = GET_X_LPARAM(Message.LParam) - target->Left();
  int y = GET_Y_LPARAM(Message.LParam) - target->Top();
  Message.Result = target->Perform(Message.Msg, Message.WParam, MAKELPARAM(x, y));
  return true;
}

void TWinControl::TrackMouse(TMessage& Message) {
  TControl* target = nullptr;
  if (Message.Msg == WM_MOUSEMOVE) {
    TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    target = ControlAtPos(p, false);
    if (!target) target = this;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, FHandle, 0};
    TrackMouseEvent(&tme);
  } else {
    // The pointer left this window: only our own controls leave here.
    if (gMouseControl != this && !(gMouseControl && gMouseControl->Parent() == this &&
                                   !dynamic_cast<TWinControl*>(gMouseControl)))
      return;
  }
  if (target == gMouseControl) return;
  TControl* old = gMouseControl;
  gMouseControl = target;
  LeaveControls(old, target);
  if (target && gMouseControl == target) target->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(target));
}

// The pointer went from Old to Target (nullptr: out of this window). Old
// hears that the pointer left it, and so does each parent of Old that does
// not hold Target; without a target the walk ends at this window. The
// walk is taken before anyone hears of it: a leave handler may free a
// control of it (the container of the control it is told about), which
// then hears nothing, while the others still do.
void TWinControl::LeaveControls(TControl* Old, TControl* Target) {
  auto up = [&](TControl* C) -> TWinControl* { return C == this && !Target ? nullptr : C->Parent(); };
  std::deque<TFreeWatch> walk;
  for (TControl* c = Old; c;) {
    walk.emplace_back(c);
    TWinControl* next = up(c);
    if (next && Target && next->ContainsControl(Target)) next = nullptr;
    c = next;
  }
  for (const TFreeWatch& w : walk)
    if (TComponent* c = w.Component()) static_cast<TControl*>(c)->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(c));
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (Message.WParam) {
        PaintHandler(Message);
      } else if (!FControlState.Contains(TControlStateItem::csCustomPaint) &&
                 std::none_of(FControls.begin(), FControls.end(),
                              [](TControl* c) { return dynamic_cast<TWinControl*>(c) == nullptr; })) {
        DefaultHandler(Message);
      } else if (FDoubleBuffered) {
        PAINTSTRUCT ps{};
        // Let go of by handles: a paint handler may free the control.
        HWND window = FHandle;
        HDC dc = BeginPaint(window, &ps);
        TRect r = ClientRect();
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, Max<LONG>(1, r.Width()), Max<LONG>(1, r.Height()));
        HGDIOBJ old = SelectObject(mem, bmp);
        try {
          Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
          Perform(WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
          BitBlt(dc, 0, 0, r.Width(), r.Height(), mem, 0, 0, SRCCOPY);
        } catch (...) {
          SelectObject(mem, old);
          DeleteObject(bmp);
          DeleteDC(mem);
          EndPaint(window, &ps);
          throw;
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        EndPaint(window, &ps);
      } else {
        PaintHandler(Message);
      }
      return;
    case WM_ERASEBKGND: {
      // A double-buffered paint erases into its own bitmap (WParam == LParam).
      if (FDoubleBuffered && Message.WParam != static_cast<WPARAM>(Message.LParam)) {
        Message.Result = 1;
        return;
      }
      RECT r = ClientRect();
      ::FillRect(reinterpret_cast<HDC>(Message.WParam), &r, FBrush->Handle());
      Message.Result = 1;
      return;
    }
    case WM_COMMAND:
      if (Message.LParam) {
        if (TWinControl* c = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
          Message.Result = c->Perform(CN_COMMAND, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
      if (hdr) {
        if (TWinControl* c = FindControl(hdr->hwndFrom)) {
          Message.Result = c->Perform(CN_NOTIFY, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (Message.LParam) {
        if (TWinControl* c = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
          Message.Result = c->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (dis && dis->CtlType != ODT_MENU) {
        if (TWinControl* c = FindControl(dis->hwndItem)) {
          Message.Result = c->Perform(CN_DRAWITEM, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (mis && mis->CtlType != ODT_MENU && mis->CtlID != 0) {
        for (TWinControl* c : std::vector<TWinControl*>(FTabList))
          if (c->FHandle && static_cast<UINT>(GetWindowLongPtrW(c->FHandle, GWLP_ID)) == mis->CtlID) {
            Message.Result = c->Perform(CN_MEASUREITEM, Message.WParam, Message.LParam);
            return;
          }
      }
      break;
    }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
      SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(FColor)));
      Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
      return;
    }
    case WM_WINDOWPOSCHANGED:
      DefaultHandler(Message);
      UpdateBounds();
      return;
    case WM_SIZE:
      DefaultHandler(Message);
      UpdateBounds();
      Realign();
      return;
    case WM_MOVE:
      DefaultHandler(Message);
      UpdateBounds();
      return;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        TControl* c = ControlAtPos(ScreenToClient(TPoint(pt)), false);
        TCursor cur = c ? c->Cursor() : crDefault;
        if (cur == crDefault) cur = FCursor;
        if (cur != crDefault) {
          ::SetCursor(Screen ? Screen->Cursors(cur) : CursorHandle(cur));
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (DoKeyDown(Message)) return;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (DoKeyUp(Message)) return;
      break;
    case WM_CHAR:
      if (DoKeyPress(Message)) return;
      break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      Message.Result = 1;
      WORD key = static_cast<WORD>(Message.WParam);
      if (Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0) return;
      UINT mask = 0;
      switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      if (mask && Perform(CM_WANTSPECIALKEY, key, Message.LParam) == 0 &&
          (Perform(WM_GETDLGCODE) & mask) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) return;
      }
      Message.Result = 0;
      return;
    }
    case CN_CHAR:
    case CN_SYSCHAR: {
      Message.Result = 1;
      bool wantsChars = (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0;
      if (Message.Msg == CN_SYSCHAR || !wantsChars) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
      }
      Message.Result = 0;
      return;
    }
    case CM_ENABLEDCHANGED:
      if (FHandle) EnableWindow(FHandle, FEnabled);
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      if (!FVisible && FParent) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
      }
      UpdateControlState();
      return;
    case CM_SHOWINGCHANGED:
      ShowingChanged();
      return;
    case CM_COLORCHANGED: {
      FBrush->SetColor(FColor);
      TMessage m{CM_PARENTCOLORCHANGED, 0, 0, 0};
      for (TControl* c : std::vector<TControl*>(FControls))
        if (std::find(FControls.begin(), FControls.end(), c) != FControls.end()) c->Deliver(m);
      Invalidate();
      return;
    }
    case CM_FONTCHANGED: {
      if (FHandle) GiveWindowFont(false);
      TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
      for (TControl* c : std::vector<TControl*>(FControls))
        if (std::find(FControls.begin(), FControls.end(), c) != FControls.end()) c->Deliver(m);
      Invalidate();
      return;
    }
    case CM_TEXTCHANGED:
      TextChanged();
      return;
    case CM_WININICHANGE:
      // A new font smoothing makes the font anew (TFont::Handle): the
      // window takes the new handle in place of the old one.
      if (FHandle && FWindowFont && FFont->Handle() != FWindowFont) GiveWindowFont(true);
      break;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_FOCUSCHANGED: {
      Broadcast(Message, reinterpret_cast<TWinControl*>(Message.LParam));
      Message.Result = 0;
      return;
    }
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Enter, Escape and accelerators reach the controls inside containers
      // too, until one takes them.
      Broadcast(Message);
      return;
    case WM_SETTEXT:
      DefaultHandler(Message);
      return;
    default:
      break;
  }
  TControl::Dispatch(Message);
}
