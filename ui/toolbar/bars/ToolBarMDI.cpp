// The minimize, restore and close buttons a full-size menu-bar toolbar
// shows for the maximized child of an MDI form (AutoMDIButtons). The toolbar
// replaces its form window's procedure to repaint when the form moves; each
// form window keeps its own replacement, tied to the toolbar that made it,
// and a toolbar puts its form's procedure back when the value goes off and
// when it is freed.
#include <map>

#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/ToolBarPaint.h"

namespace {

struct TMDIHook {
  TAdvCustomToolBar* ToolBar;
};
// The form windows whose procedure a toolbar replaced; the old procedure
// sits in the window's GWLP_USERDATA.
std::map<HWND, TMDIHook>& MDIHooks() {
  // Function-local static built on first use: one map shared by every toolbar, so a form window is
  // found from MDIFormWndProc, which knows only the window handle.
  static std::map<HWND, TMDIHook> hooks;
  return hooks;
}

LRESULT CALLBACK MDIFormWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TDispatchBoundary boundary;  // called by the platform: no control's code ends here
  // Read before the WM_NCDESTROY branch clears GWLP_USERDATA, because the forwarding call at the
  // end still needs it.
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  auto it = MDIHooks().find(Wnd);
  // Each move or resize of the form repaints the owning toolbar, so the MDI buttons follow the new
  // size.
  if (Msg == WM_WINDOWPOSCHANGED && it != MDIHooks().end()) it->second.ToolBar->Invalidate();
  if (Msg == WM_NCDESTROY && it != MDIHooks().end()) {
    // The window goes before its toolbar let go: put the old one back.
    TAdvCustomToolBar* t = it->second.ToolBar;
    // The entry goes before the procedure is put back, so ToolBarHoldingMDIForm no longer names
    // this toolbar once the window is gone.
    MDIHooks().erase(it);
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    // ForgetMDIForm clears FMDIFormHooked, so a later UnhookMDIForm returns at its first check and
    // never touches the dead window.
    t->ForgetMDIForm();
  }
  // Every message, WM_NCDESTROY included, still reaches the form's old procedure; DefWindowProcW
  // stands in only when none was stored.
  return old ? CallWindowProcW(old, Wnd, Msg, WParam, LParam) : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// clNone means no colour; DrawMDIButton uses this to choose between a gradient, a solid fill and
// no background.
bool IsSet(TColor C) { return C != clNone; }

}  // namespace

TAdvCustomToolBar* ToolBarHoldingMDIForm(HWND Form) {
  auto it = MDIHooks().find(Form);
  return it == MDIHooks().end() ? nullptr : it->second.ToolBar;
}

bool IsMDIFormHooked(HWND Form) {
  // Checks the window's current procedure, not the map, so it is true whichever toolbar made the
  // replacement; a null handle gives false.
  return Form && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Form, GWLP_WNDPROC)) == &MDIFormWndProc;
}

void TAdvCustomToolBar::SetAutoMDIButtons(bool Value) {
  if (Value == FAutoMDIButtons) return;
  // Not on a pager (of a class derived from the ribbon's too).
  if (Value && dynamic_cast<IToolBarPager*>(FParent)) return;
  FAutoMDIButtons = Value;
  // While designing or loading only the field changes; the form's window is not touched.
  if (IsDesigning() || IsLoading()) return;
  TCustomForm* form = FindHostForm();
  // Hooking needs all four; if any is missing the code falls through and the value is forced back
  // to false.
  if (Value && FFullSize && FMenu && form) {
    HWND h = form->Handle();
    // A form that already carries MDIFormWndProc is not hooked again, which would store
    // MDIFormWndProc as its own old procedure.
    if (!IsMDIFormHooked(h)) {
      FMDIChildForm = nullptr;
      // SetWindowLongPtrW returns the previous procedure, which is kept in GWLP_USERDATA for
      // MDIFormWndProc and UnhookMDIForm to call and restore.
      LONG_PTR old = SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIFormWndProc));
      SetWindowLongPtrW(h, GWLP_USERDATA, old);
      MDIHooks()[h] = {this};
      FMDIForm = h;
    }
    FMDIFormHooked = true;
    return;
  }
  // Reached when turning off or when the conditions above fail.
  FAutoMDIButtons = false;
  UnhookMDIForm();
}

void TAdvCustomToolBar::UnhookMDIForm() {
  // A second call, or one after ForgetMDIForm, does nothing.
  if (!FMDIFormHooked) return;
  FMDIFormHooked = false;
  FMDIChildForm = nullptr;
  HWND h = FMDIForm;
  FMDIForm = nullptr;
  // Only the replacement this toolbar made is taken off; another form's
  // stays with its own toolbar.
  auto it = MDIHooks().find(h);
  // If the entry is gone or belongs to another toolbar, only this toolbar's fields are cleared.
  if (it == MDIHooks().end() || it->second.ToolBar != this) return;
  MDIHooks().erase(it);
  if (IsWindow(h)) {
    // Removes any window region from the form before its old procedure returns.
    SetWindowRgn(h, nullptr, TRUE);
    if (LONG_PTR old = GetWindowLongPtrW(h, GWLP_USERDATA)) {
      SetWindowLongPtrW(h, GWLP_WNDPROC, old);
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    }
  }
  // No repaint while the toolbar is being destroyed.
  if (!IsDestroying()) Invalidate();
}

void TAdvCustomToolBar::ForgetMDIForm() {
  FMDIFormHooked = false;
  FMDIForm = nullptr;
  FMDIChildForm = nullptr;
}

// ---------------------------------------------------------------------------
// Geometry

TCustomForm* TAdvCustomToolBar::ActiveMDIChildForm() {
  TCustomForm* host = FindHostForm();
  // An active child exists only when the host form is an MDI parent; otherwise nullptr, which
  // hides all three buttons.
  return host && host->FormStyle() == TFormStyle::fsMDIForm ? host->ActiveMDIChild() : nullptr;
}

TRect TAdvCustomToolBar::GetMDICloseRect() {
  TCustomForm* child = ActiveMDIChildForm();
  // No child, or a child without a system menu, gives an empty close rect; StepBefore then makes
  // the max and min rects empty too.
  if (!child || !child->BorderIcons().Contains(TBorderIcon::biSystemMenu)) return TRect();
  // The option indicator's width is kept clear only when the bar is not full size.
  int reduce = FShowOptionIndicator && !FFullSize ? FPopupIndicatorWidth : 0;
  if (IsHorizontalBar()) {
    // Horizontal example: FWidth 300, FHeight 24, reduce 0 gives x 279 and y max(2,3) = 3, so the
    // rect is (279,3,297,21).
    int x = FWidth - 21 - reduce, y = std::max(2, (FHeight - 18) / 2);
    return TRect(x, y, x + 18, y + 18);
  }
  // Vertical example: FHeight 200, FWidth 24 gives y 179 and x 3, so the rect is (3,179,21,197).
  int y = FHeight - 21 - reduce, x = std::max(2, (FWidth - 18) / 2);
  return TRect(x, y, x + 18, y + 18);
}

namespace {
// Returns an 18-pixel button ending one pixel before R: close (279,3,297,21) gives max
// (260,3,278,21), then min (241,3,259,21).
TRect StepBefore(const TRect& R, bool Horizontal) {
  if (R.IsEmpty()) return TRect();
  if (Horizontal) return TRect(R.left - 19, R.top, R.left - 1, R.bottom);
  return TRect(R.left, R.top - 19, R.right, R.top - 1);
}
}  // namespace

TRect TAdvCustomToolBar::GetMDIMaxRect() {
  // A floating bar shows no max or min rect, while the close rect is still computed.
  if (FToolBarState == TToolBarState::tsFloating) return TRect();
  return StepBefore(GetMDICloseRect(), IsHorizontalBar());
}

TRect TAdvCustomToolBar::GetMDIMinRect() {
  if (FToolBarState == TToolBarState::tsFloating) return TRect();
  return StepBefore(GetMDIMaxRect(), IsHorizontalBar());
}

bool TAdvCustomToolBar::PtInMDICloseButton(TPoint P) { return GetMDICloseRect().Contains(P); }
bool TAdvCustomToolBar::PtInMDIMaxButton(TPoint P) { return GetMDIMaxRect().Contains(P); }
bool TAdvCustomToolBar::PtInMDIMinButton(TPoint P) { return GetMDIMinRect().Contains(P); }

// ---------------------------------------------------------------------------
// Painting

void TAdvCustomToolBar::DrawMDIButton(const TRect& R, bool Hot, bool Down, int Glyph, bool Grey) {
  TCanvas* c = Canvas();
  AdvToolBar::TButtonAppearance* a = FCurrentToolBarStyler->ButtonAppearance();
  TColor from = clNone, to = clNone, border = clNone;
  AdvToolBar::TGradientDirection dir = AdvToolBar::TGradientDirection::gdVertical;
  // A pressed state wins over hot; in neither state all three colours stay clNone and no
  // background or border is drawn.
  if (Down) {
    from = a->ColorDown();
    to = a->ColorDownTo();
    border = a->BorderDownColor();
    dir = a->GradientDirectionDown();
  } else if (Hot) {
    from = a->ColorHot();
    to = a->ColorHotTo();
    border = a->BorderHotColor();
    dir = a->GradientDirectionHot();
  }
  if (IsSet(from) && IsSet(to)) {
    DrawGradient(c, from, to, 40, R, dir == AdvToolBar::TGradientDirection::gdHorizontal);
  } else if (IsSet(from) || IsSet(to)) {
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(IsSet(from) ? from : to);
    c->FillRect(R);
  }
  if (IsSet(border)) {
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->Pen()->SetColor(border);
    c->Rectangle(R);
  }
  // Grey ink marks the max or min button whose border icon the child lacks.
  TColor ink = Grey ? static_cast<TColor>(0x808080) : clBlack;
  c->Pen()->SetColor(ink);
  c->Pen()->SetWidth(1);
  // The glyph sits in an 8x8 box centred in R: for an 18-pixel button, gx is R.left + 5.
  int gx = R.left + (R.Width() - 8) / 2, gy = R.top + (R.Height() - 8) / 2;
  switch (Glyph) {
    case 0:  // close: two diagonals, two pixels thick
      for (int d = 0; d < 2; ++d) {
        c->MoveTo(gx + d, gy);
        c->LineTo(gx + 8, gy + 8 - d);
        c->MoveTo(gx + 7 - d, gy);
        c->LineTo(gx - 1, gy + 8 - d);
      }
      break;
    case 1:  // restore: two overlapping window outlines with thick tops
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      c->Rectangle(gx + 2, gy, gx + 8, gy + 5);
      c->MoveTo(gx + 2, gy + 1);
      c->LineTo(gx + 8, gy + 1);
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      // The front window is filled with the state colour, or the styler's colour, so it hides the
      // back outline where they overlap.
      c->Brush()->SetColor(IsSet(from) ? from : FCurrentToolBarStyler->Color()->Color());
      c->Rectangle(gx, gy + 3, gx + 6, gy + 8);
      c->MoveTo(gx, gy + 4);
      c->LineTo(gx + 6, gy + 4);
      break;
    default:  // minimize: a bar 6 long and 2 thick
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      c->Brush()->SetColor(ink);
      // On a horizontal bar the bar glyph lies flat near the bottom; on a vertical one it stands 2
      // wide and 6 tall at R.left + 5.
      if (IsHorizontalBar())
        c->FillRect(TRect(R.left + (R.Width() - 6) / 2, R.bottom - 6, R.left + (R.Width() - 6) / 2 + 6, R.bottom - 4));
      else
        c->FillRect(TRect(R.left + 5, R.top + (R.Height() - 6) / 2, R.left + 7, R.top + (R.Height() - 6) / 2 + 6));
      break;
  }
}

void TAdvCustomToolBar::DrawMDIButtons() {
  // Refreshed on each paint; MDIButtonsMessage uses this cached child.
  FMDIChildForm = ActiveMDIChildForm();
  TCustomForm* child = FMDIChildForm;
  if (!FAutoMDIButtons || !child || child->WindowState() != TWindowState::wsMaximized ||
      FToolBarState == TToolBarState::tsFloating) {
    // With FMDIButtonsVisible false, MDIButtonsMessage ignores all mouse input.
    FMDIButtonsVisible = false;
    return;
  }
  FMDIButtonsVisible = true;
  TBorderIcons icons = child->BorderIcons();
  DrawMDIButton(GetMDICloseRect(), FMDIHotCloseBtn, FMDIDownCloseBtn, 0, false);
  // The glyph index is 1 (restore) because the child is maximized; max and min are greyed when the
  // child lacks the matching border icon.
  DrawMDIButton(GetMDIMaxRect(), FMDIHotMaxBtn, FMDIDownMaxBtn, 1, !icons.Contains(TBorderIcon::biMaximize));
  DrawMDIButton(GetMDIMinRect(), FMDIHotMinBtn, FMDIDownMinBtn, 2, !icons.Contains(TBorderIcon::biMinimize));
}

// ---------------------------------------------------------------------------
// Mouse and actions

void TAdvCustomToolBar::MDIButtonsMouseLeave() {
  // Nothing hot or pressed: returns without invalidating the three rects.
  if (!FMDIHotCloseBtn && !FMDIDownCloseBtn && !FMDIHotMaxBtn && !FMDIDownMaxBtn && !FMDIHotMinBtn &&
      !FMDIDownMinBtn)
    return;
  FMDIHotCloseBtn = FMDIDownCloseBtn = FMDIHotMaxBtn = FMDIDownMaxBtn = FMDIHotMinBtn = FMDIDownMinBtn = false;
  InvalidateToolBarRect(GetMDICloseRect());
  InvalidateToolBarRect(GetMDIMaxRect());
  InvalidateToolBarRect(GetMDIMinRect());
}

bool TAdvCustomToolBar::MDIButtonsMessage(TMessage& Message) {
  if (!FMDIButtonsVisible) return false;
  // The short casts keep coordinates left of or above the client area negative.
  TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
  TCustomForm* child = FMDIChildForm;
  TBorderIcons icons = child ? child->BorderIcons() : TBorderIcons{};
  // A max or min press needs either icon; RestoreMDIChild and MinimizeMDIChild each check their
  // own icon before acting.
  bool sizing = icons.Contains(TBorderIcon::biMaximize) || icons.Contains(TBorderIcon::biMinimize);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      if (PtInMDICloseButton(p))
        FMDIDownCloseBtn = true;
      else if (sizing && PtInMDIMaxButton(p))
        FMDIDownMaxBtn = true;
      else if (sizing && PtInMDIMinButton(p))
        FMDIDownMinBtn = true;
      else
        return false;
      Invalidate();
      return true;
    case WM_MOUSEMOVE: {
      bool c = PtInMDICloseButton(p), x = PtInMDIMaxButton(p), n = PtInMDIMinButton(p);
      if (c != FMDIHotCloseBtn || x != FMDIHotMaxBtn || n != FMDIHotMinBtn) {
        FMDIHotCloseBtn = c;
        FMDIHotMaxBtn = x;
        FMDIHotMinBtn = n;
        Invalidate();
      }
      // Returns false so the toolbar's own mouse-move handling still runs.
      return false;
    }
    case WM_LBUTTONUP: {
      bool close = FMDIDownCloseBtn && PtInMDICloseButton(p);
      bool restore = FMDIDownMaxBtn, minimize = FMDIDownMinBtn;
      bool any = FMDIDownCloseBtn || restore || minimize;
      FMDIDownCloseBtn = FMDIDownMaxBtn = FMDIDownMinBtn = false;
      // A release with no earlier press on these buttons passes through.
      if (!any) return false;
      Invalidate();
      // A pressed close button acts only when released on it, restore and
      // minimize wherever the release happens.
      if (close) CloseMDIChild();
      if (restore) RestoreMDIChild();
      if (minimize) MinimizeMDIChild();
      return true;
    }
    default:
      return false;
  }
}

bool TAdvCustomToolBar::MDIButtonsAct() {
  // Re-checked at the moment of acting, because the active child or its state may have changed
  // since the last paint.
  TCustomForm* child = ActiveMDIChildForm();
  return FAutoMDIButtons && child && child->WindowState() == TWindowState::wsMaximized && FMDIButtonsVisible &&
         FToolBarState != TToolBarState::tsFloating;
}

void TAdvCustomToolBar::CloseMDIChild() {
  if (MDIButtonsAct()) ActiveMDIChildForm()->Close();
}

void TAdvCustomToolBar::RestoreMDIChild() {
  if (!MDIButtonsAct()) return;
  TCustomForm* child = ActiveMDIChildForm();
  // Only a child with a maximize icon is set back to normal; MinimizeMDIChild applies the same
  // check with the minimize icon.
  if (child->BorderIcons().Contains(TBorderIcon::biMaximize)) child->SetWindowState(TWindowState::wsNormal);
}

void TAdvCustomToolBar::MinimizeMDIChild() {
  if (!MDIButtonsAct()) return;
  TCustomForm* child = ActiveMDIChildForm();
  if (child->BorderIcons().Contains(TBorderIcon::biMinimize)) child->SetWindowState(TWindowState::wsMinimized);
}
