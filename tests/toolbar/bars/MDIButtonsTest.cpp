// The MDI child buttons of a full-size menu-bar toolbar: shown while the
// active child is maximized, greyed for what the child cannot do, pressed
// and released by the mouse; and the form window procedure each toolbar
// replaces for them, per form, put back when the toolbar goes.
#include "tests/toolbar/bars/BarsTestSupport.h"
#include "tests/toolbar/bars/MenuBarForm.h"

namespace {

int CountInk(TBitmap* Bmp, const TRect& R, TColor Ink) { return CountPixels(Bmp, R, Ink); }

// A new MDI frame of 600 x 400, the application's main form, not shown.
TForm* NewMDIFrame() {
  TForm* frame = nullptr;
  Application->CreateForm(frame);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetBounds(0, 0, 600, 400);
  return frame;
}

// The frame's menu bar: the toolbar "MenuBar" in a top dock panel, with a
// menu of one item, File, when WithMenu.
TAdvToolBar* AddMenuBar(TForm* Frame, bool WithMenu) {
  auto* menu = new TMainMenu(Frame);
  auto* file = new TMenuItem(Frame);
  file->SetCaption(L"&File");
  menu->Items()->Add(file);
  auto* top = new TAdvDockPanel(Frame);
  top->SetParent(Frame);
  top->SetAlign(TDockAlign::daTop);
  auto* bar = new TAdvToolBar(Frame);
  bar->SetName(L"MenuBar");
  bar->SetParent(top);
  if (WithMenu) bar->SetMenu(menu);
  return bar;
}

// A child of the frame, shown maximized.
TForm* NewChild(TForm* Frame, const wchar_t* Caption) {
  auto* c = new TForm(Frame);
  c->SetFormStyle(TFormStyle::fsMDIChild);
  c->SetCaption(Caption);
  c->Show();
  c->SetWindowState(TWindowState::wsMaximized);
  PumpFor(20);
  return c;
}

struct MDIFixture : ::testing::Test {
  TForm* Frame = nullptr;
  TAdvToolBar* Bar = nullptr;
  TForm* Child = nullptr;
  void SetUp() override {
    ResetToolBarState();
    ASSERT_EQ(Application->MainForm(), nullptr);
    Frame = NewMDIFrame();
    Bar = AddMenuBar(Frame, true);
    Bar->SetFullSize(true);
    Frame->Show();
    Bar->SetAutoMDIButtons(true);
    Child = NewChild(Frame, L"Doc");
  }
  void TearDown() override {
    Frame->Free();
    PumpFor(20);
    ResetToolBarState();
  }
  TPoint Mid(const TRect& R) { return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2); }
  void Press(TPoint P) { Bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y)); }
  void Release(TPoint P) { Bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y)); }
};

using MDIButtons = MDIFixture;

TEST_F(MDIButtons, ShowOnlyWhileTheActiveChildIsMaximized) {
  EXPECT_TRUE(Bar->AutoMDIButtons());
  EXPECT_EQ(ToolBarHoldingMDIForm(Frame->Handle()), Bar);
  TRect close = Bar->GetMDICloseRect();
  EXPECT_EQ(close, TRect(Bar->Width() - 21, std::max(2, (Bar->Height() - 18) / 2), Bar->Width() - 3,
                         std::max(2, (Bar->Height() - 18) / 2) + 18));
  EXPECT_EQ(Bar->GetMDIMaxRect(), TRect(close.left - 19, close.top, close.left - 1, close.bottom));
  EXPECT_EQ(Bar->GetMDIMinRect(), TRect(close.left - 38, close.top, close.left - 20, close.bottom));
  {
    TOwned<TBitmap> bmp(PaintToBitmap(Bar));
    EXPECT_TRUE(Bar->MDIButtonsVisible());
    EXPECT_GT(CountInk(bmp, close, clBlack), 10);
    EXPECT_GT(CountInk(bmp, Bar->GetMDIMaxRect(), clBlack), 10);
    EXPECT_GT(CountInk(bmp, Bar->GetMDIMinRect(), clBlack), 6);
  }
  Child->SetWindowState(TWindowState::wsNormal);
  PumpFor(20);
  TOwned<TBitmap> bmp(PaintToBitmap(Bar));
  EXPECT_FALSE(Bar->MDIButtonsVisible());
  EXPECT_EQ(CountInk(bmp, close, clBlack), 0);
}

TEST_F(MDIButtons, AChildThatCannotMaximizeHasAGreyRestoreButtonThatDoesNothing) {
  TBorderIcons icons = Child->BorderIcons();
  icons.Exclude(TBorderIcon::biMaximize);
  Child->SetBorderIcons(icons);
  Child->SetWindowState(TWindowState::wsMaximized);
  PumpFor(20);
  TOwned<TBitmap> bmp(PaintToBitmap(Bar));
  EXPECT_GT(CountInk(bmp, Bar->GetMDIMaxRect(), static_cast<TColor>(0x808080)), 10);
  EXPECT_EQ(CountInk(bmp, Bar->GetMDIMaxRect(), clBlack), 0);
  Press(Mid(Bar->GetMDIMaxRect()));
  Release(Mid(Bar->GetMDIMaxRect()));
  EXPECT_EQ(Child->WindowState(), TWindowState::wsMaximized);
}

TEST_F(MDIButtons, CloseActsOnlyOnAReleaseOverItMinimizeOnAnyRelease) {
  Press(Mid(Bar->GetMDICloseRect()));
  Release(TPoint(5, 5));
  PumpFor(20);
  EXPECT_EQ(Frame->MDIChildCount(), 1);
  Press(Mid(Bar->GetMDIMinRect()));
  Release(TPoint(5, 5));
  PumpFor(20);
  EXPECT_EQ(Child->WindowState(), TWindowState::wsMinimized);
}

TEST_F(MDIButtons, RestoreGivesTheChildItsNormalSize) {
  Press(Mid(Bar->GetMDIMaxRect()));
  Release(Mid(Bar->GetMDIMaxRect()));
  PumpFor(20);
  EXPECT_EQ(Child->WindowState(), TWindowState::wsNormal);
}

// The pointer on the close button makes it hot, a press on the minimize
// button holds it down; once the pointer leaves the toolbar neither shows
// any more (real pointer moves; the styler's hot and pressed fills are
// plain green and red).
TEST_F(MDIButtons, LeavingTheToolBarReleasesTheHotAndPressedButtons) {
  constexpr TColor Green = 0x00C000, Red = 0x0000C0;
  AdvToolBar::TButtonAppearance* a = Bar->CurrentToolBarStyler()->ButtonAppearance();
  a->SetColorHot(Green);
  a->SetColorHotTo(clNone);
  a->SetColorDown(Red);
  a->SetColorDownTo(clNone);
  auto ink = [&](const TRect& R, TColor C) {
    TOwned<TBitmap> bmp(PaintToBitmap(Bar));
    return CountInk(bmp, R, C);
  };
  auto moveTo = [](TPoint Screen) {
    SetCursorPos(Screen.x, Screen.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  };
  const TRect close = Bar->GetMDICloseRect(), minimize = Bar->GetMDIMinRect();
  const TPoint away = Frame->ClientToScreen(TPoint(300, 300));  // on the child, below the toolbar
  moveTo(Bar->ClientToScreen(Mid(close)));
  ASSERT_TRUE(PumpUntil([&] { return ink(close, Green) > 100; }));
  moveTo(away);
  EXPECT_TRUE(PumpUntil([&] { return ink(close, Green) == 0; }));
  // Pressed, then left before the release.
  moveTo(Bar->ClientToScreen(Mid(minimize)));
  ASSERT_TRUE(PumpUntil([&] { return ink(minimize, Green) > 100; }));
  Press(Mid(minimize));
  ASSERT_GT(ink(minimize, Red), 100);
  moveTo(away);
  EXPECT_TRUE(PumpUntil([&] { return ink(minimize, Red) == 0 && ink(minimize, Green) == 0; }));
  EXPECT_TRUE(Bar->MDIButtonsVisible());
}

// An MDI form built inside its loading bracket, the way a stored form is,
// its menu bar stored with AutoMDIButtons on: once loading ends the value
// holds only on a full-size toolbar with a menu, which then keeps the form's
// window procedure and shows the buttons for a maximized child.
TEST(MDILoaded, AutoMDIButtonsIsAppliedAgainOnceTheFormHasLoaded) {
  struct Case {
    const char* Name;
    bool FullSize, Menu, Holds;
  } cases[] = {
      {"full size with a menu", true, true, true},
      {"not full size", false, true, false},
      {"without a menu", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetToolBarState();
    ASSERT_EQ(Application->MainForm(), nullptr);
    TForm* frame = NewMDIFrame();
    frame->BeginLoading();
    TAdvToolBar* bar = AddMenuBar(frame, c.Menu);
    bar->SetFullSize(c.FullSize);
    bar->SetAutoMDIButtons(true);
    frame->EndLoading();
    frame->Show();
    NewChild(frame, L"Doc");
    EXPECT_EQ(bar->AutoMDIButtons(), c.Holds);
    EXPECT_EQ(IsMDIFormHooked(frame->Handle()), c.Holds);
    EXPECT_EQ(ToolBarHoldingMDIForm(frame->Handle()), c.Holds ? bar : nullptr);
    TOwned<TBitmap> bmp(PaintToBitmap(bar));
    EXPECT_EQ(bar->MDIButtonsVisible(), c.Holds);
    frame->Free();
    PumpFor(20);
  }
  ResetToolBarState();
}

// Each form keeps the procedure its own toolbar replaced; a toolbar that
// goes, or whose buttons go off, gives back only its form's.
TEST(MDIFormHook, IsKeptPerFormAndUndoneWhenItsToolBarIsFreed) {
  ResetToolBarState();
  TMenuBarForm a = MakeMenuBarForm(20, 20, 400, 200), b = MakeMenuBarForm(60, 260, 400, 200);
  for (TMenuBarForm* f : {&a, &b}) {
    f->Bar->SetFullSize(true);
    f->Bar->SetAutoMDIButtons(true);
    EXPECT_TRUE(f->Bar->AutoMDIButtons());
  }
  HWND ha = a.Form->Handle(), hb = b.Form->Handle();
  EXPECT_EQ(ToolBarHoldingMDIForm(ha), a.Bar);
  EXPECT_EQ(ToolBarHoldingMDIForm(hb), b.Bar);
  a.Bar->Free();
  EXPECT_FALSE(IsMDIFormHooked(ha));
  EXPECT_EQ(ToolBarHoldingMDIForm(ha), nullptr);
  EXPECT_TRUE(IsMDIFormHooked(hb));
  EXPECT_EQ(ToolBarHoldingMDIForm(hb), b.Bar);
  // The form still works without the hook.
  a.Form->SetBounds(30, 30, 420, 210);
  PumpFor(20);
  EXPECT_EQ(a.Form->Width(), 420);
  b.Bar->SetAutoMDIButtons(false);
  EXPECT_FALSE(IsMDIFormHooked(hb));
  a.Form->Free();
  b.Form->Free();
  ResetToolBarState();
}

TEST(MDIFormHook, IsRefusedWithoutAMenuOrFullSize) {
  ResetToolBarState();
  TMenuBarForm f = MakeMenuBarForm();
  f.Bar->SetAutoMDIButtons(true);  // not full size
  EXPECT_FALSE(f.Bar->AutoMDIButtons());
  EXPECT_FALSE(IsMDIFormHooked(f.Form->Handle()));
  f.Tools->SetFullSize(true);
  f.Tools->SetAutoMDIButtons(true);  // no menu
  EXPECT_FALSE(f.Tools->AutoMDIButtons());
  f.Form->Free();
  ResetToolBarState();
}

}  // namespace
