// Drag and drop of and onto the pager, its pages and its quick access
// toolbar by real mouse input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"

namespace {

struct RibbonDragDrop : PagerFixture {
  TAdvPage* Home = nullptr;
  TAdvPage* Insert = nullptr;
  TAdvQuickAccessToolBar* Bar = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    PagerFixture::SetUp();
    Home = AddPage(L"Home");
    Home->SetName(L"Home");
    Insert = AddPage(L"Insert");
    Insert->SetName(L"Insert");
    Pager->SetActivePageIndex(0);
    Bar = new TAdvQuickAccessToolBar(Form);
    Bar->SetName(L"QAT");
    Bar->SetHeight(26);
    Bar->SetParent(Pager);
    // One button in its row: the pager gives it room in the caption.
    auto* b = new TAdvGlowButton(Form);
    b->SetName(L"Save");
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 22, 22);
    Bar->AddToolBarControl(b);
    PumpFor(20);
  }
  static std::string Name(TObject* O) {
    auto* c = dynamic_cast<TComponent*>(O);
    if (!c) return "nil";
    String n = c->Name();
    return std::string(n.begin(), n.end());
  }
  void Note(const std::string& S) {
    if (Log.empty() || Log.back() != S) Log.push_back(S);
  }
  // C logs its drag as a source and the moves over it as a target (which
  // it accepts).
  void Hook(TControl* C) {
    C->OnStartDrag = [this](TObject* S, TDragObject*&) { Note(Name(S) + ":start"); };
    C->OnDragOver = [this](TObject* S, TObject* Source, int, int, TDragState State, bool&) {
      if (State == TDragState::dsDragMove) Note(Name(S) + ":over " + Name(Source));
    };
    C->OnDragDrop = [this](TObject* S, TObject* Source, int, int) { Note(Name(S) + ":drop " + Name(Source)); };
    C->OnEndDrag = [this](TObject* S, TObject* Target, int, int) { Note(Name(S) + ":end " + Name(Target)); };
  }
  // A screen point where C itself is under the pointer (none of its
  // children), from the middle of its client area outwards; the next one
  // 2 pixels on.
  static TPoint On(TControl* C, int Step = 0) {
    for (int y = C->Height() / 2; y > 0; y -= 3)
      for (int x = C->Width() / 2; x + 2 < C->Width(); x += 3) {
        TPoint p = C->ClientToScreen(TPoint(x, y));
        if (FindDragTarget(p, false) == C && FindDragTarget(TPoint(p.x + 2, p.y), false) == C)
          return TPoint(p.x + 2 * Step, p.y);
      }
    ADD_FAILURE() << "no free point";
    return TPoint(0, 0);
  }
  using Lines = std::vector<std::string>;
};

// The pager dragged automatically: a press on a tab is the drag's, so the
// tab is not selected; dropped on the active page.
TEST_F(RibbonDragDrop, ThePagerDragsFromItsTabRowOntoItsPageWithoutChangingTheTab) {
  Hook(Pager);
  Hook(Home);
  Pager->OnDragOver = nullptr;
  Pager->SetDragMode(TDragMode::dmAutomatic);
  TRect tab = Pager->GetTabRect(Insert);
  TPoint from = Pager->ClientToScreen(TPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  ASSERT_TRUE(Home->Showing());
  ASSERT_EQ(FindDragTarget(from, false), Pager);
  ASSERT_TRUE(PlayInput(DragInput(from, {On(Home), On(Home, 1)})));
  EXPECT_EQ(Log, (Lines{"Pager:start", "Home:over Pager", "Home:drop Pager", "Pager:end Home"}));
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
}

// A drag begun from the pager's OnMouseDown on its caption bar keeps the
// mouse: the form does not move with the pointer.
TEST_F(RibbonDragDrop, ADragBegunOnTheCaptionBarLeavesTheFormWhereItIs) {
  Hook(Pager);
  Hook(Home);
  Pager->OnDragOver = nullptr;
  Pager->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Pager->BeginDrag(true); };
  TRect caption = Pager->GetCaptionRect();
  ASSERT_FALSE(caption.IsEmpty());
  TPoint from = Pager->ClientToScreen(TPoint((caption.left + caption.right) / 2, caption.top + 5));
  ASSERT_EQ(FindDragTarget(from, false), Pager);
  TRect before = Form->BoundsRect();
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x + 20, from.y + 30), On(Home), On(Home, 1)})));
  EXPECT_EQ(Log, (Lines{"Pager:start", "Home:over Pager", "Home:drop Pager", "Pager:end Home"}));
  EXPECT_EQ(Form->BoundsRect(), before);
}

// A page whose OnMouseDown begins a drag (past the threshold) drops on the
// quick access toolbar.
TEST_F(RibbonDragDrop, APageDraggedFromCodeDropsOnTheQuickAccessToolBar) {
  Hook(Home);
  Hook(Bar);
  Home->OnDragOver = nullptr;
  int clicks = 0;
  Home->OnClick = [&](TObject*) { ++clicks; };
  Home->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Home->BeginDrag(false); };
  ASSERT_TRUE(Bar->Showing());
  TPoint from = On(Home);
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x + 10, from.y - 10), On(Bar), On(Bar, 1)})));
  EXPECT_EQ(Log, (Lines{"Home:start", "QAT:over Home", "QAT:drop Home", "Home:end QAT"}));
  EXPECT_EQ(clicks, 0);
}

// While the page shows its groups' key tips it holds the mouse: a press on
// it hides them, and a drag its OnMouseDown begins keeps the mouse.
TEST_F(RibbonDragDrop, APageShowingItsGroupKeyTipsDragsFromItsOnMouseDown) {
  Hook(Home);
  Hook(Bar);
  Home->OnDragOver = nullptr;
  Home->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Home->BeginDrag(false); };
  Home->ShowShortCutHints();
  ASSERT_TRUE(Home->ToolBarShortCutShowing());
  ASSERT_EQ(GetCapture(), Home->Handle());
  TPoint from = On(Home);
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x + 10, from.y - 10), On(Bar), On(Bar, 1)})));
  EXPECT_EQ(Log, (Lines{"Home:start", "QAT:over Home", "QAT:drop Home", "Home:end QAT"}));
  EXPECT_FALSE(Home->ToolBarShortCutShowing());
  EXPECT_NE(GetCapture(), Home->Handle());
}

// The quick access toolbar dragged automatically onto the pager's tab row.
TEST_F(RibbonDragDrop, TheQuickAccessToolBarDragsOntoThePager) {
  Hook(Bar);
  Hook(Pager);
  Bar->OnDragOver = nullptr;
  Bar->SetDragMode(TDragMode::dmAutomatic);
  // Right of the last tab, on the pager itself.
  TRect tabs = Pager->GetTabsArea();
  TRect last = Pager->GetTabRect(Insert);
  TPoint onTabs = Pager->ClientToScreen(TPoint(last.right + 30, (tabs.top + tabs.bottom) / 2));
  ASSERT_EQ(FindDragTarget(onTabs, false), Pager);
  ASSERT_EQ(FindDragTarget(TPoint(onTabs.x - 3, onTabs.y), false), Pager);
  ASSERT_TRUE(PlayInput(DragInput(On(Bar), {onTabs, TPoint(onTabs.x - 3, onTabs.y)})));
  EXPECT_EQ(Log, (Lines{"QAT:start", "Pager:over QAT", "Pager:drop QAT", "QAT:end Pager"}));
}

}  // namespace
