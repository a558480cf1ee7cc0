// The pager's reactions to glass, its window and its tones: the glass
// window region and the caption layer (glass forced through the
// composition stand-ins, as wine has no composition), the hit test and
// erase-background answers, tab hints, the pages a designer starts with,
// the scenic look told to children, the application button's colour, and
// the tones handed on to a ribbon form and the quick access toolbar.
#include <memory>

#include "base/Hints.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "tests/support/FreedMemory.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

HRESULT ComposedYes(BOOL& Enabled) {
  Enabled = TRUE;
  return S_OK;
}
HRESULT ExtendOk(HWND, const MARGINS&) { return S_OK; }

// An application button as the pager finds it among its children.
class TAdvShapeButton : public TCustomControl {
  VANTREL_CLASS(TAdvShapeButton)
 public:
  using TCustomControl::TCustomControl;
};

// A ribbon form with a pager, glass forced on or left off.
struct FormFixture : RibbonFormFixture {
  void TearDown() override {
    RibbonFormFixture::TearDown();
    SetDwmCompositionSource(nullptr);
    SetDwmExtendFrameSink(nullptr);
  }
  void Make(bool Glass, int Width = 640) {
    if (Glass) ForceGlass();
    RibbonFormFixture::Make(60, 60, Width, 360);
  }
  // Glass through the composition stand-ins for the forms made next.
  static void ForceGlass() {
    SetIsAeroAvailableSource([](TComponent*) { return true; });
    SetDwmCompositionSource(ComposedYes);
    SetDwmExtendFrameSink(ExtendOk);
  }
  TAdvPage* AddPage(const String& Caption) {
    auto* page = new TAdvPage(Form);
    page->SetCaption(Caption);
    Pager->AddAdvPage(page);
    return page;
  }
};

// The width of the system caption-button corner the glass region leaves
// out, as the system version gives it (96 pixels per inch).
int CornerWidth() {
  int major = 0, minor = 0;
  GetWindowsVersion(major, minor);
  OSVERSIONINFOW v = GetVersionExInfo();
  bool win7 = v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion > 0);
  int base = major == 10 ? 130 : win7 ? 110 : 100;
  return static_cast<int>(Round(base * static_cast<long double>(ScreenLogPixelsX) / 96));
}

int CornerHeight() {
  int c = static_cast<int>(Round(ScreenLogPixelsX * 22.0L / 96));
  return Min<int>(c, ScaledCaptionHeight - 5);
}

TColorTones SomeTones() {
  TColorTones t;
  MetroColorTones(true, 0x30A050, clNone, t);
  t.Background.BrushColor = 0xE0F0D0;
  t.Selected.BrushColor = 0x30A050;
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Glass window region

TEST_F(FormFixture, OnGlassTheRegionLeavesTheSystemCaptionButtonsOut) {
  Make(true);
  ASSERT_TRUE(Pager->IsAeroVista());
  const int w = CornerWidth(), c = CornerHeight();
  for (int width : {640, 480}) {
    SCOPED_TRACE(width);
    Form->SetWidth(width);
    PumpFor(5);
    ASSERT_TRUE(Pager->RegionSet());
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Pager->Handle(), rgn), ERROR);
    const int pw = Pager->Width(), ph = Pager->Height();
    struct {
      int X, Y;
      bool Inside;
    } points[] = {
        {0, 0, true},          {pw - w - 1, 0, true},  {pw - w, 0, false},      {pw - 1, c - 1, false},
        {pw - w, c - 1, false}, {pw - 1, c, true},      {pw - w - 1, c, true},   {0, ph - 1, true},
        {pw - 1, ph - 1, true}, {pw / 2, ph / 2, true}, {pw - w / 2, c / 2, false},
    };
    for (const auto& p : points) {
      SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
      EXPECT_EQ(PtInRegion(rgn, p.X, p.Y) != FALSE, p.Inside);
    }
    DeleteObject(rgn);
  }
}

TEST_F(FormFixture, RescalingOnGlassExtendsTheFormsGlassOverTheNewCaption) {
  Make(true);
  ASSERT_TRUE(Pager->IsAeroVista());
  SetMonitorPixelsPerInchSource([](HWND) { return 144; });
  struct Case {
    const char* Name;
    bool TabsOnGlass, Maximized;
  } cases[] = {
      {"the caption on glass", false, false},
      {"the caption and the tabs on glass", true, false},
      {"maximized", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pager->SetWin7ScenicRibbon(c.TabsOnGlass);
    Pager->TabSettings()->SetGlass(c.TabsOnGlass);
    Form->SetWindowState(c.Maximized ? TWindowState::wsMaximized : TWindowState::wsNormal);
    PumpFor(20);
    TGlassFrame* glass = Form->GlassFrame();
    glass->SetEnabled(false);
    Pager->ChangeScale(144, 96);
    ASSERT_EQ(ScaledCaptionHeight, static_cast<int>(Round(26.0L * GetDPIFactor(144))));
    int top = c.Maximized ? ScaledCaptionHeight + 9 : ScaledCaptionHeight + 2;
    if (c.TabsOnGlass) top += Pager->DefTabHeight();
    EXPECT_TRUE(glass->Enabled());
    EXPECT_EQ(glass->Top(), top);
    EXPECT_EQ(glass->Left(), 1);
    EXPECT_EQ(glass->Right(), 1);
    EXPECT_EQ(glass->Bottom(), 1);
    Pager->ChangeScale(96, 144);
  }
  Form->SetWindowState(TWindowState::wsNormal);
  PumpFor(20);
}

TEST_F(FormFixture, TheRegionGoesInTheFlatModeAndIsNeverSetWithoutGlass) {
  struct Case {
    bool Glass;
    bool Tones;
    bool Region;
  };
  const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Glass) + std::to_string(c.Tones));
    Make(c.Glass);
    if (c.Tones) Pager->SetColorTones(SomeTones());
    PumpFor(5);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(Pager->Handle(), rgn) != ERROR, c.Region);
    EXPECT_EQ(Pager->RegionSet(), c.Region);
    DeleteObject(rgn);
    TearDown();
  }
}

// ---------------------------------------------------------------------------
// Caption layer

TEST_F(FormFixture, TheCaptionLayerCoversTheCaptionAndFollowsTheGlassState) {
  Make(true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Parent(), Pager);
  auto check = [&](bool Visible) {
    TRect cr = Pager->GetCaptionRect();
    EXPECT_EQ(layer->Visible(), Visible);
    if (!Visible) return;
    EXPECT_EQ(layer->BoundsRect(), cr);
    EXPECT_EQ(layer->Text(), Pager->Caption()->Caption());
  };
  check(true);
  // A new caption text and a narrower form move the layer with them.
  Pager->Caption()->SetCaption(L"Document - Vantrel");
  Form->SetWidth(500);
  PumpFor(5);
  check(true);
  // The flat mode hides it, leaving it shows it again.
  Pager->SetColorTones(SomeTones());
  check(false);
  Pager->RevertMetroMode();
  EXPECT_TRUE(Pager->UseCaptionLayer());
  check(true);
  // Leaving glass hides it; glass back shows it.
  Pager->SetAeroVista(false);
  check(false);
  Pager->SetAeroVista(true);
  check(true);
}

// The caption layer freed by the program's code (it can reach the layer):
// the pager forgets it at once and goes on without it, and makes a new one
// when glass comes back (leaving the flat mode brings it back).
TEST_F(FormFixture, ACaptionLayerThatTheProgramFreesIsForgottenAndMadeAgain) {
  Make(true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  TFreedAfter after = WatchFreed([&] {
    layer->Free();
    EXPECT_EQ(Pager->CaptionLayer(), nullptr);
    Pager->Caption()->SetCaption(L"Document - Vantrel");
    Form->SetWidth(500);
    Pager->Invalidate();
    PumpFor(5);
    EXPECT_EQ(Pager->CaptionLayer(), nullptr);
    Pager->SetColorTones(SomeTones());
    Pager->RevertMetroMode();
    PumpFor(5);
  });
  EXPECT_EQ(after.Faults, 0);
  TCaptionLayer* again = Pager->CaptionLayer();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Parent(), Pager);
  EXPECT_TRUE(again->Visible());
  EXPECT_EQ(again->BoundsRect(), Pager->GetCaptionRect());
  EXPECT_EQ(again->Text(), L"Document - Vantrel");
}

TEST_F(FormFixture, WithoutGlassThereIsNoCaptionLayer) {
  Make(false);
  EXPECT_EQ(Pager->CaptionLayer(), nullptr);
}

TEST_F(FormFixture, ThePressesOnTheCaptionLayerReachThePager) {
  Make(true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  std::vector<POINT> menus;
  TAdvToolBarPager::SetSystemMenuTracker([&](HMENU, int X, int Y, HWND) {
    menus.push_back({X, Y});
    return 0u;
  });
  const TPoint at(layer->Width() / 2, layer->Height() / 2);
  layer->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  layer->Perform(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  TAdvToolBarPager::SetSystemMenuTracker(nullptr);
  ASSERT_EQ(menus.size(), 1u);
  TPoint screen = layer->ClientToScreen(at);
  EXPECT_EQ(menus[0].x, screen.x);
  EXPECT_EQ(menus[0].y, screen.y);
  // A double click maximizes the form and a second one restores it (the
  // press in it would start the system's move loop: moving is off).
  Pager->SetCanMove(false);
  for (TWindowState expected : {TWindowState::wsMaximized, TWindowState::wsNormal}) {
    layer->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, layer->Height() - 4));
    PumpFor(5);
    EXPECT_EQ(Form->WindowState(), expected);
  }
}

// A press on the layer begins the system's move loop, which holds the form
// to the pointer until the left button is let go: only a left press does.
TEST_F(FormFixture, OnlyALeftPressOnTheCaptionLayerMovesTheForm) {
  Make(true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  // Below the rows that resize the form.
  TPoint p = layer->ClientToScreen(TPoint(40, layer->Height() - 4));
  ASSERT_TRUE(FocusForInput(Form, Pager));
  EXPECT_TRUE(SysCommandsOfClick(Form, p, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP).empty());
  EXPECT_EQ(SysCommandsOfClick(Form, p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP), std::vector<WPARAM>{SC_MOVE + 1});
}

TEST_F(FormFixture, ARealDoubleClickOnTheCaptionLayerAsksTheSystemToMaximizeOrRestore) {
  Make(true);
  AddPage(L"Home");
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  // A press would start the system's move loop.
  Pager->SetCanMove(false);
  std::vector<WPARAM> commands;
  auto saved = Form->WindowProc;
  Form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_SYSCOMMAND) commands.push_back(m.WParam & 0xFFF0);
    // A press on a maximized form's caption layer drags the form: the
    // system's loop is left out here.
    if (m.Msg == WM_NCLBUTTONDOWN && m.WParam == HTCAPTION) return;
    saved(m);
  };
  auto doubleClick = [&] {
    TPoint p = layer->ClientToScreen(TPoint(40, layer->Height() - 4));
    return PlayInput({{p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}, {p, MOUSEEVENTF_LEFTDOWN},
                      {p, MOUSEEVENTF_LEFTUP}});
  };
  // A form that cannot be maximized stays as it is.
  Form->SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize});
  PumpFor(10);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(doubleClick());
  PumpFor(20);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
  EXPECT_TRUE(commands.empty());
  Form->SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize});
  PumpFor(10);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  ASSERT_TRUE(doubleClick());
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
  EXPECT_EQ(commands, std::vector<WPARAM>{SC_MAXIMIZE});
  EXPECT_EQ(Form->WindowState(), TWindowState::wsMaximized);
  commands.clear();
  ASSERT_TRUE(doubleClick());
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(Form->Handle()); }));
  EXPECT_EQ(commands, std::vector<WPARAM>{SC_RESTORE});
  EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
  Form->WindowProc = saved;
}

TEST_F(FormFixture, OnTheCaptionLayerATabGroupStripIsNoCaptionForTheSystemMenu) {
  Make(true);
  for (const wchar_t* c : {L"Home", L"Insert", L"Layout"}) AddPage(c);
  Pager->SetActivePageIndex(0);
  TTabGroupItem* group = Pager->TabGroups()->Add();
  group->SetTabIndexStart(1);
  group->SetTabIndexEnd(2);
  group->SetCaption(L"Tools");
  PumpFor(10);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  bool visible = false, complete = false;
  TRect strip = Pager->GetTabGroupRect(0, visible, complete);
  ASSERT_TRUE(visible);
  const TPoint onStrip((strip.left + strip.right) / 2, Pager->GetCaptionRect().bottom - 4);
  ASSERT_EQ(Pager->TabGroupAtPos(onStrip.x, onStrip.y), 0);
  const TPoint plain(Pager->GetCaptionRect().left + 30, onStrip.y);
  ASSERT_LT(Pager->TabGroupAtPos(plain.x, plain.y), 0);
  std::vector<POINT> menus;
  TAdvToolBarPager::SetSystemMenuTracker([&](HMENU, int X, int Y, HWND) {
    menus.push_back({X, Y});
    return 0u;
  });
  auto rightClick = [&](TPoint At) {
    TPoint p = Pager->ClientToScreen(At);
    return PlayInput({{p, MOUSEEVENTF_RIGHTDOWN}, {p, MOUSEEVENTF_RIGHTUP}});
  };
  int groupClicks = 0;
  Pager->OnTabGroupClick = [&](TObject*, int Group) { groupClicks += Group == 0; };
  ASSERT_TRUE(FocusForInput(Form, Pager));
  // A right click on the strip opens no menu; its release selects the
  // group's first page.
  ASSERT_TRUE(rightClick(onStrip));
  PumpFor(10);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(groupClicks, 1);
  ASSERT_TRUE(rightClick(plain));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].x, Pager->ClientToScreen(plain).x);
  EXPECT_EQ(groupClicks, 1);
  // A left click on the strip selects the group's first page too and
  // leaves the form where it is.
  Pager->SetActivePageIndex(0);
  groupClicks = 0;
  const int left = Form->Left(), top = Form->Top();
  TPoint p = Pager->ClientToScreen(onStrip);
  ASSERT_TRUE(PlayInput({{p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}}));
  PumpFor(10);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(groupClicks, 1);
  EXPECT_EQ(Form->Left(), left);
  EXPECT_EQ(Form->Top(), top);
  TAdvToolBarPager::SetSystemMenuTracker(nullptr);
}

// ---------------------------------------------------------------------------
// Hit test and erasing

TEST_F(FormFixture, TheOuterEdgesOfThePagerBelongToTheFormsFrame) {
  for (bool glass : {true, false}) {
    SCOPED_TRACE(glass);
    Make(glass);
    AddPage(L"Home");
    const int w = Pager->Width();
    struct {
      int X, Y;
      bool Transparent;
    } cases[] = {{40, 0, true}, {40, 2, true}, {40, 3, false}, {0, 60, true},     {2, 60, true},
                 {3, 60, false}, {w - 6, 60, false}, {w - 5, 60, true}, {w - 1, 60, true}, {w / 2, 60, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
      TPoint p = Pager->ClientToScreen(TPoint(c.X, c.Y));
      LRESULT hit = Pager->Perform(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      EXPECT_EQ(hit == HTTRANSPARENT, c.Transparent);
    }
    // A designer gets every point.
    Pager->SetDesigning(true, false);
    TPoint p = Pager->ClientToScreen(TPoint(40, 0));
    EXPECT_NE(Pager->Perform(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT);
    Pager->SetDesigning(false, false);
    TearDown();
  }
}

TEST_F(FormFixture, OnGlassErasingLeavesTheBackgroundAlone) {
  for (bool glass : {true, false}) {
    SCOPED_TRACE(glass);
    Make(glass);
    Pager->SetColor(0x2080C0);
    TBitmap bitmap(20, 20);
    bitmap.Canvas()->Brush()->SetColor(0x00FF00);
    bitmap.Canvas()->FillRect(TRect(0, 0, 20, 20));
    // As the double-buffered paint erases into its bitmap.
    HDC dc = bitmap.Canvas()->Handle();
    LRESULT handled = Pager->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    EXPECT_NE(handled, 0);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), glass ? TColor(0x00FF00) : TColor(0x2080C0));
    TearDown();
  }
}

// ---------------------------------------------------------------------------
// Tab hints

TEST_F(PagerFixture, ATabShowsItsHintOrItsCutCaption) {
  AddPage(L"Home");
  AddPage(L"A very long caption of the insert page");
  Pager->SetActivePageIndex(0);
  PumpFor(5);
  auto hover = [&](int Tab) {
    TRect r = Pager->GetTabRect(Tab);
    Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  auto ask = [&]() {
    THintInfo info;
    info.HintStr = L"before";
    Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    return info.HintStr;
  };
  struct Case {
    const char* Name;
    bool ShowTabHint;
    int Tab;  // -1: the pointer off the tabs
    const wchar_t* TabHint;
    int ClientWidth;  // 0: the measured layout
    String Expected;
  };
  const Case cases[] = {
      {"hints off", false, 0, L"", 0, L""},
      {"no tab", true, -1, L"", 0, L"before"},
      {"tab hint", true, 1, L"Insert things", 0, L"Insert things"},
      {"whole caption", true, 0, L"", 0, L"before"},
      {"cut caption", true, 1, L"", 12, L"A very long caption of the insert page"},
      {"cut with hint", true, 1, L"Insert things", 12, L"Insert things"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pager->SetShowTabHint(c.ShowTabHint);
    for (int i = 0; i < 2; ++i) Pager->AdvPages(i)->SetTabHint(c.Tab == i ? c.TabHint : L"");
    Pager->ResetTabLayout();
    if (c.ClientWidth) SetTabClientWidths(c.ClientWidth);
    if (c.Tab >= 0) {
      hover(c.Tab);
    } else {
      TRect area = Pager->GetTabsArea();
      Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(Pager->Width() - 20, (area.top + area.bottom) / 2));
    }
    EXPECT_EQ(ask(), c.Expected);
  }
  // The hovered tab hidden or its page taken away: the request stays.
  Pager->ResetTabLayout();
  SetTabClientWidths(12);
  hover(1);
  TAdvPage* insert = Pager->AdvPages(1);
  insert->SetTabVisible(false);
  EXPECT_EQ(ask(), L"before");
  insert->SetTabVisible(true);
  Pager->RemoveAdvPage(insert);
  EXPECT_EQ(ask(), L"before");
}

// ---------------------------------------------------------------------------
// Pages a designer starts with

TEST(PagerDesigner, ANewPagerInADesignerGetsThreePagesNamedAfterIt) {
  struct Case {
    const char* Name;
    bool Reading;
    const wchar_t* PagerName;
    bool HasPage;
    int Pages;
  };
  const Case cases[] = {
      {"dropped", false, L"Ribbon", false, 3},
      {"read from a stream", true, L"Ribbon", false, 0},
      {"no name yet", false, L"", false, 0},
      {"has a page", false, L"Ribbon", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetRibbonGlobals();
    auto* form = new TForm(nullptr);
    form->SetDesigning(true);
    form->SetBounds(40, 40, 600, 300);
    if (c.Reading) form->BeginLoading();
    auto* pager = new TAdvToolBarPager(form);
    if (!std::wstring(c.PagerName).empty()) pager->SetName(c.PagerName);
    pager->SetParent(form);
    if (c.HasPage) {
      auto* page = new TAdvPage(form);
      page->SetName(L"Own");
      pager->AddAdvPage(page);
    }
    if (c.Reading) form->EndLoading();
    pager->HandleNeeded();
    ASSERT_EQ(pager->AdvPageCount(), c.Pages);
    if (c.Pages == 3) {
      for (int i = 0; i < 3; ++i) {
        TAdvPage* page = pager->AdvPages(i);
        String name = String(c.PagerName) + std::to_wstring(i + 1);
        EXPECT_EQ(page->Name(), name);
        EXPECT_EQ(page->Caption(), name);
        EXPECT_EQ(page->Owner(), form);
        EXPECT_EQ(page->Parent(), pager);
      }
      EXPECT_EQ(pager->ActivePageIndex(), 0);
      // A window made again adds none.
      pager->RecreateWnd();
      pager->HandleNeeded();
      EXPECT_EQ(pager->AdvPageCount(), 3);
    }
    form->Free();
    PumpFor(5);
  }
  ResetRibbonGlobals();
}

TEST(PagerDesigner, ATakenPageNameIsNotUsedTwice) {
  ResetRibbonGlobals();
  auto* form = new TForm(nullptr);
  form->SetDesigning(true);
  auto* other = new TComponent(form);
  other->SetName(L"Ribbon2");
  auto* pager = new TAdvToolBarPager(form);
  pager->SetName(L"Ribbon");
  pager->SetParent(form);
  pager->HandleNeeded();
  ASSERT_EQ(pager->AdvPageCount(), 3);
  EXPECT_EQ(pager->AdvPages(0)->Name(), L"Ribbon1");
  EXPECT_NE(pager->AdvPages(1)->Name(), L"Ribbon2");
  EXPECT_EQ(form->FindComponent(L"Ribbon2"), other);
  EXPECT_EQ(pager->AdvPages(2)->Name(), L"Ribbon3");
  form->Free();
  PumpFor(5);
  ResetRibbonGlobals();
}

// ---------------------------------------------------------------------------
// Scenic look and the application button

TEST_F(PagerFixture, TheScenicFlagReachesTheChildrenThatFollowIt) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  auto* plain = new TAdvShapeButton(Form);
  plain->SetParent(Pager);
  Pager->SetWin7ScenicRibbon(true);
  Pager->SetWin7ScenicRibbon(false);
  auto* styler = new TAdvToolBarOfficeStyler(Form);
  styler->SetName(L"Styler");
  styler->SetStyle(TToolBarStyle::bsOffice2010Blue);
  Pager->SetToolBarStyler(styler);
  child->Calls.clear();
  Pager->SetWin7ScenicRibbon(true);
  const std::vector<std::pair<bool, int>> expected = {
      {true, static_cast<int>(styler->NewKelStyle())},
  };
  EXPECT_EQ(child->Calls, expected);
  EXPECT_TRUE(Pager->Win7ScenicRibbon());
}

TEST_F(PagerFixture, TheScenicFlagWithoutAStylerTellsMinusOne) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  for (bool scenic : {true, false}) Pager->SetWin7ScenicRibbon(scenic);
  const std::vector<std::pair<bool, int>> expected = {{true, -1}, {false, -1}};
  EXPECT_EQ(child->Calls, expected);
}

TEST_F(FormFixture, OnGlassTheApplicationButtonTakesTheTabBackground) {
  for (bool glass : {true, false}) {
    SCOPED_TRACE(glass);
    Make(glass);
    auto* button = new TAdvShapeButton(Form);
    button->SetParent(Pager);
    button->SetColor(0x123456);
    TColor tabBack = Pager->CurrentToolBarStyler()->TabAppearance()->BackGround()->Color();
    ASSERT_NE(tabBack, TColor(0x123456));
    Pager->ApplyStylerChange(StylerChange::Style);
    EXPECT_EQ(button->Color(), glass ? tabBack : TColor(0x123456));
    TearDown();
  }
}

// ---------------------------------------------------------------------------
// The form's message chain

TEST_F(PagerFixture, TheFormsMovesAndResizesAreToldToTheChildrenFollowingTheRibbon) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  // A move: the position is about to change.
  Form->SetBounds(Form->Left() + 10, Form->Top(), Form->Width(), Form->Height());
  EXPECT_EQ(child->Placed, 1);
  // A resize: about to change, and changed.
  Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + 20, Form->Height());
  EXPECT_EQ(child->Placed, 3);
  // The user drags the form's bottom-right corner.
  ASSERT_TRUE(FocusForInput(Form, Pager));
  const int width = Form->Width();
  RECT window;
  GetWindowRect(Form->Handle(), &window);
  TPoint corner(window.right - 2, window.bottom - 2);
  ASSERT_EQ(SendMessageW(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
  ASSERT_TRUE(PlayInput(DragInput(corner, {TPoint(corner.x + 10, corner.y + 5), TPoint(corner.x + 30, corner.y + 5)})));
  EXPECT_TRUE(PumpUntil([&] { return Form->Width() == width + 30; })) << Form->Width();
  EXPECT_GT(child->Placed, 3);
}

TEST_F(PagerFixture, APagerMadeOrMovedAtRunTimeStandsInItsFormsMessageChain) {
  auto* other = new TForm(nullptr);
  other->SetBounds(300, 120, 520, 300);
  other->Show();
  PumpFor(10);
  // A pager made on a shown form, never loaded.
  auto* fresh = new TAdvToolBarPager(other);
  fresh->SetParent(other);
  auto* freshChild = new TRibbonFollower(other);
  freshChild->SetParent(fresh);
  freshChild->SetVisible(false);
  PumpFor(10);
  ASSERT_TRUE(fresh->HandleAllocated());
  other->SetWidth(other->Width() + 10);
  EXPECT_GT(freshChild->Placed, 0);
  // The loaded pager moved to that form leaves its first form's chain and
  // joins the other's.
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  Pager->SetAlign(TAlign::alNone);
  Pager->SetParent(other);
  PumpFor(10);
  ASSERT_TRUE(Pager->HandleAllocated());
  int placed = child->Placed;
  Form->SetWidth(Form->Width() + 10);
  EXPECT_EQ(child->Placed, placed);
  other->SetWidth(other->Width() + 10);
  EXPECT_GT(child->Placed, placed);
  // The key tips end with the form's resize, once.
  Pager->ShowShortCutHint();
  ASSERT_TRUE(Pager->TabShortCutHintShowing());
  Form->SetWidth(Form->Width() - 10);
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  other->SetWidth(other->Width() - 10);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  Pager->SetParent(Form);
  other->Free();
  PumpFor(5);
}

TEST_F(FormFixture, AFormWindowMadeAnewInItsOwnMessageKeepsThePagerInItsChainOnce) {
  Make(true);
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  child->SetVisible(false);
  int placed = child->Placed;
  Form->SetWidth(Form->Width() + 10);
  const int perResize = child->Placed - placed;
  ASSERT_GT(perResize, 0);
  // Composition goes off: the form makes its window anew while it handles
  // the message, and the pager's window with it.
  HWND before = Form->Handle();
  SetIsAeroAvailableSource([](TComponent*) { return false; });
  Form->Perform(WM_DWMCOMPOSITIONCHANGED, 0, 0);
  PumpFor(10);
  ASSERT_NE(Form->Handle(), before);
  ASSERT_TRUE(Pager->HandleAllocated());
  placed = child->Placed;
  Form->SetWidth(Form->Width() + 10);
  EXPECT_EQ(child->Placed - placed, perResize);
}

TEST_F(FormFixture, OnGlassAnApplicationButtonTakesTheTabBackgroundAsItArrives) {
  for (bool glass : {true, false}) {
    SCOPED_TRACE(glass);
    Make(glass);
    auto* button = new TAdvShapeButton(Form);
    button->SetColor(0x123456);
    TColor tabBack = Pager->CurrentToolBarStyler()->TabAppearance()->BackGround()->Color();
    ASSERT_NE(tabBack, TColor(0x123456));
    button->SetParent(Pager);
    EXPECT_EQ(button->Color(), glass ? tabBack : TColor(0x123456));
    TearDown();
  }
}

namespace {
// A ribbon form of the application's own class.
class TMyRibbonForm : public TAdvToolBarForm {
  VANTREL_CLASS(TMyRibbonForm)
 public:
  using TAdvToolBarForm::TAdvToolBarForm;
};
}  // namespace

TEST_F(FormFixture, APagerOnARibbonFormOfASubclassKeepsItsGlassAndItsCaptionRoom) {
  ForceGlass();
  Form = new TMyRibbonForm(nullptr);
  Pager = BuildPagerOn(Form, 60, 60, 640, 360);
  EXPECT_TRUE(Pager->IsAeroVista());
  ASSERT_NE(Pager->CaptionLayer(), nullptr);
  EXPECT_TRUE(Pager->CaptionLayer()->Visible());
  // The quick access toolbar's height in the caption is the ribbon form's.
  EXPECT_EQ(Pager->GetQATHeight(), Pager->Caption()->Height() - 2);
}

TEST_F(FormFixture, OnARibbonFormOfASubclassTheQuickAccessToolBarAndThePagesKnowTheFormToo) {
  ForceGlass();
  Form = new TMyRibbonForm(nullptr);
  Pager = BuildPagerOn(Form, 60, 60, 640, 360);
  ASSERT_TRUE(Pager->IsAeroVista());
  // The quick access toolbar moved to another pager of the form stays on
  // glass; moved to a pager on a plain form it leaves it.
  auto* qat = new TAdvQuickAccessToolBar(Form);
  qat->SetHeight(24);
  qat->SetParent(Pager);
  ASSERT_TRUE(qat->IsAeroVista());
  auto* second = new TAdvToolBarPager(Form);
  second->SetParent(Form);
  ASSERT_TRUE(second->IsAeroVista());
  qat->SetParent(second);
  EXPECT_TRUE(qat->IsAeroVista());
  auto* plain = new TForm(nullptr);
  auto* plainPager = new TAdvToolBarPager(plain);
  plainPager->SetParent(plain);
  qat->SetParent(plainPager);
  EXPECT_FALSE(qat->IsAeroVista());
  qat->SetParent(nullptr);
  plain->Free();
  // A grouped page's new caption nudges the form's width (and gives it
  // back), so that the glass frame is laid out again; a page outside the
  // tab groups leaves the form alone.
  for (const wchar_t* c : {L"Home", L"Insert", L"Layout"}) AddPage(c);
  TTabGroupItem* group = Pager->TabGroups()->Add();
  group->SetTabIndexStart(1);
  group->SetTabIndexEnd(2);
  PumpFor(5);
  int sizes = 0;
  auto saved = Form->WindowProc;
  Form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_SIZE) ++sizes;
    saved(m);
  };
  const int width = Form->Width();
  Pager->AdvPages(0)->SetCaption(L"Start");
  EXPECT_EQ(sizes, 0);
  Pager->AdvPages(2)->SetCaption(L"Page Layout");
  EXPECT_EQ(sizes, 2);
  EXPECT_EQ(Form->Width(), width);
  Form->WindowProc = saved;
}

TEST_F(PagerFixture, OfficeTonesTurnTheScenicLookOnForTheChildrenToo) {
  auto* child = new TRibbonFollower(Form);
  child->SetParent(Pager);
  auto* styler = new TAdvToolBarOfficeStyler(Form);
  styler->SetName(L"Styler");
  Pager->SetToolBarStyler(styler);
  Pager->SetWin7ScenicRibbon(false);
  child->Calls.clear();
  TAppColor app;
  TOfficeTones o{SomeTones(), SomeTones(), SomeTones(), &app};
  Pager->SetOfficeTones(o, TGroupStyle::gsWindows8);
  EXPECT_TRUE(Pager->Win7ScenicRibbon());
  EXPECT_TRUE(Pager->Itones());
  ASSERT_FALSE(child->Calls.empty());
  EXPECT_EQ(child->Calls.back(), std::make_pair(true, static_cast<int>(styler->NewKelStyle())));
}

// ---------------------------------------------------------------------------
// Tones handed on

TEST_F(FormFixture, ColourTonesReachTheRibbonFormAndLeaveItAgain) {
  Make(false);
  const TColorTones t = SomeTones();
  Pager->SetColorTones(t);
  EXPECT_TRUE(Pager->Metro());
  EXPECT_TRUE(Form->Itones());
  EXPECT_FALSE(Form->Office2013());
  EXPECT_EQ(Form->ToneBorderWidth(), 2);
  EXPECT_EQ(Form->BorderClr(), t.Selected.BrushColor);
  // The flat pager paints its caption bar in the background tone.
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(Pager));
  TRect cr = Pager->GetCaptionRect();
  EXPECT_EQ(PixelAt(bmp.get(), cr.left + 4, cr.bottom - 3), t.Background.BrushColor);
  Pager->RevertMetroMode();
  EXPECT_FALSE(Pager->Metro());
  EXPECT_FALSE(Form->Itones());
}

TEST_F(FormFixture, OfficeTonesGiveTheFormItsBorderOnlyForOfficeGroupStyles) {
  struct Case {
    TGroupStyle Style;
    bool FormToned;
  };
  const Case cases[] = {{TGroupStyle::gsOffice2013, true},
                        {TGroupStyle::gsOffice2016, true},
                        {TGroupStyle::gsWindows8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Make(false);
    Form->SetThickBorder(true);
    TAppColor app;
    app.SetAppButtonColor(0x2050E0);
    TOfficeTones o{};
    ClearColorTones(o.Buttons), ClearColorTones(o.Tab), ClearColorTones(o.Pager);
    o.Buttons = SomeTones();
    o.Pager.Background.BrushColor = 0x506070;
    o.App = &app;
    Pager->SetOfficeTones(o, c.Style);
    EXPECT_EQ(Form->Itones(), c.FormToned);
    EXPECT_EQ(Form->Office2013(), c.FormToned);
    EXPECT_EQ(Form->ThickBorder(), !c.FormToned);
    if (c.FormToned) {
      EXPECT_EQ(Form->BorderClr(), TColor(0x2050E0));
      EXPECT_EQ(Form->ToneBorderWidth(), 2);
    }
    // The caption bar in the pager tone.
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Pager));
    TRect cr = Pager->GetCaptionRect();
    EXPECT_EQ(PixelAt(bmp.get(), cr.left + 4, cr.bottom - 3), TColor(0x506070));
    TearDown();
  }
}

TEST_F(FormFixture, TonesWaitWhileTheFormHoldsThemBack) {
  Form = new TAdvToolBarForm(nullptr);
  Form->BeginLoading();
  Form->SetBounds(60, 60, 640, 360);
  Pager = new TAdvToolBarPager(Form);
  Pager->SetName(L"Pager");
  Pager->SetParent(Form);
  Form->SetColorTones(SomeTones());
  ASSERT_TRUE(Form->TonesDeferred());
  Form->EndLoading();
  // Between loading and the form's own message, the pager takes none.
  Pager->SetColorTones(SomeTones());
  EXPECT_FALSE(Pager->Itones());
  // The form's message applies them to both.
  Form->Show();
  PumpUntil([&] { return Pager->Itones(); });
  EXPECT_TRUE(Pager->Itones());
  EXPECT_TRUE(Form->Itones());
}

TEST_F(PagerFixture, TheQuickAccessToolBarTakesTheTonesColour) {
  auto* qat = new TAdvQuickAccessToolBar(Form);
  qat->SetParent(Pager);
  PumpFor(5);
  const TColorTones t = SomeTones();
  Pager->SetColorTones(t);
  EXPECT_EQ(qat->Color(), t.Background.BrushColor);
  TAppColor app;
  TOfficeTones o{t, t, t, &app};
  o.Pager.Background.BrushColor = 0x405060;
  Pager->SetOfficeTones(o, TGroupStyle::gsWindows8);
  EXPECT_EQ(qat->Color(), TColor(0x405060));
}

TEST_F(PagerFixture, TheOwnButtonsTakeTheTonesGlowAppearance) {
  auto* button = new TAdvGlowButton(Form);
  button->SetParent(Pager);
  button->SetRounded(true);
  button->Appearance()->SetColor(0x010203);
  Pager->ApplyGlowAppearance(button);  // no tone set yet: nothing
  EXPECT_TRUE(button->Rounded());
  EXPECT_EQ(button->Appearance()->Color(), TColor(0x010203));
  const TColorTones t = SomeTones();
  Pager->SetColorTones(t);
  Pager->ApplyGlowAppearance(button);
  EXPECT_FALSE(button->Rounded());
  EXPECT_EQ(button->Appearance()->Color(), t.Background.BrushColor);
  EXPECT_EQ(button->Appearance()->ColorHot(), t.Hover.BrushColor);
  EXPECT_EQ(button->Font()->Name(), GetSystemFontName());
}
