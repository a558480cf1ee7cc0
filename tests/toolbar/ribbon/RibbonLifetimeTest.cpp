// Pages and groups freed or taken away while the pager still works for
// them: a tab that glows or shows its key tip, a page whose groups the
// floating ribbon has borrowed, and a compact group whose own events free
// it or its page; the floating ribbon's window freed once whatever goes
// first. Freed objects keep their memory
// (TFreedKept), so that any later touch of them is counted.
#include <functional>
#include <vector>

#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/ShortCutHint.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/CompactWindow.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/ribbon/PagerHints.h"

namespace {

struct LifetimeFixture : PagerFixture {
  std::vector<TAdvPage*> Pages;
  void SetUp() override {
    PagerFixture::SetUp();
    for (const wchar_t* c : {L"Home", L"Insert"}) Pages.push_back(AddPage(c));
  }
  void TearDown() override {
    PagerFixture::TearDown();
    ReleaseFreedKept();
  }
  // A page whose memory is kept when it is freed.
  TAdvPage* KeptPage(const String& Caption) {
    auto* page = new TFreedKept<TAdvPage>(Form);
    page->SetCaption(Caption);
    Pager->AddAdvPage(page);
    return page;
  }
  // A group whose memory is kept when it is freed, on Page.
  TAdvToolBar* KeptGroup(TAdvPage* Page) {
    auto* group = new TFreedKept<TAdvToolBar>(Form);
    group->SetParent(Page);
    group->SetToolBarCaption(L"Group");
    return group;
  }
  // A button captioned Caption on Group, 60 x 22, whose memory is kept
  // when it is freed.
  TAdvGlowButton* KeptButton(TAdvToolBar* Group, const String& Caption) {
    auto* button = new TFreedKept<TAdvGlowButton>(Form);
    button->SetBounds(0, 0, 60, 22);
    button->SetCaption(Caption);
    button->SetParent(Group);
    return button;
  }
  // Running timers of the pager that step no page of it: the glow timers
  // of pages that went (the double-click and key-tip timers are its own).
  int OrphanTimers() const {
    int n = 0;
    for (int i = 0; i < Pager->ComponentCount(); ++i) {
      auto* t = dynamic_cast<TTimer*>(Pager->Components(i));
      if (!t || !t->Running() || t == Pager->DblClickTimer() || t == Pager->ShortCutTimer()) continue;
      bool glow = false;
      for (int p = 0; p < Pager->AdvPageCount(); ++p) glow = glow || Pager->AdvPages(p)->GlowTimer() == t;
      if (!glow) ++n;
    }
    return n;
  }
  TPoint TabOnScreen(int Index) { return Pager->ClientToScreen(Centre(Pager->GetTabRect(Index))); }
};

}  // namespace

// The glow timer belongs to the pager and steps the page it was started
// for: a page freed while its tab glows, or while the pointer rests on it
// and the full glow keeps polling, takes its timer with it.
TEST_F(LifetimeFixture, APageFreedWhileItsTabGlowsStopsItsGlowTimer) {
  enum class TWay { HoverThenFree, FreedByOnTabClick, RemovedThenPagerFreed };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {
      {"the pointer rests on the tab, the program frees the page", TWay::HoverThenFree},
      {"an OnTabClick handler frees the page it was clicked on", TWay::FreedByOnTabClick},
      {"the page leaves the pager while it glows", TWay::RemovedThenPagerFreed},
  };
  Pager->SetActivePageIndex(0);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PointerToScreen(Form->ClientToScreen(TPoint(Form->ClientWidth() - 5, Form->ClientHeight() - 5)));
    PumpFor(30);
    TAdvPage* context = KeptPage(L"Context");
    int index = Pager->IndexOfPage(context);
    PumpFor(10);
    // The pointer rests on the tab: its glow rises and holds.
    PointerToScreen(TabOnScreen(index));
    ASSERT_TRUE(PumpUntil([&] { return context->GlowTimer() && context->StepHover() >= 120; }, 3000));
    ASSERT_TRUE(context->GlowTimer()->Running());
    switch (c.Way) {
      case TWay::HoverThenFree:
        context->Free();
        break;
      case TWay::FreedByOnTabClick:
        Pager->OnTabClick = [&](TObject*, int Page) {
          if (Page == index) context->Free();
        };
        ClickOnScreen(TabOnScreen(index));
        ASSERT_TRUE(PumpUntil([&] { return Pager->IndexOfPage(context) < 0; }, 3000));
        Pager->OnTabClick = nullptr;
        break;
      case TWay::RemovedThenPagerFreed:
        Pager->RemoveAdvPage(context);
        EXPECT_EQ(context->GlowTimer(), nullptr);
        EXPECT_EQ(OrphanTimers(), 0);
        context->Free();
        break;
    }
    // Several glow intervals: nothing ticks for the page that went.
    PumpFor(120);
    EXPECT_EQ(OrphanTimers(), 0);
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(Pager->AdvPageCount(), 2);
    ReleaseFreedKept();
  }
}

// The key tip of a tab goes with its page: freed or taken out of the
// pager while the tab key tips show, the page leaves no tip window behind.
TEST_F(LifetimeFixture, APageThatGoesWhileItsKeyTipShowsTakesItsTipWindowWithIt) {
  for (bool freeIt : {true, false}) {
    SCOPED_TRACE(freeIt ? "freed" : "removed");
    TAdvPage* page = KeptPage(L"Context");
    page->SetShortCutHint(L"X");
    Pager->SetActivePageIndex(0);
    Pager->ShowShortCutHint();
    TShortCutHintWindow* tip = page->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->Visible());
    int windows = Pager->ShortCutHintWindowCount();
    TFreeWatch tipWatch(tip);
    if (freeIt)
      page->Free();
    else
      Pager->RemoveAdvPage(page);
    EXPECT_TRUE(tipWatch.Freed());
    EXPECT_EQ(Pager->ShortCutHintWindowCount(), windows - 1);
    // The other tabs' tips still show.
    ASSERT_NE(Pages[0]->ShortCutHintWindow(), nullptr);
    EXPECT_TRUE(Pages[0]->ShortCutHintWindow()->Visible());
    Pager->HideShortCutHint();
    EXPECT_EQ(Pager->ShortCutHintWindowCount(), 0);
    if (!freeIt) {
      EXPECT_EQ(page->ShortCutHintWindow(), nullptr);
      page->Free();
    }
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

// A contextual page closed by its own button, clicked or pressed with
// Space on the focused button: the page, its group and the button go
// inside the button's click, and nothing touches them afterwards (for a
// plain button and a check button, whose face follows its state).
TEST_F(LifetimeFixture, APageClosedByAClickOnItsOwnButtonIsNotTouchedAgain) {
  struct Case {
    const char* Name;
    TAdvButtonStyle Style;
    bool ByKey;
  } cases[] = {
      {"button, clicked", TAdvButtonStyle::bsButton, false},
      {"check button, clicked", TAdvButtonStyle::bsCheck, false},
      {"button, Space", TAdvButtonStyle::bsButton, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvPage* context = KeptPage(L"Context");
    TAdvToolBar* group = KeptGroup(context);
    TAdvGlowButton* close = KeptButton(group, L"Close");
    close->SetStyle(c.Style);
    int clicks = 0;
    close->OnClick = [&](TObject*) {
      ++clicks;
      context->Free();
    };
    Pager->SetActivePage(context);
    PumpFor(20);
    ASSERT_TRUE(close->Showing());
    if (c.ByKey) {
      ASSERT_TRUE(FocusForInput(Form, close));
      PressKey(VK_SPACE);
    } else {
      ClickOnScreen(close->ClientToScreen(Centre(close->ClientRect())));
    }
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }, 3000));
    PumpFor(30);
    EXPECT_EQ(FreedKeptCount(), 3);
    EXPECT_EQ(Pager->IndexOfPage(context), -1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

// A compact group whose OnCompactShow, run by a click on its compact
// button, frees the group, closes its page (also from the floating ribbon)
// or takes the group out of its compact form: nothing drops, nothing
// touches what went, and a group that lives on works as a full group.
TEST_F(LifetimeFixture, ACompactGroupFreedOrChangedByItsShowEventDropsNothing) {
  enum class TWhat { FreeGroup, FreePage, LeaveCompact };
  struct Case {
    const char* Name;
    TWhat What;
    bool Floating;
  } cases[] = {
      {"the group freed", TWhat::FreeGroup, false},
      {"the page closed", TWhat::FreePage, false},
      {"the page closed, from the floating ribbon", TWhat::FreePage, true},
      {"the group out of its compact form", TWhat::LeaveCompact, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvPage* context = KeptPage(L"Context");
    TAdvToolBar* group = KeptGroup(context);
    group->SetCompactCaption(L"Preview");
    int clicks = 0, shows = 0;
    auto* print = new TAdvGlowButton(Form);
    print->SetBounds(0, 0, 60, 22);
    print->SetCaption(L"Print");
    print->OnClick = [&](TObject*) { ++clicks; };
    print->SetParent(group);
    group->SetCompact(true);
    TAdvGlowButton* compact = group->CompactButton();
    ASSERT_NE(compact, nullptr);
    // The handler lives in the group: it reads nothing after the freeing.
    group->OnCompactShow = [&](TObject*) {
      ++shows;
      switch (c.What) {
        case TWhat::FreeGroup: return group->Free();
        case TWhat::FreePage: return context->Free();
        case TWhat::LeaveCompact: return group->SetCompact(false);
      }
    };
    Pager->SetActivePage(context);
    PumpFor(20);
    if (c.Floating) {
      Pager->Collaps();
      PumpFor(10);
      ASSERT_TRUE(FocusForInput(Form, Pager));
      ClickOnScreen(TabOnScreen(Pager->IndexOfPage(context)));
      ASSERT_TRUE(PumpUntil([&] {
        TMinimizedRibbonWindow* w = Pager->FloatingRibbonWindow();
        return w && w->Visible() && GetActiveWindow() == w->Handle();
      }));
      ASSERT_EQ(group->Parent(), context->SelfClone());
    }
    TFaultWatch faults;
    ClickOnScreen(compact->ClientToScreen(Centre(compact->ClientRect())));
    ASSERT_TRUE(PumpUntil([&] { return shows == 1; }, 3000));
    PumpFor(30);
    EXPECT_EQ(faults.Faults(), 0);
    switch (c.What) {
      case TWhat::FreeGroup:
        EXPECT_EQ(FreedKeptCount(), 1);
        EXPECT_EQ(context->AdvToolBarCount(), 0);
        break;
      case TWhat::FreePage:
        EXPECT_EQ(FreedKeptCount(), 2);
        EXPECT_EQ(Pager->IndexOfPage(context), -1);
        EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
        break;
      case TWhat::LeaveCompact:
        EXPECT_EQ(FreedKeptCount(), 0);
        EXPECT_FALSE(group->Compact());
        EXPECT_EQ(group->CompactWindow(), nullptr);
        ASSERT_EQ(print->Parent(), group);
        ClickOnScreen(print->ClientToScreen(Centre(print->ClientRect())));
        EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, 3000));
        break;
    }
    EXPECT_EQ(UsesOfFreedKept(), 0);
    if (c.What != TWhat::FreePage) context->Free();
    Pager->Expand();
    Pager->SetActivePageIndex(0);
    PumpFor(10);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

// A compact group whose window has dropped and holds the activation goes
// while the window shows: its page closed by a button of the dropped group,
// or the group freed by its close query as a click back on the form takes
// the activation away. Nothing touches what went (the activation moving
// back to the form as the window goes included), and the form works on.
TEST_F(LifetimeFixture, ACompactGroupThatGoesWhileItsWindowShowsIsNotTouchedAgain) {
  enum class TWay { ButtonClosesPage, CloseQueryFreesGroup };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {
      {"a button of the dropped group closes the page", TWay::ButtonClosesPage},
      {"the close query frees the group", TWay::CloseQueryFreesGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvPage* context = KeptPage(L"Context");
    TAdvToolBar* group = KeptGroup(context);
    TAdvGlowButton* close = KeptButton(group, L"Close");
    int runs = 0, queries = 0;
    if (c.Way == TWay::ButtonClosesPage) {
      close->OnClick = [&](TObject*) {
        ++runs;
        context->Free();
      };
      // The window goes with its page: nobody asks it to close.
      group->SetOnCompactCloseQuery([&](TObject*, bool&) { ++queries; });
    } else {
      group->SetOnCompactCloseQuery([&](TObject*, bool&) {
        ++runs;
        group->Free();
      });
    }
    group->SetCompact(true);
    Pager->SetActivePage(context);
    PumpFor(20);
    ASSERT_TRUE(FocusForInput(Form, Pager));
    TAdvGlowButton* compact = group->CompactButton();
    ASSERT_NE(compact, nullptr);
    TFaultWatch faults;
    ClickOnScreen(compact->ClientToScreen(Centre(compact->ClientRect())));
    TCustomForm* drop = group->CompactWindow();
    ASSERT_TRUE(PumpUntil([&] { return drop->Visible() && GetActiveWindow() == drop->Handle(); }));
    if (c.Way == TWay::ButtonClosesPage)
      ClickOnScreen(close->ClientToScreen(Centre(close->ClientRect())));
    else
      ClickOnScreen(Form->ClientToScreen(TPoint(Form->ClientWidth() - 20, Form->ClientHeight() - 20)));
    ASSERT_TRUE(PumpUntil([&] { return runs > 0; }, 3000));
    PumpFor(30);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(FreedKeptCount(), c.Way == TWay::ButtonClosesPage ? 3 : 2);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(faults.Faults(), 0);
    // The tabs still answer a click.
    int other = Pager->ActivePageIndex() == 1 ? 0 : 1;
    ClickOnScreen(TabOnScreen(other));
    EXPECT_TRUE(PumpUntil([&] { return Pager->ActivePageIndex() == other; }, 3000));
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(faults.Faults(), 0);
    if (c.Way == TWay::CloseQueryFreesGroup) context->Free();
    ReleaseFreedKept();
  }
}

// The page's key tips: the showing of a group's tip runs handlers of the
// tip's window, which may free the page, or a group after it. A page that
// went ends its tips there, touched no more; a group that went is left
// out, and the others show theirs.
TEST_F(LifetimeFixture, AGroupsKeyTipThatFreesItsPageOrAnotherGroupEndsOrPassesOverIt) {
  enum class TFrees { Page, LaterGroup };
  struct Case {
    const char* Name;
    TFrees Frees;
    int Freed;  // kept objects freed: groups and buttons with the page
  } cases[] = {
      {"the page", TFrees::Page, 7},
      {"a later group", TFrees::LaterGroup, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvPage* page = KeptPage(L"Tips");
    TAdvToolBar* first = KeptGroup(page);
    TAdvToolBar* later = KeptGroup(page);
    TAdvToolBar* last = KeptGroup(page);
    TAdvGlowButton* a = KeptButton(first, L"A");
    TAdvGlowButton* b = KeptButton(later, L"B");
    TAdvGlowButton* z = KeptButton(last, L"Z");
    for (TAdvGlowButton* button : {a, b, z}) button->SetShortCutHint(button->Caption());
    Pager->SetActivePage(page);
    PumpFor(10);
    // Shown and hidden once, so that each button has its tip's window.
    page->ShowShortCutHints();
    page->HideShortCutHints();
    TShortCutHintWindow* tip = a->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    a->SetShortCutHint(L"Q");
    bool freed = false;
    auto saved = tip->WindowProc;
    tip->WindowProc = [&, saved](TMessage& M) {
      saved(M);
      // The tip's window takes its new text.
      if (M.Msg != CM_TEXTCHANGED || freed) return;
      freed = true;
      if (c.Frees == TFrees::Page)
        page->Free();
      else
        later->Free();
    };
    TFreedAfter after = WatchFreed([&] {
      page->ShowShortCutHints();
      if (c.Frees == TFrees::LaterGroup) {
        // The groups left show their tips, and the page takes the keys.
        EXPECT_TRUE(page->ToolBarShortCutShowing());
        EXPECT_TRUE(z->ShortCutHintWindow() && z->ShortCutHintWindow()->Visible());
        page->HideShortCutHints();
      }
    });
    EXPECT_TRUE(freed);
    EXPECT_EQ(after, (TFreedAfter{c.Freed, 0, 0}));
    if (c.Frees == TFrees::LaterGroup) page->Free();
    PumpFor(10);
    ReleaseFreedKept();
  }
}

// A group that the program puts on a page: the group's set-up there (no
// right handle, its caption below) runs its handlers (a resize), which may
// free the group, or the page with it. Nothing touches what went, and a
// group that went is not listed.
TEST_F(LifetimeFixture, AGroupPutOnAPageWhoseSetUpFreesItOrThePageIsTouchedNoMore) {
  enum class TFrees { Group, Page };
  struct Case {
    const char* Name;
    TFrees Frees;
    int Freed;  // kept objects freed
  } cases[] = {
      {"the group", TFrees::Group, 2},
      {"the page", TFrees::Page, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvPage* page = KeptPage(L"Put");
    Pager->SetActivePage(page);
    PumpFor(10);
    // Made by the program, on no page yet, with its caption hidden.
    auto* group = new TFreedKept<TAdvToolBar>(Form);
    group->SetShowCaption(false);
    group->SetShowRightHandle(true);
    KeptButton(group, L"Cut");
    bool freed = false;
    group->OnResize = [&](TObject*) {
      if (freed) return;
      freed = true;
      if (c.Frees == TFrees::Group)
        group->Free();
      else
        page->Free();
    };
    int index = 0;
    TFreedAfter after = WatchFreed([&] { index = page->AddAdvToolBar(group); });
    EXPECT_TRUE(freed);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(after, (TFreedAfter{c.Freed, 0, 0}));
    if (c.Frees == TFrees::Group) {
      EXPECT_EQ(page->AdvToolBarCount(), 0);
      page->Free();
    }
    PumpFor(10);
    ReleaseFreedKept();
  }
}

// The compact window forgets the button it dropped from when that button
// is freed first (as it is when the group goes while the window shows):
// hiding the window then touches no freed button.
TEST_F(LifetimeFixture, ACompactWindowForgetsTheButtonItDroppedFromWhenThatGoes) {
  TAdvToolBar* group = Pages[0]->CreateAdvToolBar();
  auto* paste = new TAdvGlowButton(Form);
  paste->SetBounds(0, 0, 60, 22);
  paste->SetParent(group);
  group->SetCompact(true);
  auto* window = static_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  group->CompactButtonClick(group->CompactButton());
  ASSERT_TRUE(window->Visible());
  EXPECT_EQ(window->DropDownButton(), group->CompactButton());
  auto* other = new TFreedKept<TAdvGlowButton>(Form);
  window->SetDropDownButton(other);
  other->Free();
  EXPECT_EQ(window->DropDownButton(), nullptr);
  window->Hide();
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

namespace {

// A collapsed ribbon whose first page, with two groups, floats.
struct FloatingFixture : LifetimeFixture {
  TAdvPage* Page = nullptr;
  TAdvToolBar *A = nullptr, *B = nullptr;
  void Float(bool KeptPageToo) {
    Page = KeptPageToo ? KeptPage(L"Floating") : AddPage(L"Floating");
    A = KeptGroup(Page);
    B = KeptGroup(Page);
    Pager->SetActivePage(Page);
    PumpFor(10);
    Pager->Collaps();
    Pager->ShowFloatingRibbon();
    ASSERT_TRUE(Pager->FloatingRibbonShowing());
    ASSERT_EQ(A->Parent(), Page->SelfClone());
    ASSERT_EQ(Page->AdvToolBarCount(), 2);
  }
};

}  // namespace

// The active page taken out of the pager while the floating ribbon shows
// it, when no other page becomes active: the floating ribbon goes and the
// page has its groups back; the page's own copy never frees it.
TEST_F(FloatingFixture, TheFloatingPageTakenOutOfThePagerKeepsItselfAndItsGroups) {
  enum class TWhy { Refused, NoOtherPage };
  for (TWhy why : {TWhy::Refused, TWhy::NoOtherPage}) {
    SCOPED_TRACE(why == TWhy::Refused ? "OnChanging refuses" : "no other page selectable");
    Float(true);
    if (why == TWhy::Refused)
      Pager->OnChanging = [](TObject*, int, int, bool& Allow) { Allow = false; };
    else
      for (TAdvPage* p : Pages) p->SetTabEnabled(false);
    TFreeWatch page(Page), a(A), b(B);
    Pager->RemoveAdvPage(Page);
    EXPECT_EQ(Pager->IndexOfPage(Page), -1);
    EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
    // Whatever still shows goes, and the window's freeing is deferred.
    Pager->Expand();
    PumpFor(30);
    ASSERT_FALSE(page.Freed());
    ASSERT_FALSE(a.Freed());
    ASSERT_FALSE(b.Freed());
    EXPECT_EQ(A->Parent(), Page);
    EXPECT_EQ(B->Parent(), Page);
    EXPECT_EQ(Page->SelfClone(), nullptr);
    EXPECT_EQ(Page->AdvToolBarCount(), 2);
    EXPECT_EQ(FreedKeptCount(), 0);
    Page->Free();
    EXPECT_EQ(UsesOfFreedKept(), 0);
    Pager->OnChanging = nullptr;
    for (TAdvPage* p : Pages) p->SetTabEnabled(true);
    Pager->Expand();
    Pager->SetActivePageIndex(0);
    ReleaseFreedKept();
  }
}

// The floating page freed, or one of its groups freed while lent: nothing
// touches the freed page or group afterwards, and the page no longer lists
// the group it lent.
TEST_F(FloatingFixture, APageOrGroupFreedWhileTheFloatingRibbonBorrowsItIsNotTouchedAgain) {
  Float(true);
  A->Free();
  EXPECT_EQ(Page->AdvToolBarCount(), 1);
  EXPECT_EQ(Page->AdvToolBars(0), B);
  // The floating ribbon gives the groups back when it goes.
  Pager->Expand();
  PumpFor(30);
  EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
  EXPECT_EQ(B->Parent(), Page);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();

  Float(true);
  Page->Free();  // its groups go with it
  EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
  PumpFor(30);
  Pager->Expand();
  PumpFor(10);
  EXPECT_EQ(FreedKeptCount(), 3);
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

// A group the program takes off its page while the floating ribbon
// borrows it leaves the floating ribbon too: it is the program's again,
// not freed with the floating ribbon's copy of the page.
TEST_F(FloatingFixture, AGroupTakenOffItsPageWhileLentIsNotFreedWithTheFloatingRibbon) {
  Float(true);
  TFreeWatch a(A);
  Page->RemoveAdvToolBar(A);
  EXPECT_EQ(Page->AdvToolBarCount(), 1);
  EXPECT_EQ(A->Parent(), nullptr);
  Pager->Expand();
  PumpFor(30);
  ASSERT_FALSE(a.Freed());
  EXPECT_EQ(B->Parent(), Page);
  EXPECT_EQ(A->Parent(), nullptr);
  // The program puts it on the page again.
  Page->AddAdvToolBar(A);
  EXPECT_EQ(A->Parent(), Page);
  EXPECT_EQ(Page->AdvToolBarCount(), 2);
  EXPECT_EQ(FreedKeptCount(), 0);
  EXPECT_EQ(UsesOfFreedKept(), 0);
}

// OnFloatingRibbonHide hears who hides the floating ribbon: the pager when
// it is asked to, the window when it hides itself.
TEST_F(FloatingFixture, TheFloatingRibbonHideEventNamesThePagerOrTheWindow) {
  std::vector<TObject*> senders;
  Pager->OnFloatingRibbonHide = [&](TObject* Sender, bool&) { senders.push_back(Sender); };
  struct Case {
    const char* Name;
    std::function<void()> Hide;
    bool ByPager;
  };
  const Case cases[] = {
      {"HideFloatingRibbon", [&] { Pager->HideFloatingRibbon(); }, true},
      {"Expand", [&] { Pager->Expand(); }, true},
      {"the window's own hide timer",
       [&] {
         TMinimizedRibbonWindow* w = Pager->FloatingRibbonWindow();
         w->HideTimerTick(w->HideTimer());
       },
       false},
  };
  Float(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    senders.clear();
    if (Pager->Expanded()) Pager->Collaps();
    if (!Pager->FloatingRibbonShowing()) Pager->ShowFloatingRibbon();
    TMinimizedRibbonWindow* window = Pager->FloatingRibbonWindow();
    ASSERT_NE(window, nullptr);
    c.Hide();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], c.ByPager ? static_cast<TObject*>(Pager) : static_cast<TObject*>(window));
    EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
    PumpFor(20);
  }
  Pager->OnFloatingRibbonHide = nullptr;
}

// ---------------------------------------------------------------------------
// The floating ribbon's window is freed exactly once, whichever goes first:
// its own deferred freeing, the pager (its parent and owner) or the form.

namespace {

// The floating ribbon's windows are kept when freed (TFreedKept), so that a
// second freeing shows as uses of a freed one.
struct RibbonWindowFreeing : ::testing::Test {
  void SetUp() override {
    ResetRibbonGlobals();
    SetMinimizedRibbonWindowMaker(
        [](TComponent* AOwner) -> TMinimizedRibbonWindow* { return new TFreedKept<TMinimizedRibbonWindow>(AOwner); });
  }
  void TearDown() override {
    SetMinimizedRibbonWindowMaker(nullptr);
    ReleaseFreedKept();
    ResetRibbonGlobals();
  }
  // A form with a named pager whose page, with one group, floats, made by
  // code; the form is shown only when asked.
  struct TRibbon {
    TForm* Form = nullptr;
    TAdvToolBarPager* Pager = nullptr;
  };
  static TRibbon FloatingOnForm(bool Shown, bool KeptPager = false) {
    TRibbon r;
    r.Form = new TForm(nullptr);
    r.Form->BeginLoading();
    r.Form->SetBounds(40, 40, 640, 300);
    r.Pager = KeptPager ? new TFreedKept<TAdvToolBarPager>(r.Form) : new TAdvToolBarPager(r.Form);
    r.Pager->SetName(L"Pager");
    r.Pager->SetParent(r.Form);
    r.Form->EndLoading();
    if (Shown) r.Form->Show();
    auto* page = new TAdvPage(r.Form);
    page->SetCaption(L"Home");
    r.Pager->AddAdvPage(page);
    auto* group = new TAdvToolBar(r.Form);
    group->SetParent(page);
    group->SetToolBarCaption(L"Clipboard");
    r.Pager->SetActivePage(page);
    PumpFor(10);
    r.Pager->Collaps();
    r.Pager->ShowFloatingRibbon();
    return r;
  }
  enum class TStep { HideRibbon, Pump, TakeOff, FreePager, FreeForm };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  // Floats the page on a form (shown or not) and takes the steps of each
  // case: the floating ribbon's window is freed once and not touched after.
  static void ExpectFreedOnce(bool Shown, const std::vector<TCase>& Cases) {
    for (const TCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      TRibbon r = FloatingOnForm(Shown);
      TMinimizedRibbonWindow* window = r.Pager->FloatingRibbonWindow();
      ASSERT_NE(window, nullptr);
      ASSERT_TRUE(window->Visible());
      // Without a shown form, the floating ribbon has no window of its own.
      ASSERT_EQ(window->HandleAllocated(), Shown);
      TFreedAfter after = WatchFreed([&] {
        for (TStep s : c.Steps) switch (s) {
            case TStep::HideRibbon: r.Pager->HideFloatingRibbon(); break;
            case TStep::Pump: PumpFor(20); break;
            case TStep::TakeOff:
              r.Pager->SetParent(nullptr);
              EXPECT_FALSE(window->HandleAllocated());
              break;
            case TStep::FreePager: r.Pager->Free(); break;
            case TStep::FreeForm: r.Form->Free(); break;
          }
        // Whatever freeing was asked for has come by now.
        PumpFor(20);
      });
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    }
  }
};

}  // namespace

// A form that is hidden (so the floating ribbon shown by code has no window
// of its own): the floating ribbon goes with the form, with the pager, or is
// hidden first, and the form or the pager goes before or after the freeing
// it asked for.
TEST_F(RibbonWindowFreeing, AHiddenFormsFloatingRibbonShownByCodeIsFreedOnce) {
  using enum TStep;
  ExpectFreedOnce(false, {
                             {"the form freed while it floats", {FreeForm}},
                             {"the pager freed while it floats", {FreePager, Pump, FreeForm}},
                             {"hidden, then the form freed", {HideRibbon, FreeForm}},
                             {"hidden, then the pager freed", {HideRibbon, FreePager, Pump, FreeForm}},
                             {"hidden, messages served, then the form freed", {HideRibbon, Pump, FreeForm}},
                         });
}

// A shown form: the floating ribbon has a window of its own, and its
// freeing is a message to that window. Whatever goes before the message
// arrives (the form, the pager, the pager's place on the form, which takes
// the floating ribbon's window with it) leaves one freeing.
TEST_F(RibbonWindowFreeing, AFloatingRibbonWithAWindowIsFreedOnceWhateverGoesFirst) {
  using enum TStep;
  ExpectFreedOnce(true, {
                            {"the form freed while it floats", {FreeForm}},
                            {"hidden, then the form freed", {HideRibbon, FreeForm}},
                            {"hidden, then the pager freed", {HideRibbon, FreePager, Pump, FreeForm}},
                            {"hidden, messages served, then the pager freed", {HideRibbon, Pump, FreePager, FreeForm}},
                            {"the pager taken off its form while it floats, then freed",
                             {TakeOff, FreePager, Pump, FreeForm}},
                            {"the pager taken off its form while it floats, hidden, then freed",
                             {TakeOff, HideRibbon, Pump, FreePager, FreeForm}},
                            {"hidden, the pager taken off its form, then freed",
                             {HideRibbon, TakeOff, Pump, FreePager, FreeForm}},
                        });
}

// The floating ribbon's window freed by the program's code while it shows
// (it can reach the window): the pager forgets it at once, the page takes
// its groups back, nothing touches the window after, and the pager floats
// the page in a new window the next time.
TEST_F(RibbonWindowFreeing, AFloatingRibbonThatTheProgramFreesIsForgottenAndMadeAgain) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown form" : "hidden form");
    TRibbon r = FloatingOnForm(shown);
    TMinimizedRibbonWindow* window = r.Pager->FloatingRibbonWindow();
    ASSERT_NE(window, nullptr);
    TAdvPage* page = r.Pager->ActivePage();
    ASSERT_NE(page, nullptr);
    TFreedAfter after = WatchFreed([&] {
      window->Free();
      EXPECT_EQ(r.Pager->FloatingRibbonWindow(), nullptr);
      EXPECT_FALSE(r.Pager->FloatingRibbonShowing());
      EXPECT_EQ(page->SelfClone(), nullptr);
      EXPECT_EQ(page->AdvToolBarCount(), 1);
      r.Pager->HideFloatingRibbon();
      r.Pager->Expand();
      r.Pager->Collaps();
      PumpFor(20);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    r.Pager->ShowFloatingRibbon();
    EXPECT_TRUE(r.Pager->FloatingRibbonShowing());
    ASSERT_NE(r.Pager->FloatingRibbonWindow(), nullptr);
    EXPECT_EQ(page->SelfClone()->Parent(), r.Pager->FloatingRibbonWindow());
    r.Form->Free();
    PumpFor(20);
    ReleaseFreedKept();
  }
}

// The window freed by its own hide timer, with and without a window of its
// own, and the form freed after: once.
TEST_F(RibbonWindowFreeing, AFloatingRibbonHiddenByItsOwnTimerIsFreedOnce) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown form" : "hidden form");
    TRibbon r = FloatingOnForm(shown);
    TMinimizedRibbonWindow* window = r.Pager->FloatingRibbonWindow();
    ASSERT_NE(window, nullptr);
    TFreedAfter after = WatchFreed([&] {
      window->HideTimerTick(window->HideTimer());
      EXPECT_EQ(r.Pager->FloatingRibbonWindow(), nullptr);
      r.Form->Free();
      PumpFor(20);
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  }
}

// The hide handler frees what the floating ribbon belongs to (the form, the
// pager, or the page it shows) as its own timer or the pager asks it: the
// window and the pager (with the form at the latest) are freed once and
// touched no more.
TEST_F(RibbonWindowFreeing, AHideHandlerThatFreesWhatTheRibbonBelongsToEndsTheHiding) {
  enum class TFrees { Form, Pager, Page };
  struct Case {
    const char* Name;
    TFrees Frees;
    bool ByTimer;
  } cases[] = {
      {"the form, from the timer", TFrees::Form, true},
      {"the pager, from the timer", TFrees::Pager, true},
      {"the page, from the timer", TFrees::Page, true},
      {"the form, asked by the pager", TFrees::Form, false},
      {"the pager, asked by the pager", TFrees::Pager, false},
      {"the page, asked by the pager", TFrees::Page, false},
  };
  for (bool shown : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shown ? "shown form, " : "hidden form, ") + c.Name);
      TRibbon r = FloatingOnForm(shown, true);
      TMinimizedRibbonWindow* window = r.Pager->FloatingRibbonWindow();
      ASSERT_NE(window, nullptr);
      TAdvToolBarPager* pager = r.Pager;
      TForm* form = r.Form;
      int asked = 0;
      pager->OnFloatingRibbonHide = [&, c](TObject*, bool& CanHide) {
        ++asked;
        CanHide = true;
        switch (c.Frees) {
          case TFrees::Form: form->Free(), form = nullptr; break;
          case TFrees::Pager: pager->Free(); break;
          case TFrees::Page: pager->AdvPages(0)->Free(); break;
        }
      };
      TFreedAfter after = WatchFreed([&] {
        if (c.ByTimer)
          window->HideTimerTick(window->HideTimer());
        else
          pager->HideFloatingRibbon();
        PumpFor(20);
        if (form) form->Free();
        PumpFor(20);
      });
      EXPECT_EQ(asked, 1);
      // The window and the pager, whatever went first.
      EXPECT_EQ(after, (TFreedAfter{2, 0, 0}));
    }
}

// ---------------------------------------------------------------------------
// The compact window's hide tick and the floating ribbon's release

// A compact group's dropped window hides itself on its timer's tick once
// it has lost the activation; a handler that the hiding runs frees the
// pager or the form (the window goes with them): the tick ends there and
// touches nothing that went. Real input.
TEST(CompactWindowTick, AHideTickWhoseHandlerFreesThePagerOrTheFormEndsThere) {
  for (bool wholeForm : {false, true}) {
    SCOPED_TRACE(wholeForm ? "the form freed" : "the pager freed");
    ResetRibbonGlobals();
    TForm* form = new TForm(nullptr);
    TAdvToolBarPager* pager = BuildPagerOn(form, 40, 40, 760, 320, [](TComponent* Owner) -> TAdvToolBarPager* {
      return new TFreedKept<TAdvToolBarPager>(Owner);
    });
    auto* page = new TAdvPage(form);
    page->SetCaption(L"Context");
    pager->AddAdvPage(page);
    auto* group = new TAdvToolBar(form);
    group->SetParent(page);
    group->SetToolBarCaption(L"Group");
    auto* button = new TAdvGlowButton(form);
    button->SetBounds(0, 0, 60, 22);
    button->SetCaption(L"Print");
    button->SetParent(group);
    group->SetCompact(true);
    pager->SetActivePage(page);
    PumpFor(20);
    TAdvGlowButton* compact = group->CompactButton();
    ASSERT_NE(compact, nullptr);
    ASSERT_TRUE(FocusForInput(form, pager));
    ClickOnScreen(compact->ClientToScreen(Centre(compact->ClientRect())));
    TCustomForm* drop = group->CompactWindow();
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return drop->Visible() && GetActiveWindow() == drop->Handle(); }));
    int hides = 0;
    drop->OnHide = [&](TObject*) {
      if (hides++) return;
      if (wholeForm) {
        TForm* f = form;
        form = nullptr;
        f->Free();
      } else {
        pager->Free();
      }
    };
    const TPoint away = form->ClientToScreen(TPoint(form->ClientWidth() - 20, form->ClientHeight() - 20));
    TFreedAfter after = WatchFreed([&] {
      ClickOnScreen(away);
      PumpUntil([&] { return hides > 0; }, 3000);
      PumpFor(30);
    });
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    if (form) {
      EXPECT_EQ(form->ControlCount(), 0);
      form->Free();
    }
    PumpFor(5);
    ReleaseFreedKept();
    ResetRibbonGlobals();
  }
}

// The floating ribbon that goes with a page change, or with its page taken
// out of the pager, is released (freed when the loop runs next): it leaves
// the screen at once all the same.
TEST_F(FloatingFixture, AReleasedFloatingRibbonLeavesTheScreenAtOnce) {
  struct Case {
    const char* Name;
    std::function<void()> Go;
  } cases[] = {
      {"another page becomes active", [&] { Pager->SetActivePageIndex(0); }},
      {"its page leaves the pager", [&] { Pager->RemoveAdvPage(Page); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Float(false);
    TMinimizedRibbonWindow* window = Pager->FloatingRibbonWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HandleAllocated());
    HWND wnd = window->Handle();
    ASSERT_TRUE(IsWindowVisible(wnd));
    TFreeWatch watch(window);
    c.Go();
    EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
    // Released, not freed yet, and hidden already.
    EXPECT_FALSE(watch.Freed());
    EXPECT_FALSE(IsWindowVisible(wnd));
    PumpFor(30);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(A->Parent(), Page);
    Pager->Expand();
    PumpFor(10);
  }
}
