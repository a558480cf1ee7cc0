// The pager and the mouse: presses and clicks on tabs (right presses too),
// the double-click count on the active tab, hover glow from real pointer
// moves, tab-group strips released by either button, the caption bar's
// system menu and double click, a press on a maximized form's caption in
// Office tones; the floating ribbon, a pop-up of the pager's form, and a
// compact group dropped from it.
#include <windowsx.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/Dialogs.h"
#include "base/SysUtils.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/MinimizedRibbonWindow.h"
#include "ui/toolbar/stylers/ToolBarAppearances.h"

namespace {

void Press(TWinControl* C, TPoint P, UINT Msg = WM_LBUTTONDOWN, WPARAM Keys = MK_LBUTTON) {
  C->Perform(Msg, Keys, MAKELPARAM(P.x, P.y));
}

void Click(TWinControl* C, TPoint P) {
  Press(C, P);
  Press(C, P, WM_LBUTTONUP, 0);
}

struct MouseFixture : PagerFixture {
  std::vector<int> Clicked;
  void SetUp() override {
    PagerFixture::SetUp();
    for (const wchar_t* c : {L"Home", L"Insert", L"Layout", L"View"}) AddPage(c);
    Pager->SetActivePageIndex(0);
    Pager->OnTabClick = [this](TObject*, int Page) { Clicked.push_back(Page); };
    PumpFor(10);
  }
  void TearDown() override {
    TAdvToolBarPager::SetSystemMenuTracker(nullptr);
    PagerFixture::TearDown();
  }
  TPoint TabCentre(int I) { return Centre(Pager->GetTabRect(I)); }
  // A real click on a tab of the collapsed ribbon floats its page: the
  // floating ribbon once it shows and has taken the activation (nullptr
  // when it has not).
  TMinimizedRibbonWindow* FloatByRealClick(int Tab) {
    if (!FocusForInput(Form, Pager)) return nullptr;
    ClickOnScreen(Pager->ClientToScreen(TabCentre(Tab)));
    bool up = PumpUntil([&] {
      TMinimizedRibbonWindow* w = Pager->FloatingRibbonWindow();
      return w && w->Visible() && GetActiveWindow() == w->Handle();
    });
    return up ? Pager->FloatingRibbonWindow() : nullptr;
  }
  // The caption shown with a tab group "Tools" over tabs 1 to 3, the first
  // of them disabled; the groups clicked are kept in GroupsClicked.
  std::vector<int> GroupsClicked;
  void AddToolsGroup() {
    Pager->Caption()->SetVisible(true);
    TTabGroupItem* g = Pager->TabGroups()->Add();
    g->SetCaption(L"Tools");
    g->SetTabIndexStart(1);
    g->SetTabIndexEnd(3);
    Pager->AdvPages(1)->SetTabEnabled(false);
    Pager->OnTabGroupClick = [this](TObject*, int G) { GroupsClicked.push_back(G); };
  }
  // A point on the strip of tab group Group, which must show.
  TPoint TabGroupPoint(int Group) {
    bool visible = false, complete = false;
    TRect strip = Pager->GetTabGroupRect(Group, visible, complete);
    EXPECT_TRUE(visible);
    TPoint p(Centre(strip).x, strip.top + 2);
    EXPECT_EQ(Pager->TabGroupAtPos(p.x, p.y), Group);
    return p;
  }
};

}  // namespace

TEST_F(MouseFixture, APressSelectsAnEnabledTabWithAPushGlowAndADisabledOneOnlyReports) {
  Pager->AdvPages(2)->SetTabEnabled(false);
  int changed = 0;
  Pager->OnTabChanged = [&](TObject*) { ++changed; };

  Press(Pager, TabCentre(1));
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_TRUE(Pager->ChangeActiveTab());
  EXPECT_EQ(Pager->ClickCount(), -1);
  EXPECT_EQ(Pager->DownPageIndex(), -1);
  EXPECT_EQ(changed, 1);
  ASSERT_NE(Pager->AdvPages(1)->GlowTimer(), nullptr);
  EXPECT_EQ(Pager->AdvPages(1)->TimeInc(), 20);
  EXPECT_EQ(Pager->AdvPages(1)->GlowState(), TGlowState::gsPush);
  Press(Pager, TabCentre(1), WM_LBUTTONUP, 0);

  Press(Pager, TabCentre(2));
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(Pager->DownPageIndex(), 2);
  EXPECT_EQ(Pager->AdvPages(2)->GlowTimer(), nullptr);
  EXPECT_EQ(changed, 1);
  Press(Pager, TabCentre(2), WM_LBUTTONUP, 0);
  EXPECT_EQ(Pager->DownPageIndex(), -1);
  EXPECT_EQ(Clicked, (std::vector<int>{1, 2}));

  // Outside the tab row nothing is clicked.
  Press(Pager, TPoint(Pager->Width() - 3, Pager->GetPageRect().top + 20));
  EXPECT_EQ(Clicked.size(), 2u);
}

TEST_F(MouseFixture, ARealPressOnATabIsToldToTheChildrenFollowingTheRibbon) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  auto click = [&](TPoint At) {
    TPoint p = Pager->ClientToScreen(At);
    return PlayInput({{p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}});
  };
  // A press that changes the page, and one on the active tab.
  ASSERT_TRUE(click(TabCentre(1)));
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(child->Acted, 1);
  Pager->DblClickTimerTick(nullptr);
  // Past the system's double-click time: a press, on any machine (two
  // presses in a row at one place come as a double click when they are
  // quick enough).
  PumpFor(GetDoubleClickTime() + 50);
  ASSERT_TRUE(click(TabCentre(1)));
  EXPECT_EQ(child->Acted, 2);
  // Presses on no tab: the tab row beyond the tabs, the caption, the page.
  TRect row = Pager->GetTabsArea();
  TRect last = Pager->GetTabRect(Pager->AdvPageCount() - 1);
  for (TPoint at : {TPoint(last.right + 20, (row.top + row.bottom) / 2),
                    TPoint(Pager->Width() / 2, Pager->GetPageRect().top + 30)}) {
    ASSERT_TRUE(click(at));
    EXPECT_EQ(child->Acted, 2) << at.x << "," << at.y;
  }
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
}

// The double-click timer freed by the program's code (it can reach the
// timer): the pager forgets it, and the next click on the active tab makes
// a new one that counts as the first did.
TEST_F(MouseFixture, ADoubleClickTimerThatTheProgramFreesIsForgottenAndMadeAgain) {
  Pager->SetHidePagesOnDblClick(true);
  Click(Pager, TabCentre(0));
  TTimer* timer = Pager->DblClickTimer();
  ASSERT_NE(timer, nullptr);
  Pager->DblClickTimerTick(nullptr);
  timer->Free();
  EXPECT_EQ(Pager->DblClickTimer(), nullptr);
  Pager->Collaps();
  Pager->Expand();
  Click(Pager, TabCentre(0));
  ASSERT_NE(Pager->DblClickTimer(), nullptr);
  EXPECT_TRUE(Pager->DblClickTimer()->Enabled());
  Click(Pager, TabCentre(0));
  EXPECT_FALSE(Pager->Expanded());
  Pager->Expand();
}

TEST_F(MouseFixture, ClicksOnTheActiveTabWithinTheDoubleClickTimeToggleTheRibbon) {
  // Each case: the tabs clicked in a row, whether the double-click time ran
  // out after the first click, double clicks allowed, the state after.
  struct Case {
    std::vector<int> Tabs;
    bool TickAfterFirst;
    bool HideOnDblClick;
    bool Expanded;
  };
  const Case cases[] = {
      {{0, 0}, false, true, false},     // two on the active tab
      {{1, 1}, false, true, true},      // the first changed the page
      {{1, 1, 1, 1}, false, true, false},  // two more after that toggle
      {{0, 0}, true, true, true},       // too slow
      {{0, 0}, false, false, true},     // switched off
      {{0, 1}, false, true, true},      // two different tabs
  };
  int expectedHeight = Pager->Height();
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    Pager->Expand();
    Pager->SetActivePageIndex(0);
    Pager->DblClickTimerTick(nullptr);
    Pager->SetHidePagesOnDblClick(c.HideOnDblClick);
    for (size_t i = 0; i < c.Tabs.size(); ++i) {
      Click(Pager, TabCentre(c.Tabs[i]));
      if (i == 0 && c.TickAfterFirst) {
        ASSERT_TRUE(Pager->DblClickTimer() && Pager->DblClickTimer()->Enabled()) << n;
        Pager->DblClickTimerTick(Pager->DblClickTimer());
        EXPECT_EQ(Pager->ClickCount(), 0) << n;
      }
    }
    EXPECT_EQ(Pager->Expanded(), c.Expanded) << n;
    if (!c.Expanded) {
      EXPECT_EQ(Pager->Height(), Pager->GetPageRect().top) << n;
      EXPECT_EQ(Pager->ClickCount(), 0) << n;
      EXPECT_FALSE(Pager->DblClickTimer()->Enabled()) << n;
    }
  }
  // Two more clicks on the active tab of the collapsed ribbon expand it to
  // the height it had.
  Pager->SetActivePageIndex(0);
  Pager->Collaps();
  Pager->DblClickTimerTick(nullptr);
  Click(Pager, TabCentre(0));
  Click(Pager, TabCentre(0));
  EXPECT_TRUE(Pager->Expanded());
  EXPECT_EQ(Pager->Height(), expectedHeight);
}

TEST_F(MouseFixture, CollapsingKeepsCaptionAndTabsAndExpandingGivesTheHeightBack) {
  int collapses = 0, expands = 0;
  Pager->OnCollaps = [&](TObject*) { ++collapses; };
  Pager->OnExpand = [&](TObject*) { ++expands; };
  int height = Pager->Height();
  int pageTop = Pager->GetPageRect().top;
  Pager->Collaps();
  Pager->Collaps();
  EXPECT_FALSE(Pager->Expanded());
  EXPECT_EQ(Pager->Height(), pageTop);
  EXPECT_EQ(collapses, 1);
  Pager->Expand();
  Pager->Expand();
  EXPECT_TRUE(Pager->Expanded());
  EXPECT_EQ(Pager->Height(), height);
  EXPECT_EQ(expands, 1);
}

TEST_F(MouseFixture, ThePointerOverTheTabsFadesTheHotTabInAndTheOldOneOut) {
  ASSERT_GT(GlowButton::GetGlowInterval(), 0);
  PointerToScreen(Pager->ClientToScreen(TabCentre(1)));
  ASSERT_TRUE(PumpUntil([&] { return Pager->HotPageIndex() == 1; }));
  ASSERT_NE(Pager->AdvPages(1)->GlowTimer(), nullptr);
  EXPECT_EQ(Pager->AdvPages(1)->TimeInc(), 20);
  EXPECT_EQ(Pager->AdvPages(1)->GlowState(), TGlowState::gsHover);

  PointerToScreen(Pager->ClientToScreen(TabCentre(2)));
  ASSERT_TRUE(PumpUntil([&] { return Pager->HotPageIndex() == 2; }));
  EXPECT_EQ(Pager->AdvPages(1)->TimeInc(), -20);
  EXPECT_EQ(Pager->AdvPages(2)->TimeInc(), 20);

  // Leaving the pager fades the hot tab out.
  TPoint outside = Form->ClientToScreen(TPoint(Form->ClientWidth() / 2, Form->ClientHeight() - 5));
  PointerToScreen(outside);
  ASSERT_TRUE(PumpUntil([&] { return Pager->HotPageIndex() == -1; }));
  if (Pager->AdvPages(2)->GlowTimer()) {
    EXPECT_EQ(Pager->AdvPages(2)->TimeInc(), -20);
  }
}

TEST_F(MouseFixture, WithoutAGlowIntervalOnlyTheHotIndexMoves) {
  GlowButton::SetGlowInterval(0);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(TabCentre(3).x, TabCentre(3).y));
  EXPECT_EQ(Pager->HotPageIndex(), 3);
  EXPECT_EQ(Pager->AdvPages(3)->GlowTimer(), nullptr);
  // A disabled tab never becomes hot; the old one fades.
  Pager->AdvPages(1)->SetTabEnabled(false);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(TabCentre(1).x, TabCentre(1).y));
  EXPECT_EQ(Pager->HotPageIndex(), -1);
}

TEST_F(MouseFixture, ATabGroupStripSelectsItsFirstSelectableTab) {
  AddToolsGroup();
  Pager->SetCanMove(false);
  PumpFor(5);
  Click(Pager, TabGroupPoint(0));
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_EQ(GroupsClicked, (std::vector<int>{0}));
}

// A click on a tab whose OnTabClick takes out a page: the page clicked
// becomes the active one where it stands then, and once it went no other
// does. By a press, and by a release on the collapsed ribbon.
TEST_F(MouseFixture, ATabClickWhoseHandlerTakesOutPagesShowsOnlyTheClickedPage) {
  struct Case {
    const char* Name;
    bool Collapsed;
    int TakenOut;  // of Home, Insert, Layout, View; Layout clicked
    const wchar_t* Active;
  } cases[] = {
      {"a press, a page before it taken out", false, 1, L"Layout"},
      {"a press, the clicked page taken out", false, 2, L"Home"},
      {"a release on the collapsed ribbon, a page before it taken out", true, 1, L"Layout"},
      {"a release on the collapsed ribbon, the clicked page taken out", true, 2, L"Home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    while (Pager->AdvPageCount() > 0) Pager->AdvPages(0)->Free();
    for (const wchar_t* caption : {L"Home", L"Insert", L"Layout", L"View"}) AddPage(caption);
    Pager->SetActivePageIndex(0);
    PumpFor(10);
    if (c.Collapsed) Pager->Collaps();
    const TPoint at = TabCentre(2);
    bool once = false;
    Pager->OnTabClick = [&](TObject*, int) {
      if (once) return;
      once = true;
      Pager->AdvPages(c.TakenOut)->Free();
    };
    if (!c.Collapsed) Press(Pager, at);
    Press(Pager, at, WM_LBUTTONUP, 0);
    Pager->OnTabClick = nullptr;
    ASSERT_TRUE(once);
    ASSERT_NE(Pager->ActivePage(), nullptr);
    EXPECT_EQ(Pager->ActivePage()->Caption(), c.Active);
    if (c.Collapsed) Pager->Expand();
  }
}

// A page asked for, whose OnChanging takes out a page before it: that page
// is shown where it stands then.
TEST_F(MouseFixture, APageChangeWhoseOnChangingTakesOutAPageShowsThePageAskedFor) {
  bool once = false;
  Pager->OnChanging = [&](TObject*, int, int, bool&) {
    if (once) return;
    once = true;
    Pager->AdvPages(1)->Free();
  };
  Pager->SetActivePageIndex(2);
  Pager->OnChanging = nullptr;
  ASSERT_TRUE(once);
  ASSERT_NE(Pager->ActivePage(), nullptr);
  EXPECT_EQ(Pager->ActivePage()->Caption(), L"Layout");
  EXPECT_TRUE(Pager->ActivePage()->Visible());
}

// A tab group's strip clicked: the page change it makes runs handlers that
// take out a group before it, and OnTabGroupClick is told of the clicked
// group where it stands then; one that takes out the clicked group itself
// leaves OnTabGroupClick untold.
TEST_F(MouseFixture, ATabGroupClickIsToldOfTheGroupWhereItStandsAfterThePageChange) {
  struct Case {
    const char* Name;
    int TakenOut;  // of the groups Front (tab 0) and Tools (tabs 1 to 3)
    std::vector<int> Told;
  } cases[] = {{"a group before it taken out", 0, {0}}, {"the clicked group taken out", 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pager->SetActivePageIndex(0);
    Pager->TabGroups()->Clear();
    Pager->AdvPages(1)->SetTabEnabled(true);
    TTabGroupItem* front = Pager->TabGroups()->Add();
    front->SetCaption(L"Front");
    front->SetTabIndexStart(0);
    front->SetTabIndexEnd(0);
    AddToolsGroup();
    Pager->SetCanMove(false);
    PumpFor(5);
    const TPoint p = TabGroupPoint(1);
    bool once = false;
    Pager->OnChange = [&](TObject*) {
      if (once) return;
      once = true;
      Pager->TabGroups()->Delete(c.TakenOut);
    };
    GroupsClicked.clear();
    Click(Pager, p);
    Pager->OnChange = nullptr;
    ASSERT_TRUE(once);
    EXPECT_EQ(Pager->ActivePageIndex(), 2);
    EXPECT_EQ(GroupsClicked, c.Told);
  }
}

TEST_F(MouseFixture, ARightClickOnTheCaptionTracksTheFormsSystemMenu) {
  Pager->Caption()->SetVisible(true);
  PumpFor(5);
  std::vector<HWND> owners;
  TPoint at;
  TAdvToolBarPager::SetSystemMenuTracker([&](HMENU Menu, int X, int Y, HWND Owner) -> UINT {
    EXPECT_NE(Menu, nullptr);
    owners.push_back(Owner);
    at = TPoint(X, Y);
    return 0;
  });
  TRect caption = Pager->GetCaptionRect();
  TPoint p(caption.left + 30, caption.top + 5);
  Press(Pager, p, WM_RBUTTONDOWN, MK_RBUTTON);
  ASSERT_EQ(owners, (std::vector<HWND>{Form->Handle()}));
  EXPECT_EQ(at, Pager->ClientToScreen(p));
  // On a tab it is a tab press, no menu.
  Press(Pager, TabCentre(1), WM_RBUTTONDOWN, MK_RBUTTON);
  EXPECT_EQ(owners.size(), 1u);
}

TEST_F(MouseFixture, ARealRightPressOnATabIsATabPressWhereNoCaptionMenuTakesIt) {
  // Each case: the scenic look (where the tab row counts as caption for the
  // menu, but not over a tab), the ribbon collapsed.
  struct Case {
    bool Scenic, Collapsed;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  Pager->Caption()->SetVisible(true);
  std::vector<HWND> menus;
  TAdvToolBarPager::SetSystemMenuTracker([&](HMENU, int, int, HWND Owner) {
    menus.push_back(Owner);
    return 0u;
  });
  auto rightClick = [&](TPoint At) {
    TPoint p = Pager->ClientToScreen(At);
    return PlayInput({{p, MOUSEEVENTF_RIGHTDOWN}, {p, MOUSEEVENTF_RIGHTUP}});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Scenic) + std::to_string(c.Collapsed));
    Pager->SetWin7ScenicRibbon(c.Scenic);
    Pager->SetActivePageIndex(0);
    if (c.Collapsed) Pager->Collaps();
    PumpFor(5);
    Clicked.clear();
    child->Acted = 0;
    int changed = 0;
    bool pushGlow = false;
    Pager->OnTabChanged = [&](TObject*) {
      ++changed;
      TAdvPage* page = Pager->AdvPages(2);
      pushGlow = page->GlowTimer() && page->TimeInc() == 20 && page->GlowState() == TGlowState::gsPush;
    };
    ASSERT_TRUE(FocusForInput(Form, Pager));
    ASSERT_TRUE(rightClick(TabCentre(2)));
    PumpFor(10);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(Clicked, std::vector<int>{2});
    EXPECT_EQ(Pager->ActivePageIndex(), 2);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(pushGlow);
    EXPECT_EQ(child->Acted, 1);
    EXPECT_EQ(Pager->FloatingRibbonShowing(), c.Collapsed);
    if (c.Collapsed) {
      ASSERT_NE(Pager->FloatingRibbonWindow(), nullptr);
      EXPECT_EQ(Pager->FloatingRibbonWindow()->AdvPage()->SelfClone(), Pager->AdvPages(2));
    }
    Pager->OnTabChanged = nullptr;
    Pager->Expand();
  }
  // The menu takes a right press on the caption bar, and on the scenic look
  // one on the tab row beside the tabs: no tab press then.
  Clicked.clear();
  TRect caption = Pager->GetCaptionRect();
  ASSERT_TRUE(rightClick(TPoint(caption.left + 30, caption.top + 5)));
  Pager->SetWin7ScenicRibbon(true);
  PumpFor(5);
  TRect row = Pager->GetTabsArea();
  TPoint beside(Pager->GetTabRect(Pager->AdvPageCount() - 1).right + 20, (row.top + row.bottom) / 2);
  ASSERT_LT(Pager->TabAtPos(beside.x, beside.y), 0);
  ASSERT_TRUE(rightClick(beside));
  EXPECT_EQ(menus, (std::vector<HWND>{Form->Handle(), Form->Handle()}));
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(MouseFixture, ARealReleaseOfEitherButtonOnATabGroupStripSelectsItsFirstSelectableTab) {
  AddToolsGroup();
  int menus = 0;
  TAdvToolBarPager::SetSystemMenuTracker([&](HMENU, int, int, HWND) {
    ++menus;
    return 0u;
  });
  // Each case: the button, the scenic look (on which a strip is no caption
  // for the menu).
  struct Case {
    bool Right, Scenic;
  } cases[] = {{false, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Right) + std::to_string(c.Scenic));
    Pager->SetWin7ScenicRibbon(c.Scenic);
    Pager->SetActivePageIndex(0);
    PumpFor(5);
    GroupsClicked.clear();
    bool visible = false, complete = false;
    TRect strip = Pager->GetTabGroupRect(0, visible, complete);
    ASSERT_TRUE(visible);
    // On the strip above the tabs (the pager's top rows belong to the
    // form's frame).
    TPoint at(Centre(strip).x, Pager->GetTabsArea().top / 2);
    ASSERT_EQ(Pager->TabGroupAtPos(at.x, at.y), 0);
    const int left = Form->Left(), top = Form->Top();
    TPoint p = Pager->ClientToScreen(at);
    ASSERT_TRUE(FocusForInput(Form, Pager));
    DWORD down = c.Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    DWORD up = c.Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    ASSERT_TRUE(PlayInput({{p, down}, {p, up}}));
    PumpFor(10);
    EXPECT_EQ(Pager->ActivePageIndex(), 2);
    EXPECT_EQ(GroupsClicked, std::vector<int>{0});
    EXPECT_EQ(Form->Left(), left);
    EXPECT_EQ(Form->Top(), top);
  }
  EXPECT_EQ(menus, 0);
}

// The system's move loop, once begun, holds the form to the pointer until
// the left button is let go: a press of another button never begins it.
TEST_F(MouseFixture, OnlyTheLeftButtonMovesTheFormByItsCaption) {
  Pager->Caption()->SetVisible(true);
  PumpFor(5);
  TRect caption = Pager->GetCaptionRect();
  TPoint p = Pager->ClientToScreen(TPoint(caption.left + 30, (caption.top + caption.bottom) / 2));
  ASSERT_TRUE(FocusForInput(Form, Pager));
  EXPECT_TRUE(SysCommandsOfClick(Form, p, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP).empty());
  EXPECT_EQ(SysCommandsOfClick(Form, p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP), std::vector<WPARAM>{SC_MOVE + 1});
}

// A press on the caption of a maximized form keeps its point only in
// Office tones: from there a drag of 3 pixels restores the form (with the
// classic group style, without moving it).
TEST_F(MouseFixture, OnlyOfficeTonesKeepAPressOnAMaximizedFormsCaptionForADragThatRestoresIt) {
  enum class Tones { None, Colour, Office };
  for (Tones tones : {Tones::None, Tones::Colour, Tones::Office}) {
    SCOPED_TRACE(static_cast<int>(tones));
    TAppColor app;
    if (tones == Tones::Colour) Pager->SetColorTones(LightColorTones());
    if (tones == Tones::Office)
      Pager->SetOfficeTones(TOfficeTones{LightColorTones(), LightColorTones(), LightColorTones(), &app},
                            TGroupStyle::gsClassic);
    Pager->Caption()->SetVisible(true);
    Form->SetWindowState(TWindowState::wsMaximized);
    PumpFor(20);
    ASSERT_TRUE(IsZoomed(Form->Handle()));
    TRect caption = Pager->GetCaptionRect();
    const TPoint at(caption.left + 30, caption.top + 5);
    ASSERT_LT(Pager->TabGroupAtPos(at.x, at.y), 0);
    const TPoint p = Pager->ClientToScreen(at);
    const TPoint below(p.x, p.y + 3);
    TPoint kept(-5, -5);
    ASSERT_TRUE(FocusForInput(Form, Pager));
    ASSERT_TRUE(PlayInput({{p, MOUSEEVENTF_LEFTDOWN, [&] { kept = Pager->CaptionClickXY(); }},
                           {below, 0},
                           {below, MOUSEEVENTF_LEFTUP}}));
    PumpFor(20);
    const bool office = tones == Tones::Office;
    EXPECT_EQ(kept, office ? at : TPoint(-1, -1));
    EXPECT_EQ(Form->WindowState(), office ? TWindowState::wsNormal : TWindowState::wsMaximized);
    EXPECT_EQ(IsZoomed(Form->Handle()) != FALSE, !office);
    EXPECT_EQ(Pager->CaptionClickXY(), TPoint(-1, -1));
    TearDown();
    SetUp();
  }
}

TEST_F(MouseFixture, ADoubleClickOnTheCaptionMaximizesAndRestoresOnlyWithAMaximizeButton) {
  Pager->Caption()->SetVisible(true);
  // A press on the caption would start the system's move loop.
  Pager->SetCanMove(false);
  PumpFor(5);
  std::vector<int> dbl;
  Pager->OnTabDblClick = [&](TObject*, int Page) { dbl.push_back(Page); };
  Press(Pager, TabCentre(2), WM_LBUTTONDBLCLK);
  EXPECT_EQ(dbl, (std::vector<int>{2}));
  EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);

  TRect caption = Pager->GetCaptionRect();
  TPoint p(caption.left + 30, caption.top + 5);
  Press(Pager, p, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsMaximized);
  Press(Pager, p, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
  Pager->SetCaptionButtons(TCaptionButtons{TCaptionButton::cbClose});
  Press(Pager, p, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(dbl.size(), 1u);
}

TEST_F(MouseFixture, AClickOnACollapsedRibbonFloatsThePageAndARefusingHideHandlerIsNeverReentered) {
  TAdvToolBar* group = Pager->AdvPages(0)->CreateAdvToolBar();
  group->SetToolBarCaption(L"Clipboard");
  PumpFor(10);
  Pager->Collaps();
  Click(Pager, TabCentre(0));
  TMinimizedRibbonWindow* window = Pager->FloatingRibbonWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  EXPECT_EQ(group->Parent(), window->AdvPage());

  // The handler refuses the first time and, while its own dialog runs,
  // the hide timer ticks again.
  int calls = 0, depth = 0, deepest = 0;
  bool allow = false;
  Pager->OnFloatingRibbonHide = [&](TObject* Sender, bool& CanHide) {
    EXPECT_EQ(Sender, static_cast<TObject*>(Pager->FloatingRibbonWindow()));
    ++calls;
    deepest = std::max(deepest, ++depth);
    if (calls == 1)
      for (int i = 0; i < 3; ++i) window->HideTimerTick(window->HideTimer());
    CanHide = allow;
    --depth;
  };
  window->HideTimer()->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return calls >= 2; }));
  EXPECT_EQ(deepest, 1);
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(window->HideTimer()->Enabled());
  allow = true;
  ASSERT_TRUE(PumpUntil([&] { return Pager->FloatingRibbonWindow() == nullptr; }));
  EXPECT_EQ(group->Parent(), Pager->AdvPages(0));
  EXPECT_FALSE(Pager->Expanded());

  // A click on another tab floats that page; expanding hides it, asked by
  // the pager.
  Click(Pager, TabCentre(1));
  ASSERT_NE(Pager->FloatingRibbonWindow(), nullptr);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(Pager->FloatingRibbonWindow()->AdvPage()->SelfClone(), Pager->AdvPages(1));
  calls = 0;
  Pager->OnFloatingRibbonHide = [&](TObject* Sender, bool&) {
    EXPECT_EQ(Sender, static_cast<TObject*>(Pager));
    ++calls;
  };
  Pager->Expand();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Pager->FloatingRibbonWindow(), nullptr);
  Pager->OnFloatingRibbonHide = nullptr;
}

// A release on another enabled tab of the collapsed ribbon, pressed
// elsewhere, tells OnTabClick of that tab first, then makes its page the
// active one and floats it.
TEST_F(MouseFixture, AReleaseOnAnotherTabOfACollapsedRibbonTellsOnTabClickThenFloatsItsPage) {
  Pager->AdvPages(2)->CreateAdvToolBar()->SetToolBarCaption(L"Clipboard");
  PumpFor(10);
  Pager->Collaps();
  std::vector<std::tuple<TObject*, int, int>> told;
  Pager->OnTabClick = [&](TObject* Sender, int Page) { told.emplace_back(Sender, Page, Pager->ActivePageIndex()); };
  Press(Pager, TabCentre(2), WM_LBUTTONUP, 0);
  EXPECT_EQ(told, (std::vector<std::tuple<TObject*, int, int>>{{Pager, 2, 0}}));
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  Pager->Expand();
}

TEST_F(MouseFixture, TheFloatingRibbonIsAPopUpOfThePagersOwnForm) {
  Pager->AdvPages(0)->CreateAdvToolBar()->SetToolBarCaption(L"Clipboard");
  PumpFor(10);
  Pager->Collaps();
  PumpFor(10);
  TMinimizedRibbonWindow* window = FloatByRealClick(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Parent(), Pager);
  // A window of its own on the desktop, owned by the form the ribbon is on.
  HWND w = window->Handle();
  EXPECT_EQ(GetAncestor(w, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(w, GW_OWNER), Form->Handle());
  EXPECT_EQ(GetAncestor(w, GA_ROOTOWNER), Form->Handle());
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_POPUP);
  // Under the tabs, where the page would be.
  TPoint corner = Pager->ClientToScreen(TPoint(Pager->GetPageRect().left - 2, Pager->GetTabsArea().bottom));
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(TPoint(r.left, r.top), corner);
  EXPECT_EQ(window->Left(), corner.x);
  EXPECT_EQ(window->Top(), corner.y);
}

// A press on another tab while the floating ribbon shows floats that tab's
// page at once: the window that goes is still waiting to be freed when the
// next one is made, and leaves it its name.
TEST_F(MouseFixture, APressOnAnotherTabWhileTheRibbonFloatsFloatsThatPage) {
  for (int i = 0; i < 2; ++i) Pager->AdvPages(i)->CreateAdvToolBar()->SetToolBarCaption(L"Group");
  PumpFor(10);
  Pager->Collaps();
  PumpFor(10);
  std::vector<String> messages;
  SetMessageBoxHook([&](const String& Text, const String&, UINT) {
    messages.push_back(Text);
    return IDOK;
  });
  TMinimizedRibbonWindow* first = FloatByRealClick(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), L"Pager_RibbonWindow");
  ClickOnScreen(Pager->ClientToScreen(TabCentre(1)));
  bool floats = PumpUntil([&] {
    TMinimizedRibbonWindow* w = Pager->FloatingRibbonWindow();
    return w && w->Visible() && w->AdvPage() && w->AdvPage()->SelfClone() == Pager->AdvPages(1);
  });
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(floats);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : WideToAnsi(messages[0]));
  if (TMinimizedRibbonWindow* w = Pager->FloatingRibbonWindow()) EXPECT_EQ(w->Name(), L"Pager_RibbonWindow");
  Pager->HideFloatingRibbon();
}

TEST_F(MouseFixture, AClickOutsideTheFloatingRibbonHidesItUnlessThePagerBlocksHiding) {
  std::vector<TAdvToolBar*> groups;
  for (int i = 0; i < 2; ++i) {
    groups.push_back(Pager->AdvPages(i)->CreateAdvToolBar());
    groups.back()->SetToolBarCaption(L"Group");
  }
  PumpFor(10);
  Pager->Collaps();
  PumpFor(10);
  // Each case floats another page, so that no click counts as the second
  // of a double click on the active tab.
  struct Case {
    bool BlockHide;
    int Tab;
  } cases[] = {{true, 1}, {false, 0}, {true, 1}};
  for (const Case& c : cases) {
    Pager->SetBlockHide(c.BlockHide);
    TMinimizedRibbonWindow* window = FloatByRealClick(c.Tab);
    ASSERT_NE(window, nullptr) << c.BlockHide;
    TAdvToolBar* group = groups[static_cast<size_t>(c.Tab)];
    ASSERT_EQ(group->Parent(), window->AdvPage()) << c.BlockHide;
    // A click on the form below it takes the activation away.
    TPoint outside = Form->ClientToScreen(TPoint(Form->ClientWidth() / 2, Form->ClientHeight() - 10));
    ASSERT_GT(outside.y, window->Top() + window->Height()) << c.BlockHide;
    ClickOnScreen(outside);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == Form->Handle(); })) << c.BlockHide;
    if (c.BlockHide) {
      // Nothing was started that would hide it later.
      PumpFor(50);
      ASSERT_EQ(Pager->FloatingRibbonWindow(), window);
      EXPECT_TRUE(window->Visible());
      EXPECT_FALSE(window->HideTimer()->Enabled());
      EXPECT_TRUE(Pager->FloatingRibbonShowing());
      EXPECT_EQ(group->Parent(), window->AdvPage());
      Pager->HideFloatingRibbon();
      ASSERT_EQ(Pager->FloatingRibbonWindow(), nullptr);
    } else {
      EXPECT_TRUE(PumpUntil([&] { return Pager->FloatingRibbonWindow() == nullptr; }));
    }
    EXPECT_EQ(group->Parent(), Pager->AdvPages(c.Tab)) << c.BlockHide;
    EXPECT_FALSE(Pager->Expanded()) << c.BlockHide;
  }
}

// A compact group of the floating ribbon drops its window on a click: the
// window takes the activation, and the floating ribbon stays open for it
// (its hiding on deactivation held while the window drops, then back), so
// the group's buttons can be used from a collapsed ribbon.
TEST_F(MouseFixture, ACompactGroupDropsFromTheFloatingRibbonWhichStaysOpenForIt) {
  TAdvPage* page = Pager->AdvPages(0);
  TAdvToolBar* group = page->CreateAdvToolBar();
  group->SetName(L"Clipboard");
  group->SetCompactCaption(L"Clipboard");
  int clicks = 0;
  auto* button = new TAdvGlowButton(Form);
  button->SetCaption(L"Paste");
  button->SetBounds(0, 0, 60, 22);
  button->OnClick = [&](TObject*) { ++clicks; };
  button->SetParent(group);
  group->SetCompact(true);
  TAdvGlowButton* compact = group->CompactButton();
  ASSERT_NE(compact, nullptr);
  int hides = 0;
  Pager->OnFloatingRibbonHide = [&](TObject*, bool&) { ++hides; };
  PumpFor(10);
  Pager->Collaps();
  PumpFor(10);
  TMinimizedRibbonWindow* window = FloatByRealClick(0);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(group->Parent(), window->AdvPage());
  ClickOnScreen(compact->ClientToScreen(TPoint(compact->Width() / 2, compact->Height() / 2)));
  TCustomForm* drop = group->CompactWindow();
  ASSERT_TRUE(PumpUntil([&] { return drop->Visible() && GetActiveWindow() == drop->Handle(); }));
  // Long past the floating ribbon's 1 ms hide.
  PumpFor(100);
  EXPECT_EQ(Pager->FloatingRibbonWindow(), window);
  EXPECT_TRUE(Pager->FloatingRibbonShowing());
  EXPECT_EQ(group->Parent(), window->AdvPage());
  EXPECT_TRUE(window->HideOnDeActivate());
  EXPECT_EQ(hides, 0);
  // A click on the dropped group's button runs it.
  ASSERT_TRUE(drop->Visible());
  ASSERT_EQ(button->Parent(), group->SelfClone());
  ClickOnScreen(button->ClientToScreen(TPoint(button->Width() / 2, button->Height() / 2)));
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
  Pager->OnFloatingRibbonHide = nullptr;
  // Expanding closes the floating ribbon and the drop-down open from it.
  Pager->Expand();
  PumpFor(20);
  EXPECT_EQ(group->Parent(), page);
  EXPECT_FALSE(drop->Visible());
}
