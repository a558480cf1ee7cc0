// The chevron drop-down of a docked toolbar: a press on the right handle
// drops the option window with the items the overflow hid, and the
// add-or-remove list hides and shows items.
#include "base/StdCtrls.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "ui/toolbar/bars/ATBPopupWindow.h"
#include "ui/toolbar/bars/AdvToolBarContainer.h"
#include "ui/toolbar/bars/ControlSelectorPanel.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"

namespace {

// A container of a class of its own: still a container.
class TBox : public TAdvToolBarContainer {
  VANTREL_CLASS(TBox)
 public:
  using TAdvToolBarContainer::TAdvToolBarContainer;
};

struct OptionWindow : GroupedBarFixture {
  void TearDown() override {
    HideChevron(T);
    DockFixture::TearDown();
  }
  void PressRightHandle() { ::PressRightHandle(T); }
  // The panel's list: names, a separator copy as "|".
  std::vector<String> Listed() { return ChevronListed(T); }
};

TEST_F(OptionWindow, ThePressOnTheRightHandleListsTheHiddenItemsInOrder) {
  struct Case {
    int Short;
    std::vector<String> Expected;
  } cases[] = {
      {1, {L"B3"}},                       // a lone separator never opens the list
      {45, {L"B2", L"S2", L"B3"}},  // the hidden separator between the groups
      {75, {L"B1", L"B2", L"S2", L"B3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Short);
    Form->SetWidth(Full + 6 - c.Short);
    ASSERT_GT(T->HiddenCount(), 0);
    int points = 0;
    TPoint screen;
    T->OnOptionClick = [&](TObject*, TPoint, TPoint S) {
      ++points;
      screen = S;
    };
    PressRightHandle();
    ASSERT_TRUE(T->OptionWindow());
    EXPECT_TRUE(T->OptionWindow()->Visible());
    EXPECT_EQ(points, 1);
    EXPECT_EQ(screen, P->ClientToScreen(TPoint(T->Left() + T->Width() - 12, T->Top() + T->Height() + 1)));
    EXPECT_EQ(T->OptionWindow()->Left(), screen.x);
    EXPECT_EQ(T->OptionWindow()->Top(), screen.y);
    EXPECT_EQ(Listed(), c.Expected);
    for (int i = 0; i < T->OptionWindowPanel()->ListedCount(); ++i)
      EXPECT_EQ(T->OptionWindowPanel()->Listed(i)->Parent(), T->OptionWindowPanel());
    T->HideOptionWindow();
    ASSERT_TRUE(PumpUntil([&] { return !T->OptionWindow()->Visible(); }));
    Form->SetWidth(Full + 6);
    EXPECT_EQ(T->HiddenCount(), 0);
    for (const wchar_t* name : {L"B1", L"B2", L"B3"})
      EXPECT_EQ(static_cast<TControl*>(Form->FindComponent(name))->Parent(), T);
  }
}

// The drop-down is open when an item on the toolbar grows, so that the
// overflow hides another, and shrinks back: with the add-or-remove entry
// on, the open drop-down shows what is hidden each time; without it, it
// keeps what it dropped with.
TEST_F(OptionWindow, AnOpenDropDownWithTheAddOrRemoveEntryFollowsTheOverflow) {
  auto* b0 = static_cast<TControl*>(Form->FindComponent(L"B0"));
  auto* b2 = static_cast<TControl*>(Form->FindComponent(L"B2"));
  for (bool autoOptionMenu : {true, false}) {
    SCOPED_TRACE(autoOptionMenu);
    T->SetAutoOptionMenu(autoOptionMenu);
    Form->SetWidth(Full + 6 - 1);
    PressRightHandle();
    ASSERT_TRUE(T->OptionWindow()->Visible());
    ASSERT_EQ(Listed(), (std::vector<String>{L"B3"}));
    b0->SetWidth(60);  // 11 pixels too long: B2 goes too
    EXPECT_TRUE(T->IsHiddenControl(b2));
    if (autoOptionMenu) {
      EXPECT_EQ(Listed(), (std::vector<String>{L"B2", L"S2", L"B3"}));
      EXPECT_EQ(b2->Parent(), T->OptionWindowPanel());
    } else {
      EXPECT_EQ(Listed(), (std::vector<String>{L"B3"}));
      EXPECT_EQ(b2->Parent(), T);
    }
    b0->SetWidth(20);  // room for B2 again, not for S2 and B3
    EXPECT_FALSE(T->IsHiddenControl(b2));
    EXPECT_EQ(b2->Parent(), T);
    EXPECT_EQ(Listed(), (std::vector<String>{L"B3"}));
    T->HideOptionWindow();
    ASSERT_TRUE(PumpUntil([&] { return !T->OptionWindow()->Visible(); }));
    Form->SetWidth(Full + 6);
  }
}

// An item moved to another place (by the program, or by the customizer
// laying out the user's order) keeps its place among the items that stay
// visible longest: a toolbar grown too short still hides it behind the
// chevron when it is the least used, wherever it now stands, and the
// chevron lists it. Moved back, the toolbar is as before.
TEST_F(OptionWindow, AMovedItemStillGoesBehindTheChevron) {
  struct Case {
    int From, To, Short;
    std::vector<String> Order, Hidden, Listed;
  } cases[] = {
      // B3, the least used, to the front: it goes first, alone, then others.
      {5, 0, 1, {L"B3", L"B0", L"S1", L"B1", L"B2", L"S2"}, {L"B3"}, {L"B3"}},
      {5, 0, 45, {L"B3", L"B0", L"S1", L"B1", L"B2", L"S2"}, {L"B3", L"S1", L"B1", L"B2"},
       {L"B3", L"S1", L"B1", L"B2"}},
      // Into the middle of a group.
      {5, 2, 1, {L"B0", L"S1", L"B3", L"B1", L"B2", L"S2"}, {L"B3"}, {L"B3"}},
      // B2 to the last place: its new group goes with it, separator too.
      {3, 5, 45, {L"B0", L"S1", L"B1", L"S2", L"B3", L"B2"}, {L"S2", L"B3", L"B2"}, {L"B3", L"B2"}},
      // To the same place: nothing moves.
      {2, 2, 45, {L"B0", L"S1", L"B1", L"B2", L"S2", L"B3"}, {L"B2", L"S2", L"B3"}, {L"B2", L"S2", L"B3"}},
  };
  const std::vector<String> designed = {L"B0", L"S1", L"B1", L"B2", L"S2", L"B3"};
  auto order = [&] {
    std::vector<String> r;
    for (int i = 0; i < T->ToolBarControlCount(); ++i) r.push_back(T->ToolBarControls(i)->Name());
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " to " << c.To << ", " << c.Short << " short");
    T->MoveToolBarControl(c.From, c.To);
    EXPECT_EQ(order(), c.Order);
    EXPECT_EQ(T->PriorityCount(), T->ToolBarControlCount());
    Form->SetWidth(Full + 6 - c.Short);
    EXPECT_EQ(HiddenItems(T), c.Hidden);
    PressRightHandle();
    ASSERT_TRUE(T->OptionWindow()->Visible());
    EXPECT_EQ(Listed(), c.Listed);
    HideChevron(T);
    Form->SetWidth(Full + 6);
    EXPECT_TRUE(HiddenItems(T).empty());
    T->MoveToolBarControl(c.To, c.From);
    EXPECT_EQ(order(), designed);
  }
}

// With the add-or-remove entry on, the open drop-down is filled again at
// every change of the items; the copy of the separator between two groups
// of hidden items is made anew each time and the last one freed, so the
// copies never pile up.
TEST_F(OptionWindow, FillingAnOpenDropDownAgainKeepsOneSeparatorCopy) {
  T->SetAutoOptionMenu(true);
  T->MoveToolBarControl(5, 1);  // [B0 B3 S1 B1 B2 S2]: B3 and B2 go, S1 stays
  Form->SetWidth(Full + 6 - 30);
  ASSERT_EQ(HiddenItems(T), (std::vector<String>{L"B3", L"B2"}));
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindow()->Visible());
  TControlSelectorPanel* panel = T->OptionWindowPanel();
  const std::vector<String> listed = {L"B3", L"|", L"B2"};
  ASSERT_EQ(Listed(), listed);
  auto* b0 = static_cast<TControl*>(Form->FindComponent(L"B0"));
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    b0->SetWidth(n % 2 == 0 ? 21 : 20);  // the items change; the same stay hidden
    EXPECT_TRUE(T->OptionWindow()->Visible());
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(panel->SeparatorCount(), 1);
    EXPECT_EQ(panel->ControlCount(), 3);
  }
  HideChevron(T);
  EXPECT_EQ(panel->SeparatorCount(), 0);
}

// An option window that the program frees while it is dropped (its close
// query's handler) is forgotten: the toolbar paints its right handle
// without it, and the next press makes a new one. The items it listed went
// with it, as items freed in the drop-down do.
TEST_F(OptionWindow, AnOptionWindowThatTheProgramFreesIsForgottenAndMadeAgain) {
  Form->SetWidth(Full + 6 - 45);
  ASSERT_GT(T->HiddenCount(), 0);
  PressRightHandle();
  TOptionSelectorWindow* w = T->OptionWindow();
  ASSERT_TRUE(w && w->Visible());
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    w->Free();
    EXPECT_EQ(T->OptionWindow(), nullptr);
    EXPECT_EQ(T->OptionWindowPanel(), nullptr);
    T->Repaint();
    PumpFor(20);
  });
  EXPECT_EQ(after.Faults, 0);
  EXPECT_EQ(T->HiddenCount(), 0);
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindow());
  EXPECT_EQ(T->OptionWindow()->Owner(), T);
  EXPECT_EQ(Listed(), std::vector<String>{});
}

// So is the window's panel alone (the items it listed going with it): the
// next drop makes a new one.
TEST_F(OptionWindow, AnOptionPanelThatTheProgramFreesIsForgottenAndMadeAgain) {
  Form->SetWidth(Full + 6 - 45);
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindowPanel());
  T->HideOptionWindow();
  ASSERT_TRUE(PumpUntil([&] { return !T->OptionWindow()->Visible(); }));
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    T->OptionWindowPanel()->Free();
    EXPECT_EQ(T->OptionWindowPanel(), nullptr);
    PressRightHandle();
  });
  EXPECT_EQ(after.Faults, 0);
  EXPECT_EQ(T->HiddenCount(), 0);
  ASSERT_TRUE(T->OptionWindowPanel());
  EXPECT_EQ(T->OptionWindowPanel()->Parent(), T->OptionWindow());
  EXPECT_EQ(T->OptionWindow()->OptionsPanel(), T->OptionWindowPanel());
  EXPECT_EQ(Listed(), std::vector<String>{});
}

TEST_F(OptionWindow, WithNothingHiddenAndNoEntriesNothingDrops) {
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindow());
  EXPECT_FALSE(T->OptionWindow()->Visible());
  EXPECT_TRUE(T->OptionWindowPanel()->IsEmpty());
}

TEST_F(OptionWindow, TheAddOrRemoveListHidesAndShowsAnItem) {
  T->SetAutoOptionMenu(true);
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindow()->Visible());  // the entry alone is enough
  TControlSelectorPanel* panel = T->OptionWindowPanel();
  EXPECT_TRUE(panel->ShowAddAndRemoveBtn());
  EXPECT_EQ(panel->TextAutoOptionMenu(), T->TextAutoOptionMenu());
  panel->ShowAddRemovePopup();
  auto* popup = dynamic_cast<TATBPopupWindow*>(panel->AddRemovePopup());
  ASSERT_TRUE(popup);
  TATBMenuItem* root = popup->RootItem()->Items(0);
  auto* b1 = static_cast<TControl*>(Form->FindComponent(L"B1"));
  // The toolbar's items without its separators, each checked while shown.
  ASSERT_EQ(root->Count(), 4);
  int row = -1;
  for (int i = 0; i < root->Count(); ++i) {
    EXPECT_TRUE(root->Items(i)->Checked());
    if (root->Items(i)->Objects() == b1) row = i;
  }
  ASSERT_EQ(row, 1);  // B0, B1, B2, B3
  TATBPopupPanel* rows = popup->PopupPanel();
  // The rows of the toolbar's entry sit in the nested pop-up.
  rows->SetHotItem(0);
  rows->ShowSubMenu();
  ASSERT_TRUE(rows->ItemPopup());
  TATBPopupPanel* items = rows->ItemPopup()->PopupPanel();
  items->ClickItem(row);
  EXPECT_FALSE(b1->Visible());
  EXPECT_FALSE(root->Items(row)->Checked());
  items->ClickItem(row);
  EXPECT_TRUE(b1->Visible());
  EXPECT_TRUE(root->Items(row)->Checked());
  rows->HideSubMenu();
  panel->HideAddRemovePopup();
}

// The add-or-remove list names a container (of a class derived from it
// too) by its caption, and a control of another kind by its name.
TEST_F(OptionWindow, TheAddOrRemoveListNamesAContainerByItsCaption) {
  auto* box = new TBox(Form);
  box->SetName(L"Box1");
  box->SetCaption(L"Clipboard");
  box->SetBounds(200, 0, 60, 22);
  box->SetParent(T);
  auto* edit = new TEdit(Form);
  edit->SetName(L"Edit1");
  edit->SetText(L"typed");
  edit->SetBounds(300, 0, 60, 22);
  edit->SetParent(T);
  T->SetAutoOptionMenu(true);
  PressRightHandle();
  ASSERT_TRUE(T->OptionWindow()->Visible());
  TControlSelectorPanel* panel = T->OptionWindowPanel();
  panel->ShowAddRemovePopup();
  auto* popup = dynamic_cast<TATBPopupWindow*>(panel->AddRemovePopup());
  ASSERT_TRUE(popup);
  TATBMenuItem* root = popup->RootItem()->Items(0);
  String boxEntry = L"?", editEntry = L"?";
  for (int i = 0; i < root->Count(); ++i) {
    if (root->Items(i)->Objects() == box) boxEntry = root->Items(i)->Caption();
    if (root->Items(i)->Objects() == edit) editEntry = root->Items(i)->Caption();
  }
  EXPECT_EQ(boxEntry, L"Clipboard");
  EXPECT_EQ(editEntry, L"Edit1");
  panel->HideAddRemovePopup();
}

// While the drop-down is open the form grows, so that the overflow hands B2
// back to the toolbar, and shrinks again, so that B2 is hidden again: the
// open drop-down lists at each step what a drop would, of what it dropped
// with, and takes the size of it; B2 is listed again at once. With the
// add-or-remove entry and without.
TEST_F(OptionWindow, AnOpenDropDownFollowsAnItemHandedBackAndHiddenAgain) {
  auto* b2 = static_cast<TControl*>(Form->FindComponent(L"B2"));
  for (bool autoOptionMenu : {false, true}) {
    SCOPED_TRACE(autoOptionMenu);
    T->SetAutoOptionMenu(autoOptionMenu);
    Form->SetWidth(Full + 6 - 45);
    ASSERT_TRUE(ClickRightHandle(T));
    TOptionSelectorWindow* w = T->OptionWindow();
    TControlSelectorPanel* panel = T->OptionWindowPanel();
    ASSERT_EQ(Listed(), (std::vector<String>{L"B2", L"S2", L"B3"}));
    const int dropped = w->Height();
    EXPECT_EQ(dropped, panel->Height());

    Form->SetWidth(Full + 6 - 45 + 20);  // room for B2
    EXPECT_FALSE(T->IsHiddenControl(b2));
    EXPECT_EQ(b2->Parent(), T);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(Listed(), (std::vector<String>{L"B3"}));  // no separator opens the list
    EXPECT_EQ(w->Height(), panel->Height());
    EXPECT_EQ(w->Width(), panel->Width());
    if (!autoOptionMenu) EXPECT_LT(w->Height(), dropped);  // one row instead of three

    Form->SetWidth(Full + 6 - 45);  // B2 goes again
    EXPECT_TRUE(T->IsHiddenControl(b2));
    EXPECT_EQ(Listed(), (std::vector<String>{L"B2", L"S2", L"B3"}));
    EXPECT_EQ(b2->Parent(), panel);
    EXPECT_EQ(w->Height(), dropped);
    EXPECT_EQ(w->Height(), panel->Height());
    HideChevron(T);
    Form->SetWidth(Full + 6);
  }
}

// An item handed back while the drop-down is open takes nothing with it:
// with every listed item back, the empty drop-down (no entries) closes.
TEST_F(OptionWindow, AnOpenDropDownLeftEmptyCloses) {
  Form->SetWidth(Full + 6 - 1);
  ASSERT_TRUE(ClickRightHandle(T));
  ASSERT_EQ(Listed(), (std::vector<String>{L"B3"}));
  Form->SetWidth(Full + 6);
  EXPECT_TRUE(HiddenItems(T).empty());
  EXPECT_TRUE(T->OptionWindowPanel()->IsEmpty());
  EXPECT_TRUE(PumpUntil([&] { return !T->OptionWindow()->Visible(); }));
}

// InsertToolBarControl adds the item and moves it as MoveToolBarControl
// does, keeping its place among the items that stay visible longest, and
// fits the overflow; an index outside the list leaves the item last. The
// toolbar has no room to spare: the new item, the least used, goes behind
// the chevron.
TEST_F(OptionWindow, AnInsertedItemTakesItsPlaceAndTheOverflowIsFitted) {
  Form->SetWidth(Full + 6);
  ASSERT_TRUE(HiddenItems(T).empty());
  struct Case {
    int Index, At;
  } cases[] = {{-1, 6}, {-5, 6}, {99, 6}, {6, 6}, {0, 0}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    auto* n = new TAdvToolBarButton(Form);
    n->SetName(L"N");
    n->SetAutoSize(false);
    n->SetBounds(0, 0, 20, 22);
    EXPECT_EQ(T->InsertToolBarControl(c.Index, n), c.At);
    EXPECT_EQ(T->IndexOfToolBarControl(n), c.At);
    EXPECT_EQ(T->PriorityCount(), 7);
    EXPECT_EQ(T->PriorityControls(6), n);
    EXPECT_EQ(HiddenItems(T), std::vector<String>{L"N"});
    for (int i = 0; i < T->ToolBarControlCount(); ++i) {
      TControl* item = T->ToolBarControls(i);
      if (item->Visible() && !T->IsHiddenControl(item))
        EXPECT_LE(item->Left() + item->Width(), T->Width() - T->RightHandleWidth()) << Narrow(item->Name());
    }
    n->Free();
    EXPECT_TRUE(HiddenItems(T).empty());
  }
}

// An item that the chevron has shown stays in the drop-down's panel after
// it closes. The program frees it there, or gives it another parent: it
// leaves the toolbar (its lists), and the toolbar, growing again, touches
// nothing of it.
TEST_F(OptionWindow, AnItemFreedOrTakenAwayInTheDropDownLeavesTheToolBar) {
  for (bool freed : {true, false}) {
    SCOPED_TRACE(freed);
    auto* k = new TFreedKept<TAdvToolBarButton>(Form);
    k->SetName(L"K");
    k->SetAutoSize(false);
    k->SetBounds(0, 0, 20, 22);
    Form->SetWidth(Full + 6);
    ASSERT_EQ(T->AddToolBarControl(k), 6);
    ASSERT_EQ(HiddenItems(T), std::vector<String>{L"K"});
    ASSERT_TRUE(ClickRightHandle(T));
    HideChevron(T);
    ASSERT_EQ(k->Parent(), T->OptionWindowPanel());
    auto* elsewhere = new TPanel(Form);
    TFreedAfter after = WatchFreed([&] {
      if (freed)
        k->Free();
      else
        k->SetParent(elsewhere);
      EXPECT_EQ(T->ToolBarControlCount(), 6);
      EXPECT_EQ(T->PriorityCount(), 6);
      EXPECT_EQ(T->HiddenCount(), 0);
      Form->SetWidth(Full + 6 - 1);
      Form->SetWidth(Full + 6);
      PressRightHandle();
      EXPECT_FALSE(T->OptionWindow()->Visible());  // nothing hidden, no entries
    });
    EXPECT_EQ(after, (TFreedAfter{freed ? 1 : 0, 0, 0}));
    if (!freed) {
      EXPECT_EQ(k->Parent(), elsewhere);
      k->Free();
      ReleaseFreedKept();
    }
  }
}

}  // namespace
