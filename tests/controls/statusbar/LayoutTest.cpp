/*
 * These are tests of the status bar's geometry and fonts: panel rectangles for hit-testing and
 * painting, lookup of the panel and splitter under a point, non-client hit tests around the size
 * grip, when the grip shows, automatic panel widths, scaling on load and on ChangeScale, and the
 * system hint font. Most tests use BarFixture's bar and add panels through AddPanel. The loading
 * tests build their own form and route monitor PPI through FixedPpi, restoring the default source
 * with nullptr at the end.
 */
#include <gtest/gtest.h>

#include "base/ImgList.h"
#include "tests/controls/statusbar/StatusBarFixture.h"
#include "tests/support/FreedMemory.h"

using LayoutFixture = BarFixture;

TEST_F(LayoutFixture, PanelRectanglesFollowTheWidthsAndTheStretchPanel) {
  // Every expected rectangle below is written for a 400 by 19 bar, so a different fixture size
  // would fail each case; asserting here stops the test at the real cause.
  ASSERT_EQ(Bar->Width(), 400);
  ASSERT_EQ(Bar->Height(), 19);
  // Hit rectangles span y 1 to 18 and start at x 0, while paint rectangles span y 0 to 18 and
  // start the first panel at x 1.
  struct Case {
    std::vector<int> Widths;
    int Stretch;
    std::vector<TRect> Hit;    // GetPanelRect
    std::vector<TRect> Paint;  // the rectangles painted
  };
  const Case cases[] = {
      {{100, 50, 80}, -1,
       {TRect(0, 1, 100, 18), TRect(100, 1, 150, 18), TRect(150, 1, 399, 18)},
       {TRect(1, 0, 100, 18), TRect(100, 0, 150, 18), TRect(150, 0, 400, 18)}},
      // The stretch panel takes the free width; the last keeps its own when
      // painted and reaches the right edge when hit-tested.
      {{100, 50, 80}, 1,
       {TRect(0, 1, 100, 18), TRect(100, 1, 320, 18), TRect(320, 1, 399, 18)},
       {TRect(1, 0, 100, 18), TRect(100, 0, 320, 18), TRect(320, 0, 400, 18)}},
      // Panels wider than the bar: the stretch panel shrinks to nothing.
      {{300, 50, 200}, 1,
       {TRect(0, 1, 300, 18), TRect(300, 1, 300, 18), TRect(300, 1, 399, 18)},
       {TRect(1, 0, 300, 18), TRect(300, 0, 300, 18), TRect(300, 0, 500, 18)}},
      // A right edge at Width - 1 is painted one pixel short.
      {{399, 50}, -1, {TRect(0, 1, 399, 18), TRect(399, 1, 399, 18)}, {TRect(1, 0, 398, 18), TRect(399, 0, 400, 18)}},
  };
  // Second case traced: the widths sum to 230, leaving 400 - 230 = 170 free, so stretch panel 1
  // grows from 50 to 220 and ends at 320. Third case: the widths sum to 550, which exceeds 400, so
  // panel 1 is 300..300, and the last panel is painted to 500 but hit-tested only to 399.
  for (const Case& c : cases) {
    Bar->Panels()->Clear();
    for (int w : c.Widths) AddPanel(w);
    Bar->SetStretchPanel(c.Stretch);
    for (size_t i = 0; i < c.Widths.size(); ++i) {
      EXPECT_EQ(Bar->GetPanelRect(static_cast<int>(i)), c.Hit[i]) << c.Stretch << " " << i;
      EXPECT_EQ(Bar->GetPanelPaintRect(static_cast<int>(i)), c.Paint[i]) << c.Stretch << " " << i;
    }
    Bar->SetStretchPanel(-1);
  }
  // After the loop the bar holds the last case's two panels, so index 2 is out of range just as -1
  // is, and both give the all -1 rectangle.
  EXPECT_EQ(Bar->GetPanelRect(-1), TRect(-1, -1, -1, -1));
  EXPECT_EQ(Bar->GetPanelRect(2), TRect(-1, -1, -1, -1));
}

TEST_F(LayoutFixture, EveryPointHitsAPanelAndASharedEdgeTheLeftOne) {
  // With no panels, no point can hit one.
  EXPECT_EQ(Bar->GetPanel(10), -1);  // no panels
  AddPanel(100);
  AddPanel(50);
  AddPanel(80);
  // Checks stretch panel none, first and last: each x from 0 to 399 must fall in some panel, with
  // no gap left by stretching.
  for (int stretch : {-1, 0, 2}) {
    Bar->SetStretchPanel(stretch);
    for (int x = 0; x < Bar->Width(); ++x) EXPECT_GE(Bar->GetPanel(x), 0) << x;
  }
  Bar->SetStretchPanel(-1);
  // The shared edge x = 100 belongs to the left panel 0 and 101 starts panel 1; x = 400 is past
  // the bar and hits nothing.
  const std::pair<int, int> hits[] = {{0, 0}, {99, 0}, {100, 0}, {101, 1}, {150, 1}, {151, 2}, {399, 2}, {400, -1}};
  for (auto [x, want] : hits) EXPECT_EQ(Bar->GetPanel(x), want) << x;
  // The splitter zone is one pixel either side of a panel's right edge: 99..101 gives panel 0,
  // 149..151 gives panel 1, and 98 or 102 gives none.
  const std::pair<int, int> splitters[] = {{98, -1}, {99, 0}, {101, 0}, {102, -1}, {148, -1}, {149, 1}, {151, 1}};
  for (auto [x, want] : splitters) EXPECT_EQ(Bar->GetSplitterAt(x), want) << x;
  // Stretch panel values outside the panels are ignored.
  Bar->SetStretchPanel(1);
  // With three panels, 3 is one past the end and -2 is below the "none" value -1, so both are
  // dropped and the earlier 1 stays.
  Bar->SetStretchPanel(3);
  Bar->SetStretchPanel(-2);
  EXPECT_EQ(Bar->StretchPanel(), 1);
  // In simple mode no panel is hit.
  EXPECT_EQ(Bar->IndexOfPanel(Bar->Panels()->Items(2)), 2);
  // A null panel is not found and gives -1.
  EXPECT_EQ(Bar->IndexOfPanel(nullptr), -1);
  EXPECT_TRUE(Bar->IsLastPanel(Bar->Panels()->Items(2)));
}

namespace {
// WM_NCHITTEST carries screen coordinates in lParam, so the client point is converted before the
// message is sent straight to the bar.
LRESULT HitTestAt(TAdvOfficeStatusBar* Bar, int X, int Y) {
  TPoint s = Bar->ClientToScreen(TPoint(X, Y));
  return Bar->Perform(WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
}
}  // namespace

TEST_F(LayoutFixture, TheGripSizesTheFormAndTheEdgesLetTheFormAnswer) {
  const int w = Bar->Width(), h = Bar->Height();
  // The grip square is taken as the horizontal scroll bar's metrics. The tool-window case at w -
  // gx + 1 is inside it, and the case at w - gx lies just left of it.
  const int gx = GetSystemMetrics(SM_CXHSCROLL), gy = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    const char* Name;
    TFormBorderStyle Border;
    bool SizeGrip;
    int X, Y;
    LRESULT Want;
  };
  const Case cases[] = {
      {"grip corner", TFormBorderStyle::bsSizeable, true, w - 2, h - 2, HTBOTTOMRIGHT},
      {"grip corner, tool window", TFormBorderStyle::bsSizeToolWin, true, w - gx + 1, h - gy + 1, HTBOTTOMRIGHT},
      {"just outside the grip", TFormBorderStyle::bsSizeable, true, w - gx, h - 2, HTTRANSPARENT},
      {"right edge above the grip", TFormBorderStyle::bsSizeable, true, w - 3, h - gy, HTTRANSPARENT},
      {"right of the grip's left edge", TFormBorderStyle::bsSizeable, true, w - 4, h - gy, HTCLIENT},
      {"bottom edge", TFormBorderStyle::bsSizeable, true, 50, h - 3, HTTRANSPARENT},
      {"inside", TFormBorderStyle::bsSizeable, true, 50, 5, HTCLIENT},
      {"edge without grip", TFormBorderStyle::bsSizeable, false, w - 2, h - 2, HTTRANSPARENT},
      {"fixed form", TFormBorderStyle::bsSingle, true, w - 2, h - 2, HTCLIENT},
      {"dialog", TFormBorderStyle::bsDialog, true, w - 3, h - gy, HTCLIENT},
  };
  for (const Case& c : cases) {
    // The border style and grip flag are set for each case, so no case depends on the one before
    // it.
    Form->SetBorderStyle(c.Border);
    Bar->SetSizeGrip(c.SizeGrip);
    EXPECT_EQ(HitTestAt(Bar, c.X, c.Y), c.Want) << c.Name;
  }
  // Flat mode keeps the client answer.
  Form->SetBorderStyle(TFormBorderStyle::bsSizeable);
  Bar->SetSizeGrip(true);
  // Once the tones are set, the grip corner that gave HTBOTTOMRIGHT in the first case gives
  // HTCLIENT.
  TColorTones tones;
  MetroColorTones(true, 0x996633, clNone, tones);
  Bar->SetColorTones(tones);
  EXPECT_EQ(HitTestAt(Bar, w - 2, h - 2), HTCLIENT);
}

TEST_F(LayoutFixture, TheGripShowsOnlyOnASizeableFormThatIsNotMaximized) {
  EXPECT_TRUE(Bar->IsSizeGripVisible());
  Form->SetBorderStyle(TFormBorderStyle::bsSingle);
  EXPECT_FALSE(Bar->IsSizeGripVisible());
  Form->SetBorderStyle(TFormBorderStyle::bsSizeable);
  Form->SetWindowState(TWindowState::wsMaximized);
  Form->Show();
  // A maximized form hides the grip even though its border is sizeable.
  EXPECT_FALSE(Bar->IsSizeGripVisible());
  Form->SetWindowState(TWindowState::wsNormal);
  EXPECT_TRUE(Bar->IsSizeGripVisible());
  Form->Hide();
  Bar->SetSizeGrip(false);
  EXPECT_FALSE(Bar->IsSizeGripVisible());
  // A form with a ribbon pager is sizeable by its own frame.
  struct TAdvToolBarPager : TCustomControl {
    VANTREL_CLASS(TAdvToolBarPager)
    using TCustomControl::TCustomControl;
  };
  Bar->SetSizeGrip(true);
  Form->SetBorderStyle(TFormBorderStyle::bsNone);
  EXPECT_FALSE(Bar->IsSizeGripVisible());
  auto* pager = new TAdvToolBarPager(Form);
  pager->SetParent(Form);
  EXPECT_TRUE(Bar->IsSizeGripVisible());
  // Without a form there is no grip.
  auto* loose = new TAdvOfficeStatusBar(nullptr);
  EXPECT_FALSE(loose->IsSizeGripVisible());
  loose->Free();
}

TEST_F(LayoutFixture, AutomaticWidthsMeasureTheContent) {
  Bar->SetAntiAlias(TAntiAlias::aaNone);
  TImageList* images = MakeImages(Form, {clRed}, 16);
  Bar->SetImages(images);
  // Measures a single line with the bar's own font, so each expected width below is the text
  // extent plus a fixed margin.
  auto width = [&](const String& s) -> int {
    Bar->Canvas()->Font()->Assign(Bar->Font());
    TRect r(0, 0, 1000, 100);
    Bar->Canvas()->TextRect(r, s, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return r.Width();
  };
  TAdvOfficeStatusPanel* text = AddPanel(10, PS::psText, L"a longer status text");
  TAdvOfficeStatusPanel* lock = AddPanel(10, PS::psCapsLock);
  TAdvOfficeStatusPanel* tiny = AddPanel(10, PS::psText, L"i");
  TAdvOfficeStatusPanel* image = AddPanel(10, PS::psImage, L"img");
  image->SetImageIndex(0);
  TAdvOfficeStatusPanel* empty = AddPanel(10, PS::psText);
  TAdvOfficeStatusPanel* html = AddPanel(10, PS::psHTML, L"<b>bold</b> text");
  TAdvOfficeStatusPanel* last = AddPanel(10, PS::psText, L"last");
  for (TAdvOfficeStatusPanel* p : {text, lock, tiny, image, empty, html, last}) p->SetAutoSize(true);
  // 12 pixels of margin are added to the text width.
  EXPECT_EQ(text->Width(), width(L"a longer status text") + 12);
  EXPECT_EQ(lock->Width(), Max(20, width(L"CAP") + 12));  // the widest state, key on or off
  // "i" plus the margin is under 20, so the minimum width wins.
  EXPECT_EQ(tiny->Width(), 20);                          // MinWidth
  // The image list from MakeImages is 16 pixels wide, so the image adds 16 to the text and margin.
  EXPECT_EQ(image->Width(), width(L"img") + 16 + 12);
  EXPECT_EQ(empty->Width(), 10);  // nothing to measure
  // HTML markup is rendered rather than counted, so only a lower bound on the width is checked.
  EXPECT_GT(html->Width(), width(L"bold text"));
  // The last panel leaves room for the grip while SizeGrip is on, even when
  // the form cannot be sized.
  Form->SetBorderStyle(TFormBorderStyle::bsSingle);
  last->SetText(L"last!");
  // The extra 16 is the grip's room on the last panel; it is gone once SizeGrip is off.
  EXPECT_EQ(last->Width(), width(L"last!") + 12 + 16);
  Bar->SetSizeGrip(false);
  last->SetText(L"last");
  EXPECT_EQ(last->Width(), width(L"last") + 12);
}

namespace {
// FixedPpi reads gPpi each time it is called, so setting gPpi before a form is built sets the PPI
// that form loads at.
int gPpi = 96;
int FixedPpi(HWND) { return gPpi; }
}  // namespace

TEST(StatusBarLoading, HeightAndWidthsScaleWithTheMonitorAndTheHeightIsOdd) {
  SetMonitorPixelsPerInchSource(FixedPpi);
  struct Case {
    int Ppi, Height, Width;
    int WantHeight, WantWidth;
  };
  // At 144 PPI the factor is 1.5: the height 19 gives 28.5, rounded to 29, and the width 120 gives
  // 180. At 96 PPI the height 20 is forced odd to 21.
  const Case cases[] = {{96, 19, 120, 19, 120}, {96, 20, 120, 21, 120}, {144, 19, 120, 29, 180},
                        {120, 22, 50, 29, 62}};  // 27.5 rounds to 28 (even), 62.5 to 62
  for (const Case& c : cases) {
    gPpi = c.Ppi;
    auto* form = new TForm(nullptr);
    // Heights and widths set between BeginLoading and EndLoading are scaled when loading ends.
    form->BeginLoading();
    auto* bar = new TAdvOfficeStatusBar(form);
    bar->SetParent(form);
    bar->SetHeight(c.Height);
    bar->Panels()->Add()->SetWidth(c.Width);
    form->EndLoading();
    EXPECT_EQ(bar->Height(), c.WantHeight) << c.Ppi << " " << c.Height;
    EXPECT_EQ(bar->Panels()->Items(0)->Width(), c.WantWidth) << c.Ppi;
    // The form owns the bar, so freeing the form frees the bar too.
    form->Free();
  }
  SetMonitorPixelsPerInchSource(nullptr);
}

// The widths of all panels scaled as the bar loads are one run: the
// panels are updated once, every width scaled by then.
TEST(StatusBarLoading, ThePanelsScaledAsTheBarLoadsAreUpdatedOnce) {
  SetMonitorPixelsPerInchSource(FixedPpi);
  gPpi = 144;
  auto* form = new TForm(nullptr);
  form->BeginLoading();
  auto* bar = new TAdvOfficeStatusBar(form);
  bar->SetParent(form);
  for (int w : {40, 60, 80}) bar->Panels()->Add()->SetWidth(w);
  // The bar's own handler is kept so the test's handler can chain to it and it can be put back
  // before the form is freed.
  TNotifyEvent barsOwn = bar->Panels()->OnChange;
  int told = 0;
  bool sawAll = false;
  bar->Panels()->OnChange = [&](TObject* Sender) {
    ++told;
    // At 144 PPI the widths 40, 60 and 80 become 60, 90 and 120; seeing all three at the single
    // call shows the panels were scaled before the update.
    sawAll = bar->Panels()->Items(0)->Width() == 60 && bar->Panels()->Items(1)->Width() == 90 &&
             bar->Panels()->Items(2)->Width() == 120;
    barsOwn(Sender);
  };
  form->EndLoading();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  bar->Panels()->OnChange = barsOwn;
  form->Free();
  SetMonitorPixelsPerInchSource(nullptr);
  gPpi = 96;
}

// The panels' handler that frees the bar while it loads (their widths
// scaled) ends the bar's loading there: nothing of the bar is read or
// written afterwards.
TEST(StatusBarLoading, APanelsHandlerThatFreesTheBarAsItLoadsEndsItsLoadingThere) {
  SetMonitorPixelsPerInchSource(FixedPpi);
  gPpi = 144;
  auto* form = new TForm(nullptr);
  form->BeginLoading();
  auto* bar = new TFreedGuarded<TAdvOfficeStatusBar>(form);
  bar->SetParent(form);
  for (int w : {40, 60}) bar->Panels()->Add()->SetWidth(w);
  int told = 0;
  bar->Panels()->OnChange = [&](TObject*) {
    ++told;
    // The handler frees the bar during EndLoading's panel update.
    bar->Free();
  };
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce now;
    form->EndLoading();
  });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  // The freed bar has been taken off the form, so the form has no controls left.
  EXPECT_EQ(form->ControlCount(), 0);
  form->Free();
  SetMonitorPixelsPerInchSource(nullptr);
  gPpi = 96;
}

TEST_F(LayoutFixture, RescalingScalesThePanelsAndWithTheSystemFontOnlyThePosition) {
  AddPanel(100);
  Bar->SetTop(40);
  int height = Bar->Height();
  // ChangeScale(3, 2) multiplies by 1.5: the panel's 100 becomes 150, while the height stays as
  // long as the system font is used.
  Bar->ChangeScale(3, 2);
  EXPECT_EQ(Bar->Panels()->Items(0)->Width(), 150);
  EXPECT_EQ(Bar->Height(), height);
  Bar->SetUseSystemFont(false);
  // Without the system font, 2/3 brings 150 back to 100.
  Bar->ChangeScale(2, 3);
  EXPECT_EQ(Bar->Panels()->Items(0)->Width(), 100);
}

// A bar made in code (never loaded) shows the system's hint font from the
// start, as a loaded one does after loading.
TEST_F(LayoutFixture, ABarMadeInCodeTakesTheHintFont) {
  TFont* hint = Screen->HintFont();
  auto* bar = new TAdvOfficeStatusBar(Form);
  ASSERT_TRUE(bar->UseSystemFont());
  // The fixture's bar, which was loaded, and the bar made in code must match the hint font alike.
  for (TAdvOfficeStatusBar* b : {Bar, bar}) {
    EXPECT_EQ(b->Font()->Name(), hint->Name());
    EXPECT_EQ(b->Font()->Height(), hint->Height());
    EXPECT_EQ(b->Font()->Color(), hint->Color());
    EXPECT_FALSE(b->ParentFont());
  }
}

TEST_F(LayoutFixture, TheSystemFontIsTheHintFontUntilParentFontIsChosen) {
  Bar->SetUseSystemFont(true);
  EXPECT_EQ(Bar->Font()->Name(), Screen->HintFont()->Name());
  EXPECT_FALSE(Bar->ParentFont());
  // Choosing ParentFont turns the system font off.
  Bar->SetParentFont(true);
  EXPECT_FALSE(Bar->UseSystemFont());
  // The text length the platform asks for is the simple text's.
  Bar->SetSimpleText(L"12345");
  // "12345" is five characters, so the length is 5.
  EXPECT_EQ(SendMessageW(Bar->Handle(), WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST_F(LayoutFixture, ASystemSettingsChangeBringsTheSystemFontBack) {
  Bar->SetUseSystemFont(true);
  const String system = Screen->HintFont()->Name();
  // Any name other than the current hint font will do, so the restore below can be seen.
  Bar->Font()->SetName(system == L"Tahoma" ? L"Courier New" : L"Tahoma");
  // wParam 1 is not SPI_SETNONCLIENTMETRICS, so the changed font must survive this message.
  SendMessageW(Form->Handle(), WM_SETTINGCHANGE, 1, 0);  // another setting
  EXPECT_NE(Bar->Font()->Name(), system);
  SendMessageW(Form->Handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  EXPECT_EQ(Bar->Font()->Name(), system);
  // A change of the system colours makes a new window.
  HWND before = Bar->Handle();
  SendMessageW(Form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(Bar->HandleAllocated());
  // A different handle shows that the window was recreated rather than repainted.
  EXPECT_NE(Bar->Handle(), before);
}
