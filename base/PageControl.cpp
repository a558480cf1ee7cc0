#include "base/PageControl.h"

#include <commctrl.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(TControlStyleItem::csAcceptsControls);
  FVisible = false;
  SetColor(clBtnFace);
}

void TTabSheet::Destroy() {
  if (FPageControl) FPageControl->RemovePage(this);
  TCustomControl::Destroy();
}

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  // The old control's and the new parent's handlers (their align, the tab
  // change) may free this page or the new control: the move runs as the
  // page's frame, and a control that went takes it no more (one whose
  // freeing had begun already takes it, to free it with it).
  InOwnFrame(this, [&] {
    const bool dying = Value && Value->IsDestroying();
    TFreeWatch target(Value);
    auto gone = [&] { return Value && !dying && target.Freed(); };
    if (FPageControl) {
      FPageControl->RemovePage(this);
      dispatch_frames::Resume();
    }
    if (gone()) return;
    SetParent(Value);
    if (Value && !gone()) Value->InsertPage(this);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto it = std::find(FPageControl->FPages.begin(), FPageControl->FPages.end(), this);
  return it == FPageControl->FPages.end() ? -1 : static_cast<int>(it - FPageControl->FPages.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::TextChanged() {
  // The tabs' change may run handlers that free the sheet.
  const bool lives = InOwnFrame(this, [this] {
    if (FPageControl && FTabVisible) FPageControl->UpdateTabs();
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TTabSheet::Paint() {
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(ClientRect());
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {TControlStyleItem::csDoubleClicks, TControlStyleItem::csOpaque};
  FWidth = 289;
  FHeight = 193;
  FTabStop = true;
  FParentColor = true;
}

void TPageControl::Destroy() {
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
  TWinControl::Destroy();
}

void TPageControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROLW);
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_CONTROLPARENT;
  if (FStyle == TTabStyle::tsButtons) Params.Style |= TCS_BUTTONS;
  if (FStyle == TTabStyle::tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
}

void TPageControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateTabs();
}

void TPageControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  // The tabs' change may run handlers that free this control or the page.
  InOwnFrame(this, [&] {
    TFreeWatch page(Page);
    UpdateTabs();
    if (!FActivePage && !page.Freed()) SetActivePage(Page);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  size_t index = static_cast<size_t>(it - FPages.begin());
  FPages.erase(it);
  Page->FPageControl = nullptr;
  // The new active page's showing runs handlers that may free this control:
  // the rest runs as its own frame.
  InOwnFrame(this, [&] {
    if (FActivePage == Page) {
      FActivePage = nullptr;
      if (!FPages.empty() && !IsDestroying()) SetActivePage(FPages[std::min(index, FPages.size() - 1)]);
    }
    if (!IsDestroying()) UpdateTabs();
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

TTabSheet* TPageControl::PageOfTab(int TabIndex) const {
  int n = 0;
  for (TTabSheet* p : FPages)
    if (p->FTabVisible && n++ == TabIndex) return p;
  return nullptr;
}

int TPageControl::TabOfPage(TTabSheet* Page) const {
  int n = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    if (p == Page) return n;
    ++n;
  }
  return -1;
}

void TPageControl::UpdateTabs() {
  if (!FHandle) return;
  SendMessageW(FHandle, TCM_DELETEALLITEMS, 0, 0);
  int n = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    String text = p->Caption();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(FHandle, TCM_INSERTITEMW, static_cast<WPARAM>(n++), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(TabOfPage(FActivePage)), 0);
  Realign();
}

TRect TPageControl::DisplayRect() {
  TRect r = ClientRect();
  bool tabs = std::any_of(FPages.begin(), FPages.end(), [](TTabSheet* p) { return p->FTabVisible; });
  if (tabs && FHandle) {
    RECT rc = r;
    SendMessageW(FHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
    r = TRect(rc.left, rc.top, rc.right, rc.bottom);
  }
  return r;
}

void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
  // A page's resize handlers may free another page, or this control: the
  // pages are placed as this control's frame, over a copy that passes over
  // a page that left meanwhile.
  if (!InOwnFrame(this, [&] {
        TRect r = DisplayRect();
        const std::vector<TTabSheet*> pages = FPages;
        for (TTabSheet* p : pages) {
          if (std::find(FPages.begin(), FPages.end(), p) == FPages.end()) continue;
          p->SetBounds(r.left, r.top, Max<LONG>(0, r.Width()), Max<LONG>(0, r.Height()));
        }
      }))
    return;
  TWinControl::AlignControls(AControl, Rect);
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->FPageControl != this) return;
  if (FActivePage == Page) {
    ShowActive();
    return;
  }
  FActivePage = Page;
  if (FHandle) SendMessageW(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(TabOfPage(Page)), 0);
  ShowActive();
}

void TPageControl::ShowActive() {
  // The pages' resize and showing run their handlers, which may free a
  // page or this control: they run as its frame, the active page stops
  // where it went, and the others are hidden over a copy that passes over
  // one that left meanwhile.
  InOwnFrame(this, [&] {
    if (TTabSheet* active = FActivePage) {
      TRect r = DisplayRect();
      TFreeWatch watch(active);
      active->SetBounds(r.left, r.top, Max<LONG>(0, r.Width()), Max<LONG>(0, r.Height()));
      if (!watch.Freed()) active->SetVisible(true);
      if (!watch.Freed()) active->BringToFront();
    }
    const std::vector<TTabSheet*> pages = FPages;
    for (TTabSheet* p : pages)
      if (std::find(FPages.begin(), FPages.end(), p) != FPages.end() && p != FActivePage) p->SetVisible(false);
  });
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
}

void TPageControl::SetActivePageIndex(int Index) {
  SetActivePage(Index >= 0 && Index < PageCount() ? FPages[static_cast<size_t>(Index)] : nullptr);
}

void TPageControl::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    if (hdr->code == TCN_SELCHANGE) {
      int tab = static_cast<int>(SendMessageW(FHandle, TCM_GETCURSEL, 0, 0));
      if (TTabSheet* p = PageOfTab(tab)) {
        SetActivePage(p);
        if (OnChange) OnChange(this);
      }
    }
    return;
  }
  TWinControl::Dispatch(Message);
}
