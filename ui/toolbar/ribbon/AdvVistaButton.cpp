/*
 * Makes a windowless glow button whose state follows the pointer. Dispatch turns the enter and
 * leave notices into MouseEntered and MouseLeft, which keep FMouseEnter, and MouseDown and MouseUp
 * keep FMouseDown and fire Click on release. Each state change invalidates. Paint then reads
 * FMouseEnter, FMouseDown, FDown and Enabled to pick the face colours, and draws the glyph chosen
 * by FScrollArrow and FArrowStyle. The double arrow and the customize glyph have their own
 * methods, and the double arrow is filled through FillRightTriangle when IsOnGlass holds.
 */
#include "ui/toolbar/ribbon/AdvVistaButton.h"

#include <memory>

#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/SmallGlowButtons.h"
#include "ui/toolbar/bars/ToolBarHosts.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {
// A right-pointing solid triangle: its base the column x = Base from Y - E
// to Y + E, its tip at (Tip, Y).
void FillRightTriangle(TGPGraphics* Graphics, TGPBrush* Brush, float Base, float Tip, float Y, float E) {
  TGPGraphicsPath path;
  path.AddLine(Base, Y - E + 1, Base, Y + E - 1);
  path.AddLine(Base, Y + E, Tip, Y);
  path.AddLine(Tip, Y, Base, Y - E);
  path.CloseFigure();
  Graphics->FillPath(Brush, &path);
}
}  // namespace

TAdvVistaButton::TAdvVistaButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetSmallGlowButtonDefaults(this);
  FAppearance = new TGlowButtonAppearance();
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
}

void TAdvVistaButton::SetScrollArrow(TScrollArrow Value) {
  FScrollArrow = Value;
  Invalidate();
}

void TAdvVistaButton::SetArrowStyle(TArrowStyle Value) {
  if (FArrowStyle == Value) return;
  FArrowStyle = Value;
  Invalidate();
}

void TAdvVistaButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  Invalidate();
}

bool TAdvVistaButton::IsOnGlass() {
  // A quick access toolbar parent decides on its own. Any other parent falls back to the global
  // settings, which give glass only when tab glass and the scenic ribbon look are both on.
  if (auto* qat = dynamic_cast<IQuickAccessToolBar*>(Parent())) return qat->QATGlass();
  return GetGlobalTabGlass() && GetGlobalWin7ScenicRibbon();
}

// ---------------------------------------------------------------------------
// Mouse

void TAdvVistaButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The base would only fire OnMouseEnter and OnMouseLeave; they fire here
    // once the button's state follows the pointer.
    case CM_MOUSEENTER:
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      MouseLeft();
      return;
    case WM_ERASEBKGND:
      // A non-zero result tells Windows the background is already erased, so nothing is cleared
      // before Paint draws the face.
      Message.Result = 1;
      return;
    default:
      TGraphicControl::Dispatch(Message);
  }
}

void TAdvVistaButton::MouseEntered() {
  // FMouseEnter keeps a repeated enter notice from firing OnMouseEnter twice, and in the designer
  // hover is never tracked.
  if (IsDesigning() || FMouseEnter) return;
  FMouseEnter = true;
  // Only an enabled button that is not held Down repaints on a hover change.
  if (Enabled() && !FDown) Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvVistaButton::MouseLeft() {
  if (IsDesigning() || !FMouseEnter) return;
  FMouseEnter = false;
  if (Enabled() && !FDown) Invalidate();
  // The parent is looked up before OnMouseLeave runs. After the handler, a quick access toolbar on
  // glass also has its reference button invalidated.
  auto* qat = dynamic_cast<IQuickAccessToolBar*>(Parent());
  if (OnMouseLeave) OnMouseLeave(this);
  if (qat && qat->QATGlass()) qat->QATInvalidateRefButton();
}

void TAdvVistaButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // The base's MouseDown runs for every press, but only a left press on an enabled button outside
  // the designer marks the button pressed.
  if (Button != TMouseButton::mbLeft || !Enabled() || IsDesigning()) return;
  FMouseDown = true;
  Invalidate();
  ProgramDoor({this});
}

void TAdvVistaButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (IsDesigning()) return;
  // Any release outside the designer repaints and clears the press, and a release over an enabled
  // button clicks whichever mouse button it was.
  Invalidate();
  FMouseDown = false;
  if (Enabled()) Click();
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Painting

void TAdvVistaButton::Paint() {
  TCanvas* canvas = Canvas();
  // Down held by the user and a press in progress both count as pressed when the colours are
  // picked.
  bool pressed = FMouseDown || FDown;
  TGlowStateColors c = GlowStateColors(FAppearance, Enabled(), pressed, FMouseEnter);
  // A button placed in a group (not standalone) takes the appearance's plain border while the
  // mouse is down, instead of the state's border.
  if (FButtonPosition != TButtonPosition::bpStandalone && FMouseDown) c.Border = FAppearance->BorderColor();
  // An idle button shows only its glyph.
  if (!Enabled() || pressed || FMouseEnter)
    DrawGlowButtonFace(canvas, ClientRect(), c.Color, c.ColorTo, c.Mirror, c.MirrorTo, c.Border, c.Gradient,
                       c.GradientMirror, false, FTransparent && !FMouseEnter && !FMouseDown, FMouseEnter,
                       FButtonPosition, true, true);

  // The glyph colour is a blend of black and the state's border at 50, so it changes with the face
  // state.
  TColor glyph = BlendColor(clBlack, c.Border, 50);
  canvas->Pen()->SetStyle(TPenStyle::psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(glyph);
  int cx = Width() / 2, cy = Height() / 2;
  auto column = [canvas](int X, int Y1, int Y2) {
    canvas->MoveTo(X, Y1);
    canvas->LineTo(X, Y2);
  };
  switch (FScrollArrow) {
    case TScrollArrow::saLeft:
      // Left arrow at the centre: one pixel at cx - 1, three at cx (rows cy - 1 to cy + 1, since
      // LineTo leaves out its end) and five at cx + 1 (cy - 2 to cy + 2), with the tip pointing
      // left.
      canvas->SetPixels(cx - 1, cy, glyph);
      column(cx, cy - 1, cy + 2);
      column(cx + 1, cy - 2, cy + 3);
      break;
    case TScrollArrow::saRight:
      if (FArrowStyle == TArrowStyle::asSingle) {
        // This mirrors saLeft, with five, three and then one pixel and the tip at cx + 1.
        column(cx - 1, cy - 2, cy + 3);
        column(cx, cy - 1, cy + 2);
        canvas->SetPixels(cx + 1, cy, glyph);
      } else if (FArrowStyle == TArrowStyle::asDouble) {
        PaintDoubleArrow();
      }
      break;
    case TScrollArrow::saBottom:
      PaintCustomizeGlyph();
      break;
    default:
      break;
  }
  ProgramDoor({this});
}

void TAdvVistaButton::PaintDoubleArrow() {
  TCanvas* canvas = Canvas();
  // The rectangle is shifted, but only its width and height are used afterwards. x0 and y0 are
  // client coordinates derived from those sizes alone.
  TRect r = ClientRect();
  r.left += 1;
  r.top += 6;
  long double w = r.right - r.left, h = r.bottom - r.top;
  // e is half the arrow height: 3 at 96 DPI, scaled with the screen DPI.
  int e = static_cast<int>(Round(3.0L * DPIPixelsPerInch / 96.0L));
  // With w = 21 and e = 3, x0 = Round(7 + 3) = 10. The first triangle's base is at column 7 with
  // its tip at 10, and the second starts right after, at 11, with its tip at 14.
  int x0 = static_cast<int>(Round((w - 2 * e - 1) / 2.0L + e));
  int y0 = static_cast<int>(Round((h - 2 * e + 1) / 2.0L + (2 * e - 1) / 2.0L));
  // On glass both triangles are filled through GDI+ with an opaque black brush, and the method
  // returns before the GDI line drawing.
  if (IsOnGlass()) {
    TGPGraphics graphics(canvas->Handle());
    TGPSolidBrush black(OpaqueArgb(0, 0, 0));
    FillRightTriangle(&graphics, &black, float(x0 - e), float(x0), float(y0), float(e));
    FillRightTriangle(&graphics, &black, float(x0 + 1), float(x0 + e + 1), float(y0), float(e));
    return;
  }
  canvas->Pen()->SetColor(clBlack);
  // Without glass, each column is two pixels shorter than the one before. With e = 3, columns x0 -
  // 2, x0 - 1 and x0 hold 5, 3 and 1 pixels centred on y0, and the same pattern repeats at x0 + 2
  // to x0 + 4.
  for (int i = 0; i < e; ++i) {
    canvas->MoveTo(x0 - e + 1 + i, y0 - e + 1 + i);
    canvas->LineTo(x0 - e + 1 + i, y0 + e - i);
    canvas->MoveTo(x0 + 2 + i, y0 - e + 1 + i);
    canvas->LineTo(x0 + 2 + i, y0 + e - i);
  }
}

void TAdvVistaButton::PaintCustomizeGlyph() {
  // Everything is placed from the bottom-right corner of the client rectangle, raised by four
  // rows, so the glyph sits at the right edge whatever the width.
  TRect r = ClientRect();
  r.left += 1;
  r.bottom -= 4;
  float rt = float(r.right), b = float(r.bottom);
  TGPGraphics graphics(Canvas()->Handle());
  TGPPen dark(ComposeArgb(200, 0, 0, 0), 1);
  graphics.DrawLine(&dark, rt - 10, b - 9, rt - 5, b - 9);
  TGPGraphicsPath triangle;
  triangle.AddLine(rt - 10, b - 6, rt - 4, b - 6);
  triangle.AddLine(rt - 4, b - 6, rt - 7, b - 3);
  triangle.CloseFigure();
  TGPSolidBrush black(OpaqueArgb(0, 0, 0));
  graphics.FillPath(&black, &triangle);
  // The light line and the open path under the triangle sit one row below the dark bar and the
  // triangle, giving each a light edge.
  TGPPen light(ComposeArgb(200, 255, 255, 255), 1);
  graphics.DrawLine(&light, rt - 10, b - 8, rt - 5, b - 8);
  TGPGraphicsPath under;
  under.AddLine(rt - 10, b - 5, rt - 7, b - 2);
  under.AddLine(rt - 7, b - 2, rt - 5, b - 5);
  graphics.DrawPath(&light, &under);
}
