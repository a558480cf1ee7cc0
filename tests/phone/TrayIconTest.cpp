// The tray icon: its window answers the shell's callback message (sent by
// hand here: Xvfb has no notification area), balloons, and its end.
#include <gtest/gtest.h>

#include "base/ExtCtrls.h"
#include "base/Image.h"
#include "base/Menus.h"
#include "base/StdCtrls.h"
#include "base/TrayIcon.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"

namespace {

// Each test gets a fresh owner and a tray icon owned by it; TearDown frees the owner and clears
// Application->OnException, whose handlers capture locals of a test that has already ended.
struct TrayFixture : testing::Test {
  TComponent* owner = new TComponent(nullptr);
  TTrayIcon* tray = new TTrayIcon(owner);
  void TearDown() override {
    owner->Free();
    Application->OnException = nullptr;
  }
  // SendMessageW delivers the shell's callback synchronously, so the icon's handlers have run by
  // the time it returns; the event goes in lParam.
  void Callback(LPARAM event) { SendMessageW(tray->Handle(), WM_TRAYICON_CALLBACK, 1, event); }
};

TEST_F(TrayFixture, CallbackEventsReachTheirHandlers) {
  tray->SetVisible(true);
  int clicks = 0, balloonClicks = 0, dblClicks = 0;
  tray->OnClick = [&](TObject* s) {
    EXPECT_EQ(s, tray);
    ++clicks;
  };
  tray->OnBalloonClick = [&](TObject*) { ++balloonClicks; };
  tray->OnDblClick = [&](TObject* s) {
    EXPECT_EQ(s, tray);
    ++dblClicks;
  };
  // The counts are running totals after each event: only a left-button-up is a click, a balloon
  // click counts apart, a double click is not also a click, and button-down, mouse-move and
  // right-button-up add nothing.
  struct {
    LPARAM Event;
    int Clicks, BalloonClicks, DblClicks;
  } cases[] = {{WM_LBUTTONUP, 1, 0, 0},  {WM_LBUTTONDOWN, 1, 0, 0}, {WM_MOUSEMOVE, 1, 0, 0},
               {NIN_BALLOONUSERCLICK, 1, 1, 0}, {WM_LBUTTONUP, 2, 1, 0}, {WM_RBUTTONUP, 2, 1, 0},
               {WM_LBUTTONDBLCLK, 2, 1, 1}};
  for (const auto& c : cases) {
    Callback(c.Event);
    EXPECT_EQ(clicks, c.Clicks) << c.Event;
    EXPECT_EQ(balloonClicks, c.BalloonClicks) << c.Event;
    EXPECT_EQ(dblClicks, c.DblClicks) << c.Event;
  }
}

TEST_F(TrayFixture, AnExceptionInAHandlerIsReportedAndLeavesTheIconWorking) {
  tray->SetVisible(true);
  String reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported = e.Message(); };
  int clicks = 0;
  tray->OnClick = [&](TObject*) {
    // Only the first click throws, so the second callback shows the icon still dispatching after
    // the exception reached OnException.
    if (++clicks == 1) throw Exception(L"click failed");
  };
  Callback(WM_LBUTTONUP);
  EXPECT_EQ(reported, L"click failed");
  Callback(WM_LBUTTONUP);
  EXPECT_EQ(clicks, 2);
}

TEST_F(TrayFixture, BalloonTakesItsTextsAndIsCounted) {
  tray->SetVisible(true);
  tray->SetBalloonTitle(L"SMS Code ( copied to clipboard )");
  tray->SetBalloonHint(L"1234");
  tray->SetBalloonFlags(TBalloonFlags::bfInfo);
  tray->SetBalloonTimeout(8000);
  // The count rises on ShowBalloonHint, not on setting the texts; Xvfb has no notification area,
  // so this is the only trace that a balloon was asked for.
  EXPECT_EQ(tray->BalloonCount(), 0);
  tray->ShowBalloonHint();
  EXPECT_EQ(tray->BalloonCount(), 1);
  EXPECT_EQ(tray->BalloonHint(), L"1234");
  EXPECT_EQ(tray->BalloonTimeout(), 8000);
}

TEST_F(TrayFixture, FreeingTheIconEndsItsWindowAndNoHandlerRunsAfter) {
  tray->SetVisible(true);
  HWND h = tray->Handle();
  ASSERT_TRUE(IsWindow(h));
  bool clicked = false;
  tray->OnClick = [&](TObject*) { clicked = true; };
  // The icon is freed on its own and the pointer cleared; a message sent to the old handle
  // afterwards must not reach the OnClick lambda.
  tray->Free();
  tray = nullptr;
  EXPECT_FALSE(IsWindow(h));
  SendMessageW(h, WM_TRAYICON_CALLBACK, 1, WM_LBUTTONUP);
  EXPECT_FALSE(clicked);
}

// A form released while its icon's menu is open: the menu's loop frees
// the form and the icon with it; when the menu closes, the icon touches
// nothing of itself and makes no window of its own again. Also when a
// click of the menu frees the form.
TEST(TrayMenu, AnIconFreedWhileItsMenuIsOpenIsLeftAlone) {
  // Two routes to the same end: Release on the first tick, or the item's WM_COMMAND posted to the
  // popup list window, whose handler frees the form.
  for (bool byItem : {false, true}) {
    SCOPED_TRACE(byItem ? "freed by the menu's item" : "released while the menu is open");
    auto* form = new TForm(nullptr);
    auto* tray = new TFreedKept<TTrayIcon>(form);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(L"Quit");
    menu->Items()->Add(item);
    tray->SetPopupMenu(menu);
    tray->SetVisible(true);
    HWND window = tray->Handle();
    bool clicked = false;
    item->OnClick = [&](TObject*) {
      clicked = true;
      form->Free();
    };
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(50);
    int ticks = 0;
    // The timer fires every 50 ms inside the menu's modal loop: the first tick frees the form, and
    // the third calls EndMenu, so the loop ends after about 150 ms.
    timer->SetOnTimer([&](TObject*) {
      ++ticks;
      if (ticks == 1 && !byItem) form->Release();
      if (ticks == 1 && byItem) {
        // The item's command, as the platform gives it when it is chosen.
        PostMessageW(PopupList.Window(), WM_COMMAND, item->Command(), 0);
      }
      if (ticks == 3) EndMenu();
    });
    timer->SetEnabled(true);
    TFreedAfter after = WatchFreed([&] {
      // A right-button-up opens the popup menu, and its loop runs inside this SendMessageW;
      // PumpFor then handles messages left over once the menu has closed.
      SendMessageW(window, WM_TRAYICON_CALLBACK, 1, WM_RBUTTONUP);
      PumpFor(100);
    });
    timer->Free();
    EXPECT_EQ(clicked, byItem);
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_FALSE(IsWindow(window));
    // No window of the icon's class may be left, whether kept from before or made again after the
    // menu closed.
    EXPECT_EQ(FindWindowW(L"TTrayIconWindow", nullptr), nullptr);
  }
}

TEST(Memo, KeepsLinesAndIsAMultiLineEdit) {
  TComponent* owner = new TComponent(nullptr);
  auto* form = new TForm(owner);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->SetText(L"Local IP: 10.0.0.2\r\nsecond line\r\n");
  LONG_PTR style = GetWindowLongPtrW(memo->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  // The trailing CRLF starts an empty third line, so the count is 3, not 2.
  EXPECT_EQ(SendMessageW(memo->Handle(), EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(memo->Text(), L"Local IP: 10.0.0.2\r\nsecond line\r\n");
  owner->Free();
}

TEST(Image, DrawsItsPictureAtItsPlaceCentredOrStretched) {
  TComponent* owner = new TComponent(nullptr);
  auto* form = new TForm(owner);
  auto* panel = new TPanel(owner);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 60, 60);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetColor(clWhite);
  auto* image = new TImage(owner);
  image->SetParent(panel);
  image->SetBounds(10, 10, 40, 40);
  TBitmap red(10, 10, TPixelFormat::pf24bit);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect(0, 0, 10, 10));
  image->Picture()->SetGraphic(&red);
  // The 10x10 red bitmap sits in a 40x40 image at (10,10). Plain puts red at 10..19; centred
  // offsets it by (40-10)/2=15, so red lies at 25..34; stretched fills 10..49. Each pair of points
  // lies in red for one mode and in white for another.
  struct {
    bool Stretch, Center;
    TPoint RedAt, WhiteAt;
  } cases[] = {{false, false, {12, 12}, {30, 30}},
               {false, true, {30, 30}, {12, 12}},
               {true, false, {48, 48}, {5, 5}}};
  for (const auto& c : cases) {
    image->SetStretch(c.Stretch);
    image->SetCenter(c.Center);
    TBitmap* bmp = PaintToBitmap(panel);
    EXPECT_EQ(PixelAt(bmp, c.RedAt.x, c.RedAt.y), clRed) << c.Stretch << c.Center;
    EXPECT_EQ(PixelAt(bmp, c.WhiteAt.x, c.WhiteAt.y), clWhite) << c.Stretch << c.Center;
    // PaintToBitmap hands back a bitmap for each case, which the loop frees.
    bmp->Free();
  }
  owner->Free();
}

}  // namespace
