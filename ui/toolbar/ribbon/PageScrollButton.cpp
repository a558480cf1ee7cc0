/*
 * Makes a windowed scroll button that shows a left or right arrow, follows the pointer and can
 * repeat its click while held. Dispatch keeps FMouseEnter from the enter and leave notices after
 * the base has handled them, and MouseDown and MouseUp keep FMouseDown and fire Click on release.
 * With FRepeatClick, a press starts FRepeatTimer, made on first use, whose ticks click again until
 * the release disables it. Paint runs PaintFace in the button's own frame. PaintFace paints the
 * parent behind a transparent, unhovered button, then the glow face and the arrow, and finally
 * copies the parent's pixels into the outer corners.
 */
#include "ui/toolbar/ribbon/PageScrollButton.h"

#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/SmallGlowButtons.h"
#include "ui/runtime/ToolBarRuntime.h"

TAdvPageScrollButton::TAdvPageScrollButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetSmallGlowButtonDefaults(this);
  FAppearance = new TGlowButtonAppearance();
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
}

void TAdvPageScrollButton::SetScrollArrow(TScrollArrow Value) {
  FScrollArrow = Value;
  Invalidate();
}

void TAdvPageScrollButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TAdvPageScrollButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      // The base handles the notice before the hover state changes, and a disabled button does not
      // repaint for hover.
      TCustomControl::Dispatch(Message);
      if (IsDesigning() || FMouseEnter) return;
      FMouseEnter = true;
      if (Enabled()) Invalidate();
      return;
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      if (IsDesigning() || !FMouseEnter) return;
      FMouseEnter = false;
      if (Enabled()) Invalidate();
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

void TAdvPageScrollButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || !Enabled() || IsDesigning()) return;
  // The timer is made once and kept. Each press resets its handler and sets the first wait to
  // FInitRepeatPause.
  if (FRepeatClick) {
    if (!FRepeatTimer) FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetOnTimer([this](TObject* Sender) { RepeatTimerTick(Sender); });
    FRepeatTimer->SetInterval(static_cast<unsigned>(FInitRepeatPause));
    FRepeatTimer->SetEnabled(true);
  }
  FMouseDown = true;
  if (Enabled()) Invalidate();
  ProgramDoor({this});
}

void TAdvPageScrollButton::RepeatTimerTick(TObject*) {
  // The repeated click is the button's own handling: a click that frees
  // the button (or its pager) ends there.
  InDispatchFrame(this, [&] {
    // The interval changes before the checks, so every tick after the first waits FRepeatPause,
    // even one that does not click.
    FRepeatTimer->SetInterval(static_cast<unsigned>(FRepeatPause));
    // A tick fires no click once the press has ended or the mouse capture has gone elsewhere.
    if (!FMouseDown || !MouseCapture()) return;
    // A click that raises stops the repeating while the button lives, also
    // when what it raises ends another control's frame.
    bool clicked = false;
    // stop runs when the frame ends while the button still lives. If Click left by raising,
    // clicked is still false and the timer is disabled; after a normal return the timer keeps
    // ticking.
    TRestoreWhileAlive stop(this, [&] {
      if (!clicked) FRepeatTimer->SetEnabled(false);
    });
    Click();
    clicked = true;
  });
  dispatch_frames::Resume();
}

void TAdvPageScrollButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (IsDesigning()) return;
  Invalidate();
  FMouseDown = false;
  // Any release over an enabled button clicks, also after repeated clicks, and the repeat timer is
  // stopped only after that click.
  if (Enabled()) Click();
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  ProgramDoor({this});
}

void TAdvPageScrollButton::PaintParentPart(HDC DC, const TRect& Clip) {
  // The DC state is saved and restored so the parent's painting stays inside Clip and the button's
  // DC keeps its own clip afterwards.
  int saved = SaveDC(DC);
  IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
  GlowButton::PaintParentBackground(this, DC);
  RestoreDC(DC, saved);
}

void TAdvPageScrollButton::Paint() {
  // The parent's part, painted in, may run handlers that free the button:
  // it paints as its own frame.
  const bool lives = InOwnFrame(this, [&] { PaintFace(); });
  // When the frame reports the button gone, nothing of it is touched any more.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvPageScrollButton::PaintFace() {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  TRect r = ClientRect();
  // Hovering makes the face opaque: the parent's part shows only on a transparent button the
  // pointer is not over.
  bool seeThrough = FTransparent && !FMouseEnter;
  if (seeThrough) PaintParentPart(dc, r);

  TGlowStateColors c = GlowStateColors(FAppearance, Enabled(), FMouseDown, FMouseEnter);
  TColor border = c.Border;
  if (FButtonPosition != TButtonPosition::bpStandalone && FMouseDown) border = FAppearance->BorderColor();

  bool glass = GetGlobalTabGlass();
  // On tab glass the face is always drawn as standalone, whatever FButtonPosition holds.
  DrawGlowButtonFace(canvas, r, c.Color, c.ColorTo, c.Mirror, c.MirrorTo, border, c.Gradient, c.GradientMirror, false,
                     seeThrough && !FMouseDown, FMouseEnter, glass ? TButtonPosition::bpStandalone : FButtonPosition,
                     true, !glass);

  // The arrow: a solid triangle 2c - 1 pixels high.
  if (FScrollArrow == TScrollArrow::saLeft || FScrollArrow == TScrollArrow::saRight) {
    canvas->Pen()->SetColor(BlendColor(clBlack, border, 50));
    canvas->Pen()->SetWidth(1);
    // c is 3 at 96 DPI and 6 at 192, and d = c / 2 centres the triangle's c columns on cx.
    int c = static_cast<int>(Round(3.0L * DPIPixelsPerInch / 96.0L));
    int d = c / 2, cx = Width() / 2, y0 = Height() / 2 - c + 1;
    for (int i = 0; i < c; ++i) {
      // With c = 3 and d = 1, a left arrow puts 5, 3 and 1 pixels at cx + 1, cx and cx - 1, tip
      // left, and a right arrow mirrors this to cx - 1, cx and cx + 1. Each column runs from y0 +
      // i up to, but not including, y0 + 2c - i - 1, centred on Height() / 2.
      int x = FScrollArrow == TScrollArrow::saLeft ? cx + d - i : cx + i - d;
      canvas->MoveTo(x, y0 + i);
      canvas->LineTo(x, y0 + 2 * c - i - 1);
    }
  }

  // The outer corners show the parent again.
  if (!FParent || seeThrough || FButtonPosition == TButtonPosition::bpMiddle) return;
  int w = r.Width(), h = r.Height();
  // A bpRight button's left side meets its neighbour, and likewise bpLeft's right side, so only
  // the other side's corners are copied.
  bool left = FButtonPosition != TButtonPosition::bpRight, right = FButtonPosition != TButtonPosition::bpLeft;
  // The parent's background is painted into a bitmap the size of the button, and single corner
  // pixels are copied from it onto the face.
  TBitmap under(w, h);
  GlowButton::PaintParentBackground(this, under.Canvas()->Handle());
  HDC src = under.Canvas()->Handle();
  auto copy = [dc, src](int X, int Y) { BitBlt(dc, X, Y, 1, 1, src, X, Y, SRCCOPY); };
  if (left) {
    copy(0, 0);
    copy(0, h - 1);
  }
  if (right) {
    copy(w - 1, 0);
    copy(w - 1, h - 1);
  }
}
