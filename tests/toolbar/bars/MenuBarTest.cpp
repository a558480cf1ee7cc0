// A toolbar as its form's menu bar: the buttons it makes from the menu, the
// place a menu drops, and the keyboard menu mode driven by real keys on the
// screen (Alt, letters, arrows, Enter, Escape). Menu mode and the menus run
// loops of their own: the keys are typed by a script that runs from a
// thread timer inside those loops, one step whenever the state it waits for
// holds; when the budget of ticks runs out, the script ends the menu and
// menu mode itself and reports the step that never came.
#include <windows.h>

#include <functional>

#include "base/StdCtrls.h"
#include "base/SysUtils.h"
#include "tests/controls/menus/MenuDriver.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "tests/toolbar/bars/KeyScript.h"
#include "tests/toolbar/bars/MenuBarForm.h"
#include "tools/wine/StartProgram.h"

namespace {

struct MenuBarFixture : ::testing::Test {
  TMenuBarForm F;
  TEdit* Text = nullptr;
  void SetUp() override {
    ResetToolBarState();
    // The pointer stays clear of the menus: one under it would select its
    // entry.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    F = MakeMenuBarForm();
    Text = dynamic_cast<TEdit*>(F.Form->FindComponent(L"Text"));
    ASSERT_TRUE(Text);
  }
  void TearDown() override {
    F.Form->Free();
    ResetToolBarState();
  }
  TAdvCustomToolBarButton* Hot() { return F.Bar->HotButton(); }
  bool IsHot(TMenuItem* Top) { return Hot() && Hot() == F.ButtonOf(Top); }
  // The open menu shows Top's entries with the entry called Selected
  // highlighted.
  // A "&Tools" entry with one sub-entry ("Options"), dropped by a menu
  // button of its own at the bar's end (either may be kept when freed).
  template <class TEntry = TMenuItem, class TButton = TAdvToolBarMenuButton>
  std::pair<TEntry*, TButton*> AddTools() {
    auto* tools = new TEntry(F.Form);
    tools->SetCaption(L"&Tools");
    auto* options = new TMenuItem(F.Form);
    options->SetCaption(L"Options");
    tools->Add(options);
    auto* b = new TButton(F.Form);
    b->SetAdvToolBar(F.Bar);
    b->SetShowCaption(true);
    b->SetMenuItem(tools);
    b->SetAutoSize(true);
    PumpFor(20);
    return {tools, b};
  }
  // Clicks Button on the screen and pumps until Done holds (false after
  // three seconds); each menu that drops meanwhile calls Shown and ends.
  bool ClickUntil(TControl* Button, const std::function<bool()>& Done, const std::function<void()>& Shown) {
    TPoint at = Button->ClientToScreen(TPoint(Button->Width() / 2, Button->Height() / 2));
    TMenuIdleHook dropped([&](HWND) {
      Shown();
      EndMenu();
    });
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    const bool done = PumpUntil(Done, 3000);
    PumpFor(100);
    return done;
  }
  bool Open(const String& Entry, const String& Selected) {
    TAdvPopupMenu* m = F.Bar->ActiveMenu();
    if (!F.Bar->MenuDropped() || !m || OpenMenuWindows().empty()) return false;
    TMenuItem* e = F.Item(Entry);
    TMenuItem* s = ToolBarMenuSelectedItem();
    return e && e->Parent() == m->Items() && s && s == F.Item(Selected);
  }
};

using MenuBar = MenuBarFixture;

TEST_F(MenuBar, MakesOneButtonPerTopLevelItemAndFollowsTheMenu) {
  std::vector<String> captions;
  for (int i = 0; i < F.Bar->ToolBarControlCount(); ++i) {
    auto* b = dynamic_cast<TAdvToolBarMenuButton*>(F.Bar->ToolBarControls(i));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->ShowCaption());
    EXPECT_TRUE(b->Visible());
    captions.push_back(b->Caption());
  }
  EXPECT_EQ(captions, (std::vector<String>{L"&File", L"&Edit", L"&View"}));
  EXPECT_TRUE(F.Bar->ControlStyle().Contains(TControlStyleItem::csMenuEvents));
  EXPECT_FALSE(F.Bar->ControlStyle().Contains(TControlStyleItem::csAcceptsControls));
  // An invisible item gives an invisible button; a new item a new button.
  F.View->SetVisible(false);
  auto* help = new TMenuItem(F.Form);
  help->SetCaption(L"&Help");
  F.Menu->Items()->Add(help);
  F.Bar->UpdateMenu();
  ASSERT_EQ(F.Bar->ToolBarControlCount(), 4);
  EXPECT_FALSE(F.ButtonOf(F.View)->Visible());
  EXPECT_EQ(F.ButtonOf(help)->Caption(), L"&Help");
  F.Bar->SetMenu(nullptr);
  EXPECT_EQ(F.Bar->ToolBarControlCount(), 0);
}

// A menu button that a program's handler frees while the bar makes it (the
// bar's resize as the button takes its size) is no button of the bar: the
// making touches it no more, and the bar goes on with the next item's.
TEST_F(MenuBar, AMenuButtonFreedWhileTheBarMakesItIsTouchedNoMore) {
  F.Bar->SetMenu(nullptr);
  int freed = 0;
  F.Bar->OnResize = [&](TObject*) {
    if (freed || F.Bar->ToolBarControlCount() != 2) return;
    ++freed;
    F.Bar->ToolBarControls(1)->Free();
  };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    F.Bar->SetMenu(F.Menu);
  });
  F.Bar->OnResize = nullptr;
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(after.Faults, 0);
  std::vector<String> captions;
  for (int i = 0; i < F.Bar->ToolBarControlCount(); ++i) captions.push_back(F.Bar->ToolBarControls(i)->Caption());
  EXPECT_EQ(captions, (std::vector<String>{L"&File", L"&View"}));
}

// A menu bar built inside its form's loading bracket, the way a stored
// form is: once loading ends its buttons are measured with the fonts the
// form finally has and follow the menu as it was finally stored.
TEST(MenuBarLoaded, TheButtonsAreMeasuredAgainAndFollowTheMenuAsLoaded) {
  ResetToolBarState();
  enum class Change { RootFont, Items };
  for (Change change : {Change::RootFont, Change::Items}) {
    SCOPED_TRACE(static_cast<int>(change));
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(0, 0, 480, 200);
    form->BeginLoading();
    auto* menu = new TMainMenu(form);
    auto add = [&](const wchar_t* Caption) {
      auto* m = new TMenuItem(form);
      m->SetCaption(Caption);
      menu->Items()->Add(m);
      return m;
    };
    add(L"&File");
    TMenuItem* edit = add(L"&Edit");
    auto* panel = new TAdvDockPanel(form);
    panel->SetParent(form);
    auto* bar = new TAdvToolBar(form);
    bar->SetName(L"MenuBar");
    bar->SetParent(panel);
    bar->SetMenu(menu);
    auto* file = static_cast<TAdvCustomToolBarButton*>(bar->ToolBarControls(0));
    int smallWidth = file->Width();
    if (change == Change::RootFont) {
      // Stored after the menu: the menu buttons' font grows.
      bar->CurrentToolBarStyler()->CurrentAdvMenuStyler()->RootItem()->Font()->SetSize(20);
      EXPECT_EQ(file->Width(), smallWidth);
    } else {
      add(L"&Help");
      edit->SetCaption(L"&Change");
    }
    form->EndLoading();
    std::vector<String> captions;
    for (int i = 0; i < bar->ToolBarControlCount(); ++i)
      captions.push_back(static_cast<TAdvCustomToolBarButton*>(bar->ToolBarControls(i))->Caption());
    if (change == Change::RootFont) {
      EXPECT_EQ(captions, (std::vector<String>{L"&File", L"&Edit"}));
      EXPECT_EQ(bar->ToolBarControls(0), file);
      EXPECT_GT(file->Width(), smallWidth);
      int width = file->Width();
      file->AdjustSize();
      EXPECT_EQ(file->Width(), width);
    } else {
      EXPECT_EQ(captions, (std::vector<String>{L"&File", L"&Change", L"&Help"}));
    }
    form->Free();
    PumpFor(10);
  }
  ResetToolBarState();
}

TEST_F(MenuBar, AMenuButtonTakesHoverAndPressedColoursFromTheMenuStylersRootItem) {
  constexpr TColor Green = 0x00C000, Red = 0x0000C0, Blue = 0xC00000;
  TRootItem* root = F.Bar->CurrentToolBarStyler()->CurrentAdvMenuStyler()->RootItem();
  root->SetHoverColor(0, Green);
  root->SetHoverColor(1, clNone);
  root->SetSelectedColor(0, Red);
  root->SetSelectedColor(1, clNone);
  F.Bar->CurrentToolBarStyler()->ButtonAppearance()->SetColorHot(Blue);
  TAdvCustomToolBarButton* edit = F.ButtonOf(F.Edit);
  edit->Appearance()->SetColorChecked(Blue);
  auto middle = [&] {
    TOwned<TBitmap> bmp(PaintToBitmap(F.Bar));
    return PixelAt(bmp, edit->Left() + 3, edit->Top() + edit->Height() / 2);
  };
  edit->SetHot(true);
  EXPECT_EQ(middle(), Green);
  edit->SetHot(false);
  // A press drops the menu; while it is open the button shows pressed.
  TColor whileOpen = clNone;
  TMenuIdleHook hook([&](HWND) {
    whileOpen = middle();
    EndMenu();
  });
  edit->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_TRUE(hook.Ran());
  EXPECT_EQ(whileOpen, Red);
  edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  PumpFor(20);
  // Latched colours are always the button's own.
  edit->SetGroupIndex(1);
  edit->SetDown(true);
  EXPECT_EQ(middle(), Blue);
}

// Each drop-down is a menu the bar makes and frees once it closed: the
// toolbar styler's menu styler, which drew it, forgets it, and its next
// changes reach nothing of it.
TEST_F(MenuBar, AClosedDropDownLeavesNothingOfItInTheMenuStyler) {
  TCustomAdvMenuStyler* styler = F.Bar->CurrentToolBarStyler()->CurrentAdvMenuStyler();
  TAdvCustomToolBarButton* edit = F.ButtonOf(F.Edit);
  TMenu* drawnWith = nullptr;
  {
    TMenuIdleHook hook([&](HWND) {
      drawnWith = styler->Menu();
      EndMenu();
    });
    edit->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_TRUE(hook.Ran());
  }
  edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  ASSERT_TRUE(PumpUntil([&] { return F.Bar->ActiveMenu() == nullptr; }, 2000));
  EXPECT_NE(drawnWith, nullptr);
  EXPECT_EQ(styler->Menu(), nullptr);
  EXPECT_EQ(styler->IconBar()->Menu(), nullptr);
  TFaultWatch faults;
  styler->IconBar()->SetSize(styler->IconBar()->Size() + 2);
  styler->SetAntiAlias(TAntiAlias::aaClearType);
  EXPECT_EQ(faults.Faults(), 0);
}

TEST_F(MenuBar, AMenuNearTheScreensEdgesOpensAboveAndInsideTheMonitor) {
  TAdvCustomToolBarButton* file = F.ButtonOf(F.File);
  auto* probe = new TAdvPopupMenu(F.Form);
  for (int i = 0; i < 3; ++i) {
    auto* m = new TMenuItem(F.Form);
    m->SetCaption(L"Entry");
    probe->Items()->Add(m);
  }
  TPoint below = file->ClientToScreen(TPoint(0, file->ClientHeight()));
  EXPECT_EQ(F.Bar->MenuDropPoint(file, probe, 100), below);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  F.Form->SetBounds(sw - 150, sh - 60, 140, 60);
  PumpFor(20);
  TPoint top = file->ClientToScreen(TPoint(0, 0));
  TPoint p = F.Bar->MenuDropPoint(file, probe, 100);
  EXPECT_LT(p.y, top.y - 4);  // above the button
  EXPECT_EQ(p.x, sw - 100 - 52);
}

// Entries that the program measures itself count with the heights it gives:
// near the screen's bottom the menu opens that far above the button.
TEST_F(MenuBar, EntriesTheProgramMeasuresSetHowFarAboveTheMenuOpens) {
  TAdvCustomToolBarButton* file = F.ButtonOf(F.File);
  auto* probe = new TAdvPopupMenu(F.Form);
  int measured = 0;
  for (int i = 0; i < 3; ++i) {
    auto* m = new TMenuItem(F.Form);
    m->SetCaption(L"Entry");
    m->OnMeasureItem = [&measured](TObject*, TCanvas*, int&, int& Height) {
      ++measured;
      Height = 40;
    };
    probe->Items()->Add(m);
  }
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  F.Form->SetBounds(sw - 150, sh - 60, 140, 60);
  PumpFor(20);
  TPoint below = file->ClientToScreen(TPoint(0, file->ClientHeight()));
  TPoint p = F.Bar->MenuDropPoint(file, probe, 100);
  EXPECT_EQ(measured, 3);
  EXPECT_EQ(p.y, below.y - file->Height() - 3 * 40 - 4);
}

TEST_F(MenuBar, AltHighlightsTheFirstButtonArrowsMoveAndEscapeStepsBack) {
  ASSERT_TRUE(FocusForInput(F.Form, Text));
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, [] { AltTap(); });
  s.Then("menu mode, File hot", [&] { return F.Bar->InMenuLoop() && IsHot(F.File); }, [] { PressKey(VK_RIGHT); });
  s.Then("Edit hot", [&] { return IsHot(F.Edit); }, [] { PressKey(VK_RIGHT); });
  s.Then("View hot", [&] { return IsHot(F.View); }, [] { PressKey(VK_RIGHT); });
  s.Then("wrapped to File", [&] { return IsHot(F.File); }, [] { PressKey(VK_LEFT); });
  s.Then("wrapped back to View", [&] { return IsHot(F.View); }, [] { PressKey(VK_RIGHT); });
  s.Then("File again", [&] { return IsHot(F.File); }, [] { PressKey(VK_DOWN); });
  s.Then("File open on New", [&] { return Open(L"New", L"New"); }, [] { PressKey(VK_ESCAPE); });
  s.Then("closed, File hot in menu mode",
         [&] { return !F.Bar->MenuDropped() && F.Bar->InMenuLoop() && IsHot(F.File); },
         [] { PressKey(VK_ESCAPE); });
  s.Then("menu mode over", [&] { return !F.Bar->InMenuLoop(); }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  EXPECT_EQ(Hot(), nullptr);
  // The borrowed entries are back under their item.
  EXPECT_EQ(F.File->Count(), 3);
  EXPECT_EQ(F.Bar->ActiveMenu(), nullptr);
}

// While the menu bar has the keyboard, the pointer moving on a button makes
// it the hot one: when the pointer rested on it as Alt started menu mode,
// and when the arrow keys took the highlight away from it.
TEST_F(MenuBar, ThePointerMovingOnAButtonInMenuModeMakesItHot) {
  ASSERT_TRUE(FocusForInput(F.Form, Text));
  TAdvCustomToolBarButton* edit = F.ButtonOf(F.Edit);
  TPoint on = edit->ClientToScreen(TPoint(edit->Width() / 2, edit->Height() / 2));
  auto moveOnEdit = [on](int Dx) {
    SetCursorPos(on.x + Dx, on.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  };
  // The pointer comes to rest on Edit before menu mode.
  moveOnEdit(0);
  ASSERT_TRUE(PumpUntil([&] { return IsHot(F.Edit); }, 2000));
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, [] { AltTap(); });
  s.Then("menu mode, File hot under a resting pointer", [&] { return F.Bar->InMenuLoop() && IsHot(F.File); },
         [&] { moveOnEdit(2); });
  s.Then("Edit hot", [&] { return IsHot(F.Edit); }, [] { PressKey(VK_RIGHT); });
  s.Then("View hot by the key", [&] { return IsHot(F.View); }, [&] { moveOnEdit(-2); });
  s.Then("Edit hot again", [&] { return IsHot(F.Edit); }, [] { PressKey(VK_ESCAPE); });
  s.Then("menu mode over", [&] { return !F.Bar->InMenuLoop(); }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  EXPECT_FALSE(F.Bar->MenuDropped());
}

TEST_F(MenuBar, RightAndLeftInAnOpenMenuOpenTheNeighboursMenu) {
  ASSERT_TRUE(FocusForInput(F.Form, Text));
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, [] { AltTap(); });
  s.Then("menu mode", [&] { return F.Bar->InMenuLoop() && IsHot(F.File); }, [] { PressKey(VK_DOWN); });
  s.Then("File open", [&] { return Open(L"New", L"New"); }, [] { PressKey(VK_RIGHT); });
  s.Then("Edit open", [&] { return Open(L"Undo", L"Undo"); }, [] { PressKey(VK_LEFT); });
  s.Then("File open again", [&] { return Open(L"New", L"New"); }, [] { PressKey(VK_ESCAPE); });
  s.Then("closed", [&] { return !F.Bar->MenuDropped() && F.Bar->InMenuLoop(); }, [] { PressKey(VK_ESCAPE); });
  s.Then("over", [&] { return !F.Bar->InMenuLoop(); }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  EXPECT_EQ(F.File->Count(), 3);
  EXPECT_EQ(F.Edit->Count(), 2);
}

// Real clicks: one on File drops its menu; one on File again, while the
// menu is open, closes it and does not drop it again. The item's click
// runs at each drop; a menu that opens after all is counted and ended.
TEST_F(MenuBar, AClickOnTheOpenMenusOwnButtonClosesItAndDoesNotDropItAgain) {
  int drops = 0;
  F.File->OnClick = [&](TObject*) { ++drops; };
  TAdvCustomToolBarButton* file = F.ButtonOf(F.File);
  TPoint at = file->ClientToScreen(TPoint(file->Width() / 2, file->Height() / 2));
  auto click = [at] {
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  };
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, click);
  s.Then("File open", [&] { return Open(L"New", L"New"); }, click);
  s.Then("closed", [&] { return !F.Bar->MenuDropped() && OpenMenuWindows().empty(); }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  int again = 0;
  {
    TMenuIdleHook reopened([&](HWND) {
      ++again;
      EndMenu();
    });
    PumpFor(300);
  }
  PumpFor(20);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(F.Bar->MenuDropped());
  EXPECT_EQ(F.Bar->ActiveMenu(), nullptr);
  EXPECT_EQ(F.File->Count(), 3);
  // The next click drops it as usual.
  KeyScript t(F.Bar);
  t.Then("start", [] { return true; }, click);
  t.Then("File open again", [&] { return Open(L"New", L"New"); }, [] { PostMenuKey(VK_ESCAPE); });
  t.Then("closed again", [&] { return !F.Bar->MenuDropped(); }, nullptr);
  EXPECT_TRUE(t.Run()) << "stuck at: " << t.Stuck();
  EXPECT_EQ(drops, 2);
}

// The menu item's own click, which runs as its button drops the menu,
// frees the button (the program rebuilds its menu bar there): nothing
// drops, nothing touches the freed button, and the item keeps its entries.
TEST_F(MenuBar, AButtonFreedByItsItemsClickDropsNothingAndIsNotTouchedAgain) {
  auto [tools, b] = AddTools<TMenuItem, TFreedKept<TAdvToolBarMenuButton>>();
  ASSERT_EQ(F.Bar->IndexOfToolBarControl(b), F.Bar->ToolBarControlCount() - 1);
  tools->OnClick = [b = b](TObject*) { b->Free(); };
  int shown = 0;
  ASSERT_TRUE(ClickUntil(b, [] { return FreedKeptCount() == 1; }, [&] { ++shown; }));
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(F.Bar->MenuDropped());
  EXPECT_EQ(F.Bar->ActiveMenu(), nullptr);
  EXPECT_EQ(tools->Count(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

// A top-level entry's OnClick runs before its menu drops (a program may fill
// the menu there), once a click.
TEST_F(MenuBar, ATopLevelEntrysClickRunsOnceBeforeItsMenuDrops) {
  auto [tools, b] = AddTools();
  int clicks = 0, shownAfterClicks = -1;
  tools->OnClick = [&, tools = tools](TObject* Sender) {
    EXPECT_EQ(Sender, tools);
    ++clicks;
  };
  ASSERT_TRUE(ClickUntil(b, [&] { return shownAfterClicks >= 0; }, [&] {
    if (shownAfterClicks < 0) shownAfterClicks = clicks;
  }));
  EXPECT_EQ(shownAfterClicks, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tools->Count(), 1);  // the entries went back to their item
}

// A program that builds a menu anew as it opens frees the entry whose click
// runs: nothing drops, and neither the entry nor its button is touched
// again (the entry's memory is kept to see that).
TEST_F(MenuBar, AnEntryFreedByItsOwnClickDropsNothingAndIsNotTouchedAgain) {
  auto [tools, b] = AddTools<TFreedKept<TMenuItem>>();
  tools->OnClick = [tools = tools](TObject*) { tools->Free(); };
  int shown = 0;
  ASSERT_TRUE(ClickUntil(b, [] { return FreedKeptCount() == 1; }, [&] { ++shown; }));
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(F.Bar->MenuDropped());
  EXPECT_EQ(F.Bar->ActiveMenu(), nullptr);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

// The entries of a top-level item go into the dropped menu one by one, and
// each move runs the menu's OnChange, which may free the item (a program
// that builds its menu anew): the moves stop, nothing drops, and the item is
// not touched again (its memory is kept to see that).
TEST_F(MenuBar, AnEntryFreedWhileItsEntriesMoveIntoItsMenuDropsNothing) {
  auto* menu = new TMainMenu(F.Form);
  auto* tools = new TFreedKept<TMenuItem>(F.Form);
  tools->SetCaption(L"&Tools");
  for (const wchar_t* caption : {L"Options", L"Macros"}) {
    auto* entry = new TMenuItem(F.Form);
    entry->SetCaption(caption);
    tools->Add(entry);
  }
  menu->Items()->Add(tools);
  auto* b = new TAdvToolBarMenuButton(F.Form);
  b->SetAdvToolBar(F.Bar);
  b->SetShowCaption(true);
  b->SetMenuItem(tools);
  b->SetAutoSize(true);
  PumpFor(20);
  int changes = 0;
  menu->OnChange = [&](TObject*, TMenuItem*, bool) {
    if (changes++ == 0) tools->Free();
  };
  TPoint at = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
  int shown = 0;
  {
    // A drop that goes on with the freed item may never come back.
    THangWatch hang(60);
    TMenuIdleHook dropped([&](HWND) {
      ++shown;
      EndMenu();
    });
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return FreedKeptCount() == 1; }, 3000));
    PumpFor(100);
  }
  menu->OnChange = nullptr;
  // Its own going is a change of the menu too.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(F.Bar->MenuDropped());
  EXPECT_EQ(F.Bar->ActiveMenu(), nullptr);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

TEST_F(MenuBar, AltAndALetterOpensThatMenuAndEnterChoosesAndEndsMenuMode) {
  int undone = 0;
  F.Item(L"Undo")->OnClick = [&](TObject*) { ++undone; };
  ASSERT_TRUE(FocusForInput(F.Form, Text));
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, [] { AltWith('E'); });
  s.Then("Edit open", [&] { return Open(L"Undo", L"Undo"); }, [] { PressKey(VK_RETURN); });
  s.Then("chosen", [&] { return !F.Bar->InMenuLoop() && undone == 1; }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  PumpUntil([&] { return undone == 1; });
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(F.Edit->Count(), 2);
}

// Another program, a process of its own whose window takes the foreground,
// started by Start and ended when the object goes.
class TOtherProgram {
 public:
  TOtherProgram()
      : FReady(CreateEventW(nullptr, TRUE, FALSE, L"VantrelMenuBarOtherReady")),
        FQuit(CreateEventW(nullptr, TRUE, FALSE, L"VantrelMenuBarOtherQuit")) {}
  ~TOtherProgram() {
    SetEvent(FQuit);
    if (FInfo.hProcess) {
      if (WaitForSingleObject(FInfo.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(FInfo.hProcess, 1);
      CloseHandle(FInfo.hProcess);
      CloseHandle(FInfo.hThread);
    }
    CloseHandle(FReady);
    CloseHandle(FQuit);
  }
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;
  bool Start() {
    FStarted = StartProgram(L"\"" + ExtractFilePath(GetModuleName(nullptr)) +
                                L"ForegroundHelper.exe\" VantrelMenuBarOtherReady VantrelMenuBarOtherQuit",
                            FInfo);
    return FStarted;
  }
  bool Started() const { return FStarted; }
  // Its window shows and was brought to the front.
  bool Ready() const { return WaitForSingleObject(FReady, 0) == WAIT_OBJECT_0; }
  DWORD Id() const { return FInfo.dwProcessId; }

 private:
  HANDLE FReady, FQuit;
  PROCESS_INFORMATION FInfo{};
  bool FStarted = false;
};

// Another program takes the foreground while the menu bar is in menu mode
// (Alt alone: a button hot, no menu open, the mouse held by the bar). The
// application hears that it lost the foreground and posts CM_DEACTIVATE to
// itself; the menu bar's key hook ends menu mode on it and lets the mouse
// go.
TEST_F(MenuBar, AnotherProgramTakingTheForegroundEndsMenuModeAndLetsTheMouseGo) {
  ASSERT_TRUE(FocusForInput(F.Form, Text));
  HWND bar = F.Bar->Handle();
  TOtherProgram other;
  bool heldInMenuMode = false;
  KeyScript s(F.Bar);
  s.Then("start", [] { return true; }, [] { AltTap(); });
  s.Then("menu mode, File hot, the mouse held by the bar",
         [&] { return F.Bar->InMenuLoop() && IsHot(F.File) && GetCapture() == bar; },
         [&] {
           heldInMenuMode = true;
           other.Start();
         });
  s.Then("the other program in front", [&] { return other.Ready(); }, nullptr);
  s.Then("menu mode over", [&] { return !F.Bar->InMenuLoop(); }, nullptr);
  EXPECT_TRUE(s.Run()) << "stuck at: " << s.Stuck();
  EXPECT_TRUE(heldInMenuMode);
  EXPECT_TRUE(other.Started());
  DWORD front = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &front);
  EXPECT_EQ(front, other.Id());
  EXPECT_NE(GetCapture(), bar);
  EXPECT_EQ(Hot(), nullptr);
  EXPECT_FALSE(F.Bar->MenuFocused());
}

}  // namespace
