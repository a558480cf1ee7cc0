// The pager's collapsed and expanded states: collapsed, only the caption
// bar and the tab row show, and a tab click shows the active page in the
// floating ribbon; expanding gives back the height it had.
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"

void TAdvToolBarPager::SetExpanded(bool Value) {
  // OnExpand and OnCollaps run inside: one that frees the pager or its
  // form ends the setter there, from a click, a key or the program alike.
  InOwnFrame(this, [&] {
    int below = ShowQATBelow() && FQuickAccessToolBar ? GetQATHeight() : 0;
    if (Value && !FExpanded) {
      HideFloatingRibbon();
      SetHeight(FExpandedHeight + below);
      FExpanded = true;
      if (OnExpand) OnExpand(this);
    } else if (!Value && FExpanded) {
      FExpandedHeight = Height() - below;
      int height = GetPageRect().top + below;
      FExpanded = false;
      SetHeight(height);
      if (OnCollaps) OnCollaps(this);
    }
    if (Value) {
      int width = Width();
      SetWidth(100);
      SetWidth(width);
    }
    UpdateExpandCollapseButtonPicture();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// The floating ribbon

bool TAdvToolBarPager::FloatingRibbonShowing() const {
  return FMinimizedRibbonWindow && FMinimizedRibbonWindow->Visible() && !FExpanded;
}

bool TAdvToolBarPager::CreateFloatingRibbon() {
  // The window is made and named as the pager's own frame.
  const bool lives = InOwnFrame(this, [&] {
    TAdvPage* page = ActivePage();
    if (!page) return;
    if (!FMinimizedRibbonWindow) {
      TMinimizedRibbonWindow* window = NewMinimizedRibbonWindow(this);
      // A handler of the rename, the parenting or the first placing may
      // free the new window, or the pager with it: no window is kept then.
      TFreeWatch watch(window);
      if (!Name().empty()) {
        window->SetName(Name() + L"_RibbonWindow");
        if (watch.Freed()) return;
      }
      // A pop-up of the pager's: its window is owned by the pager's form.
      window->SetParent(this);
      if (watch.Freed()) return;
      // With a window of its own, each of these makes it anew, whose
      // handlers may free it too.
      window->SetBorderIcons(TBorderIcons{});
      if (watch.Freed()) return;
      window->SetBorderStyle(TFormBorderStyle::bsNone);
      if (watch.Freed()) return;
      window->SetFormStyle(TFormStyle::fsStayOnTop);
      if (watch.Freed()) return;
      window->SetVisible(false);
      if (watch.Freed()) return;
      window->SetBounds(0, 0, 0, 0);
      if (watch.Freed()) return;
      window->SetDoubleBuffered(true);
      window->SetAdvToolBarPager(this);
      window->OnHide = [this](TObject*) { UpdateExpandCollapseButtonPicture(); };
      if (FCurrentToolBarStyler) {
        window->SetColor(FCurrentToolBarStyler->PagerCaption()->BorderColor());
        if (watch.Freed()) return;
      }
      FMinimizedRibbonWindow = window;
    }
    if (TMinimizedRibbonWindow* window = FMinimizedRibbonWindow; !window->AdvPage()) {
      // Lending the page's groups runs their handlers, which may free the
      // window: it shows no copy then.
      TFreeWatch watch(window);
      TAdvPage* clone = page->CreateClone(window);
      if (watch.Freed()) return;
      window->SetAdvPage(clone);
    }
  });
  dispatch_frames::Resume();
  return lives;
}

void TAdvToolBarPager::ShowFloatingRibbon() {
  if (!ActivePage()) return;
  // Making, sizing and showing the window run its handlers and the pager's,
  // which may free either: it shows as the pager's own frame, and no
  // further once the window went.
  InOwnFrame(this, [&] {
    if (!CreateFloatingRibbon() || !FMinimizedRibbonWindow) return;
    TMinimizedRibbonWindow* window = FMinimizedRibbonWindow;
    TFreeWatch watch(window);
    window->SetWindowSize();
    if (watch.Freed()) return;
    int w = window->Width(), h = window->Height();
    window->SetBounds(window->Left(), window->Top(), 1, 1);
    if (watch.Freed()) return;
    window->Show();
    if (watch.Freed()) return;
    TPoint p = ClientToScreen(TPoint(GetPageRect().left - 2, GetTabsArea().bottom));
    window->SetBounds(p.x, p.y, w, h);
    UpdateExpandCollapseButtonPicture();
  });
  dispatch_frames::Resume();
}

bool TAdvToolBarPager::AskFloatingRibbonHide(TObject* Sender) {
  if (FAskingRibbonHide) return false;
  bool canHide = true;
  // The handler may free the pager (its form closed from a dialog it
  // shows): the frame it runs in ends then, and a live pager is asked again
  // next time whatever the handler did.
  if (OnFloatingRibbonHide)
    WithFlagSet(this, FAskingRibbonHide, [&] { OnFloatingRibbonHide(Sender, canHide); });
  return canHide;
}

void TAdvToolBarPager::HideFloatingRibbon() {
  // OnFloatingRibbonHide may free the pager: then nothing is hidden.
  InOwnFrame(this, [&] {
    if (!FMinimizedRibbonWindow || !AskFloatingRibbonHide(this)) return;
    if (!FMinimizedRibbonWindow) return;
    FMinimizedRibbonWindow->Hide();
    DestroyFloatingRibbon();
  });
  dispatch_frames::Resume();
}

TAdvPage* TAdvToolBarPager::FloatingRibbonSourceOf(TMinimizedRibbonWindow* Window) {
  TAdvPage* clone = Window ? Window->AdvPage() : nullptr;
  return clone && clone->IsClone() ? clone->SelfClone() : nullptr;
}

TAdvPage* TAdvToolBarPager::FloatingRibbonSource() const { return FloatingRibbonSourceOf(FMinimizedRibbonWindow); }

void TAdvToolBarPager::DestroyFloatingRibbon() {
  TMinimizedRibbonWindow* window = FMinimizedRibbonWindow;
  if (!window) return;
  FMinimizedRibbonWindow = nullptr;
  window->HideTimer()->SetEnabled(false);
  window->SetAdvToolBarPager(nullptr);
  // The groups' handlers (a drop-down's close, a group's move back) and the
  // rename may free the window, or the pager with it: what went is left
  // alone, and the button shows the state the pager is in.
  TFreeWatch self(this);
  TFreeWatch watch(window);
  auto windowGone = [&] {
    if (!self.Freed()) UpdateExpandCollapseButtonPicture();
  };
  // The page the window shows takes its groups back, whether or not it is
  // still the active page (or in the pager at all).
  if (TAdvPage* page = FloatingRibbonSourceOf(window)) {
    TFreeWatch pageWatch(page);
    // A group's drop-down open from the floating ribbon closes with it.
    if (TAdvPage* clone = window->AdvPage()) {
      clone->HideCompactWindowOfAdvToolBars();
      if (watch.Freed() || self.Freed()) {
        windowGone();
        return;
      }
    }
    if (!pageWatch.Freed()) page->DestroyClone();
    if (watch.Freed() || self.Freed()) {
      windowGone();
      return;
    }
  }
  window->SetAdvPage(nullptr);
  window->OnHide = nullptr;
  // The next floating ribbon may take the name at once.
  window->SetName(L"");
  if (watch.Freed()) {
    if (self.Freed()) return;
    UpdateExpandCollapseButtonPicture();
    return;
  }
  // Freed exactly once, whatever goes first. With a window of its own it
  // may be inside one of its messages (a key of its groups): its release
  // frees it once they are done, unless something frees it sooner (the
  // pager, whose child it is, or the pager's form), which the release then
  // finds. Without a window nothing of it is running (its hide timer's tick
  // lets it go): it goes now, as it does while the pager goes.
  if (IsDestroying() || !window->HandleAllocated()) {
    window->Free();
  } else {
    // Off the screen at once: the release frees it only when the loop runs.
    // The hide's handlers may free the window, or the pager with it.
    window->Hide();
    if (watch.Freed()) {
      if (!self.Freed()) UpdateExpandCollapseButtonPicture();
      return;
    }
    window->Release();
  }
  UpdateExpandCollapseButtonPicture();
}
