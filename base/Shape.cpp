/*
 * Paints a rectangle, rounded rectangle or ellipse in its bounds with its own pen and brush, which
 * call StyleChanged when they change; the square and circle kinds use the largest centred square.
 */
#include "base/Shape.h"

#include <algorithm>

#include "base/EndParts.h"

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(TControlStyleItem::csReplicatable);
  FWidth = 65;
  FHeight = 65;
  FPen = new TPen();
  FPen->OnChange = [this](TObject* Sender) { StyleChanged(Sender); };
  FBrush = new TBrush();
  FBrush->OnChange = [this](TObject* Sender) { StyleChanged(Sender); };
}

void TShape::Destroy() {
  EndParts(FPen, FBrush);
  TGraphicControl::Destroy();
}

void TShape::SetShape(TShapeType Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->Assign(FPen);
  c->Brush()->Assign(FBrush);
  // The pen's width stays inside the bounds.
  int pw = std::max(FPen->Width(), 1);
  int x = pw / 2, y = pw / 2;
  // The outline stays inside: with width 65 and pen 3, x is 1 and w is 63.
  int w = FWidth - pw + 1, h = FHeight - pw + 1;
  if (FShape == TShapeType::stSquare || FShape == TShapeType::stRoundSquare || FShape == TShapeType::stCircle) {
    int side = std::min(w, h);
    // A 100 by 60 shape with pen 1 gives a side of 60, moved 20 to the right.
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  switch (FShape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
      c->Rectangle(x, y, x + w, y + h);
      break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      // Corners curve over a quarter of the shorter side.
      int r = std::min(w, h) / 4;
      c->RoundRect(x, y, x + w, y + h, r, r);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
      c->Ellipse(x, y, x + w, y + h);
      break;
  }
  ProgramDoor({this});
}
