// The ribbon in every built-in style: a ribbon form with its caption
// buttons, tabs, a tab group over two tabs and a page of groups with
// buttons. One picture per style goes to <build>/screens/ for a person to
// look at; the tests read the pictures' pixels: the caption glyphs take the
// style's colours whichever came first, the styler or its style, in the
// dark flat styles the tab-group strip, its caption, the grouped tabs and
// the group buttons read against their own background, and the captions of
// a page's groups read on their own fill in every style whose colours are
// derived or toned.
#include <cmath>
#include <map>
#include <memory>

#include "tests/draw/DrawTestSupport.h"
#include "tests/support/Gui.h"
#include "tests/support/Screens.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarForm.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

using S = TToolBarStyle;

struct TStyleName {
  S Style;
  const wchar_t* Name;
};

const TStyleName kStyles[] = {
    {S::bsOffice2003Blue, L"Office2003Blue"},     {S::bsOffice2003Silver, L"Office2003Silver"},
    {S::bsOffice2003Olive, L"Office2003Olive"},   {S::bsOffice2003Classic, L"Office2003Classic"},
    {S::bsOffice2007Luna, L"Office2007Luna"},     {S::bsOffice2007Obsidian, L"Office2007Obsidian"},
    {S::bsWindowsXP, L"WindowsXP"},               {S::bsWhidbeyStyle, L"Whidbey"},
    {S::bsCustom, L"Custom"},                     {S::bsOffice2007Silver, L"Office2007Silver"},
    {S::bsOfficeXP, L"OfficeXP"},                 {S::bsWindowsVista, L"WindowsVista"},
    {S::bsWindows7, L"Windows7"},                 {S::bsTerminal, L"Terminal"},
    {S::bsOffice2010Blue, L"Office2010Blue"},     {S::bsOffice2010Silver, L"Office2010Silver"},
    {S::bsOffice2010Black, L"Office2010Black"},   {S::bsWindows8, L"Windows8"},
    {S::bsOffice2013White, L"Office2013White"},   {S::bsOffice2013LightGray, L"Office2013LightGray"},
    {S::bsOffice2013Gray, L"Office2013Gray"},     {S::bsWindows10, L"Windows10"},
    {S::bsOffice2016White, L"Office2016White"},   {S::bsOffice2016Gray, L"Office2016Gray"},
    {S::bsOffice2016Black, L"Office2016Black"},
};
static_assert(sizeof(kStyles) / sizeof(kStyles[0]) == ToolBarStyleCount);

// The relative luminance of a colour, and the contrast of two colours as
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on
// white; text reads from about 3 up.
double Luminance(TColor C) {
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    double v = ((C >> (8 * i)) & 0xFF) / 255.0;
    v = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    sum += weights[i] * v;
  }
  return sum;
}

double Contrast(TColor A, TColor B) {
  double a = Luminance(A), b = Luminance(B);
  return (Max(a, b) + 0.05) / (Min(a, b) + 0.05);
}

// The colour most pixels of the rectangle have.
TColor MostCommon(TBitmap* Shot, const TRect& R) {
  std::map<TColor, int> counts;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) ++counts[PixelAt(Shot, x, y)];
  TColor best = clNone;
  int most = -1;
  for (auto& [colour, n] : counts)
    if (n > most) most = n, best = colour;
  return best;
}

// The ink of the rectangle: the colour most pixels have among those that
// stand out from Background by more than 40 in some channel (clNone: none
// does).
TColor Ink(TBitmap* Shot, const TRect& R, TColor Background) {
  std::map<TColor, int> counts;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) {
      TColor c = PixelAt(Shot, x, y);
      if (ColorDistance(c, Background) > 40) ++counts[c];
    }
  TColor best = clNone;
  int most = 0;
  for (auto& [colour, n] : counts)
    if (n > most) most = n, best = colour;
  return best;
}

// The highest contrast any pixel of the rectangle has against Background:
// how well the text drawn there reads.
double TextContrast(TBitmap* Shot, const TRect& R, TColor Background) {
  double best = 1;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) best = Max(best, Contrast(PixelAt(Shot, x, y), Background));
  return best;
}

// The flat styles a pager takes tones from, and whether their tabs stand on
// a dark band (light tab text).
struct TFlatCase {
  S Style;
  bool DarkBand;
};
const TFlatCase kFlatStyles[] = {
    {S::bsWindows8, false},        {S::bsOffice2013White, false}, {S::bsOffice2013LightGray, false},
    {S::bsOffice2013Gray, false},  {S::bsWindows10, false},       {S::bsOffice2016White, true},
    {S::bsOffice2016Gray, true},   {S::bsOffice2016Black, true},
};

// Styles whose group captions are derived or toned, and the least contrast
// the drawn caption text reaches against its fill: 4.5 where the style's
// colours were derived (4.4 measured: a caption's fill is a gradient), 3 in
// the flat styles, whose grey holds where it reads at 3. (The Office 2003
// family writes white on the system's highlight colour.)
struct TCaptionCase {
  S Style;
  double Least;
};
const TCaptionCase kGroupCaptions[] = {
    {S::bsOffice2007Obsidian, 4.4},  {S::bsOffice2007Silver, 4.4}, {S::bsWindowsVista, 4.4},
    {S::bsWindows7, 4.4},            {S::bsOffice2010Blue, 4.4},   {S::bsOffice2010Silver, 4.4},
    {S::bsOffice2010Black, 4.4},     {S::bsWindows8, 3.0},         {S::bsOffice2013White, 3.0},
    {S::bsOffice2013LightGray, 3.0}, {S::bsOffice2013Gray, 3.0},   {S::bsOffice2016White, 3.0},
    {S::bsOffice2016Gray, 3.0},      {S::bsOffice2016Black, 3.0},
};

struct RibbonStyles : ::testing::Test {
  TAdvToolBarForm* Form = nullptr;
  TAdvToolBarOfficeStyler* Styler = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TTabGroupItem* Group = nullptr;
  std::vector<TAdvToolBar*> Groups;
  std::vector<TAdvGlowButton*> Buttons;

  void SetUp() override { ResetRibbonGlobals(); }
  void TearDown() override {
    Close();
    ResetRibbonGlobals();
  }
  void Close() {
    if (Form) Form->Free();
    Form = nullptr;
    Groups.clear();
    Buttons.clear();
    PumpFor(5);
    ResetRibbonGlobals();
  }

  // A shown ribbon form in Style. StyleFirst: the styler has its style
  // before the pager takes it; else the pager takes the styler first and
  // the style follows, both once the form has loaded.
  void Make(S Style, bool StyleFirst) {
    Form = new TAdvToolBarForm(nullptr);
    Form->BeginLoading();
    Form->SetName(L"StylesForm");
    Form->SetBounds(30, 30, 720, 300);
    Form->SetCaption(L"Report - Vantrel");
    Form->SetColor(clWhite);
    Styler = new TAdvToolBarOfficeStyler(Form);
    Styler->SetName(L"Styler");
    Pager = new TAdvToolBarPager(Form);
    Pager->SetName(L"Pager");
    Pager->SetParent(Form);
    if (!StyleFirst) Pager->SetToolBarStyler(Styler);
    Pager->Caption()->SetCaption(L"Report - Vantrel");
    for (const wchar_t* caption : {L"Home", L"Insert", L"View", L"Design", L"Layout"}) {
      auto* page = new TAdvPage(Form);
      page->SetCaption(caption);
      Pager->AddAdvPage(page);
    }
    Group = Pager->TabGroups()->Add();
    Group->SetCaption(L"Table Tools");
    Group->SetTabIndexStart(3);
    Group->SetTabIndexEnd(4);
    Form->EndLoading();
    Styler->SetStyle(Style);
    if (StyleFirst) Pager->SetToolBarStyler(Styler);
    Pager->SetActivePageIndex(0);
    std::string png = MakePng(24, 24, 0x3070D0);
    TAdvPage* home = Pager->AdvPages(0);
    for (const wchar_t* caption : {L"Clipboard", L"Font"}) {
      TAdvToolBar* group = home->CreateAdvToolBar();
      group->SetName(String(caption) + L"Group");
      group->SetToolBarCaption(caption);
      group->SetAutoSize(true);
      for (const wchar_t* text : {L"Paste", L"Bold"}) {
        auto* b = new TAdvGlowButton(Form);
        b->SetAutoSize(true);
        TStringStream bytes(png);
        b->Picture()->LoadFromStream(&bytes);
        b->SetCaption(text);
        b->SetLayout(TButtonLayout::blGlyphTop);
        b->SetParent(group);
        Buttons.push_back(b);
      }
      Groups.push_back(group);
    }
    Form->Show();
    PumpFor(50);
    for (TAdvToolBar* g : Groups) g->PositionControls(true);
    home->PositionToolBars();
    home->UpdateAllToolBars();
    // Tones given at run time reach groups made after them here.
    if (Pager->Itones()) home->ApplyColorTones();
    PumpFor(50);
  }

  // Where a rectangle of the pager lies in the form's picture.
  TRect InShot(const TRect& R) {
    TPoint a = InPicture(Form, Pager, R.left, R.top);
    return TRect(a.x, a.y, a.x + R.Width(), a.y + R.Height());
  }
  TRect InShot(TControl* C) {
    TPoint a = InPicture(Form, C, 0, 0);
    return TRect(a.x, a.y, a.x + C->Width(), a.y + C->Height());
  }

  // The glyph colour of each caption button (minimize, maximize, close):
  // the ink that stands out from the caption bar behind the button.
  std::vector<TColor> GlyphColours(TBitmap* Shot) {
    std::vector<TColor> inks;
    for (TAdvGlowButton* b : {Pager->CaptionMinButton(), Pager->CaptionMaxButton(), Pager->CaptionCloseButton()}) {
      EXPECT_TRUE(b && b->Visible());
      if (!b) return inks;
      TRect r = InShot(b);
      TColor behind = PixelAt(Shot, r.left - 3, r.top + r.Height() / 2);
      inks.push_back(Ink(Shot, r, behind));
    }
    return inks;
  }

  // The first grouped tab selected, the second under the mouse.
  void SelectGroupedTabs() {
    Pager->SetActivePageIndex(3);
    Pager->SetHotPageIndex(4);
    Pager->Invalidate();
    PumpFor(30);
  }

  // The colour the caption glyphs are drawn in: the styler's system-button
  // colour, or in the flat tones the tabs' text colour.
  TColor WantedGlyph() {
    return Pager->Itones() && Pager->OwnTabAppearance() ? Pager->OwnTabAppearance()->TextColor()
                                                        : Styler->SysButtonColor();
  }
};

}  // namespace

TEST_F(RibbonStyles, EveryStyleIsSavedAsAPictureOfTheRibbonForm) {
  for (const TStyleName& s : kStyles) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(s.Style));
    Make(s.Style, false);
    std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
    String name = L"ribbon_style_" + String(s.Name) + L".png";
    EXPECT_TRUE(SaveScreenshot(shot.get(), name.c_str()));
    // Each picture shows the caption glyphs.
    for (TColor ink : GlyphColours(shot.get())) EXPECT_NE(ink, clNone);
    // And again with the first grouped tab selected and the second hot.
    SelectGroupedTabs();
    shot = CaptureWindow(Form);
    name = L"ribbon_style_" + String(s.Name) + L"_grouped.png";
    EXPECT_TRUE(SaveScreenshot(shot.get(), name.c_str()));
    TRect tab = InShot(Pager->GetTabRect(3));
    EXPECT_NE(Ink(shot.get(), tab, MostCommon(shot.get(), tab)), clNone);
    Close();
  }
}

// The caption glyphs in the style's colours whether the style came before
// or after the styler was given to the pager.
TEST_F(RibbonStyles, CaptionGlyphsTakeTheStylesColourWhateverTheOrder) {
  for (const TStyleName& s : kStyles) {
    if (s.Style == S::bsCustom) continue;
    SCOPED_TRACE(testing::Message() << static_cast<int>(s.Style));
    std::vector<TColor> byOrder[2];
    TColor wanted[2];
    for (bool styleFirst : {true, false}) {
      Make(s.Style, styleFirst);
      std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
      byOrder[styleFirst] = GlyphColours(shot.get());
      wanted[styleFirst] = WantedGlyph();
      Close();
    }
    EXPECT_EQ(wanted[0], wanted[1]);
    ASSERT_EQ(byOrder[0].size(), 3u);
    ASSERT_EQ(byOrder[1].size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(ColorDistance(byOrder[0][i], byOrder[1][i]), 8) << i;
      EXPECT_LE(ColorDistance(byOrder[0][i], wanted[0]), 24) << i << " " << std::hex << byOrder[0][i];
    }
  }
}

// A shown ribbon whose styler goes from style to style: the glyphs follow
// each new style, between gradient styles of other system-button colours
// and to and from the flat tones.
TEST_F(RibbonStyles, CaptionGlyphsFollowEveryNewStyleOfAShownRibbon) {
  Make(S::bsOffice2003Blue, false);
  for (S style : {S::bsOffice2007Luna, S::bsOffice2007Obsidian, S::bsOffice2016Black, S::bsOffice2007Silver,
                  S::bsOffice2010Black, S::bsOffice2013White, S::bsOffice2007Luna}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(style));
    Styler->SetStyle(style);
    PumpFor(30);
    std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
    const TColor wanted = WantedGlyph();
    for (TColor ink : GlyphColours(shot.get())) EXPECT_LE(ColorDistance(ink, wanted), 24) << std::hex << ink << " " << wanted;
  }
}

// In the flat styles the tab group is a strip of its own, standing out from
// the band the tabs stand on (and not white where that band is dark); its
// caption and the grouped tabs' captions read on it, a selected grouped
// tab's caption on its face and a hot one's on its own.
TEST_F(RibbonStyles, FlatStylesTabGroupsReadOnTheirOwnStrip) {
  for (const TFlatCase& c : kFlatStyles) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Style));
    Make(c.Style, false);
    bool visible = false, complete = false;
    TRect group = Pager->GetTabGroupRect(0, visible, complete);
    ASSERT_TRUE(visible);
    const int tabsTop = Pager->GetTabsArea().top;
    std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
    TRect caption = InShot(TRect(group.left + 1, 5, group.right - 1, tabsTop));
    TColor strip = MostCommon(shot.get(), caption);
    TPoint besideAt = InPicture(Form, Pager, group.left - 4, (5 + tabsTop) / 2);
    TColor band = PixelAt(shot.get(), besideAt.x, besideAt.y);
    if (Pager->GroupStyle() != TGroupStyle::gsWindows8) {
      EXPECT_GT(ColorDistance(strip, band), 12) << std::hex << strip;
    }
    if (c.DarkBand) {
      EXPECT_GT(ColorDistance(strip, clWhite), 60) << std::hex << strip;
    }
    EXPECT_GE(TextContrast(shot.get(), caption, strip), 4.0);
    for (int i : {3, 4}) {
      TRect tab = InShot(Pager->GetTabRect(i));
      EXPECT_GE(TextContrast(shot.get(), tab, MostCommon(shot.get(), tab)), 4.0) << i;
    }
    SelectGroupedTabs();
    shot = CaptureWindow(Form);
    for (int i : {3, 4}) {
      TRect tab = InShot(Pager->GetTabRect(i));
      tab = TRect(tab.left + 2, tab.top + 2, tab.right - 2, tab.bottom - 2);
      EXPECT_GE(TextContrast(shot.get(), tab, MostCommon(shot.get(), tab)), 4.0) << (i == 3 ? "selected" : "hot");
    }
    Close();
  }
}

// A group's buttons in the flat styles: hot and pressed they take the
// style's own hot and pressed colours, as its glow buttons do, and their
// captions read on their face.
TEST_F(RibbonStyles, FlatStylesGroupButtonsTakeTheStylesTones) {
  for (const TFlatCase& c : kFlatStyles) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Style));
    Make(c.Style, false);
    TAdvGlowButton* b = Buttons[0];
    SetCursorPos(0, 0);
    SendMessageW(b->Handle(), WM_MOUSELEAVE, 0, 0);
    const TColor hot = Styler->GlowButtonAppearance()->ColorHot();
    const TColor down = Styler->GlowButtonAppearance()->ColorDown();
    auto face = [&] {
      PumpUntil([&] { return !b->GlowTimerRunning(); });
      std::unique_ptr<TBitmap> shot(PaintToBitmap(b));
      return MostCommon(shot.get(), TRect(0, 0, b->Width(), b->Height()));
    };
    PumpUntil([&] { return !b->GlowTimerRunning(); });
    std::unique_ptr<TBitmap> normal(PaintToBitmap(b));
    TRect words(1, b->Height() * 2 / 3, b->Width() - 1, b->Height() - 1);
    EXPECT_GE(TextContrast(normal.get(), words, MostCommon(normal.get(), words)), 4.0);
    const int x = b->Width() / 2, y = b->Height() / 2;
    TPoint at = b->ClientToScreen(TPoint(x, y));
    SetCursorPos(at.x, at.y);
    SendMessageW(b->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    TColor hotFace = face();
    EXPECT_LE(ColorDistance(hotFace, hot), 6) << std::hex << hotFace << " " << hot;
    SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    TColor downFace = face();
    EXPECT_LE(ColorDistance(downFace, down), 6) << std::hex << downFace << " " << down;
    SendMessageW(b->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(-20, -20));
    Close();
  }
}

// The caption under each group of a page reads on the caption's own fill.
TEST_F(RibbonStyles, GroupCaptionsReadOnTheirFill) {
  for (const TCaptionCase& c : kGroupCaptions) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Style));
    Make(c.Style, false);
    std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
    for (TAdvToolBar* g : Groups) {
      TRect caption = g->GetCaptionRect();
      TRect option = g->GetCaptionOptionRect();
      if (option.left >= 0) caption.right = option.left;
      TPoint at = InPicture(Form, g, caption.left + 2, caption.top + 2);
      TRect r(at.x, at.y, at.x + caption.Width() - 4, at.y + caption.Height() - 4);
      ASSERT_GT(r.Width(), 20);
      TColor fill = MostCommon(shot.get(), r);
      ASSERT_NE(Ink(shot.get(), r, fill), clNone) << "no caption drawn";
      double reads = TextContrast(shot.get(), r, fill);
      EXPECT_GE(reads, c.Least) << std::hex << fill << std::dec << " " << reads;
    }
    Close();
  }
}

// bsOffice2010Black's pager caption: both its fixed texts, the grey and
// the blue, read on the caption's fill, and both are drawn there.
TEST_F(RibbonStyles, Office2010BlackPagerCaptionReads) {
  Make(S::bsOffice2010Black, false);
  std::unique_ptr<TBitmap> shot = CaptureWindow(Form);
  TRect caption = InShot(Pager->GetCaptionRect());
  caption = TRect(caption.left + 2, caption.top + 2, caption.right - 120, caption.bottom - 2);
  const TColor fill = MostCommon(shot.get(), caption);
  for (TColor text : {Styler->PagerCaption()->TextColor(), Styler->PagerCaption()->TextColorExtended()}) {
    int drawn = 0;
    for (int y = caption.top; y < caption.bottom; ++y)
      for (int x = caption.left; x < caption.right; ++x) drawn += ColorDistance(PixelAt(shot.get(), x, y), text) <= 16;
    EXPECT_GT(drawn, 10) << std::hex << text;
    EXPECT_GE(Contrast(text, fill), 3.0) << std::hex << text << " on " << fill;
  }
}
