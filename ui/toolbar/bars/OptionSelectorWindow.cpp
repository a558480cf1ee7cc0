/*
 * Supplies the pop-up that drops from a toolbar and the panel that fills it. CreateDropDown builds
 * a hidden, borderless window; the caller then gives it a panel and a toolbar, each watched
 * through FreeNotification so that Notification clears the pointer when either is freed.
 * SetWindowSize takes the panel's width and visible height. Activated moves the focus between
 * panel and toolbar, and DoHide lets the panel drop what it showed.
 */
#include "ui/toolbar/bars/OptionSelectorWindow.h"

#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/ToolBarPaint.h"

// ---------------------------------------------------------------------------
// TOptionSelectorPanel

TOptionSelectorPanel::TOptionSelectorPanel(TComponent* AOwner) : TCustomPanel(AOwner), FOwner(AOwner) {
  SetBevelOuter(TBevelCut::bvNone);
  SetBevelWidth(1);
  SetColor(0xF7F8F9);
}

// Moves the free notification from the old toolbar to the new one, so that Notification can clear
// the pointer when that toolbar is freed; setting the same toolbar again does nothing.
void TOptionSelectorPanel::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (FAdvToolBar == Value) return;
  if (FAdvToolBar) FAdvToolBar->RemoveFreeNotification(this);
  FAdvToolBar = Value;
  if (Value) Value->FreeNotification(this);
}

void TOptionSelectorPanel::Notification(TComponent* AComponent, TOperation Operation) {
  // The panel lets go of its toolbar first: the inherited telling runs
  // handlers, which may free the panel.
  if (Operation == TOperation::opRemove && AComponent == FAdvToolBar) FAdvToolBar = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
}

void TOptionSelectorPanel::Paint() {
  // The painting runs as the panel's own frame: lives is false when the panel was freed while it
  // painted, and nothing after that touches it.
  const bool lives = InOwnFrame(this, [&] {
    TCustomPanel::Paint();
    TCanvas* canvas = Canvas();
    if (FColorTo != clNone)
      DrawGradient(canvas, Color(), FColorTo, 40, TRect(0, 0, Width(), Height()),
                   FGradientDirection == AdvToolBar::TGradientDirection::gdHorizontal);
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->Pen()->SetStyle(TPenStyle::psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(FWindowBorderColor);
    int w = Width(), h = Height();
    canvas->MoveTo(0, 0);
    canvas->LineTo(0, h);
    canvas->MoveTo(0, 0);
    canvas->LineTo(w - 1, 0);
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(w - 1, h - 1);
    // LineTo leaves out its end point, so the right edge runs from h up to -1 to take in row 0
    // too; on a 10 x 5 panel it covers column 9, rows 0 to 4.
    canvas->MoveTo(w - 1, h);
    canvas->LineTo(w - 1, -1);
  });
  if (!lives) return;
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// TOptionSelectorWindow

TOptionSelectorWindow* TOptionSelectorWindow::CreateDropDown(TComponent* Owner, TWinControl* Parent, int Width,
                                                             int Height, TNotifyEvent OnHide) {
  auto* window = new TOptionSelectorWindow(Owner);
  // One that went meanwhile (with its owner) is not freed again.
  TFreeWatch made(window);
  // If any setter throws, the window is freed before the exception goes on, unless its handlers
  // already freed it, so the caller never gets a half-built window.
  try {
    window->SetParent(Parent);
    window->SetBorderIcons({});
    window->SetBorderStyle(TFormBorderStyle::bsNone);
    window->SetFormStyle(TFormStyle::fsStayOnTop);
    window->SetVisible(false);
    window->SetBounds(0, 0, Width, Height);
    window->OnHide = std::move(OnHide);
  } catch (...) {
    if (!made.Freed()) window->Free();
    throw;
  }
  return window;
}

void TOptionSelectorWindow::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (FAdvToolBar == Value) return;
  if (FAdvToolBar) FAdvToolBar->RemoveFreeNotification(this);
  FAdvToolBar = Value;
  if (Value) Value->FreeNotification(this);
}

void TOptionSelectorWindow::SetOptionsPanel(TOptionSelectorPanel* Value) {
  if (FOptionsPanel == Value) return;
  if (FOptionsPanel) FOptionsPanel->RemoveFreeNotification(this);
  FOptionsPanel = Value;
  if (Value) Value->FreeNotification(this);
}

void TOptionSelectorWindow::Notification(TComponent* AComponent, TOperation Operation) {
  // The inherited handling runs first; only then is the freed toolbar or panel forgotten, so later
  // calls find nullptr.
  TDropDownForm::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == FAdvToolBar) FAdvToolBar = nullptr;
  if (AComponent == FOptionsPanel) FOptionsPanel = nullptr;
}

void TOptionSelectorWindow::SetWindowSize() {
  if (!FOptionsPanel) return;
  // Left and Top stay; the height comes from GetVisibleHeight, which a panel may override to give
  // less than its Height.
  SetBounds(Left(), Top(), FOptionsPanel->Width(), FOptionsPanel->GetVisibleHeight());
}

void TOptionSelectorWindow::DoHide() {
  const bool lives = InOwnFrame(this, [&] {
    TDropDownForm::DoHide();
    if (FOptionsPanel) FOptionsPanel->ClearSeparators();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TOptionSelectorWindow::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_BUTTONPRESSED) {
    // A grouped toolbar button tells the drop-down: the members of its
    // group shown in the panel hear it.
    if (FOptionsPanel) FOptionsPanel->Broadcast(Message);
    return;
  }
  TDropDownForm::Dispatch(Message);
}

void TOptionSelectorWindow::Activated(bool Shown) {
  if (!FOptionsPanel) return;
  if (Shown) {
    // The focus change runs handlers, which may free this window: the
    // window to keep active is known before.
    HWND form = OwnerFormWindow();
    if (FOptionsPanel->CanFocus()) FOptionsPanel->SetFocus();
    // WM_NCACTIVATE with 1 makes the owner's form draw an active caption while the drop-down holds
    // the activation.
    if (form) SendMessageW(form, WM_NCACTIVATE, 1, 0);
  } else if (FAdvToolBar && FAdvToolBar->CanFocus()) {
    FAdvToolBar->SetFocus();
  }
}
