// Menu buttons and glow menu buttons: where their colours come from in each
// state, the arrow of a vertical menu button, and the glow menu button that
// drops its menu.
#include "tests/controls/menus/MenuDriver.h"
#include "tests/support/FreedMemory.h"
#include "tests/toolbar/bars/BarsTestSupport.h"

namespace {

constexpr TColor Green = 0x00C000, Red = 0x0000C0, Blue = 0xC00000, Grey = 0x808080, Teal = 0x808000;

struct MenuButtonFixture : DockFixture {
  TAdvToolBar* T = nullptr;
  void SetUp() override {
    DockFixture::SetUp();
    T = new TAdvToolBar(Form);
    T->SetName(L"T");
    T->SetParent(Form);
    T->SetAutoSize(false);
    T->SetBounds(10, 10, 200, 60);
  }
  TAdvToolBarMenuButton* AddMenuButton(const wchar_t* Name) {
    auto* b = new TAdvToolBarMenuButton(Form);
    b->SetName(Name);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 40, 22);
    b->SetAdvToolBar(T);
    return b;
  }
  // The colour in the middle of the button as the toolbar paints it.
  TColor Middle(TControl* B) {
    TOwned<TBitmap> bmp(PaintToBitmap(T));
    return PixelAt(bmp, B->Left() + B->Width() / 2 - 4, B->Top() + B->Height() / 2);
  }
};

using MenuButton = MenuButtonFixture;

enum class Look { Hot, Pressed, Latched, Normal };

struct ColourCase {
  Look State;
  bool ParentStyler;
  TColor Expected;
};

TEST_F(MenuButton, TakesHotAndPressedColoursFromTheStylerAndLatchedOnesFromItsOwnAppearance) {
  AdvToolBar::TButtonAppearance* styler = T->CurrentToolBarStyler()->ButtonAppearance();
  styler->SetColorHot(Green);
  styler->SetColorDown(Red);
  styler->SetColorChecked(Teal);
  const ColourCase cases[] = {
      {Look::Hot, true, Green},      {Look::Pressed, true, Red},     {Look::Latched, true, Blue},
      {Look::Hot, false, Grey},      {Look::Pressed, false, Teal},   {Look::Latched, false, Blue},
  };
  int n = 0;
  for (const ColourCase& c : cases) {
    TAdvToolBarMenuButton* b = AddMenuButton((L"M" + IntToStr(n++)).c_str());
    EXPECT_TRUE(b->IsMenuButton());
    EXPECT_TRUE(b->ParentStyler());
    b->SetParentStyler(c.ParentStyler);
    b->Appearance()->SetColorHot(Grey);
    b->Appearance()->SetColorDown(Teal);
    b->Appearance()->SetColorChecked(Blue);
    switch (c.State) {
      case Look::Hot:
        b->SetHot(true);
        break;
      case Look::Pressed:
        b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        break;
      case Look::Latched:
        b->SetGroupIndex(1);
        b->SetDown(true);
        ASSERT_EQ(b->State(), TAdvButtonState::absExclusive);
        break;
      case Look::Normal:
        break;
    }
    EXPECT_EQ(Middle(b), c.Expected) << "case " << n - 1;
    b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    b->Free();
  }
}

TEST_F(MenuButton, AnOpaqueButtonAtRestTakesItsOwnColoursAndATransparentOneNone) {
  TAdvToolBarMenuButton* b = AddMenuButton(L"M");
  b->Appearance()->SetColor(Red);
  // Transparent by default: the toolbar's own background shows, as where
  // the button is not.
  TColor shown = Middle(b);
  b->SetVisible(false);
  TColor bare = Middle(b);
  b->SetVisible(true);
  EXPECT_EQ(shown, bare);
  b->SetTransparent(false);
  EXPECT_EQ(Middle(b), Red);
}

TEST_F(MenuButton, OnAVerticalToolBarTheArrowAlwaysPointsLeft) {
  TAdvToolBarMenuButton* b = AddMenuButton(L"M");
  b->SetDropDownButton(true);
  for (TDockAlign side : {TDockAlign::daLeft, TDockAlign::daRight}) {
    b->SetAutoSize(false);
    b->SetPosition(side);
    b->SetBounds(4, 4, 22, 40);
    TOwned<TBitmap> bmp(PaintToBitmap(T));
    // The drop-down part is the last 12 px across the bottom.
    TRect d(b->Left(), b->Top() + 40 - 12, b->Left() + 22, b->Top() + 40);
    int x = d.left + (d.Width() - 3) / 2 + 1, y = d.top + (d.Height() - 5) / 2;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelAt(bmp, x, y + i), clBlack) << "tip column " << i;
    for (int i = 1; i < 4; ++i) EXPECT_EQ(PixelAt(bmp, x - 1, y + i), clBlack);
    EXPECT_EQ(PixelAt(bmp, x - 2, y + 2), clBlack);
    EXPECT_NE(PixelAt(bmp, x - 2, y), clBlack);
    EXPECT_NE(PixelAt(bmp, x + 1, y + 2), clBlack);
  }
}

TEST_F(MenuButton, AGlowMenuButtonIsThirtyTwoWideAndDropsItsMenu) {
  auto* g = new TAdvGlowMenuButton(Form);
  g->SetParent(Form);
  EXPECT_EQ(g->Width(), 32);
  EXPECT_TRUE(g->DropDownButton());
  EXPECT_TRUE(g->DropDownSplit());
  EXPECT_EQ(g->DropDownPosition(), TDropDownPosition::dpRight);
  EXPECT_TRUE(g->IsMenuButton());
  auto* menu = new TAdvPopupMenu(Form);
  auto* item = new TMenuItem(menu);
  item->SetCaption(L"One");
  menu->Items()->Add(item);
  g->SetDropDownMenu(menu);
  g->SetBounds(300, 300, 32, 24);
  int drops = 0;
  g->OnDropDown = [&](TObject*) { ++drops; };
  TMenuIdleHook hook([](HWND) { EndMenu(); });
  g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
  EXPECT_TRUE(hook.Ran());
  EXPECT_FALSE(hook.TimedOut());
  EXPECT_EQ(drops, 1);
  g->Perform(WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
  // Unsplit, InvokeClick drops it as a whole drop-down button does.
  g->SetDropDownSplit(false);
  TMenuIdleHook again([](HWND) { EndMenu(); });
  g->InvokeClick();
  EXPECT_TRUE(again.Ran());
}

// The popup a menu button drops for its main-menu item takes the item's
// help topic and its menu's accelerator rule, images and (from a styled
// main menu) images of disabled entries.
TEST_F(MenuButton, TheDroppedMenuTakesTheItemsHelpTopicAndItsMenusSettings) {
  TOwned<TImageList> images(new TImageList(nullptr, 16, 16));
  TOwned<TImageList> disabled(new TImageList(nullptr, 16, 16));
  for (bool styled : {true, false}) {
    SCOPED_TRACE(styled);
    TMainMenu* menu = styled ? new TAdvMainMenu(Form) : new TMainMenu(Form);
    menu->SetImages(images);
    menu->SetAutoHotkeys(TMenuAutoFlag::maManual);
    if (auto* adv = dynamic_cast<TAdvMainMenu*>(menu)) adv->SetDisabledImages(disabled);
    auto* top = new TMenuItem(Form);
    top->SetCaption(L"&File");
    top->SetHelpContext(42);
    menu->Items()->Add(top);
    auto* entry = new TMenuItem(Form);
    entry->SetCaption(L"New");
    top->Add(entry);
    TAdvToolBarMenuButton* b = AddMenuButton(L"File");
    b->SetMenuItem(top);
    TAdvPopupMenu* seen = nullptr;
    int help = -1;
    TMenuAutoFlag hotkeys = TMenuAutoFlag::maAutomatic;
    TCustomImageList *seenImages = nullptr, *seenDisabled = nullptr;
    TMenuIdleHook hook([&](HWND) {
      seen = T->ActiveMenu();
      if (seen) {
        help = seen->HelpContext();
        hotkeys = seen->AutoHotkeys();
        seenImages = seen->Images();
        seenDisabled = seen->DisabledImages();
      }
      EndMenu();
    });
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(hook.Ran());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(help, 42);
    EXPECT_EQ(hotkeys, TMenuAutoFlag::maManual);
    EXPECT_EQ(seenImages, images.Get());
    EXPECT_EQ(seenDisabled, styled ? disabled.Get() : nullptr);
    PumpFor(20);
    EXPECT_EQ(T->ActiveMenu(), nullptr);
    EXPECT_EQ(top->Count(), 1);
    b->Free();
    menu->Free();
  }
}

// A menu button whose drop-down menu does not pop up by itself drops
// nothing and does not stay pressed; at design time no button drops.
TEST_F(MenuButton, OnlyADropDownMenuThatPopsUpByItselfDropsAndNothingDropsAtDesignTime) {
  auto* menu = new TAdvPopupMenu(Form);
  auto* one = new TMenuItem(menu);
  one->SetCaption(L"One");
  menu->Items()->Add(one);
  TAdvToolBarMenuButton* b = AddMenuButton(L"Drop");
  b->SetDropDownMenu(menu);
  struct Case {
    const char* Name;
    bool AutoPopup, Designing, Drops;
  } cases[] = {
      {"pops up by itself", true, false, true},
      {"does not pop up by itself", false, false, false},
      {"at design time", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    menu->SetAutoPopup(c.AutoPopup);
    b->SetDesigning(c.Designing);
    TMenuIdleHook hook([](HWND) { EndMenu(); });
    if (c.Designing) {
      EXPECT_FALSE(b->CheckMenuDropdown());
    } else {
      b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    EXPECT_EQ(hook.Ran(), c.Drops);
    PumpFor(20);
    EXPECT_FALSE(T->MenuDropped());
    EXPECT_EQ(b->State(), TAdvButtonState::absUp);
    b->SetDesigning(false);
  }
}

// A drop-down menu that an entry's measure handler frees (a program that
// builds its menu anew) drops nothing, and the bar touches it no more.
TEST_F(MenuButton, ADropDownMenuFreedByAnEntrysMeasureDropsNothing) {
  auto* menu = new TAdvPopupMenu(Form);
  auto* one = new TMenuItem(menu);
  one->SetCaption(L"One");
  one->OnMeasureItem = [menu](TObject*, TCanvas*, int&, int&) { menu->Free(); };
  menu->Items()->Add(one);
  TAdvToolBarMenuButton* b = AddMenuButton(L"Drop");
  b->SetDropDownMenu(menu);
  TMenuIdleHook hook([](HWND) { EndMenu(); });
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpFor(20);
  EXPECT_FALSE(hook.Ran());
  EXPECT_EQ(b->DropDownMenu(), nullptr);
  EXPECT_FALSE(T->MenuDropped());
  EXPECT_EQ(b->State(), TAdvButtonState::absUp);
}

// Buttons of a toolbar freed (by a timer) while their own menu is open: a
// button with a drop-down menu, a menu button dropping its item's entries
// and a glow menu button on the toolbar. Once the menu closes nothing
// touches the freed button, and the entries go back to their item. The
// buttons' memory is kept to show any use.
TEST_F(MenuButton, AButtonFreedWhileItsMenuIsOpenIsNotTouchedWhenTheMenuCloses) {
  enum class Kind { DropDown, MenuItem, GlowMenu };
  auto* mainMenu = new TMainMenu(Form);
  auto* top = new TMenuItem(Form);
  top->SetCaption(L"&File");
  mainMenu->Items()->Add(top);
  auto* entry = new TMenuItem(Form);
  entry->SetCaption(L"New");
  top->Add(entry);
  auto* dropMenu = new TAdvPopupMenu(Form);
  auto* one = new TMenuItem(dropMenu);
  one->SetCaption(L"One");
  dropMenu->Items()->Add(one);
  for (Kind kind : {Kind::DropDown, Kind::MenuItem, Kind::GlowMenu}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TControl* b = nullptr;
    TPoint press(5, 5);
    if (kind == Kind::DropDown) {
      auto* d = new TFreedKept<TAdvToolBarButton>(Form);
      d->SetAutoSize(false);
      d->SetBounds(0, 0, 40, 22);
      d->SetDropDownButton(true);
      d->SetDropDownSplit(false);
      d->SetDropDownMenu(dropMenu);
      d->SetAdvToolBar(T);
      b = d;
    } else if (kind == Kind::MenuItem) {
      auto* m = new TFreedKept<TAdvToolBarMenuButton>(Form);
      m->SetAutoSize(false);
      m->SetBounds(0, 0, 40, 22);
      m->SetAdvToolBar(T);
      m->SetMenuItem(top);
      b = m;
    } else {
      auto* g = new TFreedKept<TAdvGlowMenuButton>(Form);
      g->SetParent(T);
      g->SetDropDownMenu(dropMenu);
      press = TPoint(g->Width() - 2, 10);
      b = g;
    }
    PumpFor(5);
    TOwned<TTimer> timer(new TTimer(nullptr));
    timer->SetEnabled(false);
    timer->SetInterval(1);
    timer->SetOnTimer([&](TObject*) {
      timer->SetEnabled(false);
      b->Free();
      EndMenu();
    });
    TMenuIdleHook hook([&](HWND) { timer->SetEnabled(true); });
    TPoint s = b->ClientToScreen(press);
    SetCursorPos(s.x, s.y);
    if (auto* w = dynamic_cast<TWinControl*>(b)) {
      SendMessageW(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    } else {
      TPoint p = T->ScreenToClient(s);
      SendMessageW(T->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    EXPECT_TRUE(hook.Ran());
    EXPECT_FALSE(hook.TimedOut());
    PumpFor(30);
    SendMessageW(T->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    EXPECT_EQ(T->ToolBarControlCount(), 0);
    EXPECT_EQ(top->Count(), 1);
    EXPECT_EQ(T->ActiveMenu(), nullptr);
    EXPECT_FALSE(T->MenuDropped());
    ReleaseFreedKept();
  }
}

// The bar itself freed while the menu of one of its buttons is open (a
// timer, as any handler run meanwhile could): the bar's code after the menu
// asks nothing of it, no error reaches the application, and the menu's
// entries go with their item.
TEST_F(MenuButton, ABarFreedWhileItsButtonsMenuIsOpenIsNotTouchedWhenTheMenuCloses) {
  auto* mainMenu = new TMainMenu(Form);
  auto* top = new TMenuItem(Form);
  top->SetCaption(L"&File");
  mainMenu->Items()->Add(top);
  auto* entry = new TMenuItem(Form);
  entry->SetCaption(L"New");
  top->Add(entry);
  auto* bar = new TFreedKept<TAdvToolBar>(Form);
  bar->SetParent(Form);
  bar->SetAutoSize(false);
  bar->SetBounds(10, 80, 200, 60);
  auto* m = new TAdvToolBarMenuButton(Form);
  m->SetAutoSize(false);
  m->SetBounds(0, 0, 40, 22);
  m->SetAdvToolBar(bar);
  m->SetMenuItem(top);
  PumpFor(5);
  std::vector<String> reported;
  TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  TOwned<TTimer> timer(new TTimer(nullptr));
  timer->SetEnabled(false);
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) {
    timer->SetEnabled(false);
    bar->Free();
    EndMenu();
  });
  TMenuIdleHook hook([&](HWND) { timer->SetEnabled(true); });
  TPoint press(5, 5);
  TPoint s = m->ClientToScreen(press);
  SetCursorPos(s.x, s.y);
  TPoint p = bar->ScreenToClient(s);
  HWND barWindow = bar->Handle();
  SendMessageW(barWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_TRUE(hook.Ran());
  EXPECT_FALSE(hook.TimedOut());
  PumpFor(30);
  Application->OnException = saved;
  EXPECT_TRUE(reported.empty()) << WideToAnsi(reported.empty() ? String() : reported[0]);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  EXPECT_FALSE(IsWindow(barWindow));
  EXPECT_EQ(top->Count(), 1);
  ReleaseFreedKept();
}


// The program drops a menu button's menu itself (no message of the bar's
// runs), and the bar is freed meanwhile: by the item's click before the
// menu drops, or while the menu is open (a timer, as any handler run
// meanwhile could). The drop returns to the program without touching the
// bar, its button or its window; the bar's memory is kept so that a touch
// is counted.
TEST_F(MenuButton, ABarFreedDuringADropTheProgramStartedIsNotTouchedOnTheWayBack) {
  for (bool byClick : {true, false}) {
    SCOPED_TRACE(byClick ? "by the item's click" : "while the menu is open");
    auto* mainMenu = new TMainMenu(Form);
    auto* top = new TMenuItem(Form);
    top->SetCaption(L"&File");
    mainMenu->Items()->Add(top);
    auto* entry = new TMenuItem(Form);
    entry->SetCaption(L"New");
    top->Add(entry);
    auto* bar = new TFreedKept<TAdvToolBar>(Form);
    bar->SetParent(Form);
    bar->SetAutoSize(false);
    bar->SetBounds(10, 80, 200, 60);
    bar->SetMenu(mainMenu);
    ASSERT_EQ(bar->ToolBarControlCount(), 1);
    auto* m = static_cast<TAdvCustomToolBarButton*>(bar->ToolBarControls(0));
    HWND barWindow = bar->Handle();
    PumpFor(5);
    TOwned<TTimer> timer(new TTimer(nullptr));
    timer->SetEnabled(false);
    timer->SetInterval(1);
    timer->SetOnTimer([&](TObject*) {
      timer->SetEnabled(false);
      bar->Free();
      EndMenu();
    });
    if (byClick) top->OnClick = [&](TObject*) { bar->Free(); };
    TMenuIdleHook hook([&](HWND) { timer->SetEnabled(true); });
    TFreedAfter after = WatchFreed([&] { m->DoDropDown(); });
    EXPECT_EQ(hook.Ran(), !byClick);
    EXPECT_FALSE(hook.TimedOut());
    PumpFor(30);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_FALSE(IsWindow(barWindow));
    // The entries went back to their item, or with the popup when the
    // menu was open.
    mainMenu->Free();
  }
}

}  // namespace
