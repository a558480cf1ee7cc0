// The pager's caption text and tab-group strips on glass, drawn through the
// composited window theme (the caption layer painting again as a tab hides
// or shows), and its tabs on glass (separators, highlights,
// the caption's glow, the composing over the glass). Wine has neither
// composition nor that theme: glass is forced through the composition
// stand-ins and the theme through the theme data and theme text stand-ins.
#include <cstdlib>
#include <set>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "base/StdCtrls.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/ribbon/CaptionLayer.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

HTHEME const kTheme = reinterpret_cast<HTHEME>(0x5A5A);

struct ThemeText {
  String Text;
  DWORD Flags;
  TRect Rect;
  COLORREF Color;
  int GlowSize, Part, State;
  DWORD Options;
};
std::vector<ThemeText> gTexts;
std::vector<String> gOpened;

HTHEME OpenComposited(HWND, LPCWSTR Classes) {
  gOpened.emplace_back(Classes);
  return String(Classes) == L"CompositedWindow::Window" ? kTheme : nullptr;
}
HTHEME OpenNothing(HWND, LPCWSTR Classes) {
  gOpened.emplace_back(Classes);
  return nullptr;
}
HRESULT RecordText(HTHEME Theme, HDC, int Part, int State, LPCWSTR Text, int Length, DWORD Flags, LPRECT R,
                   const DTTOPTS* O) {
  if (Theme != kTheme) return E_FAIL;
  gTexts.push_back({String(Text, Length), Flags, TRect(R->left, R->top, R->right, R->bottom), O->crText,
                    O->iGlowSize, Part, State, O->dwFlags});
  return S_OK;
}

HRESULT ComposedYes(BOOL& Enabled) {
  Enabled = TRUE;
  return S_OK;
}
HRESULT ExtendOk(HWND, const MARGINS&) { return S_OK; }

const TColor kMirrorTo = 0x0000FF;  // red
const TColor kColor = 0x00FF00;     // green
const TColor kBorder = 0xFF0000;    // blue

int Red(TColor C) { return C & 0xFF; }
int Green(TColor C) { return (C >> 8) & 0xFF; }
int Blue(TColor C) { return (C >> 16) & 0xFF; }

struct GlassCaptionFixture : RibbonFormFixture {
  void SetUp() override {
    RibbonFormFixture::SetUp();
    gTexts.clear();
    gOpened.clear();
    SetThemeTextSink(RecordText);
    SetThemeDataSource(OpenComposited);
  }
  void TearDown() override {
    RibbonFormFixture::TearDown();
    SetDwmCompositionSource(nullptr);
    SetDwmExtendFrameSink(nullptr);
    SetThemeDataSource(nullptr);
    SetThemeTextSink(nullptr);
  }
  // A ribbon form on glass with three pages, the middle two in a tab group
  // of its own colours; TabGlass turns the tabs' glass (and the scenic
  // look) on.
  void Make(bool TabGlass, bool Scenic) {
    SetIsAeroAvailableSource([](TComponent*) { return true; });
    SetDwmCompositionSource(ComposedYes);
    SetDwmExtendFrameSink(ExtendOk);
    RibbonFormFixture::Make(60, 60, 640, 360);
    for (const wchar_t* caption : {L"Home", L"Insert", L"Layout"}) {
      auto* page = new TAdvPage(Form);
      page->SetCaption(caption);
      Pager->AddAdvPage(page);
    }
    Group = Pager->TabGroups()->Add();
    Group->SetTabIndexStart(1);
    Group->SetTabIndexEnd(2);
    Group->SetCaption(L"Table Tools");
    Group->SetCaptionAlignment(TAlignment::taCenter);
    Group->SetDefaultAppearance(false);
    Group->GroupAppearance()->SetColorMirrorTo(kMirrorTo);
    Group->GroupAppearance()->SetColor(kColor);
    Group->GroupAppearance()->SetBorderColor(kBorder);
    Pager->Caption()->SetCaption(L"Report - Vantrel");
    Pager->TabSettings()->SetGlass(TabGlass);
    Pager->SetWin7ScenicRibbon(Scenic);
    PumpFor(5);
  }
  TRect GroupRect() {
    bool visible = false, complete = false;
    TRect r = Pager->GetTabGroupRect(0, visible, complete);
    EXPECT_TRUE(visible);
    return r;
  }
  TTabGroupItem* Group = nullptr;
};

DWORD const kTextFlags = DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS;

}  // namespace

// ---------------------------------------------------------------------------
// Strips

TEST_F(GlassCaptionFixture, TheTabGroupStripOnTheCaptionLayerFollowsTheGlassAndScenicLook) {
  struct Case {
    const char* Name;
    bool TabGlass, Scenic;
  } cases[] = {{"glass", true, true}, {"scenic", false, true}, {"plain", false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Make(k.TabGlass, k.Scenic);
    ASSERT_EQ(Pager->IsGlassActive(false), k.TabGlass);
    TCaptionLayer* layer = Pager->CaptionLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->Visible());
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(layer));
    const TRect g = GroupRect();
    const int tabsTop = Pager->GetTabsArea().top;
    ASSERT_GT(tabsTop, 12);
    const int midX = (g.left + g.right) / 2 - layer->Left();
    TColor top = PixelAt(bmp.get(), midX, 2), low = PixelAt(bmp.get(), midX, tabsTop - 2),
           high = PixelAt(bmp.get(), midX, 8);
    if (k.TabGlass) {
      // An opaque bar along the top, the strip fading in below it, the
      // edges in lines of their own.
      EXPECT_EQ(top, kMirrorTo);
      EXPECT_GE(Red(high), 70);
      EXPECT_LE(Red(low), 205);
      EXPECT_GT(Red(low), Red(high));
      EXPECT_LE(Green(low), 2);
      EXPECT_LE(Blue(low), 2);
      const int y = (8 + tabsTop) / 2;
      TColor outer = BlendColor(kMirrorTo, clWhite, 20);
      TColor edge = PixelAt(bmp.get(), g.left - layer->Left(), y);
      EXPECT_NEAR(Red(edge), Red(outer), 3);
      EXPECT_NEAR(Green(edge), Green(outer), 3);
      EXPECT_NEAR(Blue(edge), Blue(outer), 3);
      EXPECT_EQ(PixelAt(bmp.get(), g.left + 1 - layer->Left(), y), kBorder);
    } else if (k.Scenic) {
      // The group's colour in a frame of its border colour, raised by 3.
      TColor inside = PixelAt(bmp.get(), midX, tabsTop - 5), below = PixelAt(bmp.get(), midX, tabsTop - 1);
      EXPECT_LE(Red(inside), 2);
      EXPECT_GE(Green(inside), 140);
      EXPECT_LE(Green(inside), 205);
      EXPECT_LE(Green(below), 2);
      EXPECT_EQ(PixelAt(bmp.get(), midX, 0) & 0xFFFFFF, 0);
    } else {
      // A fade in the mirror colour, stronger toward the tabs.
      EXPECT_EQ(Green(low), 0);
      EXPECT_GT(Red(low), Red(high));
      EXPECT_LE(Red(low), 135);
      EXPECT_EQ(Red(top), 0);
    }
    // With glass on the caption a faint white shade fades down the caption
    // rectangle, short of its right end.
    const TRect cr = layer->ClientRect();
    TColor shade = PixelAt(bmp.get(), 10, cr.bottom - 24), end = PixelAt(bmp.get(), cr.right - 20, cr.bottom - 24);
    EXPECT_EQ(Pager->IsGlassActive(true), k.TabGlass);
    if (k.TabGlass) {
      EXPECT_GE(Red(shade), 8);
      EXPECT_LE(Red(shade), 16);
      EXPECT_EQ(Green(shade), Red(shade));
      EXPECT_EQ(Blue(shade), Red(shade));
    } else {
      EXPECT_EQ(shade & 0xFFFFFF, 0);
    }
    EXPECT_EQ(end & 0xFFFFFF, 0);
    // Left of the group nothing of its colours.
    const int before = g.left - layer->Left() - 6;
    EXPECT_LT(Red(PixelAt(bmp.get(), before, tabsTop - 2)), 20);
    RibbonFormFixture::TearDown();
    SetUp();
  }
}

// The layer is a window of its own over the pager: hiding or showing a tab
// moves the strips it shows, so it paints again.
TEST_F(GlassCaptionFixture, HidingOrShowingATabPaintsTheCaptionLayerAgain) {
  Make(true, true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->Visible());
  // Whether the screen shows the strip's opaque top bar at that column of
  // the pager.
  auto barShown = [&](int X) { return WindowPixel(layer->Handle(), X - layer->Left(), 2) == kMirrorTo; };
  PumpFor(20);
  const TRect shown = GroupRect();
  ASSERT_TRUE(barShown(shown.right - 4));
  Pager->AdvPages(0)->SetTabVisible(false);
  PumpFor(20);
  const TRect moved = GroupRect();
  ASSERT_LT(moved.right, shown.right - 8);
  EXPECT_TRUE(barShown(moved.right - 4));
  EXPECT_FALSE(barShown(shown.right - 4));
  Pager->AdvPages(0)->SetTabVisible(true);
  PumpFor(20);
  EXPECT_EQ(GroupRect(), shown);
  EXPECT_TRUE(barShown(shown.right - 4));
}

TEST_F(GlassCaptionFixture, WithoutTheCompositedThemeNothingIsDrawn) {
  SetThemeDataSource(OpenNothing);
  Make(true, true);
  TCaptionLayer* layer = Pager->CaptionLayer();
  ASSERT_NE(layer, nullptr);
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(layer));
  ASSERT_FALSE(gOpened.empty());
  EXPECT_EQ(gOpened.back(), L"CompositedWindow::Window");
  EXPECT_TRUE(gTexts.empty());
  const TRect g = GroupRect();
  EXPECT_NE(PixelAt(bmp.get(), (g.left + g.right) / 2 - layer->Left(), 2), kMirrorTo);
}

// ---------------------------------------------------------------------------
// Texts through the theme

TEST_F(GlassCaptionFixture, TheThemeReceivesTheGroupCaptionAndThePagerCaption) {
  struct Case {
    const char* Name;
    bool TabGlass, Scenic, Layer;
    TAlignment Alignment;
    DWORD AlignFlag;
  } cases[] = {
      {"plain, centred", false, false, true, TAlignment::taCenter, DT_CENTER},
      {"scenic, right", false, true, true, TAlignment::taRightJustify, DT_RIGHT},
      {"left, without the layer", false, false, false, TAlignment::taLeftJustify, 0},
      {"glass", true, true, true, TAlignment::taCenter, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Make(k.TabGlass, k.Scenic);
    Group->SetCaptionAlignment(k.Alignment);
    TWinControl* painted = Pager->CaptionLayer();
    ASSERT_NE(painted, nullptr);
    if (!k.Layer) {
      // The flat look leaves the layer out; with glass back on the pager
      // hands the texts over itself.
      TColorTones t;
      MetroColorTones(true, 0x30A050, clNone, t);
      Pager->SetColorTones(t);
      Pager->SetAeroVista(true);
      ASSERT_FALSE(Pager->UseCaptionLayer());
      ASSERT_FALSE(Pager->CaptionLayer()->Visible());
      painted = Pager;
    }
    const int offset = k.Layer ? Pager->CaptionLayer()->Left() : 0;
    gTexts.clear();
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(painted));
    std::vector<ThemeText> texts = gTexts;
    for (const ThemeText& t : texts) {
      EXPECT_EQ(t.Part, 1);
      EXPECT_EQ(t.State, 1);
      EXPECT_EQ(t.GlowSize, 12);
      EXPECT_EQ(t.Options, DWORD(DTT_TEXTCOLOR | DTT_GLOWSIZE | DTT_COMPOSITED));
      EXPECT_EQ(t.Color, COLORREF(ColorToRGB(clWindowText)));
    }
    // The group caption goes through the theme only off glass (on glass it
    // is drawn with its own glow); every paint hands over the same texts.
    const TRect g = GroupRect();
    const size_t n = k.TabGlass ? 1 : 2;
    ASSERT_FALSE(texts.empty());
    ASSERT_EQ(texts.size() % n, 0u);
    texts.erase(texts.begin(), texts.end() - n);
    if (!k.TabGlass) {
      EXPECT_EQ(texts[0].Text, L"Table Tools");
      EXPECT_EQ(texts[0].Flags, kTextFlags | k.AlignFlag);
      EXPECT_EQ(texts[0].Rect, TRect(g.left - offset + 6, 6, g.right - offset, Pager->GetTabsArea().top));
    }
    const ThemeText& c = texts.back();
    EXPECT_EQ(c.Text, L"Report - Vantrel");
    EXPECT_EQ(c.Flags, kTextFlags);
    TAlignment a;
    TRect box = Pager->GetCaptionTextRect(a);
    OSVERSIONINFOW v = GetVersionExInfo();
    bool win8 = v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion > 1);
    EXPECT_EQ(c.Rect, TRect(box.left + 8 - offset, box.top + (win8 ? 4 : 6),
                            box.right - offset - 105 + Pager->Caption()->RightIndent(), box.bottom));
    RibbonFormFixture::TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Tabs on glass

namespace {

constexpr TColor kStrip = 0xF0E0D0;     // the tabs' background
constexpr TColor kSelected = 0x30C030;  // the selected tab's face
constexpr TColor kHot = 0x00C0C0;       // a hot tab's face
constexpr TColor kLight = 0x00FF00;     // every highlight colour
constexpr TColor kText = 0xC00000;      // every tab text

// The pixels of Colour in R, placed from the top-left of their box: what
// shape a text was drawn in, wherever it was drawn.
using TInkShape = std::set<std::pair<int, int>>;
TInkShape InkShape(TBitmap* Bmp, const TRect& R, TColor Colour) {
  std::vector<std::pair<int, int>> points;
  int left = R.right, top = R.bottom;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x)
      if (PixelAt(Bmp, x, y) == Colour) {
        points.emplace_back(x, y);
        left = Min(left, x);
        top = Min(top, y);
      }
  TInkShape shape;
  for (auto& p : points) shape.emplace(p.first - left, p.second - top);
  return shape;
}

// Text as text on glass is drawn in Font, with or without a glow.
TInkShape Drawn(const String& Text, TFont* Font, bool Glow) {
  TBitmap bmp(200, 40);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(TRect(0, 0, 200, 40));
  TRect bounds;
  DrawTextGdip(bmp.Canvas(), TAlignment::taLeftJustify, TRect(10, 0, 200, 40), Text, Font, true, true,
               TAntiAlias::aaClearType, Glow, clNone, true, bounds);
  return InkShape(&bmp, TRect(0, 0, 200, 40), Font->Color());
}

// A ribbon form on glass with its tabs on glass (the scenic look) and a
// styler whose tab colours tell each part apart.
struct GlassTabs : RibbonFormFixture {
  TCustomAdvToolBarStyler* Styler = nullptr;
  void TearDown() override {
    RibbonFormFixture::TearDown();
    SetDwmCompositionSource(nullptr);
    SetDwmExtendFrameSink(nullptr);
  }
  // Style: an Office style for the styler, or none for the plain colours.
  void Make(const std::vector<const wchar_t*>& Captions, bool Office2010Black = false) {
    SetIsAeroAvailableSource([](TComponent*) { return true; });
    SetDwmCompositionSource(ComposedYes);
    SetDwmExtendFrameSink(ExtendOk);
    RibbonFormFixture::Make(60, 60, 640, 360);
    if (Office2010Black) {
      auto* office = new TAdvToolBarOfficeStyler(Form);
      office->SetStyle(TToolBarStyle::bsOffice2010Black);
      Styler = office;
    } else {
      Styler = new TCustomAdvToolBarStyler(Form);
    }
    Styler->SetName(L"Styler");
    TTabAppearance* t = Styler->TabAppearance();
    PlainTabColours(t, kStrip, kSelected, kSelected);
    t->SetColorHot(kHot), t->SetColorHotTo(clNone), t->SetColorMirrorHot(clNone), t->SetColorMirrorHotTo(clNone);
    t->SetBorderColorSelected(0x0000FF), t->SetBorderColorSelectedHot(clNone);
    t->SetTextColor(kText), t->SetTextColorSelected(kText), t->SetTextColorHot(kText);
    t->SetShadowColor(clNone);
    t->SetHighLightColor(kLight), t->SetHighLightColorHot(kLight), t->SetHighLightColorSelected(kLight);
    t->SetHighLightColorSelectedHot(kLight);
    Styler->SetShow3D(true);
    Styler->SetShowShadow(false);
    Pager->SetToolBarStyler(Styler);
    for (const wchar_t* c : Captions) {
      auto* page = new TAdvPage(Form);
      page->SetCaption(c);
      Pager->AddAdvPage(page);
    }
    Pager->SetActivePageIndex(0);
    Pager->TabSettings()->SetGlass(true);
    Pager->SetWin7ScenicRibbon(true);
    // What shows through where nothing is drawn: black, as glass is; the
    // focus elsewhere, so that the active tab is not drawn as hot.
    Form->SetColor(clBlack);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, Pager->Height() + 10, 80, 20);
    PumpFor(5);
    ASSERT_TRUE(FocusForInput(Form, edit));
    ASSERT_TRUE(Pager->IsGlassActive(true));
  }
  std::unique_ptr<TBitmap> Shot() {
    PumpFor(5);
    return std::unique_ptr<TBitmap>(PaintToBitmap(Pager));
  }
  // The shape of a tab's caption in the picture.
  TInkShape Caption(TBitmap* Bmp, int Tab) {
    TRect r = Pager->GetTabRect(Tab);
    return InkShape(Bmp, TRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), kText);
  }
  int Ink(TBitmap* Bmp, int Tab) { return static_cast<int>(Caption(Bmp, Tab).size()); }
};

int Distance(TColor A, TColor B) {
  return Max(Max(std::abs(Red(A) - Red(B)), std::abs(Green(A) - Green(B))), std::abs(Blue(A) - Blue(B)));
}

}  // namespace

TEST_F(GlassTabs, AtTheMinimumSpacingTheSeparatorIsAWhiteAndAGreyLine) {
  Make({L"One", L"Two", L"Three"});
  Pager->SetAlign(TAlign::alNone);
  Pager->SetBounds(0, 0, 68 + Pager->GetTotalTabsWidth() - 2, Pager->Height());
  PumpFor(5);
  ASSERT_EQ(Pager->CurrentTabSpacing(), Pager->TabSettings()->MinSpacing());
  const TColor grey = static_cast<TColor>(182 | (186 << 8) | (191 << 16));
  // Left of a plain tab, and left of the active one (drawn off screen).
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    Pager->SetActivePageIndex(active);
    auto bmp = Shot();
    TRect second = Pager->GetTabRect(1);
    // (The picture is white where nothing is drawn: the white line over it
    // shows as white.)
    EXPECT_LE(Distance(PixelAt(bmp.get(), second.left - 1, second.top + 2), clWhite), 12);
    EXPECT_LE(Distance(PixelAt(bmp.get(), second.left - 2, second.top + 2), grey), 12);
    // Fading down: fainter near the bottom.
    TColor low = PixelAt(bmp.get(), second.left - 2, second.bottom - 7);
    EXPECT_GT(Red(low), Red(grey) + 10);
    TRect first = Pager->GetTabRect(0);
    EXPECT_EQ(PixelAt(bmp.get(), first.left - 2, first.top + 2), clWhite);
  }
}

TEST_F(GlassTabs, OnlyAHotTabThatIsNotActiveShowsItsHighlightAllInTheHighlightColour) {
  Make({L"Home", L"Insert", L"View"});
  Pager->SetHotPageIndex(2);
  auto bmp = Shot();
  TRect hot = Pager->GetTabRect(2), active = Pager->GetTabRect(0);
  EXPECT_EQ(PixelAt(bmp.get(), (hot.left + hot.right) / 2, hot.top + 1), kLight);
  EXPECT_EQ(PixelAt(bmp.get(), hot.left + 1, hot.top + 6), kLight);
  EXPECT_EQ(PixelAt(bmp.get(), hot.right - 2, hot.top + 6), kLight);
  EXPECT_EQ(PixelAt(bmp.get(), hot.left + 6, hot.top + 8), kHot);
  // The active tab, hot or not, shows none.
  for (int hotTab : {-1, 0}) {
    Pager->SetHotPageIndex(hotTab);
    bmp = Shot();
    EXPECT_EQ(CountPixels(bmp.get(), active, kLight, 10), 0) << hotTab;
  }
}

TEST_F(GlassTabs, TheActiveTabIsComposedOverTheGlassWithoutTheTabsBackground) {
  Make({L"Home", L"Insert", L"View"});
  auto bmp = Shot();
  TRect active = Pager->GetTabRect(0);
  EXPECT_EQ(PixelAt(bmp.get(), active.left + 6, active.top + 8), kSelected);
  // The rounded corners show what lies beside the tab, and nothing of the
  // tabs' background it was drawn over shows.
  const TColor beside = PixelAt(bmp.get(), active.left - 1, active.top);
  ASSERT_NE(beside, kStrip);
  EXPECT_EQ(PixelAt(bmp.get(), active.left, active.top), beside);
  EXPECT_EQ(PixelAt(bmp.get(), active.right - 1, active.top), beside);
  EXPECT_EQ(CountPixels(bmp.get(), active, kStrip, 2), 0);
  EXPECT_GT(Ink(bmp.get(), 0), 10);
}

TEST_F(GlassTabs, TheActiveTabsCaptionGlowsUnlessOffice2010BlackIsCollapsed) {
  // Each case: Office 2010 Black's style, the ribbon collapsed; whether
  // the active tab's caption glows (drawn as glowing text is).
  struct Case {
    bool Black, Collapsed, Glows;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Black) + std::to_string(c.Collapsed));
    Make({L"Home", L"Insert", L"View"}, c.Black);
    ASSERT_EQ(Styler->NewKelStyle() == TKelStyle::tsOffice2010Black, c.Black);
    if (c.Collapsed) Pager->Collaps();
    auto bmp = Shot();
    TFont font;
    font.Assign(Styler->TabAppearance()->Font());
    font.SetColor(kText);
    // Glowing text is drawn on whole pixels: its shape is the same wherever
    // it is drawn (text without the glow is not).
    const TInkShape glowing = Drawn(L"Home", &font, true);
    ASSERT_GT(glowing.size(), 10u);
    ASSERT_NE(glowing, Drawn(L"Home", &font, false));
    EXPECT_GT(Ink(bmp.get(), 0), 10);
    EXPECT_EQ(Caption(bmp.get(), 0) == glowing, c.Glows);
    // A plain tab's caption does not glow.
    EXPECT_GT(Ink(bmp.get(), 2), 10);
    EXPECT_NE(Caption(bmp.get(), 2), Drawn(L"View", &font, true));
    TearDown();
    SetUp();
  }
}
