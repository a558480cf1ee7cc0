// The pager's model: defaults, the page list and the active page, page
// selection, parenting, rescaling, the MDI form hook, and the settings it
// streams (caption, tab settings, scroller, tab groups).
#include <memory>

#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

// Returns the pager that currently holds the MDI form's window procedure hook;
// TheMDIFormHookEndsWithThePager expects the first pager while it lives and nullptr once it is
// freed.
TAdvToolBarPager* PagerHoldingMDIForm();

namespace {

// Classes of an application's own, derived from those the pager knows.
class TMyDockPanel : public TAdvDockPanel {
  VANTREL_CLASS(TMyDockPanel)
 public:
  using TAdvDockPanel::TAdvDockPanel;
};
// Used with TMyDockPanel so the parent checks are exercised on derived classes, not only on
// TAdvDockPanel and TAdvToolBar themselves.
class TMyToolBar : public TAdvToolBar {
  VANTREL_CLASS(TMyToolBar)
 public:
  using TAdvToolBar::TAdvToolBar;
};
// Parented to the pager to show that a derived quick access toolbar is still taken as the pager's
// own.
class TMyQuickAccessToolBar : public TAdvQuickAccessToolBar {
  VANTREL_CLASS(TMyQuickAccessToolBar)
 public:
  using TAdvQuickAccessToolBar::TAdvQuickAccessToolBar;
};
// A derived floating ribbon window, so the clone test shows the pager lookup matches by
// inheritance.
class TMyRibbonWindow : public TMinimizedRibbonWindow {
  VANTREL_CLASS(TMyRibbonWindow)
 public:
  using TMinimizedRibbonWindow::TMinimizedRibbonWindow;
};

}  // namespace

// The fixture pager reports these values before any page exists; nothing is active, so
// ActivePageIndex is -1.
TEST_F(PagerFixture, StartsWithItsDefaultsAndAFirstPageStaysHidden) {
  EXPECT_EQ(Pager->Height(), 149);
  EXPECT_EQ(Pager->Align(), TAlign::alTop);
  EXPECT_EQ(Pager->ActivePageIndex(), -1);
  EXPECT_EQ(Pager->Version(), L"6.5.1.3");
  // The setter is a no-op: the value read back afterwards is unchanged.
  Pager->SetVersion(L"1.0");
  EXPECT_EQ(Pager->Version(), L"6.5.1.3");
  EXPECT_EQ(Pager->Caption()->Height(), 26);
  EXPECT_EQ(Pager->TabSettings()->Height(), 26);
  EXPECT_EQ(Pager->DefTabMargin(), 60);
  EXPECT_EQ(Pager->InternalToolBarStyler()->Name(), L"InternalStyler");
  EXPECT_EQ(Pager->CurrentToolBarStyler()->ClassName(), L"TAdvToolBarOfficeStyler");
  EXPECT_FALSE(Pager->OptionPicture()->Empty());
  EXPECT_EQ(Pager->OptionPicture()->Width(), 9);
  // Adding a page while none is active does not select it, so the new page is parented and linked
  // to the pager but stays hidden until an index is set.
  TAdvPage* first = AddPage(L"Home");
  EXPECT_EQ(Pager->ActivePageIndex(), -1);
  EXPECT_FALSE(first->Visible());
  EXPECT_EQ(first->Parent(), Pager);
  EXPECT_EQ(first->AdvToolBarPager(), Pager);
  Pager->SetActivePageIndex(0);
  EXPECT_TRUE(first->Visible());
  // A page made by the pager itself.
  int index = Pager->AddAdvPage(L"Insert");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Pager->AdvPages(1)->Owner(), Pager);
  EXPECT_EQ(Pager->AdvPages(1)->Caption(), L"Insert");
  // Only two pages exist, so index 2 is past the end and the read throws instead of returning
  // null.
  try {
    Pager->AdvPages(2);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Index out of bounds in list read access");
  }
}

TEST_F(PagerFixture, RemovingPagesKeepsTheActiveIndexOnAPageOrAtMinusOne) {
  // Each case builds Pages pages, activates Active, optionally hides every other tab, then removes
  // Remove. For example, "a page before the active one" removes index 0 while 2 is active, so the
  // same page, now at index 1, stays active.
  struct {
    const char* Name;
    int Pages, Active, Remove;
    bool HideOthers;
    int ExpectedActive;
    int ExpectedPage;  // the original index of the page active afterwards, -1 for none
  } cases[] = {
      {"active middle of three", 3, 1, 1, false, 1, 2},
      {"only page", 1, 0, 0, false, -1, -1},
      {"active last of three", 3, 2, 2, false, 0, 0},
      {"active last, the others hidden", 3, 2, 2, true, -1, -1},
      {"a page before the active one", 3, 2, 0, false, 1, 2},
      {"a page after the active one", 3, 0, 2, false, 0, 0},
  };
  // Each case ends by freeing all its pages, so the next case starts again with an empty pager.
  for (auto& c : cases) {
    std::vector<TAdvPage*> pages;
    for (int i = 0; i < c.Pages; ++i) pages.push_back(AddPage(L"P" + std::to_wstring(i)));
    Pager->SetActivePageIndex(c.Active);
    if (c.HideOthers)
      for (int i = 0; i < c.Pages; ++i)
        if (i != c.Active) pages[i]->SetTabVisible(false);
    // With "active last of three" the active page goes, and the index falls back to the first
    // page, 0. With the other tabs hidden, no page can take over and the index becomes -1.
    Pager->RemoveAdvPage(pages[c.Remove]);
    EXPECT_EQ(Pager->ActivePageIndex(), c.ExpectedActive) << c.Name;
    // Whatever the case, the index never points past the shortened page list.
    EXPECT_LT(Pager->ActivePageIndex(), Pager->AdvPageCount()) << c.Name;
    TAdvPage* expected = c.ExpectedPage >= 0 ? pages[c.ExpectedPage] : nullptr;
    EXPECT_EQ(Pager->ActivePage(), expected) << c.Name;
    if (expected) { EXPECT_TRUE(expected->Visible()) << c.Name; }
    // A removed page no longer refers to the pager.
    EXPECT_EQ(pages[c.Remove]->AdvToolBarPager(), nullptr) << c.Name;
    // The page already removed is freed here too; the assertion stops the loop if any page stayed
    // listed.
    for (TAdvPage* p : pages) p->Free();
    ASSERT_EQ(Pager->AdvPageCount(), 0) << c.Name;
  }
}

TEST_F(PagerFixture, SelectNextPageWrapsAndSkipsHiddenAndDisabledTabs) {
  TAdvPage* a = AddPage(L"A");
  TAdvPage* b = AddPage(L"B");
  TAdvPage* c = AddPage(L"C");
  // From the last page, forward wraps to 0.
  Pager->SetActivePageIndex(2);
  Pager->SelectNextPage(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  b->SetTabEnabled(false);
  // With B disabled, forward from 0 skips index 1 and lands on 2; the backward call then skips B
  // again on its way back to 0.
  Pager->SelectNextPage(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  Pager->SelectNextPage(false);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  a->SetTabVisible(false);
  c->SetTabEnabled(false);
  // A is now hidden and C disabled, so no other tab is selectable and the active index stays at 0.
  Pager->SelectNextPage(true);  // only the active page is selectable
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  // FindNextPage: wrapping both ways, tabs checked on request.
  EXPECT_EQ(Pager->FindNextPage(c, true, false), a);
  EXPECT_EQ(Pager->FindNextPage(a, false, false), c);
  // With the tab check on, hidden A is skipped but disabled B is returned, so this check looks at
  // visibility only.
  EXPECT_EQ(Pager->FindNextPage(c, true, true), b);
  // A null page, or one the pager does not list, gives nullptr rather than a page.
  EXPECT_EQ(Pager->FindNextPage(nullptr, true, false), nullptr);
  auto* stranger = new TAdvPage(Form);
  EXPECT_EQ(Pager->FindNextPage(stranger, true, false), nullptr);
  Pager->RemoveAdvPage(b);
  Pager->RemoveAdvPage(c);
  // With a single page left there is no next page, not even the page itself.
  EXPECT_EQ(Pager->FindNextPage(a, true, false), nullptr);  // one page
}

TEST_F(PagerFixture, ChangingPagesAsksFirstAndReportsAfter) {
  AddPage(L"A");
  AddPage(L"B");
  std::vector<String> heard;
  bool allow = true;
  // The handler records each question and answers with the current value of allow, so the second
  // change can be refused.
  Pager->OnChanging = [&](TObject*, int From, int To, bool& Allow) {
    heard.push_back(L"changing " + std::to_wstring(From) + L">" + std::to_wstring(To));
    Allow = allow;
  };
  Pager->OnChange = [&](TObject*) { heard.push_back(L"change"); };
  Pager->OnTabChanged = [&](TObject*) { heard.push_back(L"tab changed"); };
  Pager->SetActivePageIndex(1);
  allow = false;
  // Refused: the index stays 1, OnChange is skipped, and OnTabChanged still fires.
  Pager->SetActivePageIndex(0);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  // An index that is not a page raises no OnChanging and no OnChange, yet OnTabChanged is heard
  // once more.
  Pager->SetActivePageIndex(7);  // not a page: no change, no question
  // The allowed change gives changing, change, tab changed; the refused change gives changing,
  // then tab changed; index 7 adds a final tab changed.
  std::vector<String> expected{L"changing -1>1", L"change", L"tab changed", L"changing 1>0", L"tab changed",
                               L"tab changed"};
  EXPECT_EQ(heard, expected);
}

TEST_F(PagerFixture, PagesMoveAndTheActiveOneStaysTheSame) {
  TAdvPage* a = AddPage(L"A");
  AddPage(L"B");
  TAdvPage* c = AddPage(L"C");
  Pager->SetActivePage(c);
  // Moving A from index 0 to 2 gives the order B, C, A, so C shifts to index 1 and stays the
  // active page.
  a->SetPageIndex(2);
  EXPECT_EQ(Pager->AdvPages(2), a);
  EXPECT_EQ(Pager->ActivePage(), c);
  EXPECT_EQ(c->PageIndex(), 1);
  // An index past the end is clamped to the last position, 2.
  a->SetPageIndex(9);
  EXPECT_EQ(a->PageIndex(), 2);
  // Dropping a page on another page reorders them.
  a->SetParent(c);
  // A is not parented to C but stays with the pager and takes C's index, 1, pushing C to 2.
  EXPECT_EQ(a->Parent(), Pager);
  EXPECT_EQ(a->PageIndex(), 1);
}

TEST_F(PagerFixture, PagersAndPagesRefuseWrongParents) {
  auto* other = new TAdvToolBarPager(Form);
  auto* page = AddPage(L"A");
  // Dock panels and toolbars are refused with their subclasses.
  auto* panel = new TMyDockPanel(Form);
  panel->SetParent(Form);
  auto* bar = new TMyToolBar(Form);
  bar->SetParent(Form);
  // The pager refuses a pager, a page, a dock panel and a toolbar; so does
  // a page the last two.
  const std::pair<TControl*, TWinControl*> refused[] = {{Pager, other}, {Pager, page}, {Pager, panel},
                                                        {Pager, bar},   {page, panel},  {page, bar}};
  // Each pair must throw "Invalid Parent"; the trace names both classes when a pair fails.
  for (auto [child, parent] : refused) {
    SCOPED_TRACE(WideToAnsi(child->ClassName() + L" on " + parent->ClassName()));
    try {
      child->SetParent(parent);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), L"Invalid Parent");
    }
  }
  // The refused calls left both original parents in place.
  EXPECT_EQ(Pager->Parent(), Form);
  EXPECT_EQ(page->Parent(), Pager);
  // A page given to another pager joins that pager.
  page->SetParent(other);
  EXPECT_EQ(page->AdvToolBarPager(), other);
  EXPECT_EQ(Pager->AdvPageCount(), 0);
  EXPECT_EQ(other->AdvPageCount(), 1);
}

TEST_F(PagerFixture, AQuickAccessToolBarOfASubclassIsThePagersOwn) {
  AddPage(L"Home");
  auto* qat = new TMyQuickAccessToolBar(Form);
  qat->SetParent(Pager);
  // A derived class is still registered as the pager's quick access toolbar.
  EXPECT_EQ(Pager->QuickAccessToolBar(), qat);
  // It goes below the ribbon on request, as the pager's own.
  Pager->SetShowQATBelow(true);
  EXPECT_TRUE(Pager->ShowQATBelow());
  // Showing the toolbar below the ribbon switches the toolbar to full size.
  EXPECT_TRUE(qat->FullSize());
  Pager->SetShowQATBelow(false);
  // Another toolbar leaving the pager leaves the pager's own in place.
  auto* other = new TAdvQuickAccessToolBar(Form);
  other->SetParent(Pager);
  ASSERT_EQ(Pager->QuickAccessToolBar(), other);
  // The pager holds one toolbar, the one parented last. When that one leaves, the pager's toolbar
  // becomes nullptr; it does not fall back to qat.
  other->SetParent(nullptr);
  EXPECT_EQ(Pager->QuickAccessToolBar(), nullptr);
  qat->SetParent(nullptr);
  qat->SetParent(Pager);
  other->SetParent(Pager);
  // qat leaving while other is the pager's toolbar leaves other in place.
  qat->SetParent(nullptr);
  EXPECT_EQ(Pager->QuickAccessToolBar(), other);
  // Freeing the pager's toolbar also clears the reference.
  other->Free();
  EXPECT_EQ(Pager->QuickAccessToolBar(), nullptr);
}

TEST_F(PagerFixture, APageCopiedIntoAFloatingRibbonWindowOfASubclassAnswersForThePager) {
  TAdvPage* page = AddPage(L"Home");
  Pager->SetActivePageIndex(0);
  // The copy in a window of the floating ribbon's class (subclasses
  // included) answers for the pager; one in any other window does not.
  auto* window = new TMyRibbonWindow(Form);
  // CreateClone puts a copy of the page into the given window; DestroyClone must run before the
  // next clone is made.
  TAdvPage* copy = page->CreateClone(window);
  ASSERT_NE(copy, nullptr);
  // The copy inside the derived floating window reports the pager through the IToolBarPager
  // interface.
  EXPECT_EQ(copy->PageMinimizedWindowPager(), static_cast<IToolBarPager*>(Pager));
  page->DestroyClone();
  auto* other = new TForm(Form);
  copy = page->CreateClone(other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->PageMinimizedWindowPager(), nullptr);
  page->DestroyClone();
  window->Free();
  other->Free();
}

TEST_F(PagerFixture, AStyledPopupMenuTakesTheMenuStylerOfEachStylerInTurn) {
  auto* menu = new TAdvPopupMenu(Form);
  Pager->SetPopupMenu(menu);
  EXPECT_EQ(Pager->PopupMenu(), menu);
  // An advanced popup menu takes its menu styler from the pager's current toolbar styler.
  EXPECT_EQ(menu->MenuStyler(), Pager->CurrentToolBarStyler()->CurrentAdvMenuStyler());
  auto* styler = new TAdvToolBarOfficeStyler(Form);
  styler->SetName(L"Styler");
  // Guards that the new styler has a different menu styler, so the next check can tell the two
  // apart.
  ASSERT_NE(styler->CurrentAdvMenuStyler(), Pager->CurrentToolBarStyler()->CurrentAdvMenuStyler());
  Pager->SetToolBarStyler(styler);
  EXPECT_EQ(menu->MenuStyler(), styler->CurrentAdvMenuStyler());
  // With no styler assigned, the menu falls back to the internal styler's menu styler.
  Pager->SetToolBarStyler(nullptr);
  EXPECT_EQ(menu->MenuStyler(), Pager->InternalToolBarStyler()->CurrentAdvMenuStyler());
  // A plain popup menu is only stored.
  auto* plain = new TPopupMenu(Form);
  Pager->SetPopupMenu(plain);
  EXPECT_EQ(Pager->PopupMenu(), plain);
  plain->Free();
  // Freeing the plain menu clears the pager's reference to it.
  EXPECT_EQ(Pager->PopupMenu(), nullptr);
}

TEST_F(PagerFixture, PageMarginsIgnoreNegativeValuesAndPlaceThePages) {
  TAdvPage* a = AddPage(L"A");
  // The negative value is dropped, so the margin reads 0.
  Pager->SetPageLeftMargin(-1);
  EXPECT_EQ(Pager->PageLeftMargin(), 0);
  Pager->SetPageLeftMargin(10);
  Pager->SetPageRightMargin(6);
  TRect client = Pager->ClientRect();
  // With caption and tab heights of 26 each and a left margin of 10, the page starts at x 14 and y
  // 52. Its right edge is 10 in from the client's right edge and its bottom 5 up from the client's
  // bottom.
  TRect expected(4 + 10, 26 + 26, client.right - 4 - 6, client.bottom - 4 - 1);
  EXPECT_EQ(Pager->GetPageRect(), expected);
  // The page's bounds follow the computed rect right after the margins change.
  EXPECT_EQ(a->BoundsRect(), expected);
}

TEST_F(PagerFixture, RescalingTakesTheFactorFromTheDisplayForEveryPager) {
  // Two pagers rescaled for a 144-dpi display both end at that display's
  // factor, not at the factor applied twice.
  SetMonitorPixelsPerInchSource([](HWND) { return 144; });
  auto* second = new TAdvToolBarPager(Form);
  second->SetParent(Form);
  float expected = GetDPIFactor(144);
  // A factor clearly above 1 makes a factor applied twice detectable.
  ASSERT_GT(expected, 1.2f);
  Pager->ChangeScale(144, 96);
  EXPECT_FLOAT_EQ(DPIFactor, expected);
  // DPIFactor is shared by all pagers; the second rescale must set it again rather than multiply
  // it.
  second->ChangeScale(144, 96);
  EXPECT_FLOAT_EQ(DPIFactor, expected);
  EXPECT_EQ(DPIPixelsPerInch, 144);
  EXPECT_EQ(ScaledCaptionHeight, static_cast<int>(Round(26.0L * expected)));
  EXPECT_EQ(ScaledGroupCaptionHeight, static_cast<int>(Round(16.0L * expected)));
  EXPECT_EQ(Pager->Caption()->Height(), ScaledCaptionHeight);
  // The tab height is the designed one scaled once, made even.
  int tab = static_cast<int>(Round(26.0L * expected));
  // The scaled tab height is rounded up to even: a factor of 1.5, for example, gives 39, which
  // becomes 40.
  EXPECT_EQ(Pager->DefTabHeight(), tab % 2 ? tab + 1 : tab);
  EXPECT_EQ(second->DefTabHeight(), Pager->DefTabHeight());
  EXPECT_EQ(second->TabSettings()->Height(), second->DefTabHeight());
  // Rescaling again for the same display changes nothing.
  Pager->ChangeScale(144, 144);
  second->ChangeScale(96, 96);
  EXPECT_FLOAT_EQ(DPIFactor, expected);
}

namespace {
// An application button as the pager finds it among its children.
class TAdvShapeButton : public TCustomControl {
  VANTREL_CLASS(TAdvShapeButton)
 public:
  using TCustomControl::TCustomControl;
};
}  // namespace

// Not a fixture test: each pass builds its own form and pager, and resets the shared ribbon
// globals so DPI state does not leak between passes.
TEST(PagerRescale, ACollapsedRibbonIsRescaledExpandedAndCollapsedAgain) {
  // 149 rows at 96 dpi are 186 at 120 dpi, whether the ribbon was collapsed
  // or expanded while it was rescaled.
  const int expanded = MulDiv(149, 120, 96);
  for (bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
    ResetRibbonGlobals();
    SetMonitorPixelsPerInchSource([](HWND) { return 120; });
    auto* form = new TForm(nullptr);
    TAdvToolBarPager* pager = BuildPagerOn(form, 40, 40, 760, 320);
    auto* page = new TAdvPage(form);
    page->SetCaption(L"Home");
    pager->AddAdvPage(page);
    pager->SetActivePageIndex(0);
    ASSERT_EQ(pager->Height(), 149);
    int expands = 0, collapses = 0;
    pager->OnExpand = [&](TObject*) { ++expands; };
    pager->OnCollaps = [&](TObject*) { ++collapses; };
    // Collapse happens before the rescale, so the rescale must size the hidden page area as well.
    if (collapsed) pager->Collaps();
    pager->ChangeScale(120, 96);
    EXPECT_EQ(pager->Expanded(), !collapsed);
    // Collapsed, only the caption and the tabs of the new scale show.
    EXPECT_EQ(pager->Height(), collapsed ? pager->GetPageRect().top : expanded);
    pager->Expand();
    EXPECT_EQ(pager->Height(), expanded);
    EXPECT_EQ(pager->GetPageRect().bottom, expanded - pager->GetPageInset() - 1);
    // When collapsed, the rescale adds one expand and one collapse of its own to the explicit
    // Collaps and Expand, giving 2 of each.
    EXPECT_EQ(expands, collapsed ? 2 : 0);
    EXPECT_EQ(collapses, collapsed ? 2 : 0);
    // The form is freed and messages are pumped before the next pass creates new windows.
    form->Free();
    PumpFor(5);
  }
  ResetRibbonGlobals();
}

TEST_F(PagerFixture, TheApplicationButtonIsAsHighAsATabInTheXPWhidbeyVistaAndLaterLooks) {
  using S = TToolBarStyle;
  struct Case {
    S Style;
    bool TabHigh;
  } cases[] = {
      {S::bsOffice2003Blue, false}, {S::bsOffice2007Luna, false}, {S::bsOffice2007Silver, false},
      {S::bsWindowsXP, true},       {S::bsOfficeXP, true},        {S::bsWhidbeyStyle, true},
      {S::bsWindowsVista, true},    {S::bsWindows7, true},        {S::bsOffice2010Blue, true},
      {S::bsWindows8, true},        {S::bsOffice2013White, true}, {S::bsOffice2016Black, true},
  };
  auto* button = new TAdvShapeButton(Form);
  button->SetParent(Pager);
  auto* styler = new TAdvToolBarOfficeStyler(Form);
  styler->SetName(L"Styler");
  Pager->SetToolBarStyler(styler);
  // The look loop relies on the unscaled tab height of 26 at 96 dpi.
  ASSERT_EQ(Pager->DefTabHeight(), 26);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    styler->SetStyle(c.Style);
    for (int height : {40, 50}) {
      // By new bounds of the pager.
      button->SetHeight(height);
      // Shrinking the width by one forces a real bounds change, so the pager lays out its children
      // again.
      Pager->SetBounds(Pager->Left(), Pager->Top(), Pager->Width() - 1, Pager->Height());
      EXPECT_EQ(button->Height(), c.TabHigh ? Pager->DefTabHeight() : height);
      // By a rescaling, which scales the other looks' button with the rest.
      button->SetHeight(height);
      Pager->ChangeScale(120, 96);
      // In the tab-high looks the button takes the rescaled tab height. In the others the button
      // is scaled with the pager, so 40 becomes 50 at 120/96.
      EXPECT_EQ(button->Height(), c.TabHigh ? Pager->DefTabHeight() : MulDiv(height, 120, 96));
      // Scaling back to 96 dpi restores the base state before the next height and look.
      Pager->ChangeScale(96, 120);
    }
  }
}

TEST_F(PagerFixture, RescalingGivesTheHelpButtonThePictureOfTheNewScale) {
  ASSERT_NE(Pager->HelpButton(), nullptr);
  // At 96 dpi the help button picture is 16 pixels wide, and at 192 dpi it is 32.
  EXPECT_EQ(Pager->HelpButton()->Picture()->Width(), 16);
  SetMonitorPixelsPerInchSource([](HWND) { return 192; });
  Pager->ChangeScale(192, 96);
  EXPECT_FLOAT_EQ(DPIFactor, GetDPIFactor(192));
  ASSERT_GE(DPIFactor, 2.0f);
  EXPECT_EQ(Pager->HelpButton()->Picture()->Width(), 32);
  // The button width follows the factor: 20 scaled and rounded.
  EXPECT_EQ(Pager->HelpButton()->Width(), static_cast<int>(Round(20.0L * DPIFactor)));
}

TEST_F(PagerFixture, TheMDIFormHookEndsWithThePager) {
  HWND form = Form->Handle();
  // The form's original window procedure, kept so the test can check it is restored.
  auto original = GetWindowLongPtrW(form, GWLP_WNDPROC);
  Pager->SetAutoMDIButtons(true);
  EXPECT_NE(GetWindowLongPtrW(form, GWLP_WNDPROC), original);
  EXPECT_EQ(PagerHoldingMDIForm(), Pager);
  // One pager per process: a second one leaves the form alone.
  auto* second = new TAdvToolBarPager(Form);
  second->SetParent(Form);
  // The second pager does not take the hook; the first one still holds it.
  second->SetAutoMDIButtons(true);
  EXPECT_EQ(PagerHoldingMDIForm(), Pager);
  // The second pager is freed first; it never held the hook, so the first one keeps it.
  second->Free();
  Pager->Free();
  // The pointer is cleared once its object is freed, so it no longer names a dead pager.
  Pager = nullptr;
  // Freeing the hooking pager puts the form's own procedure back and clears the holder.
  EXPECT_EQ(GetWindowLongPtrW(form, GWLP_WNDPROC), original);
  EXPECT_EQ(PagerHoldingMDIForm(), nullptr);
  // The form goes on working: a move reaches its own procedure.
  Form->SetBounds(60, 60, 700, 300);
  PumpFor(10);
  EXPECT_EQ(Form->Left(), 60);
  // Switched off by the property, too.
  auto* third = new TAdvToolBarPager(Form);
  third->SetParent(Form);
  third->SetAutoMDIButtons(true);
  // Turning the property off also restores the original procedure, without freeing the pager.
  third->SetAutoMDIButtons(false);
  EXPECT_EQ(GetWindowLongPtrW(form, GWLP_WNDPROC), original);
}

TEST_F(PagerFixture, StylerBindingFollowsTheAssignedStylerAndFallsBack) {
  auto* styler = new TCustomAdvToolBarStyler(Form);
  styler->SetName(L"Styler");
  Pager->SetToolBarStyler(styler);
  EXPECT_EQ(Pager->CurrentToolBarStyler(), styler);
  // Assigning a styler registers the pager in that styler's control list.
  EXPECT_GE(styler->ControlList()->IndexOf(static_cast<TCustomControl*>(Pager)), 0);
  styler->Free();
  // Freeing the styler clears the pager's reference, and the current styler falls back to the
  // internal one.
  EXPECT_EQ(Pager->ToolBarStyler(), nullptr);
  EXPECT_EQ(Pager->CurrentToolBarStyler(), Pager->InternalToolBarStyler());
}

TEST_F(PagerFixture, AStylerGivenAtRunTimeTonesThePagerAsItsStyleDoes) {
  struct Case {
    TToolBarStyle Style;
    bool Tones;
    TGroupStyle Group;
  };
  const Case cases[] = {
      {TToolBarStyle::bsOffice2013White, true, TGroupStyle::gsOffice2013},
      {TToolBarStyle::bsOffice2016Gray, true, TGroupStyle::gsOffice2013},
      {TToolBarStyle::bsWindows8, true, TGroupStyle::gsWindows8},
      {TToolBarStyle::bsOffice2007Luna, false, TGroupStyle::gsClassic},
      {TToolBarStyle::bsOffice2010Blue, false, TGroupStyle::gsClassic},
  };
  // Gives each styler a unique name and labels each case in the trace.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Every styler is styled before the pager joins it; the pager arrives
    // from the previous case's look.
    auto* styler = new TAdvToolBarOfficeStyler(Form);
    styler->SetName(L"Styler" + std::to_wstring(n++));
    styler->SetStyle(c.Style);
    Pager->SetToolBarStyler(styler);
    // Office 2013/2016 and Windows 8 looks turn tones on and pick their group style; the 2007 and
    // 2010 looks turn tones off and use the classic group style.
    EXPECT_EQ(Pager->Itones(), c.Tones);
    EXPECT_EQ(Pager->GroupStyle(), c.Group);
  }
}

// ---------------------------------------------------------------------------
// Settings

TEST(PagerSettings, CaptionTabSettingsAndScrollerFollowTheirRules) {
  // The glass flag set below is shared by every instance, so the shared state starts reset here.
  ResetRibbonGlobals();
  TOwned<TAdvPageCaption> caption(new TAdvPageCaption());
  int changes = 0;
  caption->OnChange = [&](TObject*) { ++changes; };
  caption->SetHeight(caption->Height());  // the same height still notifies
  EXPECT_EQ(changes, 1);
  caption->SetIndent(100);  // unchanged: silent
  EXPECT_EQ(changes, 1);
  TOwned<TAdvPageCaption> other(new TAdvPageCaption());
  other->SetCaption(L"Doc - App");
  other->SetHeight(40);
  other->SetRightIndent(77);
  other->SetWideCaption(L"wide");
  other->SetMinWidth(50);
  changes = 0;
  // Assign copies caption, height and minimum width, but not the right indent or the wide caption.
  caption->Assign(other);
  EXPECT_EQ(caption->Caption(), L"Doc - App");
  EXPECT_EQ(caption->Height(), 40);
  EXPECT_EQ(caption->MinWidth(), 50);
  EXPECT_EQ(caption->RightIndent(), 0);
  EXPECT_EQ(caption->WideCaption(), L"");
  EXPECT_EQ(changes, 1);  // MinWidth only

  TOwned<TATBTabSettings> a(new TATBTabSettings()), b(new TATBTabSettings());
  b->SetSpacing(9);
  b->SetLeftMargin(7);
  b->SetHeight(30);
  a->Assign(b);
  // Assign leaves Spacing at its own value of 4 but copies LeftMargin and Height.
  EXPECT_EQ(a->Spacing(), 4);
  EXPECT_EQ(a->LeftMargin(), 7);
  EXPECT_EQ(a->Height(), 30);
  EXPECT_EQ(a->MinSpacing(), 3);
  EXPECT_EQ(a->MinMargin(), 3);
  int glass = 0;
  a->OnGlassChange = [&](TObject*) { ++glass; };
  // The second call with the same value raises no further OnGlassChange.
  a->SetGlass(true);
  a->SetGlass(true);
  EXPECT_TRUE(b->Glass());  // one flag for every pager
  EXPECT_EQ(glass, 1);
  // The shared flags are reset so the glass flag set above does not carry into later tests.
  ResetGlobalDrawingFlags();

  TOwned<TATBTabScroller> s(new TATBTabScroller());
  // At the minimum of 0 with a maximum of 5, the scroller can only go forward.
  s->SetMax(5);
  EXPECT_TRUE(s->CanGoForward());
  EXPECT_FALSE(s->CanGoBack());
  // A minimum above the maximum is ignored, and so is a maximum below the minimum next.
  s->SetMin(6);
  EXPECT_EQ(s->Min(), 0);
  s->SetMax(-1);
  EXPECT_EQ(s->Max(), 5);
  // At position 5, which equals the maximum, only going back is possible.
  s->SetPosition(5);
  EXPECT_TRUE(s->CanGoBack());
  EXPECT_FALSE(s->CanGoForward());
}

TEST_F(PagerFixture, ATabGroupFreedOnItsOwnTellsThePager) {
  for (const wchar_t* c : {L"A", L"B", L"C", L"D", L"E"}) AddPage(c);
  TTabGroupItem* first = Pager->TabGroups()->Add();
  first->SetTabIndexStart(1);
  first->SetTabIndexEnd(2);
  TTabGroupItem* second = Pager->TabGroups()->Add();
  second->SetTabIndexStart(3);
  second->SetTabIndexEnd(4);
  int changes = 0;
  Pager->TabGroups()->OnChange = [&](TObject*) { ++changes; };
  // Freeing the item directly, not through the collection, still removes it and raises OnChange on
  // the collection.
  first->Free();
  EXPECT_GE(changes, 1);
  EXPECT_EQ(Pager->TabGroups()->Count(), 1);
  // Tab 1 is no longer in any group, and the remaining group has moved down to index 0.
  EXPECT_EQ(Pager->TabGroupOfTab(1), -1);
  EXPECT_EQ(Pager->TabGroupOfTab(3), 0);
}

TEST_F(PagerFixture, TabGroupsSpanTheirTabsAndTakeCustomColours) {
  for (const wchar_t* c : {L"A", L"B", L"C", L"D", L"E"}) AddPage(c);
  int changes = 0;
  Pager->TabGroups()->OnChange = [&](TObject*) { ++changes; };
  TTabGroupItem* g = Pager->TabGroups()->Add();
  g->SetTabIndexStart(2);
  g->SetTabIndexEnd(4);
  EXPECT_GT(changes, 0);
  // Tabs 2 to 4 fall in group 0; tabs 0 and 1 report -1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Pager->TabGroupOfTab(i), i >= 2 ? 0 : -1) << i;
  EXPECT_TRUE(Pager->PageInTabGroup(Pager->AdvPages(3)));
  // Span 2 to 4 inclusive: 4 - 2 + 1 = 3 tabs.
  EXPECT_EQ(Pager->TabGroupTabCount(0), 3);
  // A custom colour copies the styler's group colours and colours borders;
  // without the scenic flag the fills stay the styler's.
  TGroupAppearance* styler = Pager->CurrentToolBarStyler()->GroupAppearance();
  g->SetCustomColor(0x123456);
  EXPECT_FALSE(g->DefaultAppearance());
  EXPECT_EQ(g->GroupAppearance()->BorderColor(), 0x123456);
  EXPECT_EQ(g->GroupAppearance()->ColorMirrorTo(), 0x123456);
  EXPECT_EQ(g->GroupAppearance()->Color(), styler->Color());
  EXPECT_EQ(g->GroupAppearance()->TabAppearance()->BorderColorSelected(), 0x123456);
  EXPECT_EQ(g->GroupAppearance()->TabAppearance()->BorderColorHot(), 0x123456);
  // The scenic flag is global. With it set, a custom colour fills the group colour too, not only
  // the borders.
  SetGlobalWin7ScenicRibbon(true);
  g->SetCustomColor(0x654321);
  EXPECT_EQ(g->GroupAppearance()->Color(), 0x654321);
  // Assign copies the span, not the appearance choice.
  TTabGroupItem* h = Pager->TabGroups()->Add();
  h->SetTag(3);
  h->Assign(g);
  EXPECT_EQ(h->TabIndexStart(), 2);
  // The tag is not copied either: it becomes 0, not the 3 set just before.
  EXPECT_EQ(h->Tag(), 0);
  EXPECT_TRUE(h->DefaultAppearance());
}
