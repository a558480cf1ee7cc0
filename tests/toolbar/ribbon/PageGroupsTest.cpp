// Ribbon groups on a page: placing them, their button layout steps, the
// page's fitting (shrinking, compacting, growing), scrolling, key tips and
// the compact drop-down window.
#include <functional>
#include <memory>

#include "base/FileStreams.h"
#include "tests/draw/DrawTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/CompactWindow.h"
#include "ui/toolbar/ribbon/PageScrollButton.h"
#include "ui/toolbar/ribbon/PagerHints.h"

namespace {

using BS = TButtonSizeState;

struct GroupFixture : PagerFixture {
  TAdvPage* Page = nullptr;
  std::string Png = MakePng(16, 16, 0x3060C0);
  int Clicks = 0;

  void SetUp() override {
    PagerFixture::SetUp();
    Page = AddPage(L"Home");
    Pager->SetActivePageIndex(0);
    PumpFor(5);
  }
  TAdvGlowButton* Button(TAdvToolBar* Group, const wchar_t* Text) {
    return Dress(new TAdvGlowButton(Form), Group, Text);
  }
  // B auto-sized with the picture and Text, counting its clicks, on Group.
  TAdvGlowButton* Dress(TAdvGlowButton* B, TAdvToolBar* Group, const wchar_t* Text) {
    B->SetAutoSize(true);
    TStringStream bytes(Png);
    B->Picture()->LoadFromStream(&bytes);
    B->SetCaption(Text);
    B->OnClick = [this](TObject*) { ++Clicks; };
    B->SetParent(Group);
    return B;
  }
  // A group of large glow buttons with pictures, laid out as loading would.
  TAdvToolBar* Group(const String& Caption, std::initializer_list<const wchar_t*> Buttons) {
    TAdvToolBar* tb = Page->CreateAdvToolBar();
    tb->SetName(L"G" + std::to_wstring(Page->AdvToolBarCount()));
    tb->SetToolBarCaption(Caption);
    tb->SetAutoSize(true);
    for (const wchar_t* text : Buttons) Button(tb, text);
    PumpFor(5);
    tb->PositionControls(true);
    Page->PositionToolBars();
    return tb;
  }
  static TAdvGlowButton* B(TAdvToolBar* G, int I) { return dynamic_cast<TAdvGlowButton*>(G->ToolBarControls(I)); }
  static std::vector<BS> States(TAdvToolBar* G) {
    std::vector<BS> s;
    for (int i = 0; i < G->ToolBarControlCount(); ++i) s.push_back(B(G, i)->ButtonSizeState());
    return s;
  }
  static int Width(TAdvGlowButton* B, BS State) {
    TSize size{};
    B->CalcButtonSize(State, size);
    return size.cx;
  }
  // The page this wide (the pager 8 wider).
  void SetPageWidth(int W) {
    SetPagerWidth(W + 8);
    ASSERT_EQ(Page->Width(), W);
  }

  // A ribbon of its own for a test whose handlers free parts of it: a shown
  // form with a pager and a page "Home" PageWidth wide. The pager, the
  // page and what GuardedGroup puts on it keep their memory when freed and
  // count every touch of it (TFreedGuarded); so does the form.
  struct TGuardedRibbon {
    TForm* Form = nullptr;
    TAdvToolBarPager* Pager = nullptr;
    TAdvPage* Page = nullptr;
    int Parts = 0;  // the guarded objects on the form, the form left out
  };
  TGuardedRibbon GuardedRibbon(int PageWidth) {
    TGuardedRibbon r;
    r.Form = new TFreedGuarded<TForm>(nullptr);
    r.Pager = BuildPagerOn(r.Form, 40, 40, 760, 320, [](TComponent* Owner) -> TAdvToolBarPager* {
      return new TFreedGuarded<TAdvToolBarPager>(Owner);
    });
    r.Page = new TFreedGuarded<TAdvPage>(r.Form);
    r.Page->SetCaption(L"Home");
    r.Pager->AddAdvPage(r.Page);
    r.Pager->SetActivePageIndex(0);
    r.Parts = 2;
    SetPageWidthOf(r, PageWidth);
    return r;
  }
  static void SetPageWidthOf(TGuardedRibbon& R, int W) {
    R.Pager->SetAlign(TAlign::alNone);
    R.Pager->SetBounds(0, 0, W + 8, R.Pager->Height());
    PumpFor(5);
  }
  // A group on R's page, kept as R's parts: Width wide without buttons, or
  // sized around large glow buttons with pictures and those captions.
  TAdvToolBar* GuardedGroup(TGuardedRibbon& R, const String& Caption, std::initializer_list<const wchar_t*> Buttons,
                            int Width = 120) {
    auto* tb = new TFreedGuarded<TAdvToolBar>(R.Form);
    ++R.Parts;
    tb->SetParent(R.Page);
    tb->SetAutoSize(false);
    tb->SetBounds(tb->Left(), tb->Top(), Width, 26);
    tb->SetToolBarCaption(Caption);
    if (Buttons.size() > 0) tb->SetAutoSize(true);
    for (const wchar_t* text : Buttons) {
      Dress(new TFreedGuarded<TAdvGlowButton>(R.Form), tb, text);
      ++R.Parts;
    }
    PumpFor(5);
    tb->PositionControls(true);
    R.Page->PositionToolBars();
    return tb;
  }
  // Every glow button of G runs Act from its paint handler (OnDrawButton)
  // or its OnResize.
  static void OnButtons(TAdvCustomToolBar* G, bool Paint, const std::function<void()>& Act) {
    for (int i = 0; i < G->ToolBarControlCount(); ++i) {
      auto* b = dynamic_cast<TAdvGlowButton*>(G->ToolBarControls(i));
      if (!b) continue;
      if (Paint)
        b->OnDrawButton = [Act](TObject*, TCanvas*, TRect, TGlowButtonState) { Act(); };
      else
        b->OnResize = [Act](TObject*) { Act(); };
    }
  }
  // The visible groups of Page line up from 3, 3 apart, as high as the
  // page less 6.
  static void ExpectLinedUp(TAdvPage* Page) {
    int x = 3;
    for (int i = 0; i < Page->AdvToolBarCount(); ++i) {
      TAdvToolBar* g = Page->AdvToolBars(i);
      if (!g->Visible()) continue;
      EXPECT_EQ(g->BoundsRect(), Bounds(x, 3, g->Width(), Page->Height() - 6)) << g->ToolBarCaption();
      x += g->Width() + 3;
    }
  }
};

}  // namespace

TEST_F(GroupFixture, NewGroupsLineUpFromTheLeft) {
  TAdvToolBar* a = Page->CreateAdvToolBar();
  EXPECT_EQ(a->ToolBarCaption(), L"Untitled");
  EXPECT_EQ(a->Width(), 120);
  EXPECT_TRUE(a->ShowCaption());
  EXPECT_EQ(a->CaptionPosition(), TCaptionPosition::cpBottom);
  EXPECT_EQ(a->CaptionAlignment(), TAlignment::taCenter);
  EXPECT_FALSE(a->ShowRightHandle());
  EXPECT_TRUE(a->PropertiesLoaded());
  EXPECT_EQ(a->BoundsRect(), Bounds(3, 3, 120, Page->Height() - 6));
  TAdvToolBar* b = Page->CreateAdvToolBar();
  TAdvToolBar* c = Page->CreateAdvToolBar();
  EXPECT_EQ(b->Left(), 126);
  EXPECT_EQ(c->Left(), 249);
  b->SetVisible(false);
  Page->PositionToolBars();
  EXPECT_EQ(c->Left(), 126);  // a hidden group takes no room
  EXPECT_EQ(Page->AdvToolBarCount(), 3);
  EXPECT_EQ(Page->GetVisibleToolBarCount(), 2);
  Page->MoveAdvToolBar(2, 0);
  EXPECT_EQ(c->Left(), 3);
  EXPECT_EQ(a->Left(), 126);
  // Groups follow the pager's styler.
  EXPECT_TRUE(a->ParentStyler());
  EXPECT_EQ(a->CurrentToolBarStyler(), Pager->CurrentToolBarStyler());
  // A group freed leaves the page's list.
  a->Free();
  EXPECT_EQ(Page->AdvToolBarCount(), 2);
  EXPECT_EQ(Page->IndexOfAdvToolBar(c), 0);
}

TEST_F(GroupFixture, ShrinkStepsWorkFromTheEndOfTheGroup) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"});
  auto widest = [&](int From, int To, bool Now, BS State) {
    int w = 0;
    for (int i = From; i <= To; ++i) w = std::max(w, Now ? B(g, i)->Width() : Width(B(g, i), State));
    return w;
  };
  // Large to label: the last three become one column; the first stays. The
  // measured gain is the three widths less the widest label width.
  int total = 0;
  for (int i = 1; i <= 3; ++i) total += B(g, i)->Width();
  BS target = BS::bsLarge;
  EXPECT_EQ(g->GetShrinkGain(target), total - widest(1, 3, false, BS::bsLabel));
  EXPECT_EQ(target, BS::bsLabel);
  EXPECT_EQ(States(g), (std::vector<BS>{BS::bsLarge, BS::bsLarge, BS::bsLarge, BS::bsLarge}));  // measured only
  int before = g->Width();
  int gain = g->ShrinkButtons(target, true);
  int column = widest(1, 3, true, BS::bsLabel);
  EXPECT_EQ(gain, total - column);
  EXPECT_EQ(g->Width(), before - gain);
  EXPECT_EQ(States(g), (std::vector<BS>{BS::bsLarge, BS::bsLabel, BS::bsLabel, BS::bsLabel}));
  EXPECT_EQ(B(g, 1)->Left(), B(g, 3)->Left());
  EXPECT_LT(B(g, 1)->Top(), B(g, 2)->Top());
  // Label to glyph: the column, widest to widest.
  EXPECT_EQ(g->GetShrinkGain(target), column - widest(1, 3, false, BS::bsGlyph));
  EXPECT_EQ(target, BS::bsGlyph);
  before = g->Width();
  gain = g->ShrinkButtons(target, true);
  EXPECT_EQ(gain, column - widest(1, 3, true, BS::bsGlyph));
  EXPECT_EQ(g->Width(), before - gain);
  EXPECT_EQ(States(g), (std::vector<BS>{BS::bsLarge, BS::bsGlyph, BS::bsGlyph, BS::bsGlyph}));
  // The first button has no large neighbour before it: nothing more.
  EXPECT_EQ(g->GetShrinkGain(target), 0);
  // And back: glyph to label first, then label to large side by side.
  int glyphs = widest(1, 3, true, BS::bsGlyph);
  EXPECT_EQ(g->GetGrowCost(target), widest(1, 3, false, BS::bsLabel) - glyphs);
  EXPECT_EQ(target, BS::bsLabel);
  int cost = g->GrowButtons(target, true);
  EXPECT_EQ(cost, widest(1, 3, true, BS::bsLabel) - glyphs);
  int labels = widest(1, 3, true, BS::bsLabel), sum = 0;
  for (int i = 1; i <= 3; ++i) sum += Width(B(g, i), BS::bsLarge);
  EXPECT_EQ(g->GetGrowCost(target), sum - labels);
  EXPECT_EQ(target, BS::bsLarge);
  g->GrowButtons(target, true);
  EXPECT_EQ(States(g), (std::vector<BS>{BS::bsLarge, BS::bsLarge, BS::bsLarge, BS::bsLarge}));
  EXPECT_EQ(g->GetGrowCost(target), 0);
}

TEST_F(GroupFixture, ButtonsKeepTheirMinimumAndMaximumLayouts) {
  TAdvToolBar* g = Group(L"Font", {L"Bold", L"Italic"});
  B(g, 0)->SetMinButtonSizeState(BS::bsLabel);
  BS target;
  EXPECT_GT(g->ShrinkButtons(target, true), 0);
  EXPECT_EQ(g->GetShrinkGain(target), 0);  // label to glyph would take a button below its minimum
  B(g, 0)->SetMaxButtonSizeState(BS::bsLabel);
  EXPECT_EQ(g->GetGrowCost(target), 0);
  // A group that does not size itself takes no steps.
  g->SetAutoSize(false);
  B(g, 0)->SetMaxButtonSizeState(BS::bsLarge);
  EXPECT_EQ(g->GetGrowCost(target), 0);
}

TEST_F(GroupFixture, AStepThatWidensTheGroupGainsNothing) {
  // The buttons, once in their new layout, end up wider than before: the
  // step reports that as a negative gain (a cost), never as room won.
  TAdvToolBar* g = Group(L"Wide", {L"One", L"Two"});
  for (int i = 0; i < 2; ++i)
    B(g, i)->FOnSetButtonSize = [b = B(g, i)](TObject*, int& W, int&) {
      if (b->ButtonSizeState() == BS::bsLabel) W = 300;
    };
  int before = B(g, 0)->Width() + B(g, 1)->Width();
  BS target;
  EXPECT_EQ(g->ShrinkButtons(target, true), before - 300);
  EXPECT_LT(before - 300, 0);
  for (int i = 0; i < 2; ++i)
    B(g, i)->FOnSetButtonSize = [b = B(g, i)](TObject*, int& W, int&) {
      if (b->ButtonSizeState() == BS::bsLarge) W = 10;
    };
  EXPECT_EQ(g->GrowButtons(target, true), 20 - 300);
}

// A step whose size handler of one button frees the button before it in
// the group (the one the step reaches next) passes over the freed one and
// touches nothing of it; shrinking and growing alike.
TEST_F(GroupFixture, AStepWhoseSizeHandlerFreesTheNextButtonPassesOverIt) {
  for (bool shrink : {true, false}) {
    SCOPED_TRACE(shrink ? "shrink" : "grow");
    TAdvToolBar* g = Group(L"Pair", {});
    TAdvGlowButton* first = Dress(new TFreedGuarded<TAdvGlowButton>(Form), g, L"One");
    TAdvGlowButton* second = Button(g, L"Two");
    PumpFor(5);
    g->PositionControls(true);
    Page->PositionToolBars();
    BS target;
    if (!shrink) {
      ASSERT_GT(g->ShrinkButtons(target, true), 0);
      ASSERT_EQ(first->ButtonSizeState(), BS::bsLabel);
    }
    int runs = 0;
    second->FOnSetButtonSize = [&](TObject*, int&, int&) {
      if (first && runs++ == 0) FreeAndNil(first);
    };
    TFreedAfter after = WatchFreed([&] {
      if (shrink)
        g->ShrinkButtons(target, true);
      else
        g->GrowButtons(target, true);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(g->ToolBarControlCount(), 1);
    second->FOnSetButtonSize = nullptr;
  }
}

TEST_F(GroupFixture, ANarrowingPageShrinksLargeButtonsFirstThenCompactsFromTheRight) {
  TAdvToolBar* a = Group(L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"});
  TAdvToolBar* b = Group(L"Editing", {L"Find", L"Replace", L"Select"});
  int full = b->Left() + b->Width() + 2;
  BS target;
  int stepA = a->GetShrinkGain(target), stepB = b->GetShrinkGain(target);
  ASSERT_GT(stepA, 0);
  ASSERT_GT(stepB, 0);
  // A pixel too narrow: one large-to-label step, on the group whose step
  // gains least (on equal gains the rightmost).
  SetPageWidth(full - 1);
  TAdvToolBar* shrunk = stepA < stepB ? a : b;
  EXPECT_EQ(States(shrunk)[1], BS::bsLabel);
  EXPECT_EQ(States(shrunk == a ? b : a)[1], BS::bsLarge);
  // Far too narrow: every step is taken, then groups turn compact from the
  // rightmost; the page stays with what fits.
  SetPageWidth(150);
  EXPECT_TRUE(b->IsCompact());
  EXPECT_EQ(b->Width(), b->GetCompactWidth());
  bool allCompact = a->IsCompact() && b->IsCompact();
  EXPECT_TRUE(allCompact || b->Left() + b->Width() + 2 <= 150);
  // Wide again: the compact groups come back whole and their buttons large.
  SetPageWidth(1200);
  EXPECT_FALSE(a->IsCompact());
  EXPECT_FALSE(b->IsCompact());
  EXPECT_EQ(States(a), (std::vector<BS>{BS::bsLarge, BS::bsLarge, BS::bsLarge, BS::bsLarge}));
  EXPECT_EQ(States(b), (std::vector<BS>{BS::bsLarge, BS::bsLarge, BS::bsLarge}));
}

TEST_F(GroupFixture, APageTooNarrowForItsCompactGroupsStopsAndScrolls) {
  std::vector<TAdvToolBar*> groups;
  for (int i = 0; i < 6; ++i) groups.push_back(Group(L"Group" + std::to_wstring(i), {L"Alpha", L"Beta"}));
  // Narrower than even the compact groups: every group ends compact, the
  // fitting stops (it used to go round for ever) and scroll buttons appear.
  SetPageWidth(120);
  for (TAdvToolBar* g : groups) EXPECT_TRUE(g->IsCompact()) << g->ToolBarCaption();
  EXPECT_TRUE(Page->AllVisibleToolBarsCompact());
  int fitting = Page->CountFittingToolBars(0, true);
  ASSERT_GE(fitting, 1);
  ASSERT_LT(fitting, 6);
  ASSERT_NE(Page->RightScrollButton(), nullptr);
  EXPECT_TRUE(Page->RightScrollButton()->Visible());
  EXPECT_TRUE(Page->LeftScrollButton() == nullptr || !Page->LeftScrollButton()->Visible());
  // Forward one window: the first group of the next window starts at 3.
  EXPECT_EQ(Page->ScrollToolBars(1), 1);
  EXPECT_GT(Page->LeftATBIndex(), 0);
  ASSERT_NE(Page->LeftScrollButton(), nullptr);
  EXPECT_TRUE(Page->LeftScrollButton()->Visible());
  EXPECT_EQ(Page->ScrollToolBars(-1), -1);
  EXPECT_EQ(Page->LeftATBIndex(), 0);
  EXPECT_EQ(groups[0]->Left(), 3);
}

TEST_F(GroupFixture, AWidenedPageNeverLetsAGroupStickOutWithoutAScrollButton) {
  // Groups whose smallest layouts are wider and narrower than their compact
  // form.
  std::vector<TAdvToolBar*> groups = {Group(L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"}),
                                      Group(L"Editing", {L"Find", L"Replace", L"Select"}),
                                      Group(L"Font", {L"Bold", L"Italic", L"Underline", L"Strike"})};
  SetPageWidth(100);
  for (TAdvToolBar* g : groups) ASSERT_TRUE(g->IsCompact()) << g->ToolBarCaption();
  std::vector<int> full(groups.size());
  for (int w = 200; w <= 300; ++w) {
    for (size_t i = 0; i < groups.size(); ++i) full[i] = groups[i]->IsCompact() ? groups[i]->GetFullWidth() : -1;
    SetPageWidth(w);
    bool scroll = Page->RightScrollButton() && Page->RightScrollButton()->Visible();
    for (size_t i = 0; i < groups.size(); ++i) {
      TAdvToolBar* g = groups[i];
      SCOPED_TRACE(testing::Message() << w << " " << g->ToolBarCaption());
      if (!scroll) { EXPECT_LE(g->Left() + g->Width(), w); }
      // A group shown whole again is as wide as it said it would be.
      if (full[i] >= 0 && !g->IsCompact()) { EXPECT_EQ(g->Width(), full[i]); }
    }
  }
  for (TAdvToolBar* g : groups) EXPECT_FALSE(g->IsCompact()) << g->ToolBarCaption();
}

TEST_F(GroupFixture, ACompactGroupsFullWidthIsTheWidthItTakesWhenShownWhole) {
  struct Case {
    const wchar_t* Caption;
    std::initializer_list<const wchar_t*> Buttons;
    bool DroppedDown;  // its compact window was opened and closed first
  } cases[] = {
      {L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"}, false},
      {L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"}, true},
      {L"Editing", {L"Find", L"Replace", L"Select"}, false},
      {L"Editing", {L"Find", L"Replace", L"Select"}, true},
      {L"Font", {L"Bold", L"Italic", L"Underline", L"Strike"}, false},
      {L"View", {L"Zoom", L"Page width"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Caption << (c.DroppedDown ? ", dropped down" : ""));
    SetPageWidth(1200);
    TAdvToolBar* g = Group(c.Caption, c.Buttons);
    int largest = g->Width();
    // Too narrow for the group: the page makes it compact.
    SetPageWidth(40);
    ASSERT_TRUE(g->IsCompact());
    if (c.DroppedDown) {
      g->CompactButtonClick(g->CompactButton());
      EXPECT_TRUE(g->CompactWindow()->Visible());
      g->HideCompactWindow();
      PumpFor(10);
    }
    // Measured at its smallest layout, narrower than as it was made.
    int full = g->GetFullWidth();
    EXPECT_LT(full, largest);
    EXPECT_EQ(g->GetFullWidth(), full);
    // Switched back as the page does when room returns.
    g->SwitchCompact(false);
    ASSERT_FALSE(g->IsCompact());
    EXPECT_EQ(g->Width(), full);
    g->Free();
    PumpFor(5);
  }
}

TEST_F(GroupFixture, AForcedCompactGroupIsNeverExpandedByThePage) {
  TAdvToolBar* a = Group(L"Clipboard", {L"Cut", L"Copy"});
  TAdvToolBar* b = Group(L"Font", {L"Bold", L"Italic"});
  a->SetCompact(true);
  EXPECT_TRUE(a->IsCompact());
  EXPECT_FALSE(a->CanAutoCompact());
  SetPageWidth(1200);
  EXPECT_TRUE(a->IsCompact());
  EXPECT_FALSE(b->IsCompact());
  a->SetCompact(false);
  EXPECT_FALSE(a->IsCompact());
  // Outside a page Compact does nothing.
  auto* loose = new TAdvToolBar(Form);
  loose->SetParent(Form);
  loose->SetCompact(true);
  EXPECT_FALSE(loose->IsCompact());
}

TEST_F(GroupFixture, CompactWidthIsTheMinimumWithoutACaption) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy"});
  g->SetCompact(true);
  EXPECT_EQ(g->Width(), 45);
  EXPECT_EQ(g->GetCompactWidth(), g->CompactMinWidth());
  g->SetCompact(false);
  g->SetCompactCaption(L"A rather long compact caption");
  g->SetCompact(true);
  EXPECT_GE(g->Width(), 45);
  TSize size{};
  g->CompactButton()->CalcButtonSize(BS::bsLarge, size);
  EXPECT_EQ(g->Width(), std::max<int>(45, size.cx));
}

TEST_F(GroupFixture, LeavingTheCompactFormRestoresDownStatesAndOrder) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy", L"Paste"});
  B(g, 1)->SetStyle(TAdvButtonStyle::bsCheck);
  B(g, 1)->SetDown(true);
  std::vector<TControl*> order;
  for (int i = 0; i < 3; ++i) order.push_back(g->ToolBarControls(i));
  g->SetCompact(true);
  ASSERT_NE(g->SelfClone(), nullptr);
  EXPECT_EQ(g->SelfClone()->ToolBarControlCount(), 3);
  EXPECT_EQ(order[0]->Parent(), g->SelfClone());
  g->SetCompact(false);
  EXPECT_EQ(g->SelfClone(), nullptr);
  ASSERT_EQ(g->ToolBarControlCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g->ToolBarControls(i), order[i]) << i;
  EXPECT_TRUE(B(g, 1)->Down());
  EXPECT_FALSE(B(g, 0)->Down());
}

// A handler (here the program's own code) that frees a compact group's
// drop-down window, or only the copy of the group in it: the group forgets
// what went, and leaving the compact form touches none of it.
TEST_F(GroupFixture, ACompactGroupForgetsTheCopyOrWindowThatWasFreed) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "the window" : "the copy");
    TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy", L"Paste"});
    g->SetCompact(true);
    ASSERT_NE(g->SelfClone(), nullptr);
    ASSERT_NE(g->CompactWindow(), nullptr);
    if (window)
      g->CompactWindow()->Free();
    else
      g->SelfClone()->Free();
    EXPECT_EQ(g->SelfClone(), nullptr);
    EXPECT_EQ(g->CompactWindow() == nullptr, window);
    g->SetCompact(false);
    EXPECT_FALSE(g->IsCompact());
    EXPECT_EQ(g->CompactWindow(), nullptr);
    g->Free();
    PumpFor(5);
  }
}

TEST_F(GroupFixture, KeyTipsMatchWholeOrInPart) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy", L"Paste"});
  B(g, 0)->SetShortCutHint(L"AB");
  B(g, 1)->SetShortCutHint(L"C");
  B(g, 2)->SetShortCutHint(L"D");
  g->ShowShortCutHints();
  ASSERT_NE(B(g, 0)->ShortCutHintWindow(), nullptr);
  EXPECT_TRUE(B(g, 0)->ShortCutHintWindow()->Visible());
  int partial = 0;
  EXPECT_FALSE(g->HandleShortCutHintKey(L"a", partial));
  EXPECT_EQ(partial, 1);
  EXPECT_TRUE(B(g, 0)->ShortCutHintWindow()->Visible());
  EXPECT_FALSE(B(g, 1)->ShortCutHintWindow()->Visible());
  EXPECT_EQ(Clicks, 0);
  // An exact match clicks; a hidden or disabled button is passed over.
  B(g, 2)->SetEnabled(false);
  partial = 0;
  EXPECT_FALSE(g->HandleShortCutHintKey(L"D", partial));
  EXPECT_EQ(Clicks, 0);
  EXPECT_TRUE(g->HandleShortCutHintKey(L"ab", partial));
  EXPECT_EQ(Clicks, 1);
  // The page hides them all; a key nobody knows ends the mode.
  Page->ShowShortCutHints();
  EXPECT_TRUE(Page->ToolBarShortCutShowing());
  EXPECT_FALSE(Page->HandleShortCutHintKey(L"Z"));
  EXPECT_FALSE(Page->ToolBarShortCutShowing());
  Page->HideShortCutHints();
  EXPECT_FALSE(B(g, 0)->ShortCutHintWindow()->Visible());
}

TEST_F(GroupFixture, TheTabKeyTipSitsCentredOnTheTabsBottomEdge) {
  Page->SetShortCutHint(L"H");
  Page->ShowShortCutHint();
  TShortCutHintWindow* w = Page->ShortCutHintWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 1);
  TRect tab = Pager->GetTabRect(Page);
  TPoint p = Pager->ClientToScreen(TPoint(tab.left, tab.top));
  EXPECT_EQ(w->Left(), p.x + (tab.Width() - w->Width()) / 2);
  EXPECT_EQ(w->Top(), p.y + tab.Height() - w->Height() / 2);
  Page->HideShortCutHint();
  EXPECT_EQ(Page->ShortCutHintWindow(), nullptr);
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 0);
  Page->SetTabEnabled(false);
  Page->ShowShortCutHint();
  EXPECT_EQ(Page->ShortCutHintWindow(), nullptr);
}

TEST_F(GroupFixture, TheCompactButtonDropsItsWindowUnderTheGroupAndItHidesWhenLeft) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy", L"Paste"});
  g->SetCompact(true);
  TAdvGlowButton* compact = g->CompactButton();
  ASSERT_NE(compact, nullptr);
  Form->BringToFront();
  SetForegroundWindow(Form->Handle());
  PumpFor(20);
  // A real click on the compact button.
  TPoint p = compact->ClientToScreen(TPoint(compact->Width() / 2, compact->Height() / 2));
  SetCursorPos(p.x, p.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  auto* window = static_cast<TCompactWindow*>(g->CompactWindow());
  ASSERT_TRUE(PumpUntil([&] { return window->Visible(); }));
  TPoint under = g->Parent()->ClientToScreen(TPoint(g->Left(), g->Top() + g->Height() + 1));
  EXPECT_EQ(window->Left(), under.x);
  EXPECT_EQ(window->Top(), under.y);
  EXPECT_EQ(window->AdvToolBar(), g->SelfClone());
  EXPECT_EQ(window->Width(), g->SelfClone()->Width() + 2);
  EXPECT_EQ(g->SelfClone()->Left(), 1);
  EXPECT_TRUE(compact->Down());
  // A click back on the form takes the activation away: the window hides
  // once its 1 ms timer ticked, and the compact button comes up.
  TPoint away = Form->ClientToScreen(TPoint(400, 250));
  SetCursorPos(away.x, away.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !window->Visible(); }));
  EXPECT_FALSE(window->HideTimer()->Enabled());
  EXPECT_FALSE(compact->Down());
}

TEST_F(GroupFixture, ARefusingCloseQueryKeepsTheCompactWindowOpen) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy"});
  g->SetOnCompactCloseQuery([](TObject*, bool& CanClose) { CanClose = false; });
  g->SetCompact(true);
  auto* window = static_cast<TCompactWindow*>(g->CompactWindow());
  g->CompactButtonClick(g->CompactButton());
  ASSERT_TRUE(window->Visible());
  EXPECT_FALSE(window->CanAutoHide());
  window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(window->HideTimer()->Enabled());
  g->SetOnCompactCloseQuery(nullptr);
  window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(window->HideTimer()->Enabled());
  window->HideTimer()->Tick();
  EXPECT_FALSE(window->Visible());
}

TEST_F(PagerFixture, APageLoadedFromItsFormOrdersItsGroupsByLeft) {
  auto* form = new TForm(nullptr);
  form->BeginLoading();
  form->SetBounds(60, 60, 600, 300);
  auto* pager = new TAdvToolBarPager(form);
  pager->SetName(L"Pager2");
  pager->SetParent(form);
  auto* page = new TAdvPage(form);
  page->SetParent(pager);
  pager->AddAdvPage(page);
  auto* right = new TAdvToolBar(form);
  right->SetName(L"Right");
  right->SetBounds(200, 3, 60, 60);
  right->SetParent(page);
  auto* left = new TAdvToolBar(form);
  left->SetName(L"Left");
  left->SetBounds(50, 3, 60, 60);
  left->SetParent(page);
  form->EndLoading();
  ASSERT_EQ(page->AdvToolBarCount(), 2);
  EXPECT_EQ(page->AdvToolBars(0), left);
  EXPECT_EQ(page->AdvToolBars(1), right);
  EXPECT_EQ(left->Left(), 3);
  EXPECT_EQ(right->Left(), 3 + left->Width() + 3);
  EXPECT_EQ(page->AdvToolBars(5), nullptr);
  // A page on a toolbar is refused.
  try {
    page->SetParent(left);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Invalid Parent");
  }
  form->Free();
}

TEST_F(GroupFixture, TheFloatingRibbonsCopyBorrowsTheGroupsAndGivesThemBack) {
  TAdvToolBar* a = Group(L"Clipboard", {L"Cut", L"Copy"});
  TAdvToolBar* b = Group(L"Font", {L"Bold"});
  auto* window = new TForm(nullptr);
  window->SetBounds(100, 300, 600, 120);
  TAdvPage* clone = Page->CreateClone(window);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Page->SelfClone(), clone);
  EXPECT_EQ(clone->SelfClone(), Page);
  EXPECT_EQ(clone->Caption(), L"Home");
  EXPECT_EQ(a->Parent(), clone);
  EXPECT_EQ(b->Parent(), clone);
  EXPECT_EQ(Page->AdvToolBarCount(), 2);  // the page keeps its list
  EXPECT_EQ(clone->AdvToolBarCount(), 2);
  EXPECT_FALSE(Page->AutoPosition());
  EXPECT_EQ(Pager->AdvPageCount(), 1);  // the copy is not a page of the pager
  Page->DestroyClone();
  EXPECT_EQ(Page->SelfClone(), nullptr);
  EXPECT_EQ(a->Parent(), Page);
  EXPECT_EQ(b->Parent(), Page);
  EXPECT_TRUE(Page->AutoPosition());
  EXPECT_EQ(Page->AdvToolBarCount(), 2);
  window->Free();
}

TEST_F(GroupFixture, TheCompactWindowKeepsTheFormsCaptionActiveAndStaysOnScreen) {
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy", L"Paste"});
  g->SetCompact(true);
  auto* window = static_cast<TCompactWindow*>(g->CompactWindow());
  int activeCaptions = 0;
  auto old = Form->WindowProc;
  Form->WindowProc = [&](TMessage& M) {
    if (M.Msg == WM_NCACTIVATE && M.WParam == 1) ++activeCaptions;
    old(M);
  };
  g->CompactButtonClick(g->CompactButton());
  ASSERT_TRUE(window->Visible());
  EXPECT_EQ(window->GetOwnerTopWindow(), Form->Handle());
  activeCaptions = 0;
  window->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(activeCaptions, 1);
  Form->WindowProc = old;
  window->HideTimer()->Tick();
  // Near the right edge of the work area the window moves left to end at it.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Form->SetBounds(work.right - 90, 40, 200, 320);
  PumpFor(20);
  g->CompactButtonClick(g->CompactButton());
  ASSERT_TRUE(window->Visible());
  EXPECT_EQ(window->Left() + window->Width(), work.right);
  window->HideTimer()->Tick();
}

// Under colour tones a compact button takes the pager's glow colours and
// rounds its corners as the pager's tabs do.
TEST_F(GroupFixture, UnderTonesACompactButtonIsRoundedAsThePagersTabs) {
  Pager->SetColorTones(LightColorTones());
  ASSERT_TRUE(Pager->Itones());
  TAdvToolBar* g = Group(L"Clipboard", {L"Cut", L"Copy"});
  for (bool round : {true, false, true}) {
    Pager->SetTabRoundEdges(round);
    g->SetCompact(true);
    ASSERT_NE(g->CompactButton(), nullptr);
    EXPECT_EQ(g->CompactButton()->Rounded(), round);
    EXPECT_EQ(g->CompactButton()->Appearance()->ColorHot(), RGB(210, 230, 250));
    g->SetCompact(false);
  }
}

// The page turns a group compact only while room is still wanted: groups
// that end exactly 2 pixels before the page's edge stay whole.
TEST_F(GroupFixture, ANarrowingPageCompactsAGroupOnlyWhileRoomIsWanted) {
  struct Case {
    int Width;               // the page narrowed to
    bool FirstCompact, SecondCompact;
    int SecondLeft, SecondWidth;
  };
  // Two groups of 120 without steps of their own end at 246.
  const Case cases[] = {
      {250, false, false, 126, 120},  // 2 pixels to spare
      {248, false, false, 126, 120},  // exactly enough
      {247, false, true, 126, 45},    // one pixel short: the rightmost turns compact
      {160, true, true, 51, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    for (int i = Page->AdvToolBarCount() - 1; i >= 0; --i) Page->AdvToolBars(i)->Free();
    SetPageWidth(400);
    TAdvToolBar* a = Page->CreateAdvToolBar();
    TAdvToolBar* b = Page->CreateAdvToolBar();
    ASSERT_EQ(b->Left() + b->Width(), 246);
    SetPageWidth(c.Width);
    EXPECT_EQ(a->IsCompact(), c.FirstCompact);
    EXPECT_EQ(b->IsCompact(), c.SecondCompact);
    EXPECT_EQ(a->Left(), 3);
    EXPECT_EQ(b->Left(), c.SecondLeft);
    EXPECT_EQ(b->Width(), c.SecondWidth);
  }
}

// On the floating ribbon's copy of a page a compact group's button and its
// drop-down copy take the height the group has there.
TEST_F(GroupFixture, InTheFloatingRibbonACompactGroupsButtonAndCopyTakeTheGroupsHeight) {
  TAdvToolBar* a = Group(L"Clipboard", {L"Cut", L"Copy"});
  TAdvToolBar* b = Group(L"Font", {L"Bold"});
  b->SetCompact(true);
  int compactHeight = b->Height();
  ASSERT_EQ(b->CompactButton()->Height(), compactHeight);
  // The ribbon grew since the group turned compact: the floating ribbon's
  // page is higher than the page was then.
  Pager->SetHeight(Pager->Height() + 20);
  PumpFor(10);
  Pager->Collaps();
  Pager->ShowFloatingRibbon();
  TAdvPage* clone = Page->SelfClone();
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(b->Parent(), clone);
  struct Row {
    const char* Name;
    TControl* Control;
    int Left, Top, Height;
  } rows[] = {
      {"first group", a, 3, 3, clone->Height() - 6},
      {"compact group", b, 3 + a->Width() + 3, 3, clone->Height() - 6},
      {"compact button", b->CompactButton(), 0, 0, b->Height()},
      {"drop-down copy", b->SelfClone(), 1, 1, b->Height()},
  };
  ASSERT_EQ(b->Height(), compactHeight + 20);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Control->Left(), r.Left);
    EXPECT_EQ(r.Control->Top(), r.Top);
    EXPECT_EQ(r.Control->Height(), r.Height);
  }
  Pager->Expand();
  EXPECT_EQ(b->Parent(), Page);
}

// The page's fitting takes a size step of a group: the step repaints and
// resizes the group's buttons, whose OnDrawButton or OnResize may free the
// pager or the form. The fitting ends there, whatever started it (the
// program, a group's switch of its compact form, the page's loading), and
// nothing that went with the pager is touched after: not the pager, its
// page, the groups, the buttons or the form.
TEST_F(GroupFixture, ASizeHandlerThatFreesThePagerEndsTheFittingThere) {
  enum class TStart { AutoCompactOn, GroupCompact, GroupWhole, PageLoaded, Shrink, Grow, Update };
  struct Case {
    const char* Name;
    TStart Start;
    bool Paint;      // OnDrawButton, else OnResize
    bool FreesForm;  // else the pager
  } cases[] = {
      {"AutoCompactToolBars turned on, the paint frees the pager", TStart::AutoCompactOn, true, false},
      {"AutoCompactToolBars turned on, the resize frees the form", TStart::AutoCompactOn, false, true},
      {"a group turns compact, the paint frees the pager", TStart::GroupCompact, true, false},
      {"a group turns compact, the resize frees the form", TStart::GroupCompact, false, true},
      {"a compact group is whole again, the paint frees the form", TStart::GroupWhole, true, true},
      {"a compact group is whole again, the resize frees the pager", TStart::GroupWhole, false, false},
      {"the page is loaded, the resize frees the pager", TStart::PageLoaded, false, false},
      {"the program shrinks the groups, the paint frees the pager", TStart::Shrink, true, false},
      {"the program grows the groups, the resize frees the form", TStart::Grow, false, true},
      {"the program fits the groups, the paint frees the form", TStart::Update, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Too narrow from the start for the groups made on it: they stay whole
    // until the program asks for the fitting, or a page loaded takes them.
    bool narrow = c.Start == TStart::Shrink || c.Start == TStart::Update || c.Start == TStart::PageLoaded;
    TGuardedRibbon r = GuardedRibbon(narrow ? 400 : 1000);
    TAdvToolBar* wide = GuardedGroup(r, L"Wide", {}, 300);
    TAdvToolBar* g = GuardedGroup(r, L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"});
    const std::vector<BS> large(4, BS::bsLarge);
    int full = g->Left() + g->Width() + 2;
    std::function<void()> start;
    switch (c.Start) {
      case TStart::AutoCompactOn:
        r.Pager->SetAutoCompactToolBars(false);
        SetPageWidthOf(r, full - 1);
        start = [&] { r.Pager->SetAutoCompactToolBars(true); };
        break;
      case TStart::GroupCompact:
        // The page shrank the group a step; the room that the other one
        // leaves as it turns compact grows it again.
        SetPageWidthOf(r, full - 1);
        ASSERT_NE(States(g), large);
        start = [&] { wide->SetCompact(true); };
        break;
      case TStart::GroupWhole:
        wide->SetCompact(true);
        SetPageWidthOf(r, full - 1);
        start = [&] { wide->SetCompact(false); };
        break;
      case TStart::PageLoaded: {
        // A page made in the form's loading takes the groups.
        r.Form->BeginLoading();
        auto* loaded = new TFreedGuarded<TAdvPage>(r.Form);
        ++r.Parts;
        loaded->SetCaption(L"Loaded");
        r.Pager->AddAdvPage(loaded);
        wide->SetParent(loaded);
        g->SetParent(loaded);
        start = [&] { r.Form->EndLoading(); };
        break;
      }
      case TStart::Shrink:
        start = [&] { r.Page->ShrinkToolBars(); };
        break;
      case TStart::Grow:
        for (int i = 0; i < 4; ++i) B(g, i)->SetButtonSizeState(BS::bsLabel);
        g->PositionControls(true);
        r.Page->PositionToolBars();
        start = [&] { r.Page->GrowToolBars(); };
        break;
      case TStart::Update:
        start = [&] { r.Page->UpdateAllToolBars(); };
        break;
    }
    if (c.Start != TStart::GroupCompact && c.Start != TStart::Grow) ASSERT_EQ(States(g), large);
    int runs = 0;
    TComponent* victim = c.FreesForm ? static_cast<TComponent*>(r.Form) : r.Pager;
    OnButtons(g, c.Paint, [&] {
      if (runs++ == 0) victim->Free();
    });
    TFreeWatch form(r.Form);
    TFreedAfter after = WatchFreed([&] {
      start();
      PumpFor(10);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after, (TFreedAfter{r.Parts + (c.FreesForm ? 1 : 0), 0, 0}));
    if (!form.Freed()) r.Form->Free();
    PumpFor(5);
    ReleaseFreedKept();
  }
}

// A group's own resize may free it while the page places, fits or rescales
// its groups, or as a group is added: the page passes over it and touches
// nothing of it after; placing the groups, it lines up those that stay (a
// group that went in a step of its own leaves its place, as one that the
// program frees).
TEST_F(GroupFixture, AGroupThatItsResizeFreesTakesNoRoomAndIsNotTouchedAgain) {
  enum class TChange { TabHeight, AddGroup, Scale, ScaleFont, PageCompacts, PageExpands, ScaleExpands, FullWidth };
  struct Case {
    const char* Name;
    TChange Change;
    bool Placed;  // the page places its groups after the free
  } cases[] = {
      {"the tabs grow higher", TChange::TabHeight, true},
      {"a group is added in an update", TChange::AddGroup, true},
      {"the ribbon is scaled", TChange::Scale, true},
      {"the scale gives the group the page's font", TChange::ScaleFont, false},
      {"the page turns the group compact", TChange::PageCompacts, true},
      {"the page shows the compact group whole again", TChange::PageExpands, true},
      {"the scale shows the compact group whole again", TChange::ScaleExpands, false},
      {"the compact group's whole width is measured (a button's resize frees it)", TChange::FullWidth, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGuardedRibbon r = GuardedRibbon(1000);
    TAdvToolBar* first = GuardedGroup(r, L"First", {}, 120);
    TAdvToolBar* g = GuardedGroup(r, L"Clipboard", {L"Format", L"Cut", L"Copy", L"Paste"});
    GuardedGroup(r, L"Last", {}, 120);
    int freed = 5;  // the group and its buttons
    int runs = 0;
    TAdvToolBar* victim = g;
    std::function<bool()> when = [] { return true; };
    std::function<void()> change;
    switch (c.Change) {
      case TChange::TabHeight:
        change = [&] { r.Pager->TabSettings()->SetHeight(r.Pager->TabSettings()->Height() + 10); };
        break;
      case TChange::AddGroup: {
        // A group the program made joins the page in an update, and is
        // placed as the update ends.
        auto* added = new TFreedGuarded<TAdvToolBar>(r.Form);
        added->SetToolBarCaption(L"Added");
        victim = added;
        freed = 1;
        when = [&r, added] { return r.Page->IndexOfAdvToolBar(added) >= 0; };
        change = [&r, added] {
          r.Page->BeginUpdate();
          added->SetParent(r.Page);
          r.Page->EndUpdate();
        };
        break;
      }
      case TChange::Scale:
        change = [&] { r.Pager->ChangeScale(120, 96); };
        break;
      case TChange::PageCompacts:
        when = [g] { return g->CompactWindow() != nullptr; };
        change = [&] { SetPageWidthOf(r, 150); };
        break;
      case TChange::PageExpands:
        SetPageWidthOf(r, 150);
        ASSERT_TRUE(g->IsCompact());
        when = [g] { return g->Width() > 100; };
        change = [&] { SetPageWidthOf(r, 1000); };
        break;
      case TChange::ScaleExpands:
        g->SetCompact(true);
        when = [g] { return g->Width() > 100; };
        change = [&] { r.Pager->ChangeScale(120, 96); };
        break;
      case TChange::ScaleFont: {
        // A group with a font of its own is given the page's before the
        // scale.
        int size = r.Page->Font()->Size();
        g->SetParentFont(false);
        g->Font()->SetSize(size + 4);
        PumpFor(5);
        when = [&r, g] { return g->Font()->Size() == r.Page->Font()->Size(); };
        change = [&] { r.Pager->ChangeScale(120, 96); };
        break;
      }
      case TChange::FullWidth:
        // The copy in the drop-down holds the buttons, made smallest to
        // measure the group whole.
        g->SetCompact(true);
        change = [g] { g->GetFullWidth(); };
        break;
    }
    auto freeVictim = [&] {
      if (when() && runs++ == 0) victim->Free();
    };
    if (c.Change == TChange::FullWidth)
      OnButtons(g->SelfClone(), false, freeVictim);
    else
      victim->OnResize = [&](TObject*) { freeVictim(); };
    TFreedAfter after = WatchFreed([&] {
      change();
      PumpFor(10);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after, (TFreedAfter{freed, 0, 0}));
    EXPECT_EQ(r.Page->IndexOfAdvToolBar(victim), -1);
    EXPECT_EQ(r.Page->IndexOfAdvToolBar(first), 0);
    if (c.Placed) ExpectLinedUp(r.Page);
    r.Form->Free();
    PumpFor(5);
    ReleaseFreedKept();
    ResetRibbonGlobals();
  }
}
