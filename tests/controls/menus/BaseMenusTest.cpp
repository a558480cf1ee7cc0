/*
 * Tests the plain menu classes against real Win32 menus. They cover how TMenuItem trees become
 * native HMENU entries and follow later changes, how command ids are handed out and given back,
 * and how popups, owner drawing, WM_MENUSELECT listeners, context menus, main menus on forms,
 * merging, actions and MDI frames behave. Most tests run on the MenuTest fixture: each item is
 * created owned by the fixture's form and then added to a menu, so freeing the form in TearDown
 * frees what the test made. Tests that pop a menu up drive its modal loop through TMenuIdleHook,
 * whose callback runs once the menu shows and then posts keys or ends the menu.
 */
#include <gtest/gtest.h>

#include "base/ActnList.h"
#include "base/Menus.h"
#include "base/ExtCtrls.h"
#include "base/StdCtrls.h"
#include "tests/controls/menus/MenuDriver.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

// Creates an item owned by Owner but not yet in any menu, so the caller still has to add it; the
// handler is moved in, and the null default leaves the item with no OnClick.
TMenuItem* NewItem(TComponent* Owner, const String& Caption, TNotifyEvent OnClick = nullptr) {
  auto* i = new TMenuItem(Owner);
  i->SetCaption(Caption);
  i->OnClick = std::move(OnClick);
  return i;
}

// Reads an entry's text by position from the native menu; longer text is cut to the buffer, and a
// failed read leaves the zeroed buffer, giving an empty string.
String EntryText(HMENU Menu, UINT Pos) {
  wchar_t buf[128] = {};
  GetMenuStringW(Menu, Pos, buf, 127, MF_BYPOSITION);
  return buf;
}

// Joins an entry's state and type flags into one mask, so a test can check MFS_DISABLED,
// MFS_CHECKED or MFT_SEPARATOR with a single bitwise and.
UINT EntryState(HMENU Menu, UINT Pos) {
  MENUITEMINFOW mii{sizeof(mii)};
  mii.fMask = MIIM_STATE | MIIM_FTYPE;
  GetMenuItemInfoW(Menu, Pos, TRUE, &mii);
  return mii.fState | mii.fType;
}

// A form that owns its menus and items, as the application builds them.
class MenuTest : public ::testing::Test {
 protected:
  // Each test gets a new form with no owner of its own; whatever the test creates with this form
  // as owner lives until TearDown.
  void SetUp() override { Owner = new TForm(nullptr); }
  // Freeing the form frees the menus and items it owns, so most tests never free them themselves.
  void TearDown() override { Owner->Free(); }
  TForm* Owner = nullptr;
};

}  // namespace

// Modifiers are named in a fixed order whatever order the set lists them: Shift before Ctrl and
// before Alt. A zero shortcut reads as an empty string.
TEST(ShortCutText, NamesModifiersAndKeys) {
  struct Case {
    TShortCut ShortCut;
    const wchar_t* Text;
  };
  const Case cases[] = {
      {ShortCut('S', {TShiftStateItem::ssCtrl}), L"Ctrl+S"},
      {ShortCut(VK_F5, {TShiftStateItem::ssShift, TShiftStateItem::ssAlt}), L"Shift+Alt+F5"},
      {ShortCut(VK_DELETE, {}), L"Del"},
      {ShortCut(VK_RETURN, {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}), L"Shift+Ctrl+Enter"},
      {ShortCut('7', {TShiftStateItem::ssAlt}), L"Alt+7"},
      {ShortCut(VK_F12, {}), L"F12"},
      {0, L""},
  };
  // The expected text is streamed into the failure message, so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text) << c.Text;
  WORD key;
  TShiftState shift;
  // ShortCutToKey splits a shortcut back into the key and shift set that ShortCut joined.
  ShortCutToKey(ShortCut(VK_F5, {TShiftStateItem::ssCtrl}), key, shift);
  EXPECT_EQ(key, VK_F5);
  EXPECT_EQ(shift, TShiftState{TShiftStateItem::ssCtrl});
}

// Hidden items get no native entry, so four items give three entries and positions shift: Save is
// item 3 but entry 2.
TEST_F(MenuTest, HandleShowsVisibleItemsInOrderWithTheirState) {
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* open = NewItem(Owner, L"&Open");
  TMenuItem* hidden = NewItem(Owner, L"Hidden");
  TMenuItem* line = NewItem(Owner, L"-");
  TMenuItem* save = NewItem(Owner, L"Save");
  menu->Items()->Add(open);
  menu->Items()->Add(hidden);
  menu->Items()->Add(line);
  menu->Items()->Add(save);
  hidden->SetVisible(false);
  save->SetShortCut(ShortCut('S', {TShiftStateItem::ssCtrl}));
  save->SetChecked(true);
  open->SetEnabled(false);

  HMENU h = menu->Handle();
  ASSERT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(EntryText(h, 0), L"&Open");
  EXPECT_TRUE(EntryState(h, 0) & MFS_DISABLED);
  EXPECT_TRUE(EntryState(h, 1) & MFT_SEPARATOR);
  EXPECT_EQ(EntryText(h, 2), L"Save\tCtrl+S");
  EXPECT_TRUE(EntryState(h, 2) & MFS_CHECKED);
  // The entry's id is the item's Command, the same id a WM_COMMAND carries in the main menu test.
  EXPECT_EQ(GetMenuItemID(h, 2), save->Command());

  // Changes after the handle exists reach it.
  hidden->SetVisible(true);
  save->SetCaption(L"Save all");
  // Showing the hidden item inserts its entry at 1 and pushes Save from 2 to 3; the new caption
  // keeps the shortcut text after its tab.
  ASSERT_EQ(GetMenuItemCount(h), 4);
  EXPECT_EQ(EntryText(h, 1), L"Hidden");
  EXPECT_EQ(EntryText(h, 3), L"Save all\tCtrl+S");
  // Moving Save to index 0 moves its entry too, so the order becomes Save all, Open, Hidden, line;
  // deleting index 1 then removes Open.
  save->SetMenuIndex(0);
  EXPECT_EQ(EntryText(h, 0), L"Save all\tCtrl+S");
  menu->Items()->Delete(1);  // "&Open" is now at 1
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(EntryText(h, 1), L"Hidden");
}

// A submenu's HMENU is its item's own Handle, hung under the parent's entry; rebuilding the top
// level must keep that handle alive and hang it back in place.
TEST_F(MenuTest, SubMenusHangUnderTheirItemAndSurviveTheirParentsRebuild) {
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* file = NewItem(Owner, L"File");
  TMenuItem* recent = NewItem(Owner, L"Recent");
  menu->Items()->Add(file);
  file->Add(recent);
  recent->Add(NewItem(Owner, L"a.txt"));
  HMENU h = menu->Handle();
  HMENU fileMenu = GetSubMenu(h, 0);
  ASSERT_EQ(fileMenu, file->Handle());
  ASSERT_EQ(GetSubMenu(fileMenu, 0), recent->Handle());
  file->SetCaption(L"File!");  // rebuilds the top level
  EXPECT_TRUE(IsMenu(recent->Handle()));
  EXPECT_EQ(GetSubMenu(GetSubMenu(h, 0), 0), recent->Handle());
  // The HMENU is passed as an integer for fkHandle, and the lookup finds Recent two levels below
  // the top.
  EXPECT_EQ(menu->FindItem(reinterpret_cast<UINT_PTR>(recent->Handle()), TFindItemKind::fkHandle), recent);
}

// Odd i go to the popup and even i to the main menu, so each gets 10 items; no equal neighbours
// after sorting means no id repeats across both menus.
TEST_F(MenuTest, CommandsAreUniqueAcrossMenusAndFreedItemsGiveThemBack) {
  auto* a = new TPopupMenu(Owner);
  auto* b = new TMainMenu(Owner);
  std::vector<WORD> ids;
  for (int i = 0; i < 20; ++i) {
    TMenuItem* x = NewItem(Owner, L"x");
    (i % 2 ? static_cast<TMenu*>(a) : b)->Items()->Add(x);
    ids.push_back(x->Command());
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  TMenuItem* first = a->Items()->Items(0);
  WORD id = first->Command();
  // While the item lives, a lookup by its command id finds it.
  EXPECT_EQ(FindMenuItemOfEntry(0, id), first);
  // Freeing the item removes it from its menu, so 10 items become 9, and a lookup by its old id
  // then finds nothing.
  first->Free();
  EXPECT_EQ(a->Items()->Count(), 9);
  EXPECT_EQ(FindMenuItemOfEntry(0, id), nullptr);
}

// The menu, the parent and the child are all owned by Owner, so freeing the menu removes three
// components: the menu itself and both items it frees with it.
TEST_F(MenuTest, FreeingTheMenuFreesItsItemsWhoLeaveTheirOwner) {
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* parent = NewItem(Owner, L"p");
  menu->Items()->Add(parent);
  parent->Add(NewItem(Owner, L"c"));
  int before = Owner->ComponentCount();
  menu->Free();
  EXPECT_EQ(Owner->ComponentCount(), before - 3);
}

// All three are radio items; a and b share group 3 while other keeps its default group, so
// checking b unchecks a but leaves other checked.
TEST_F(MenuTest, RadioItemsOfOneGroupCheckOneAtATime) {
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* a = NewItem(Owner, L"a");
  TMenuItem* b = NewItem(Owner, L"b");
  TMenuItem* other = NewItem(Owner, L"other group");
  for (TMenuItem* i : {a, b, other}) {
    i->SetRadioItem(true);
    menu->Items()->Add(i);
  }
  a->SetGroupIndex(3);
  b->SetGroupIndex(3);
  a->SetChecked(true);
  other->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());
}

// The chosen item's click runs after Popup returns and is ordered with posted messages. OnPopup
// and the hook run inside Popup, "returned" is logged next, and only pumping the queue runs
// "second", ahead of the message posted after it.
TEST_F(MenuTest, PopupRunsTheChosenItemRightAfterItReturns) {
  std::vector<String> log;
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* first = NewItem(Owner, L"First", [&](TObject*) { log.push_back(L"first"); });
  TMenuItem* second = NewItem(Owner, L"Second", [&](TObject*) { log.push_back(L"second"); });
  second->SetAutoCheck(true);
  menu->Items()->Add(first);
  menu->Items()->Add(second);
  menu->OnPopup = [&](TObject*) { log.push_back(L"popup"); };
  {
    TMenuIdleHook hook([&](HWND w) {
      log.push_back(w ? L"open" : L"no window");
      // Two downs move onto the second item and Return chooses it, ending the menu loop.
      PostMenuKey(VK_DOWN);
      PostMenuKey(VK_DOWN);
      PostMenuKey(VK_RETURN);
    });
    menu->Popup(100, 100);
    ASSERT_TRUE(hook.Ran());
    EXPECT_FALSE(hook.TimedOut());
  }
  log.push_back(L"returned");
  // Something posted after the return runs after the item's click.
  auto saved = Owner->WindowProc;
  Owner->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_APP + 7) log.push_back(L"later");
    saved(m);
  };
  PostMessageW(Owner->Handle(), WM_APP + 7, 0, 0);
  // Pumping until "later" also runs the queued click, whose place in the log is what the test
  // checks.
  PumpUntil([&] { return log.back() == L"later"; });
  Owner->WindowProc = saved;
  EXPECT_EQ(log, (std::vector<String>{L"popup", L"open", L"returned", L"second", L"later"}));
  // AutoCheck made the click check the item.
  EXPECT_TRUE(second->Checked());
}

// Pops Menu up at (50, 50) and, once it shows, reads the pixel in the
// middle of its first item and that item's rectangle, then ends it; false
// when the menu never showed.
static bool PopupAndProbeFirstItem(TPopupMenu* Menu, TColor& Probe, TRect& ItemRect) {
  // GetMenuItemRect gives screen coordinates; subtracting the window's screen origin turns the
  // item's centre into a pixel of the captured window.
  TMenuIdleHook hook([&](HWND w) {
    RECT r;
    GetMenuItemRect(nullptr, Menu->Handle(), 0, &r);
    ItemRect = TRect(r);
    TBitmap* shot = CaptureWindow(w);
    RECT wr;
    GetWindowRect(w, &wr);
    Probe = PixelAt(shot, (r.left + r.right) / 2 - wr.left, (r.top + r.bottom) / 2 - wr.top);
    shot->Free();
    // Closing the menu here lets Popup return once the probe is taken.
    EndMenu();
  });
  Menu->Popup(50, 50);
  return hook.Ran();
}

// The owner-draw handlers decide the size and the look: a 150 by 31 measure gives the item exactly
// 31 rows and at least 150 columns, and the probe at the item's centre reads the green the draw
// handler fills.
TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndPaintedByTheirHandlers) {
  auto* menu = new TPopupMenu(Owner);
  menu->SetOwnerDraw(true);
  TMenuItem* item = NewItem(Owner, L"Painted");
  TMenuItem* plain = NewItem(Owner, L"Plain");
  menu->Items()->Add(item);
  menu->Items()->Add(plain);
  item->OnMeasureItem = [](TObject*, TCanvas*, int& w, int& h) {
    w = 150;
    h = 31;
  };
  TOwnerDrawState drawn;
  TRect drawnRect;
  int draws = 0;
  item->OnAdvancedDrawItem = [&](TObject*, TCanvas* c, const TRect& r, TOwnerDrawState s) {
    ++draws;
    drawn = s;
    drawnRect = r;
    c->Brush()->SetColor(0x00FF00);
    c->FillRect(r);
  };
  TRect itemRect;
  TColor probe = clNone;
  ASSERT_TRUE(PopupAndProbeFirstItem(menu, probe, itemRect));
  EXPECT_GE(draws, 1);
  EXPECT_EQ(itemRect.Height(), 31);
  EXPECT_GE(itemRect.Width(), 150);
  EXPECT_EQ(drawnRect.Height(), 31);
  // The hook ended the menu without any key, so the item was never painted selected.
  EXPECT_FALSE(drawn.Contains(TOwnerDrawStateItem::odSelected));
  EXPECT_EQ(probe, 0x00FF00);

  // The measure request that the styled menus send themselves.
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, item->Command(), 10, 10, 0};
  // Sent straight to PopupList's window, the request is answered from OnMeasureItem, found by the
  // command id in itemID: the 10 by 10 starting size comes back as 150 by 31.
  SendMessageW(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  EXPECT_EQ(mis.itemWidth, 150u);
  EXPECT_EQ(mis.itemHeight, 31u);
}

// An owner-drawn item with only OnDrawItem is painted by that handler,
// which is told the item and whether it is selected.
TEST_F(MenuTest, AnItemWithOnlyOnDrawItemIsPaintedByIt) {
  auto* menu = new TPopupMenu(Owner);
  menu->SetOwnerDraw(true);
  TMenuItem* item = NewItem(Owner, L"Painted");
  menu->Items()->Add(item);
  std::vector<std::pair<TObject*, bool>> drawn;
  // Records the sender and the selected flag of each call; the first call must name the item and
  // say it is not selected.
  item->OnDrawItem = [&](TObject* Sender, TCanvas* c, const TRect& r, bool Selected) {
    drawn.emplace_back(Sender, Selected);
    c->Brush()->SetColor(0xFF0000);
    c->FillRect(r);
  };
  TRect itemRect;
  TColor probe = clNone;
  ASSERT_TRUE(PopupAndProbeFirstItem(menu, probe, itemRect));
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), (std::pair<TObject*, bool>{item, false}));
  EXPECT_EQ(probe, 0xFF0000);
}

// PopupList's listeners hear a popup's messages. One down selects the only item, so its command id
// arrives in the low word of WM_MENUSELECT's wParam before Escape closes the menu.
TEST_F(MenuTest, MenuSelectReachesTheListeners) {
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* a = NewItem(Owner, L"a");
  menu->Items()->Add(a);
  std::vector<UINT> selected;
  int id = PopupList.AddListener([&](UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_MENUSELECT) selected.push_back(LOWORD(wParam));
  });
  {
    TMenuIdleHook hook([&](HWND) {
      PostMenuKey(VK_DOWN);
      PostMenuKey(VK_ESCAPE);
    });
    menu->Popup(10, 10);
  }
  // Removing the listener by the id AddListener returned keeps it from pushing into this test's
  // vector once the vector is gone.
  PopupList.RemoveListener(id);
  EXPECT_NE(std::find(selected.begin(), selected.end(), a->Command()), selected.end());
}

TEST_F(MenuTest, ContextMenuOfAControlPopsItsMenuForIt) {
  // Popup is overridden to record where the menu was asked to show, so no real menu loop runs.
  struct TRecordingMenu : TPopupMenu {
    using TPopupMenu::TPopupMenu;
    TPoint At{-100, -100};
    void Popup(int X, int Y) override { At = TPoint(X, Y); }
  };
  auto* menu = new TRecordingMenu(Owner);
  auto* edit = new TPanel(Owner);
  edit->SetParent(Owner);
  edit->SetBounds(20, 30, 100, 21);
  edit->SetPopupMenu(menu);
  // A WM_CONTEXTMENU with mouse coordinates pops the menu at that screen point and names the
  // control as PopupComponent.
  edit->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(300, 400));
  EXPECT_EQ(menu->At, TPoint(300, 400));
  EXPECT_EQ(menu->PopupComponent(), edit);
  // From the keyboard: at the control's corner.
  edit->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(-1, -1));
  EXPECT_EQ(menu->At, edit->ClientToScreen(TPoint(0, 0)));
  // With AutoPopup off the control no longer pops the menu, so At keeps the value reset just
  // before.
  menu->SetAutoPopup(false);
  menu->At = TPoint(-100, -100);
  edit->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(1, 1));
  EXPECT_EQ(menu->At, TPoint(-100, -100));
}

// Setting the form's menu puts the bar's HMENU on the window, and a WM_COMMAND carrying an item's
// id runs that item's OnClick through the form.
TEST_F(MenuTest, MainMenuOnAFormDispatchesItsCommands) {
  auto* bar = new TMainMenu(Owner);
  TMenuItem* file = NewItem(Owner, L"&File");
  int exits = 0;
  TMenuItem* exit = NewItem(Owner, L"E&xit", [&](TObject*) { ++exits; });
  bar->Items()->Add(file);
  file->Add(exit);
  Owner->SetMenu(bar);
  Owner->Show();
  EXPECT_EQ(GetMenu(Owner->Handle()), bar->Handle());
  EXPECT_EQ(bar->WindowHandle(), Owner->Handle());
  SendMessageW(Owner->Handle(), WM_COMMAND, MAKEWPARAM(exit->Command(), 0), 0);
  EXPECT_EQ(exits, 1);

  // A new window gets the same menu; the menu outlives the old window.
  HMENU h = bar->Handle();
  // RecreateWnd destroys the window and HandleNeeded makes a new one; the same HMENU must still
  // exist and be on the new window.
  Owner->RecreateWnd();
  Owner->HandleNeeded();
  EXPECT_TRUE(IsMenu(h));
  EXPECT_EQ(GetMenu(Owner->Handle()), h);

  // Freeing the bar clears the form's Menu and takes the native menu off the window.
  bar->Free();
  EXPECT_EQ(Owner->Menu(), nullptr);
  EXPECT_EQ(GetMenu(Owner->Handle()), nullptr);
}

// Merging replaces bar items whose GroupIndex a child item shares and inserts the child's other
// groups by GroupIndex: Doc (1) takes Edit's place, and Tools (5) goes before Window (9).
TEST_F(MenuTest, MergedMenuTakesTheGroupsItNames) {
  auto* bar = new TMainMenu(Owner);
  auto* child = new TMainMenu(Owner);
  auto add = [&](TMainMenu* m, const wchar_t* caption, BYTE group) {
    TMenuItem* i = NewItem(Owner, caption);
    i->SetGroupIndex(group);
    m->Items()->Add(i);
  };
  add(bar, L"File", 0);
  add(bar, L"Edit", 1);
  add(bar, L"Window", 9);
  add(child, L"Doc", 1);
  add(child, L"Tools", 5);
  HMENU h = bar->Handle();
  bar->Merge(child);
  std::vector<String> shown;
  for (int i = 0; i < GetMenuItemCount(h); ++i) shown.push_back(EntryText(h, static_cast<UINT>(i)));
  EXPECT_EQ(shown, (std::vector<String>{L"File", L"Doc", L"Tools", L"Window"}));
  // Freeing the merged child brings the bar's own Edit back, leaving three entries.
  child->Free();
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(EntryText(h, 1), L"Edit");
}

// One action drives a menu item and a label: caption, enabled state and image index pass from the
// action to both clients, each client's Click executes it, and freeing the action unlinks both.
TEST_F(MenuTest, ActionsDriveTheirMenuItemsAndControls) {
  auto* list = new TActionList(Owner);
  auto* action = new TAction(Owner);
  action->SetActionList(list);
  action->SetCaption(L"Send");
  int executed = 0;
  action->OnExecute = [&](TObject*) { ++executed; };
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* item = NewItem(Owner, L"");
  menu->Items()->Add(item);
  item->SetAction(action);
  auto* label = new TLabel(Owner);
  label->SetParent(Owner);
  label->SetAction(action);
  EXPECT_EQ(item->Caption(), L"Send");
  EXPECT_EQ(label->Caption(), L"Send");

  action->SetEnabled(false);
  action->SetCaption(L"Sending");
  action->SetImageIndex(4);
  EXPECT_FALSE(item->Enabled());
  EXPECT_FALSE(label->Enabled());
  EXPECT_EQ(item->Caption(), L"Sending");
  EXPECT_EQ(item->ImageIndex(), 4);

  action->SetEnabled(true);
  item->Click();
  label->Click();
  EXPECT_EQ(executed, 2);
  EXPECT_EQ(action->ActionComponent(), nullptr);

  action->Free();
  EXPECT_EQ(item->Action(), nullptr);
  EXPECT_EQ(label->Action(), nullptr);
  item->Click();  // no action, no handler: nothing
  EXPECT_EQ(executed, 2);
}

// An action taken by an item sets the item's caption, check, state, hint,
// image and shortcut as one run: the menu hears of the item once, every
// value in by then.
TEST_F(MenuTest, AnActionTakenByAnItemTellsTheMenuOnce) {
  auto* action = new TAction(Owner);
  action->SetCaption(L"Send");
  action->SetChecked(true);
  action->SetEnabled(false);
  action->SetHint(L"Sends it");
  action->SetImageIndex(3);
  action->SetShortCut(ShortCut('S', {TShiftStateItem::ssCtrl}));
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* item = NewItem(Owner, L"");
  menu->Items()->Add(item);
  int told = 0;
  bool sawAll = false;
  menu->OnChange = [&](TObject*, TMenuItem* Source, bool) {
    ++told;
    sawAll = Source == item && item->Caption() == L"Send" && item->Checked() && !item->Enabled() &&
             item->Hint() == L"Sends it" && item->ImageIndex() == 3 && item->ShortCut() != 0;
  };
  // Every property arrives before the single OnChange, which sawAll checks from inside the
  // handler.
  item->SetAction(action);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  // Cleared so the handler, which captures this test's locals, cannot run after they are gone.
  menu->OnChange = nullptr;
}

// The menu hears of an item's new action last: a handler that frees the
// menu, and the item with it, leaves nothing of the item to be touched.
TEST_F(MenuTest, AMenuThatItsItemsNewActionFreesLeavesTheItemAlone) {
  auto* action = new TAction(Owner);
  action->SetCaption(L"Send");
  // Neither the menu nor the item has an owner, so only the Free inside OnChange frees them.
  auto* menu = new TPopupMenu(nullptr);
  auto* item = new TFreedGuarded<TMenuItem>(nullptr);
  menu->Items()->Add(item);
  menu->OnChange = [&](TObject*, TMenuItem*, bool) { menu->Free(); };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce now;
    item->SetAction(action);
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// Both actions are in group 1 with AutoCheck: a click checks the clicked action and unchecks the
// other, and each item follows its action's check.
TEST_F(MenuTest, GroupedAutoCheckActionsCheckOneAtATime) {
  auto* list = new TActionList(Owner);
  auto* a = new TAction(Owner);
  auto* b = new TAction(Owner);
  for (TAction* x : {a, b}) {
    x->SetActionList(list);
    x->SetGroupIndex(1);
    x->SetAutoCheck(true);
  }
  auto* menu = new TPopupMenu(Owner);
  TMenuItem* ia = NewItem(Owner, L"");
  TMenuItem* ib = NewItem(Owner, L"");
  menu->Items()->Add(ia);
  menu->Items()->Add(ib);
  ia->SetAction(a);
  ib->SetAction(b);
  ia->Click();
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(ia->Checked());
  ib->Click();
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(ia->Checked());
  EXPECT_TRUE(ib->Checked());
  // Freeing the list leaves its actions alive but no longer in a list.
  list->Free();
  EXPECT_EQ(a->ActionList(), nullptr);
}

// Runs on the global Application, so the test asserts that no MainForm is set both at the start
// and after the frame is freed.
TEST(MdiForms, ChildrenLiveInTheFramesClientWindow) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  TForm* frame = nullptr;
  Application->CreateForm(frame);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetBounds(0, 0, 600, 400);
  frame->Show();
  // Once shown, an fsMDIForm frame has a client window of the system MDIClient class, which
  // parents the children.
  HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  wchar_t cls[32] = {};
  GetClassNameW(client, cls, 32);
  EXPECT_EQ(lstrcmpiW(cls, L"MDIClient"), 0);

  auto* a = new TForm(frame);
  a->SetFormStyle(TFormStyle::fsMDIChild);
  a->SetCaption(L"A");
  a->Show();
  auto* b = new TForm(frame);
  b->SetFormStyle(TFormStyle::fsMDIChild);
  b->SetCaption(L"B");
  b->Show();
  EXPECT_EQ(GetParent(a->Handle()), client);
  EXPECT_EQ(frame->MDIChildCount(), 2);
  EXPECT_EQ(frame->MDIChildren(1), b);
  EXPECT_EQ(frame->ActiveMDIChild(), b);
  // Activating a through the client window changes ActiveMDIChild from b to a.
  SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a->Handle()), 0);
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  // Freeing b drops the count to 1; freeing the frame, as owner, frees a too.
  b->Free();
  EXPECT_EQ(frame->MDIChildCount(), 1);
  frame->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
}
