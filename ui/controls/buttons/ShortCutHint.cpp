/*
 * Implements the key-tip window and the placement helper for it. CreateParams removes the border
 * and the drop shadow and makes the window top-most. CreateWnd resets both gradient colours to
 * clInfoBk. Resize keeps a minimum width measured from the font, and Paint draws the gradient, the
 * centred text and a grey rounded outline. ShortCutHintPosition places a tip of size w x h against
 * a control's rectangle. A start-up counter makes only the first InitHintControlUnit register the
 * ClearHintControl message.
 */
#include "ui/controls/buttons/ShortCutHint.h"

#include "ui/controls/buttons/GlowButtonHelpers.h"

TShortCutHintWindow::TShortCutHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void TShortCutHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
  Params.ExStyle |= WS_EX_TOPMOST;
  Params.WindowClass.style &= ~static_cast<UINT>(CS_DROPSHADOW);
}

void TShortCutHintWindow::CreateWnd() {
  // A new window starts the colours at clInfoBk again. The colour change
  // runs the hint's handlers: the making runs as its own frame.
  InOwnFrame(this, [&] {
    THintWindow::CreateWnd();
    // Assigned directly rather than through SetColorTo, so creation does not queue an extra
    // invalidate.
    FColorTo = clInfoBk;
    SetColor(clInfoBk);
  });
  dispatch_frames::Resume();
}

void TShortCutHintWindow::SetColorTo(TColor Value) {
  // An unchanged colour returns early and causes no repaint.
  if (FColorTo == Value) return;
  FColorTo = Value;
  Invalidate();
}

void TShortCutHintWindow::Resize() {
  const bool lives = InOwnFrame(this, [this] {
    THintWindow::Resize();
    // Measures one "O" in the hint font on the screen DC, then selects the old object back before
    // releasing the DC. For example, an "O" 9 pixels wide gives a minimum width of 17.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FFont->Handle());
    SIZE o{};
    GetTextExtentPoint32W(dc, L"O", 1, &o);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (FWidth < o.cx + 8) SetWidth(o.cx + 8);
  });
  // When InOwnFrame returns false, the method stops without touching the window again.
  if (!lives) return;
  ProgramDoor({this});
}

void TShortCutHintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Gradient from Color to FColorTo in 16 steps across the whole client rectangle.
  GlowButton::DrawStepGradient(c, Color(), FColorTo, 16, r, false);
  // A clear brush lets the text sit on the gradient without filling its cell.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->Assign(FFont);
  String text = Text();
  TRect t = r;
  c->TextRect(t, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  c->Pen()->SetColor(0x808080);
  c->RoundRect(r.left, r.top, r.right, r.bottom, 3, 3);
  ProgramDoor({this});
}

void TShortCutHintWindow::Dispatch(TMessage& Message) {
  // Answers the erase as done, because Paint covers the whole client area itself.
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  THintWindow::Dispatch(Message);
}

// X, Y, W, H describe the control and w, h the tip. For shpBottom with X=100, Y=50, W=80, H=24,
// w=20, h=16: x = 100 + 30 = 130 and y = 74 - 8 = 66, so the tip straddles the bottom edge.
TPoint ShortCutHintPosition(TShortCutHintPos Pos, int X, int Y, int W, int H, int w, int h) {
  using P = TShortCutHintPos;
  switch (Pos) {
    case P::shpLeft: return TPoint(X + 6, Y + (H - h) / 2);
    case P::shpAuto:
    case P::shpTop: return TPoint(X + (W - w) / 2, Y - h / 2);
    case P::shpRight: return TPoint(X + W - w / 2, Y + (H - h) / 2);
    case P::shpBottom: return TPoint(X + (W - w) / 2, Y + H - h / 2);
    case P::shpCenter: return TPoint(X + (W - w) / 2, Y + (H - h) / 2);
    case P::shpTopLeft: return TPoint(X + 6, Y - h / 2);
    case P::shpTopRight: return TPoint(X + W - w + 1, Y - h / 2);
    case P::shpAboveTop: return TPoint(X + (W - w) / 2, Y - h);
    case P::shpAboveTopLeft: return TPoint(X + 6, Y - h);
    case P::shpAboveTopRight: return TPoint(X + W - w + 1, Y - h);
    case P::shpBottomLeft: return TPoint(X + 6, Y + H - h / 2);
    case P::shpBottomRight: return TPoint(X + W - w + 1, Y + H - h / 2);
    case P::shpBelowBottom: return TPoint(X + (W - w) / 2, Y + H);
    case P::shpBelowBottomLeft: return TPoint(X + 6, Y + H);
    case P::shpBelowBottomRight: return TPoint(X + W - w + 1, Y + H);
    case P::shpBelowBottomCenter: return TPoint(X + (W - w) / 2, Y + H);
  }
  // Reached only for a value outside the enumerators; it falls back to the control's corner.
  return TPoint(X, Y);
}

namespace {
// Holds 0 until the first start-up registers the message.
WORD gClearHintControl = 0;
int gHintUnitCount = 0;
}  // namespace

WORD ClearHintControlMessage() { return gClearHintControl; }

void InitHintControlUnit() {
  // Post-increment, so only the call that finds the counter at 0 registers the message.
  if (gHintUnitCount++ > 0) return;
  gClearHintControl = static_cast<WORD>(RegisterWindowMessageW(L"ClearHintControl"));
}

void FiniHintControlUnit() {
  // Never drops below zero, and the registered id is kept.
  if (gHintUnitCount > 0) --gHintUnitCount;
}
