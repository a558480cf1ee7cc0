#include "base/Controls.h"
#include "base/ControlDetail.h"
#include "base/GdiCount.h"

#include <windowsx.h>

#include <algorithm>

#include "base/ActnList.h"
#include "base/Forms.h"
#include "base/Menus.h"

using namespace control_detail;

// ---------------------------------------------------------------------------
// Canvases and painted controls

namespace {
std::vector<TControlCanvas*> gCanvasesWithDC;
}

namespace {
// Lets Paint draw with Canvas (Control's) on a device context of someone
// else's, in the control's font and colour; the canvas lets go of the DC
// afterwards, unless a paint handler freed the control, its parent or its
// form (the canvas goes with the control then, and is left alone).
void PaintOnDC(TControl* Control, TControlCanvas* Canvas, HDC DC, TFont* Font, TColor Color,
               const std::function<void()>& Paint) {
  Canvas->FreeHandle();
  TCanvasOnDC onDC(Control, Canvas, DC);
  Canvas->Font()->Assign(Font);
  Canvas->Brush()->SetColor(Color);
  Paint();
}
}  // namespace

void FreeDeviceContexts() {
  std::vector<TControlCanvas*> list;
  list.swap(gCanvasesWithDC);
  for (TControlCanvas* c : list) c->FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

TControlCanvas::~TControlCanvas() {
  DestroyFromDestructor([this] { TControlCanvas::Destroy(); });
}

void TControlCanvas::Destroy() {
  FreeHandle();
  TCanvas::Destroy();
}

void TControlCanvas::CreateHandle() {
  if (!FControl || FDeviceContext || Destroyed()) return;
  if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
    FWindowHandle = w->Handle();
    FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  } else if (FControl->Parent()) {
    FWindowHandle = FControl->Parent()->Handle();
    FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (FDeviceContext) {
      SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
  }
  if (FDeviceContext) {
    gdi_count::Made(gdi_count::TKind::DC);
    gCanvasesWithDC.push_back(this);
    SetHandle(FDeviceContext);
  }
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  gdi_count::Deleted(gdi_count::TKind::DC);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
  gCanvasesWithDC.erase(std::remove(gCanvasesWithDC.begin(), gCanvasesWithDC.end(), this), gCanvasesWithDC.end());
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {}

void TCustomControl::Destroy() {
  // A paint handler that frees the control leaves the painting's DC with
  // the objects it came with: the canvas lets go of it here, while the DC
  // is still the painting's, and gives back its font's, pen's and brush's
  // handles.
  FCanvas->EndAsPart();
  TWinControl::Destroy();
}

void TCustomControl::PaintWindow(HDC DC) {
  PaintOnDC(this, FCanvas, DC, FFont, FColor, [this] { Paint(); });
}

void TCustomControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    // Marks the paint as ours, so the base does not leave it to the window;
    // the mark goes on every way out while the control lives (a paint
    // handler may free it, its parent or its form).
    const bool marked = FControlState.Contains(TControlStateItem::csCustomPaint);
    FControlState.Include(TControlStateItem::csCustomPaint);
    TRestoreWhileAlive unmark(this, [this, marked] {
      if (!marked) FControlState.Exclude(TControlStateItem::csCustomPaint);
    });
    TWinControl::Dispatch(Message);
    return;
  }
  TWinControl::Dispatch(Message);
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas(this)) {}

void TGraphicControl::Destroy() {
  FCanvas->EndAsPart();
  TControl::Destroy();
}

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    PaintOnDC(this, FCanvas, reinterpret_cast<HDC>(Message.WParam), FFont, FColor, [this] { Paint(); });
    return;
  }
  TControl::Dispatch(Message);
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  --Rect.right;
  --Rect.bottom;
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(TopColor);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(TPenStyle::psSolid);
    Canvas->MoveTo(Rect.left, Rect.bottom);
    Canvas->LineTo(Rect.left, Rect.top);
    Canvas->LineTo(Rect.right, Rect.top);
    Canvas->Pen()->SetColor(BottomColor);
    Canvas->LineTo(Rect.right, Rect.bottom);
    Canvas->LineTo(Rect.left - 1, Rect.bottom);
    Rect.Inflate(-1, -1);
  }
  ++Rect.right;
  ++Rect.bottom;
}
