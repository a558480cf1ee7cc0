#include "ui/toolbar/bars/CompactWindow.h"

#include <windowsx.h>

#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/runtime/ToolBarRuntime.h"

TCompactWindow::TCompactWindow(TComponent* AOwner) : TCustomForm(AOwner), FOwner(AOwner) {
  FHideTimer = new TTimer(this);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetInterval(1);
  FHideTimer->SetOnTimer([this](TObject* Sender) { HideTimerTick(Sender); });
}

void SetDropDownWindowParams(TCreateParams& Params) {
  Params.Style = (Params.Style | WS_POPUP) & ~static_cast<DWORD>(WS_CHILD);
  OSVERSIONINFOW info = GetVersionExInfo();
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
      (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1)))
    Params.WindowClass.style |= CS_DROPSHADOW;
}

void EraseInFormColor(TCustomForm* Form, TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Form->Color()));
  RECT r{-4, -4, Form->Width() + 4, Form->Height() + 4};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  Message.Result = 1;
}

void TCompactWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  SetDropDownWindowParams(Params);
}

void TCompactWindow::SetWindowSize() {
  TAdvCustomToolBar* bar = FAdvToolBar;
  if (!bar) return;
  // The new bounds run handlers, which may free the toolbar, or this window
  // (with the toolbar on it): the sizing runs as the window's own frame and
  // leaves a toolbar that went alone.
  TFreeWatch shown(bar);
  InOwnFrame(this, [&] {
    SetBounds(Left(), Top(), bar->Width() + 2, bar->Height() + 2);
    if (shown.Freed()) return;
    bar->SetBounds(1, 1, bar->Width(), bar->Height());
    if (shown.Freed()) return;
    SetColor(bar->CurrentToolBarStyler()->Color()->Color());
  });
  dispatch_frames::Resume();
}

void TCompactWindow::SetRoundRegion() {
  TRect r = ClientRect();
  HRGN region = CreateRoundRectRgn(0, 0, r.Width(), r.Height(), 4, 4);
  if (region) SetWindowRgn(Handle(), region, TRUE);
}

bool TCompactWindow::CanAutoHide() {
  // The group's close query may free the group, and this window with it:
  // nothing is left to hide then.
  TFreeWatch self(this);
  bool canClose = CloseQuery();
  return canClose && !self.Freed() && FHideOnDeActivate;
}

HWND TCompactWindow::GetOwnerTopWindow() {
  auto* owner = dynamic_cast<TWinControl*>(FOwner);
  if (!owner) return nullptr;
  HWND last = nullptr;
  for (HWND w = GetParent(owner->Handle()); w; w = GetParent(w)) last = w;
  return last;
}

void TCompactWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE:
      WMActivate(Message);
      return;
    case WM_NCHITTEST: {
      TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      Message.Result = p.x > Width() - 10 && p.y > Height() - 10 ? HTBOTTOMRIGHT : HTNOWHERE;
      return;
    }
    case WM_ERASEBKGND:
      // The whole client area in the styler colour: the frame round the
      // toolbar.
      EraseInFormColor(this, Message);
      return;
    default:
      TCustomForm::Dispatch(Message);
  }
}

void TCompactWindow::WMActivate(TMessage& Message) {
  // A window going with its group (or the form) takes no activation: the
  // toolbar it shows may have gone before its window.
  if (IsDestroying()) return;
  bool shown = HandleAllocated() && IsWindowVisible(Handle());
  TAdvCustomToolBar* group = FAdvToolBar ? FAdvToolBar->SelfClone() : nullptr;
  if (!shown) {
    if (group && group->Visible() && IsVisibleWithParents(group)) group->SetFocus();
    return;
  }
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (!FAdvToolBar) return;
    if (FAdvToolBar->Visible() && FAdvToolBar->Enabled()) FAdvToolBar->SetFocus();
    if (HWND top = GetOwnerTopWindow()) SendMessageW(top, WM_NCACTIVATE, 1, 0);
    return;
  }
  if (!CanAutoHide()) return;
  if (group && group->Visible() && FAdvToolBar->HasDroppedDownButton()) return;
  FHideTimer->SetEnabled(true);
}

void TCompactWindow::HideTimerTick(TObject*) {
  // The tick is the window's own work: a handler that the hiding runs, or
  // the click under the pointer that follows it, may free the window (with
  // its group, the page, the pager or the form), which ends it there.
  InOwnFrame(this, [&] {
    Hide();
    dispatch_frames::Resume();
    FHideTimer->SetEnabled(false);
    if (FAdvToolBar) {
      FAdvToolBar->HideShortCutHints();
      FAdvToolBar->NotifyCompactClosed();
    }
  });
  dispatch_frames::Resume();
}

void TCompactWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FDropDownButton) FDropDownButton = nullptr;
}

void TCompactWindow::DoHide() {
  // OnHide and the button's release run handlers, which may free this
  // window: as the window's own frame.
  const bool lives = InOwnFrame(this, [this] {
    TCustomForm::DoHide();
    if (FDropDownButton) FDropDownButton->SetDown(false);
  });
  if (!lives) return;
  if (FAdvToolBar) FAdvToolBar->PostCompactWindowHide();
  ProgramDoor({this});
}
