// Where a toolbar puts its items, how it sizes itself to them, and the
// overflow of a docked toolbar grown too short.
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "ui/toolbar/bars/FloatingWindow.h"

namespace {

using Layout = DockFixture;

// Lets a test ask for floating rows directly.
class TRowsToolBar : public TAdvToolBar {
  VANTREL_CLASS(TRowsToolBar)
 public:
  using TAdvToolBar::TAdvToolBar;
  void SetRows(int N) { FFloatingRows = N; }
};

std::vector<TRect> ItemBounds(TAdvCustomToolBar* T) {
  std::vector<TRect> r;
  for (int i = 0; i < T->ToolBarControlCount(); ++i) r.push_back(T->ToolBarControls(i)->BoundsRect());
  return r;
}

// A toolbar without a right handle as a group on a ribbon page of Owner.
TAdvToolBar* RibbonGroup(TForm* Owner) {
  auto* pager = new TTestPager(Owner);
  pager->SetParent(Owner);
  pager->SetBounds(0, 0, 600, 120);
  auto* page = new TTestPage(Owner);
  page->SetParent(pager);
  page->SetBounds(0, 0, 600, 100);
  auto* g = new TAdvToolBar(Owner);
  g->SetParent(page);
  g->SetShowRightHandle(false);
  return g;
}

TEST_F(Layout, ItemsGoInARowAfterTheGripAndTheToolBarFitsThem) {
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  TAdvToolBar* t = NewToolBar(L"T", 3);
  t->SetParent(p);
  EXPECT_EQ(ItemBounds(t), (std::vector<TRect>{Bounds(9, 2, 20, 22), Bounds(29, 2, 20, 22), Bounds(49, 2, 20, 22)}));
  EXPECT_EQ(t->Width(), 9 + 60 + 14);
  EXPECT_EQ(t->Height(), 26);
  EXPECT_EQ(t->MaxLength(), 83);
  EXPECT_EQ(t->GetFullLength(), 83);
  EXPECT_EQ(t->Constraints()->MinWidth(), 60);
  EXPECT_EQ(t->Constraints()->MaxWidth(), 83);
  EXPECT_EQ(t->GetShrinkableLength(), 23);
  EXPECT_EQ(t->GetGrowableLength(), 0);
  // Docked on a side: top to bottom.
  TAdvDockPanel* left = NewPanel(TDockAlign::daLeft);
  TAdvToolBar* v = NewToolBar(L"V", 2);
  v->SetParent(left);
  EXPECT_EQ(ItemBounds(v), (std::vector<TRect>{Bounds(2, 9, 20, 22), Bounds(2, 31, 20, 22)}));
  EXPECT_EQ(v->Height(), 9 + 44 + 14);
  EXPECT_EQ(v->Width(), 26);
}

TEST_F(Layout, ACaptionOnTopMovesTheItemsDownAndThickensTheToolBar) {
  TAdvToolBar* t = NewToolBar(L"T", 2);
  t->SetParent(Form);
  t->SetShowCaption(true);
  EXPECT_EQ(ItemBounds(t), (std::vector<TRect>{Bounds(9, 18, 20, 22), Bounds(29, 18, 20, 22)}));
  EXPECT_EQ(t->Height(), 26 + 16);
  t->SetCaptionPosition(TCaptionPosition::cpBottom);
  EXPECT_EQ(t->ToolBarControls(0)->Top(), 2);
}

TEST_F(Layout, WithoutItemsTheMinimumLengthWithOnlyHiddenOnesTheirEnd) {
  auto* empty = new TAdvToolBar(Form);
  empty->SetParent(Form);
  empty->PositionControls(true);
  EXPECT_EQ(empty->Width(), 60);
  TAdvToolBar* t = NewToolBar(L"T", 2);
  t->SetParent(Form);
  t->ToolBarControls(0)->Hide();
  t->ToolBarControls(1)->Hide();
  EXPECT_EQ(t->Width(), 15 + 14);  // 15 and the right handle
  t->PositionControls(false);
  EXPECT_EQ(t->ToolBarControls(0)->Top(), t->Height() + 2);  // moved away
}

TEST_F(Layout, ARibbonGroupStacksSmallGlowButtonsThreeToAColumn) {
  TAdvToolBar* g = RibbonGroup(Form);
  int widths[] = {30, 40, 35, 25};
  for (int w : widths) {
    auto* b = new TAdvGlowButton(Form);
    b->SetButtonSizeState(TButtonSizeState::bsLabel);
    b->SetBounds(0, 0, w, 20);
    b->SetParent(g);
  }
  EXPECT_EQ(ItemBounds(g), (std::vector<TRect>{Bounds(2, 2, 30, 20), Bounds(2, 22, 40, 20), Bounds(2, 42, 35, 20),
                                                Bounds(42, 2, 25, 20)}));
  EXPECT_EQ(g->Width(), 67 + 4);  // the last column's edge and the handle
  // A large button takes a column of its own at the top.
  auto* large = new TAdvGlowButton(Form);
  large->SetBounds(0, 0, 50, 60);
  large->SetParent(g);
  EXPECT_EQ(large->ButtonSizeState(), TButtonSizeState::bsLarge);
  EXPECT_EQ(large->BoundsRect(), Bounds(67, 2, 50, 60));
}

// An item that sizes itself as it is placed, once it is asked to (a
// control of the program's own that keeps a size of its own): its placing
// resizes it, so that its OnResize runs inside the toolbar's placing.
class TSizingItem : public TAdvToolBarButton {
  VANTREL_CLASS(TSizingItem)
 public:
  using TAdvToolBarButton::TAdvToolBarButton;
  bool GrowOnce = false;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    if (GrowOnce) {
      GrowOnce = false;
      AWidth += 3;
      AHeight += 3;
    }
    TAdvToolBarButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  }
};

// A toolbar with three items that size themselves as they are placed, on
// a panel docked on Side; the first grows at its next placing. Guarded, a
// touch of a freed item is counted (TFreedGuarded).
struct TSizingBar {
  TAdvDockPanel* P;
  TAdvToolBar* T;
  std::vector<TSizingItem*> Items;
};

TSizingBar SizingBar(DockFixture& F, TDockAlign Side, bool Guarded) {
  TSizingBar r{F.NewPanel(Side), nullptr, {}};
  r.T = new TAdvToolBar(F.Form);
  r.T->SetParent(r.P);
  for (int i = 0; i < 3; ++i) {
    TSizingItem* b = Guarded ? new TFreedGuarded<TSizingItem>(F.Form) : new TSizingItem(F.Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 20, 22);
    b->SetAdvToolBar(r.T);
    r.Items.push_back(b);
  }
  PumpFor(5);
  r.Items[0]->GrowOnce = true;
  return r;
}

// A toolbar's placing down a side that resizes an item (its OnResize runs
// there) puts the next item below the item's new size.
TEST_F(Layout, APlacingDownASideThatResizesAnItemPutsTheNextBelowItsNewSize) {
  TSizingBar r = SizingBar(*this, TDockAlign::daLeft, false);
  TSizingItem* first = r.Items[0];
  TSizingItem* second = r.Items[1];
  int resized = 0;
  first->OnResize = [&](TObject*) { ++resized; };
  r.T->PositionControls(false);
  EXPECT_GE(resized, 1);
  EXPECT_EQ(first->Height(), 25);
  EXPECT_EQ(second->Top(), first->Top() + first->Height());
  EXPECT_EQ(second->Left(), first->Left());
  first->OnResize = nullptr;
}

// A toolbar's placing whose item's resize handler frees the item itself or
// the item after it passes over the freed one and touches nothing of it;
// along a row and down a side.
TEST_F(Layout, APlacingWhoseItemsResizeHandlerFreesAnItemPassesOverIt) {
  for (TDockAlign side : {TDockAlign::daTop, TDockAlign::daLeft})
    for (bool itself : {true, false}) {
      SCOPED_TRACE(testing::Message() << (side == TDockAlign::daLeft ? "down a side" : "along a row")
                                      << (itself ? ", the item itself" : ", the item after it"));
      TSizingBar r = SizingBar(*this, side, true);
      TSizingItem* victim = itself ? r.Items[0] : r.Items[1];
      int resized = 0;
      r.Items[0]->OnResize = [&](TObject*) {
        if (resized++ == 0) victim->Free();
      };
      TFreedAfter after = WatchFreed([&] { r.T->PositionControls(false); });
      EXPECT_EQ(resized, 1);
      EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
      EXPECT_EQ(r.T->ToolBarControlCount(), 2);
      if (!itself) r.Items[0]->OnResize = nullptr;
      r.P->Free();
      ReleaseFreedKept();
    }
}

// A toolbar button of a class of the program's own.
class TOwnToolBarButton : public TAdvToolBarButton {
  VANTREL_CLASS(TOwnToolBarButton)
 public:
  using TAdvToolBarButton::TAdvToolBarButton;
};

// A group's length ends at the right edge of its last column, found going
// back from its last item over at most three small buttons: small glow
// buttons and toolbar buttons, of a derived class too. Here the items stay
// where the program put them: a toolbar button last, left of a small glow
// button before it, whose edge ends the group.
TEST_F(Layout, AGroupsLengthGoesBackOverToolBarButtonsOfDerivedClassesToo) {
  for (bool derived : {false, true}) {
    SCOPED_TRACE(derived);
    TAdvToolBar* g = RibbonGroup(Form);
    g->SetAutoPositionControls(false);
    auto* glow = new TAdvGlowButton(Form);
    glow->SetButtonSizeState(TButtonSizeState::bsLabel);
    glow->SetBounds(60, 2, 40, 20);
    glow->SetParent(g);
    TAdvToolBarButton* b = derived ? new TOwnToolBarButton(Form) : new TAdvToolBarButton(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 24, 20, 22);  // at Left 0: placed last
    b->SetParent(g);
    ASSERT_EQ(g->ToolBarControls(1), b);
    g->AutoSizeToolBar();
    EXPECT_EQ(g->MaxLength(), 100 + g->RightHandleWidth());
  }
}

// A control with a label of its own left of it, Margin pixels wide (or
// none, as most controls).
class TLabelledControl : public TCustomControl {
  VANTREL_CLASS(TLabelledControl)
 public:
  TLabelledControl(TComponent* AOwner, std::optional<int> Margin) : TCustomControl(AOwner), FMargin(Margin) {}
  std::optional<int> LabelMargin() const override { return FMargin; }

 private:
  std::optional<int> FMargin;
};

// On a ribbon group, a control that has a label margin starts its column
// that much further right; other controls, and a margin of 0, do not move.
// Elsewhere the margin plays no part.
TEST_F(Layout, ARibbonGroupStartsTheColumnOfALabelledControlAfterItsMargin) {
  TAdvToolBar* g = RibbonGroup(Form);
  struct Item {
    std::optional<int> Margin;  // a plain control without; a glow button when Glow
    bool Glow;
    int Width;
    TRect Expected;
  };
  const Item items[] = {
      {std::nullopt, true, 30, Bounds(2, 2, 30, 20)},
      {std::nullopt, true, 40, Bounds(2, 22, 40, 20)},
      {12, false, 50, Bounds(42 + 12, 2, 50, 22)},
      {std::nullopt, false, 20, Bounds(104, 2, 20, 22)},
      {0, false, 10, Bounds(124, 2, 10, 22)},
      {7, false, 16, Bounds(134 + 7, 2, 16, 22)},
      {std::nullopt, true, 25, Bounds(157, 2, 25, 20)},
  };
  std::vector<TRect> expected;
  for (const Item& i : items) {
    TControl* c;
    if (i.Glow) {
      auto* b = new TAdvGlowButton(Form);
      b->SetButtonSizeState(TButtonSizeState::bsLabel);
      b->SetBounds(0, 0, i.Width, 20);
      c = b;
    } else {
      c = new TLabelledControl(Form, i.Margin);
      c->SetBounds(0, 0, i.Width, 22);
    }
    c->SetParent(g);
    expected.push_back(i.Expected);
  }
  g->PositionControls(true);
  EXPECT_EQ(ItemBounds(g), expected);
  EXPECT_EQ(g->Width(), 182 + 4);  // the last column's edge and the handle
  // Docked, the items follow each other as always.
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  TAdvToolBar* t = NewToolBar(L"T", 1);
  auto* labelled = new TLabelledControl(Form, 12);
  labelled->SetBounds(0, 0, 50, 22);
  labelled->SetParent(t);
  t->SetParent(p);
  EXPECT_EQ(labelled->BoundsRect(), Bounds(9 + 20, 2, 50, 22));
}

TEST_F(Layout, AnEmptyGroupThatHidesWhenEmptyHasNoLength) {
  auto* page = new TTestPage(Form);
  page->SetParent(Form);
  TAdvToolBar* g = NewToolBar(L"G", 1);
  g->SetHideOnEmpty(true);
  g->SetParent(page);
  EXPECT_GT(g->MaxLength(), 0);
  g->ToolBarControls(0)->Hide();
  EXPECT_EQ(g->MaxLength(), 0);
  EXPECT_EQ(g->Width(), 0);
}

TEST_F(Layout, ALeadingSeparatorOfAGroupOrFloatingToolBarIsHidden) {
  auto* page = new TTestPage(Form);
  page->SetParent(Form);
  auto* g = new TAdvToolBar(Form);
  TAdvToolBarSeparator* s1 = AddSeparator(g, L"S1");
  AddButton(g, L"B1", 20);
  TAdvToolBarSeparator* s2 = AddSeparator(g, L"S2");
  AddButton(g, L"B2", 20);
  g->SetParent(page);
  EXPECT_FALSE(s1->Visible());
  EXPECT_TRUE(s2->Visible());
  EXPECT_EQ(s2->Top(), 2);
  // On a dock panel separators keep their place.
  TAdvDockPanel* p = NewPanel(TDockAlign::daTop);
  auto* d = new TAdvToolBar(Form);
  TAdvToolBarSeparator* s3 = AddSeparator(d, L"S3");
  AddButton(d, L"B3", 20);
  d->SetParent(p);
  EXPECT_TRUE(s3->Visible());
}

TEST_F(Layout, AFloatingToolBarWidensByTenUntilItsRowsSuffice) {
  auto* w = new TFloatingWindow(Form);
  auto* t = new TRowsToolBar(Form);
  for (int i = 0; i < 8; ++i) AddButton(t, (L"B" + IntToStr(i)).c_str(), 20);
  t->SetParent(w);
  EXPECT_EQ(t->GetToolBarState(), TToolBarState::tsFloating);
  t->SetRows(2);
  int width = 0, height = 0;
  t->GetFloatingSize(width, height);
  // 60, 70 and 80 need three rows; 90 takes four a row, less the 6 px that
  // every row leaves over.
  EXPECT_EQ(width, 84);
  EXPECT_EQ(height, 2 * 26 + 16);
  t->PositionControls(true);
  EXPECT_EQ(t->BoundsRect().Width(), 84);
  EXPECT_EQ(t->ToolBarControls(4)->BoundsRect(), Bounds(2, 18 + 26, 20, 22));
}

// A docked toolbar [B0 S1 B1 B2 S2 B3] of 20-pixel buttons and 10-pixel
// separators in a panel that the form's width makes shorter.
struct Overflow : GroupedBarFixture {
  // The toolbar's room is cut to Full - Short.
  void Shorten(int Short) { Form->SetWidth(Full + 6 - Short); }
  std::vector<String> Hidden() { return HiddenItems(T); }
};

TEST_F(Overflow, ShorteningByAnyAmountHidesTheLeastUsedItemAndALoneSeparator) {
  ASSERT_EQ(Full, 9 + 20 + 10 + 20 + 20 + 10 + 20 + 14);
  Shorten(1);
  EXPECT_EQ(T->Width(), Full - 1);
  EXPECT_EQ(Hidden(), (std::vector<String>{L"S2", L"B3"}));
  EXPECT_EQ(T->FindComponent(L"B3"), nullptr);
  auto* b3 = static_cast<TControl*>(Form->FindComponent(L"B3"));
  EXPECT_EQ(b3->Top(), T->Height() + 2);  // moved away
  EXPECT_GT(T->GetGrowableLength(), 0);   // the chevron shows
  // Room again: both come back together.
  Form->SetWidth(Full + 6);
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(b3->Left(), Full - 14 - 20);
}

TEST_F(Overflow, TheFirstGroupTakesTheSeparatorAfterIt) {
  T->MoveUpInRUList(static_cast<TControl*>(Form->FindComponent(L"B3")));
  T->MoveUpInRUList(static_cast<TControl*>(Form->FindComponent(L"B2")));
  T->MoveUpInRUList(static_cast<TControl*>(Form->FindComponent(L"B1")));
  // Priority now B1 B2 B3 B0 ...: B0 goes first, and S1 after it.
  Shorten(1);
  EXPECT_EQ(Hidden(), (std::vector<String>{L"B0", L"S1"}));
  EXPECT_EQ(static_cast<TControl*>(Form->FindComponent(L"B1"))->Left(), 9);
}

TEST_F(Overflow, AnItemComesBackOnlyWithRoomForItsSeparatorToo) {
  Shorten(1);
  ASSERT_EQ(Hidden(), (std::vector<String>{L"S2", L"B3"}));
  Form->SetWidth(Full + 6 - 10);  // room for B3 (20) but not S2 as well
  EXPECT_EQ(Hidden(), (std::vector<String>{L"S2", L"B3"}));
  Form->SetWidth(Full + 6);
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(Overflow, UsingAHiddenItemBringsItBack) {
  Shorten(1);
  auto* b3 = static_cast<TControl*>(Form->FindComponent(L"B3"));
  T->MoveUpInRUList(b3);  // used: first in priority, shown; another goes
  EXPECT_FALSE(T->IsHiddenControl(b3));
  EXPECT_EQ(T->PriorityControls(0), b3);
  EXPECT_EQ(Hidden(), (std::vector<String>{L"B2"}));
}

TEST_F(Overflow, AFullSizeToolBarShowsEverything) {
  Shorten(1);
  ASSERT_FALSE(Hidden().empty());
  T->SetFullSize(true);
  EXPECT_TRUE(Hidden().empty());
}

}  // namespace
