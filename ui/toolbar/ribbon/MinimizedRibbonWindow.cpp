#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"

#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/CompactWindow.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

namespace {
TMinimizedRibbonWindowMaker gWindowMaker = nullptr;
}

void SetMinimizedRibbonWindowMaker(TMinimizedRibbonWindowMaker Maker) { gWindowMaker = Maker; }

TMinimizedRibbonWindow* NewMinimizedRibbonWindow(TComponent* AOwner) {
  return gWindowMaker ? gWindowMaker(AOwner) : new TMinimizedRibbonWindow(AOwner);
}

TMinimizedRibbonWindow::TMinimizedRibbonWindow(TComponent* AOwner) : TCustomForm(AOwner) {
  FHideTimer = new TTimer(this);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetInterval(1);
  FHideTimer->SetOnTimer([this](TObject* Sender) { HideTimerTick(Sender); });
  SetWidth(0);
  SetHeight(0);
}

void TMinimizedRibbonWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  SetDropDownWindowParams(Params);
}

void TMinimizedRibbonWindow::SetWindowSize() {
  if (!FAdvToolBarPager || !FAdvPage) return;
  // The resizes run handlers that may free the window or the page it
  // shows: the window sizes as its own frame, and no further once the page
  // went.
  InOwnFrame(this, [&] {
    TAdvPage* page = FAdvPage;
    TFreeWatch pageWatch(page);
    SetHeight(page->Height() + 3);
    if (pageWatch.Freed()) return;
    SetWidth(page->Width() + 3);
    if (pageWatch.Freed()) return;
    page->SetBounds(2, 0, page->Width(), page->Height());
  });
  dispatch_frames::Resume();
}

bool TMinimizedRibbonWindow::CanAutoHide() {
  return CloseQuery() && FHideOnDeActivate && !(FAdvToolBarPager && FAdvToolBarPager->BlockHide());
}

void TMinimizedRibbonWindow::HideTimerTick(TObject*) {
  // The pager asks its hide handler, never twice at once: a handler that
  // shows a dialog keeps the timer ticking inside it. The tick is the
  // window's own work: a handler that frees the window (with the pager, the
  // form, or the page it shows) ends it there.
  InOwnFrame(this, [&] {
    if (FAdvToolBarPager && !FAdvToolBarPager->AskFloatingRibbonHide(this)) return;
    Hide();
    // The activation moving on may run the form's handlers.
    dispatch_frames::Resume();
    FHideTimer->SetEnabled(false);
    if (FAdvToolBarPager) FAdvToolBarPager->DestroyFloatingRibbon();
  });
  dispatch_frames::Resume();
}

void TMinimizedRibbonWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE:
      WMActivate(Message);
      return;
    case WM_ERASEBKGND:
      // The window's colour round the page.
      EraseInFormColor(this, Message);
      return;
    default:
      TCustomForm::Dispatch(Message);
  }
}

void TMinimizedRibbonWindow::WMActivate(TMessage& Message) {
  // A window being freed takes no activation: the page it shows may have
  // gone before its window.
  if (IsDestroying() || !HandleAllocated() || !IsWindowVisible(Handle())) return;
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (!FAdvPage) return;
    if (TAdvToolBar* first = FAdvPage->GetFirstToolBar(true); first && first->CanFocus()) first->SetFocus();
    return;
  }
  if (!FAdvToolBarPager || !CanAutoHide()) return;
  if (FAdvToolBarPager->HandleAllocated() && GetFocus() == FAdvToolBarPager->Handle()) return;
  FHideTimer->SetEnabled(true);
}
