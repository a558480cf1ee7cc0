// The ribbon form's window procedure: the registered messages, the glass
// frame's messages offered to the window manager first, and one small
// handler per frame message (sizing, the maximized size, hit testing,
// activation, window position changes).
#include <windowsx.h>

#include <deque>

#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {
// Stays null unless SetSynthesizedClickSink sets it, and then UpdateContextMenuClick falls back to
// SynthesizeClick.
TSynthesizedClick gClickSink = nullptr;

// A left click at a screen point through the input queue; the pointer
// goes back where it was.
void SynthesizeClick(HWND, POINT P) {
  POINT old;
  GetCursorPos(&old);
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // Guards the divisions below against a zero or negative screen size.
  if (w <= 0 || h <= 0) return;
  // Absolute mouse_event coordinates run from 0 to 65535 across the primary screen. On a 1920-wide
  // screen, x = 480 gives 65535 / 1920 * 480 = 16383.75, which rounds to 16384.
  auto ax = static_cast<DWORD>(Round(65535.0L / w * P.x));
  auto ay = static_cast<DWORD>(Round(65535.0L / h * P.y));
  // The pointer is moved first so that the down and up events that follow land on the same point
  // and make a single click.
  mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, ax, ay, 0, 0);
  mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, ax, ay, 0, 0);
  mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, ax, ay, 0, 0);
  SetCursorPos(old.x, old.y);
}

// The work area of the monitor that shows the window.
RECT WindowWorkArea(HWND Wnd) {
  RECT area{};
  MONITORINFO info{sizeof(info)};
  // The nearest monitor is used, so a window that lies off every screen still gets a work area. If
  // the monitor info fails, the primary work area from SystemParametersInfoW is returned instead.
  if (HMONITOR m = MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST); m && GetMonitorInfoW(m, &info))
    return info.rcWork;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

bool IsWin81PerMonitorAware() {
  int major = 0, minor = 0;
  GetWindowsVersion(major, minor);
  // Below version 6.3 the process is never treated as per-monitor aware. Shcore.dll is loaded at
  // run time so the program still starts where it is absent.
  if (major < 6 || (major == 6 && minor < 3)) return false;
  HMODULE shcore = LoadLibraryW(L"Shcore.dll");
  if (!shcore) return false;
  using Fn = HRESULT(WINAPI*)(HANDLE, int*);
  auto get = reinterpret_cast<Fn>(GetProcAddress(shcore, "GetProcessDpiAwareness"));
  int awareness = 0;
  // Only awareness value 2 (per-monitor in the shell core API) counts; system-aware or unaware
  // processes get false, as does a missing export or a failed call.
  bool aware = get && SUCCEEDED(get(nullptr, &awareness)) && awareness == 2;
  FreeLibrary(shcore);
  return aware;
}

// WndProc passes these straight to TForm when the border style is bsNone or one declared after
// bsSizeable.
bool IsBorderStyleMessage(UINT Msg) {
  return Msg == WM_STYLECHANGING || Msg == WM_STYLECHANGED || Msg == WM_SETICON || Msg == WM_NCCREATE;
}

// While the form is loading, only these messages go on to the glass handling in WndProc; every
// other message is given to TForm.
bool PassedWhileLoading(UINT Msg) {
  return Msg == WM_WINDOWPOSCHANGING || Msg == WM_WINDOWPOSCHANGED || Msg == WM_SHOWWINDOW ||
         Msg == WM_ERASEBKGND || Msg == WM_DISPLAYCHANGE;
}
}  // namespace

// A null sink puts back the mouse_event click.
void SetSynthesizedClickSink(TSynthesizedClick Sink) { gClickSink = Sink; }

// ---------------------------------------------------------------------------
// Window procedure

void TAdvToolBarForm::WndProc(TMessage& Message) {
  const UINT msg = Message.Msg;
  // A plain form and the tones look skip all glass handling. TrackUserMove runs after TForm, so
  // the window state it reads is the one the message left.
  if (!FSubClassAsRibbon || FItones) {
    TForm::WndProc(Message);
    TrackUserMove(Message);
    return;
  }
  if (msg == WM_DWMCOMPOSITIONCHANGED) {
    TForm::WndProc(Message);
    RecreateAfterComposition();
    return;
  }
  // The msg test keeps WM_NULL from matching a registered id that is 0.
  if (msg && msg == WM_TBSETMETRO) {
    // Clears the mark that deferred the tones during loading, because they are applied now; these
    // messages still go on to the checks below.
    FDoSetMetro = false;
    SetColorTones(MetroTones);
  } else if (msg && msg == WM_TBSETOFFICE2013) {
    FDoSetMetro = false;
    SetColorTones(Office2013Tones);
  } else if (msg && msg == WM_TBREVERTMETRO) {
    // Making the window anew lets CreateParams and CreateWnd build the frame from the current
    // properties.
    RecreateWnd();
  }
  // Without glass the form is handled like a plain form from here on.
  if (!FIsAeroVista || FItones) {
    TForm::WndProc(Message);
    return;
  }
  // Posted by WindowPosChanging for a maximized glass form; it is consumed here and never reaches
  // TForm.
  if (msg && msg == WM_TBFUPDATECONTEXTMENU) {
    UpdateContextMenuClick();
    return;
  }
  if (IsLoading() && !PassedWhileLoading(msg)) {
    TForm::WndProc(Message);
    return;
  }
  TFormBorderStyle border = BorderStyle();
  if (IsBorderStyleMessage(msg) && (border == TFormBorderStyle::bsNone || border > TFormBorderStyle::bsSizeable)) {
    TForm::WndProc(Message);
    // A style change can switch glass on or off, so glass availability is checked again.
    if (msg == WM_STYLECHANGED) UpdateAeroVista();
    return;
  }
  // The destroying mark sticks, so later messages skip the window manager too.
  if (msg == WM_DESTROY || IsDestroying() || FDestroying) {
    FDestroying = true;
    TForm::WndProc(Message);
    return;
  }
  bool callDefault = true;
  LRESULT result = 0;
  BOOL enabled = FALSE;
  // With composition off or no handle, callDefault stays true and TForm handles the message as
  // usual.
  if (SUCCEEDED(DwmBinding::DwmIsCompositionEnabled(enabled)) && HandleAllocated())
    result = DwmFrameMessage(Message, callDefault);
  if (callDefault)
    TForm::WndProc(Message);
  else
    Message.Result = result;
}

LRESULT TAdvToolBarForm::DwmFrameMessage(TMessage& Message, bool& CallDefault) {
  HWND h = Handle();
  LRESULT result = 0;
  // DwmDefWindowProc gets the first chance (for example the caption buttons on glass). If it
  // handled the message, its result is kept unless a case below overrides CallDefault.
  CallDefault = !DwmBinding::DwmDefWindowProc(h, Message.Msg, Message.WParam, Message.LParam, result);
  switch (Message.Msg) {
    case WM_CREATE: {
      RECT r;
      GetWindowRect(h, &r);
      // Setting the same rectangle with SWP_FRAMECHANGED forces a WM_NCCALCSIZE, so the custom
      // client area applies from the first paint.
      SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
      CallDefault = true;
      return 0;
    }
    case WM_ACTIVATE: {
      // MARGINS are ordered left, right, top, bottom: 1 pixel on the sides and bottom, and the
      // glass top height above.
      MARGINS m{1, 1, GlassTopHeight(), 1};
      HRESULT hr = DwmBinding::DwmExtendFrameIntoClientArea(h, m);
      // The activation goes on whether or not the glass could be extended:
      // swallowing it would leave the form without focus and OnActivate.
      CallDefault = true;
      return FAILED(hr) ? 1 : 0;
    }
    case WM_NCCALCSIZE: {
      // With wParam false, lParam holds a plain RECT, and the window manager's result stands.
      if (!Message.WParam) return result;
      auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
      RECT& r = params->rgrc[0];
      // For example, SM_CXFRAME = 4 gives k = 3. A sizeable form then loses 3 pixels left and
      // right, and 3 at the bottom, or 5 when maximized.
      int k = GetSystemMetrics(SM_CXFRAME) - 1;
      bool maximized = IsZoomed(h) || WindowState() == TWindowState::wsMaximized;
      switch (BorderStyle()) {
        case TFormBorderStyle::bsNone:
          break;
        case TFormBorderStyle::bsSizeable:
          r.left += k;
          r.right -= k;
          r.bottom -= maximized ? k + 2 : k;
          break;
        default:
          // Other styles keep a fixed 3-pixel frame. A maximized form without glass drops 8 pixels
          // at the bottom, or 9 for bsSizeToolWin.
          r.left += 3;
          r.right -= 3;
          if (maximized && !IsMaximizedGlass())
            r.bottom -= BorderStyle() == TFormBorderStyle::bsSizeToolWin ? 9 : 8;
          else
            r.bottom -= 3;
          break;
      }
      // The top stays: the client area covers the caption.
      CallDefault = false;
      return 0;
    }
    default:
      return result;
  }
}

void TAdvToolBarForm::RecreateAfterComposition() {
  // The new windows and sizes run handlers that may free the form or a
  // child: the form makes its windows again as its own frame, each child
  // watched (from the last), and one that went is passed over.
  InOwnFrame(this, [&] {
    UpdateAeroVista();
    if (!FIsAeroVista && HandleAllocated()) {
      // The watches are taken before RecreateWnd, so a child freed while the form is made anew
      // shows up as gone.
      std::deque<TFreeWatch> children;
      if (FormStyle() == TFormStyle::fsMDIForm)
        for (int i = 0; i < MDIChildCount(); ++i) children.emplace_front(MDIChildren(i));
      RecreateWnd();
      for (const TFreeWatch& watch : children) {
        auto* child = static_cast<TCustomForm*>(watch.Component());
        if (!child) continue;
        if (child->HandleAllocated())
          child->RecreateWnd();
        else
          child->HandleNeeded();
        // Re-creating the child may itself free it, so it is checked again before being reparented
        // into the MDI client window.
        if (watch.Freed()) continue;
        if (ClientHandle() && child->HandleAllocated()) ::SetParent(child->Handle(), ClientHandle());
      }
      // Growing and then shrinking by 10 pixels forces a size pass, so SizeChanged and the pager
      // layout run again; the width ends where it started.
      SetWidth(Width() + 10);
      SetWidth(Width() - 10);
    }
    // Runs whether or not glass survived, and gives back the border style recorded when the window
    // was made.
    SetBorderStyle(FInitBorderStyle);
  });
  dispatch_frames::Resume();
}

void TAdvToolBarForm::UpdateContextMenuClick() {
  // The caption of the maximized glass form is clicked so that the window
  // manager refreshes its system menu. The point is taken from where the
  // form is on the screen, and the click is made only when that point shows
  // the form itself: input never goes to another program's window.
  if (!HandleAllocated()) return;
  HWND h = Handle();
  RECT window, area = WindowWorkArea(h);
  GetWindowRect(h, &window);
  // For example, a window right of 1900 and a work-area right of 1920 give x = 1750. A maximized
  // top of -8 with a work-area top of 0 gives y = 2, a point on the visible caption.
  POINT p{Min<LONG>(window.right, area.right) - 150, Max<LONG>(window.top, area.top) + 2};
  HWND under = WindowFromPoint(p);
  // The root-ancestor test accepts a point that lies on the form or on any of its child windows.
  if (!under || GetAncestor(under, GA_ROOT) != h) return;
  (gClickSink ? gClickSink : SynthesizeClick)(h, p);
}

// ---------------------------------------------------------------------------
// Frame messages

void TAdvToolBarForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: {
      // The form paints its border itself: the paint comes through
      // PaintWindow even without graphic children. The mark goes on every
      // way out while the form lives (a paint handler may free it).
      const bool marked = FControlState.Contains(TControlStateItem::csCustomPaint);
      FControlState.Include(TControlStateItem::csCustomPaint);
      TRestoreWhileAlive unmark(this, [this, marked] {
        if (!marked) FControlState.Exclude(TControlStateItem::csCustomPaint);
      });
      TForm::Dispatch(Message);
      return;
    }
    case WM_ERASEBKGND:
      EraseBackground(Message);
      return;
    case WM_SIZE:
      SizeChanged(Message);
      return;
    case WM_GETMINMAXINFO:
      MinMaxInfo(Message);
      return;
    case WM_NCHITTEST:
      HitTest(Message);
      return;
    case WM_NCLBUTTONDOWN:
      NCLButtonDown(Message);
      return;
    case WM_WINDOWPOSCHANGING:
      WindowPosChanging(Message);
      return;
    case WM_ACTIVATE:
      ActivateMessage(Message);
      return;
    case WM_WINDOWPOSCHANGED:
    case WM_NCACTIVATE:
      TForm::Dispatch(Message);
      // After a position change or an activation redraw, the tones shadow window is placed
      // directly behind the form again.
      UpdateShadowOrder();
      return;
    default:
      TForm::Dispatch(Message);
  }
}

void TAdvToolBarForm::ActivateMessage(TMessage& Message) {
  TForm::Dispatch(Message);
  // Only an MDI form extends its glass here, and only on activation (WA_ACTIVE or WA_CLICKACTIVE).
  if (FormStyle() != TFormStyle::fsMDIForm || LOWORD(Message.WParam) == WA_INACTIVE) return;
  ExtendGlass();
  if (FItones) {
    UpdateShadowOrder();
    Invalidate();
  }
}

void TAdvToolBarForm::SizeChanged(TMessage& Message) {
  TForm::Dispatch(Message);
  if (!HandleAllocated()) return;
  bool maximized = WindowState() == TWindowState::wsMaximized;
  // Runs after TForm has taken the new size, so Width is current.
  FitPagerToWidth();
  // Before Vista, a maximized form larger than the size recorded by MinMaxInfo is trimmed to it;
  // for example, FMaxX = 1280 with Width = 1292 gives a width of 1280. FUpdatingSize stops the
  // WM_SIZE that SetBounds sends from trimming again.
  if (!IsVistaOrLater() && !FIsAeroVista && maximized && !IsDesigning() && !IsMaximizedGlass() && !FUpdatingSize &&
      ((FMaxX > 0 && FMaxX < Width()) || (FMaxY > 0 && FMaxY < Height())) && IsFullyMaximized()) {
    FUpdatingSize = true;
    SetBounds(Left(), Top(), FMaxX > 0 ? FMaxX : Width(), FMaxY > 0 ? FMaxY : Height());
    FUpdatingSize = false;
  }
  UpdateShadowOrder();
  if (FItones) Invalidate();
  if (!IsVistaOrLater() && !IsDesigning() && !FDoNotSizeWindow && FSubClassAsRibbon) {
    if (maximized && !IsMaximizedGlass() && IsFullyMaximized()) {
      // A fully maximized form drops its region, so the whole window shows.
      SetWindowRgn(Handle(), nullptr, TRUE);
    } else {
      // A region inset by 3 pixels with 6-pixel corners; an 800x600 form gets 3,3 to 797,597.
      HRGN region = CreateRoundRectRgn(3, 3, Width() - 3, Height() - 3, 6, 6);
      // The system owns the region only when SetWindowRgn succeeds, so it is deleted here on
      // failure.
      if (region && !SetWindowRgn(Handle(), region, Visible())) DeleteObject(region);
    }
    Invalidate();
  }
  if (IsSingleBorderActive() || (FIsAeroVista && FSubClassAsRibbon)) Invalidate();
}

void TAdvToolBarForm::FitPagerToWidth() {
  TAdvToolBarPager* pager = FirstPager();
  if (IsDesigning() || !pager) return;
  // The pager's change runs its handlers, which may free it: the glass is
  // left as it is then.
  TFreeWatch watch(pager);
  // A width of exactly 300 changes nothing: the pager hides below 300 and shows above it.
  if (Width() < 300) {
    if (!pager->HideState()) pager->SetHideState(true);
    if (watch.Freed()) return;
    if (FIsAeroVista && GetGlobalTabGlass() && GetGlobalWin7ScenicRibbon()) GlassFrame()->SetTop(ScaledCaptionHeight + 1);
  } else if (Width() > 300) {
    if (pager->HideState()) pager->SetHideState(false);
    if (watch.Freed()) return;
    // For example, a tab extra of 20 and a caption height of 30 give a glass top of 53. Without
    // glass tabs the extra is -1, giving caption + 2.
    if (FIsAeroVista) GlassFrame()->SetTop(GetTabGlassExtra() + ScaledCaptionHeight + 3);
  }
}

void TAdvToolBarForm::MinMaxInfo(TMessage& Message) {
  TForm::Dispatch(Message);
  if (!FSubClassAsRibbon || FIsAeroVista || FDestroying || IsDestroying() || IsDesigning() || !HandleAllocated())
    return;
  MINMAXINFO* mmi = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!mmi) return;
  HMONITOR monitor = MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{sizeof(info)};
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
  bool vista = IsVistaOrLater();
  // Before Vista the maximized size is 6 pixels larger, placed 3 pixels up and left, so the frame
  // lies outside the work area.
  int b = vista ? 0 : 6;
  const RECT& r = info.rcWork;
  int w = r.right - r.left, h = r.bottom - r.top;
  bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  bool maximized = WindowState() == TWindowState::wsMaximized;
  // On a secondary monitor where the system's maximum is smaller than the work area, the work area
  // is recorded for SizeChanged to trim to later, and the system values are left as they are.
  if (maximized && !primary && (mmi->ptMaxSize.x < w + b || mmi->ptMaxSize.y < h + b)) {
    FMaxX = w;
    FMaxY = h;
    return;
  }
  // On a secondary monitor with a scaled desktop, a process that is not per-monitor aware keeps
  // the system's values.
  if (vista && !primary && maximized && ScreenLogPixelsX > 96 && !IsWin81PerMonitorAware()) return;
  // Positions are relative to the monitor's origin: a work area starting at the monitor's left
  // edge gives 0, or -3 before Vista.
  mmi->ptMaxPosition.x = r.left - info.rcMonitor.left - (vista ? 0 : 3);
  mmi->ptMaxPosition.y = r.top - info.rcMonitor.top - (vista ? 0 : 3);
  mmi->ptMaxSize.x = !vista && maximized && !primary ? w : w + b;
  mmi->ptMaxSize.y = h + b;
  if (maximized && !IsMaximizedGlass()) {
    if (BorderStyle() == TFormBorderStyle::bsNone) mmi->ptMaxSize.y -= 1;
    if (IsTaskBarAutoHide()) {
      // With an auto-hiding task bar, the height is 4 pixels less, and that height is recorded in
      // FMaxY.
      mmi->ptMaxSize.y -= 4;
      FMaxY = mmi->ptMaxSize.y;
    }
  }
}

void TAdvToolBarForm::HitTest(TMessage& Message) {
  TForm::Dispatch(Message);
  // A sizeable form, the designer, and maximized or minimized states keep the system's hit test.
  if (!FSubClassAsRibbon || BorderStyle() == TFormBorderStyle::bsSizeable || IsDesigning() ||
      WindowState() != TWindowState::wsNormal)
    return;
  TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  const int x = p.x, y = p.y, w = Width(), h = Height();
  const bool vista = IsVistaOrLater();
  const int border = 0;  // the form has no frame of its own here
  LRESULT hit = Message.Result;
  // Later tests override earlier ones, so the 20-pixel corner squares win over the edge bands. On
  // Vista with an 800x600 form, (795,300) gives HTRIGHT and (795,590) gives HTBOTTOMRIGHT.
  if (y < 3) hit = HTTOP;
  if (x < 3) hit = HTLEFT;
  if (vista ? x > w - 12 : x > w - border - 13) hit = HTRIGHT;
  if (vista ? y > h - 12 : y > h - border - 13) hit = HTBOTTOM;
  if (x > w - 20 && y > h - 20) hit = HTBOTTOMRIGHT;
  if (x < 20 && y < 20) hit = HTTOPLEFT;
  if (x > w - 20 && y < 20) hit = HTTOPRIGHT;
  if (x < 20 && y > h - 20) hit = HTBOTTOMLEFT;
  Message.Result = hit;
}

void TAdvToolBarForm::NCLButtonDown(TMessage& Message) {
  if (FIsWin7 && WindowState() == TWindowState::wsMaximized && BorderIcons().Contains(TBorderIcon::biSystemMenu) &&
      Message.WParam == HTCAPTION) {
    // A maximized form is dragged off its place by its caption.
    ReleaseCapture();
    Perform(WM_SYSCOMMAND, 0xF012, 0);
    return;
  }
  TForm::Dispatch(Message);
}

void TAdvToolBarForm::WindowPosChanging(TMessage& Message) {
  TForm::Dispatch(Message);
  WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
  if (!pos || !(pos->flags & 0x8000) || IsDesigning() || !HandleAllocated()) return;
  bool vista = IsVistaOrLater();
  TWindowState state = WindowState();
  // A position change on a form that is not maximized before Vista clears the recorded sizes, so a
  // later maximize is not trimmed with old values.
  if (!FIsAeroVista && state != TWindowState::wsMaximized && !vista && !IsMaximizedGlass()) {
    FMaxX = FMaxY = 0;
    return;
  }
  if (FIsAeroVista && state == TWindowState::wsMaximized && vista && IsMaximizedGlass()) {
    // The message is posted, not sent, so the caption click comes after this position change has
    // finished.
    PostMessageW(Handle(), WM_TBFUPDATECONTEXTMENU, 0, 0);
    return;
  }
  if (FIsAeroVista && state == TWindowState::wsNormal && vista && !IsMaximizedGlass()) {
    // On a restored glass form, Restore is greyed and Size and Move are enabled. Minimize and
    // Maximize are enabled only when their border icons are shown.
    HMENU menu = GetSystemMenu(Handle(), FALSE);
    if (!menu) return;
    auto enable = [menu](UINT Item, bool On) { EnableMenuItem(menu, Item, MF_BYCOMMAND | (On ? MF_ENABLED : MF_GRAYED)); };
    enable(SC_RESTORE, false);
    enable(SC_SIZE, true);
    enable(SC_MOVE, true);
    if (BorderIcons().Contains(TBorderIcon::biMinimize)) enable(SC_MINIMIZE, true);
    if (BorderIcons().Contains(TBorderIcon::biMaximize)) enable(SC_MAXIMIZE, true);
  }
}

void TAdvToolBarForm::TrackUserMove(const TMessage& Message) {
  switch (Message.Msg) {
    case WM_ENTERSIZEMOVE:
      FInMoveLoop = true;
      FMovedInLoop = false;
      break;
    case WM_MOVING:
      if (FInMoveLoop) FMovedInLoop = true;
      break;
    case WM_EXITSIZEMOVE: {
      // WM_MOVING must arrive inside the loop, so a loop that only resizes, or a click without
      // movement, does not count as moved.
      bool moved = FInMoveLoop && FMovedInLoop;
      FInMoveLoop = FMovedInLoop = false;
      // Only the user's own drag to the top maximizes: a form restored or
      // placed there by a program stays as it is.
      if (!moved || !HandleAllocated() || WindowState() != TWindowState::wsNormal) break;
      RECT area = WindowWorkArea(Handle());
      // With a work-area top of 0, a Top of 12 maximizes and a Top of 25 does not. A form dragged
      // above the work area (a negative difference) also maximizes.
      if (Top() - area.top < 20) SetWindowState(TWindowState::wsMaximized);
      break;
    }
    default:
      break;
  }
}

void TAdvToolBarForm::AdjustClientRect(TRect& Rect) {
  // A plain form keeps the client rectangle TForm computed.
  if (!FSubClassAsRibbon) return;
  bool maximized = WindowState() == TWindowState::wsMaximized;
  bool vista = IsVistaOrLater();
  if (FItones) {
    Rect.left += 2;
    Rect.right -= 2;
    // The tones look leaves a 2-pixel border, and 16 pixels at the bottom when the size grip is
    // drawn.
    Rect.bottom -= FSizeGrip ? 16 : 2;
  } else if (vista && FIsAeroVista) {
    Rect.left += 1;
    Rect.right -= 1;
    // A maximized glass form whose glass is not treated as maximized starts its client area 6
    // pixels lower.
    if (maximized && !IsMaximizedGlass()) Rect.top += 6;
  } else if (vista && !IsSingleBorderActive()) {
    // The pager covers the whole width.
  } else if (vista && FThickBorder && !maximized) {
    // The thick border scales with DPI: a factor of 1.25 gives Round(3.75) = 4 pixels per side.
    Rect.Inflate(-static_cast<int>(Round(3.0L * DPIFactor)), -static_cast<int>(Round(3.0L * DPIFactor)));
  } else if (!vista && !maximized) {
    // Before Vista, a form that is not maximized keeps 5 pixels on every side for the frame it
    // draws itself.
    Rect.Inflate(-5, -5);
  } else {
    Rect.Inflate(-1, -1);
  }
  ProgramDoor({this});
}
