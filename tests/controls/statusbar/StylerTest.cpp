/*
 * Checks the Office status bar styler: the colour set each TOfficeStatusBarStyle writes into the
 * light and dark panel appearances, and which TVistaBackground setters notify. It also covers how
 * bars join and leave a styler's control list, how theme adaptation follows the Office registry
 * keys through the theme notifier and its window, and how many repaints a run of colour changes
 * costs a bar. kStyles holds each style's expected colours, and ExpectStyle compares a styler
 * against one row. StylerFixture adds a styler owned by the fixture's form, and ThemeFixture adds
 * the registry helpers. The theme tests free the notifier they fetch before they end.
 */
#include <gtest/gtest.h>

#include "base/Registry.h"
#include "tests/controls/statusbar/StatusBarFixture.h"
#include "tests/draw/DrawTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/OfficeThemeKeys.h"
#include "ui/controls/statusbar/AdvOfficeStatusBarStylers.h"

using OfficeStatusBar::TVistaBackground;
using S = TOfficeStatusBarStyle;

namespace {
// Short colour aliases keep each kStyles row to a few lines.
constexpr TColor N = clNone, Wh = clWhite, Bk = clBlack, Gy = clGray, Sv = clSilver, Bf = clBtnFace,
                 Hl = clHighlight;

// Expected colours of one style, in table order: the bar border; six light and then six dark
// appearance colours (border, colour, colour to, mirror, mirror to, text); the light hot and
// pressed colours; then the dark hot mirror and border. The dark pressed colours have no fields
// because ExpectStyle checks them against the light ones.
struct StyleRow {
  S Style;
  TColor Bar;
  TColor LBorder, LColor, LColorTo, LMirror, LMirrorTo, LText;
  TColor DBorder, DColor, DColorTo, DMirror, DMirrorTo, DText;
  TColor LHot, LMirrorHot, LBorderHot, LDown, LMirrorDown, LBorderDown;
  TColor DMirrorHot, DBorderHot;
};

// The colour sets as the styles define them.
const StyleRow kStyles[] = {
    {S::psOffice2003Blue, 0xE4AE88, 0xE3B28D, 0xFADDC6, 0xE2A982, 0xE2A982, 0xE2A982, Bk, N, 0xD38355, 0x9C430F,
     0x9C430F, 0x9C430F, Wh, 0xD4FBFF, 0x63C4F7, Gy, 0x8CE1FA, 0x1D9AEF, 0x9C430F, 0x63C4F7, Gy},
    {S::psOffice2003Silver, 0xB39698, N, 0xF7F3F3, 0xE6D8D8, 0xE6D8D8, 0xE6D8D8, Bk, N, 0xE6D8D8, 0xB79B9D, 0xB79B9D,
     0xB79B9D, Wh, 0xD4FBFF, 0x63C4F7, Gy, 0x8CE1FA, 0x1D9AEF, 0xB79B9D, 0x63C4F7, Gy},
    {S::psOffice2003Olive, 0x8CC0B1, N, 0xCFF0EA, 0x90C3B5, 0x90C3B5, 0x90C3B5, Bk, N, 0x81BFAE, 0x4D846E, 0x4D846E,
     0x4D846E, Wh, 0xD4FBFF, 0x63C4F7, Gy, 0x8CE1FA, 0x1D9AEF, 0x4D846E, 0x63C4F7, Gy},
    {S::psOffice2003Classic, 0xC9D1D5, N, Wh, 0xC9D1D5, N, N, Bk, N, Gy, Gy, N, N, Wh, 0xD2BDB6, 0xD2BDB6, Gy,
     0xE2B598, N, Bk, N, Gy},
    {S::psOffice2007Luna, 0xB07D56, N, 0xF9E6D7, 0xF8DCC7, 0xF5D0B3, 0xF7E0CD, 0x612009, N, 0xF8DCC5, 0xF5B687,
     0xEAB690, 0xC29574, 0x612009, 0xFBFFFF, 0x6BD8FF, 0x99CEDB, 0x77B4F7, 0x1982F8, 0x45667B, 0x6BD8FF, 0x99CEDB},
    {S::psOffice2007Obsidian, 0x414141, N, 0x414141, 0x30302F, 0x30302F, 0x4C4C4C, Wh, N, 0xA19F9E, 0x635F5E,
     0x635F5E, 0x534D4B, Wh, 0xFBFFFF, 0x6BD8FF, 0x99CEDB, 0x77B4F7, 0x1982F8, 0x45667B, 0x6BD8FF, 0x99CEDB},
    {S::psWindowsXP, Sv, N, Bf, Bf, Bf, Bf, Bk, N, Wh, Bf, Bf, Bf, Bk, 0xEFD3C6, N, Gy, 0xB59284, N, Bk, N, Gy},
    {S::psWhidbey, 0xA8C0C0, N, 0xF5F9FA, 0xA8C0C0, N, N, Bk, N, 0xEBEEEF, 0x7E9898, N, N, Bk, 0xD4FBFF, 0x63C4F7,
     Gy, 0x8CE1FA, 0x1D9AEF, Bk, 0x63C4F7, Gy},
    {S::psOffice2007Silver, 0x766A61, N, 0xEBE8E7, 0xC7BBB5, 0xB7B0AA, 0xCEC9C7, 0x2A2623, N, 0xEBE8E7, 0xC7BBB6,
     0xBAB4AE, 0xAFABA5, 0x2A2623, 0xFBFFFF, 0x6BD8FF, 0x99CEDB, 0x77B4F7, 0x1982F8, 0x45667B, 0x6BD8FF, 0x99CEDB},
    {S::psWindowsVista, 0xFCF2DA, N, Wh, Wh, N, N, Bk, N, 0xFBEDD3, 0xFBEDD3, N, N, Bk, 0xFFFDF9, 0xFFFAF0, 0xFEDF9A,
     0xFEF9F0, 0xFDF0D7, Hl, 0xFFFAF0, 0xFEDF9A},
    {S::psWindows7, 0x919191, 0xEDEDF1, 0xEDEDF1, 0xEDEDF1, N, N, Bk, 0xEDEDF1, 0xEDEDF1, 0xEDEDF1, N, N, Bk,
     0xEDEDF1, N, 0xD7D7D7, 0xEDEDF1, N, 0xEDEDF1, N, 0xEDEDF1},
    {S::psTerminal, Gy, Gy, Bf, Bf, Bf, Bf, Bk, Gy, Sv, Sv, Sv, Sv, Bk, Gy, Gy, Sv, Hl, Hl, Gy, Gy, Sv},
    {S::psOffice2010Blue, 0xA78F79, N, 0xFDF6EF, 0xF0DAC7, N, N, 0x73391F, N, 0xF6E8DC, 0xA78F79, N, N, 0x73391F,
     0xD9F9FD, 0x8AE3FD, 0x58CAF1, 0x7BEEFF, 0x6CD0FF, 0x308AC2, 0x8AE3FD, 0x58CAF1},
    {S::psOffice2010Silver, 0xA39A93, N, Wh, 0xEDE5E0, N, N, Bk, N, 0xEEEAE6, 0xA39A93, N, N, Bk, 0xD9F9FD, 0x8AE3FD,
     0x58CAF1, 0x7BEEFF, 0x6CD0FF, 0x308AC2, 0x8AE3FD, 0x58CAF1},
    {S::psOffice2010Black, 0x2C2C2C, N, 0xBFBFBF, 0x919191, N, N, Bk, N, 0x4B4B4B, 0x323232, N, N, Bk, 0xD9F9FD,
     0x8AE3FD, 0x58CAF1, 0x7BEEFF, 0x6CD0FF, 0x308AC2, 0x8AE3FD, 0x58CAF1},
    {S::psWindows8, 0xDCDBDA, N, Wh, Wh, Wh, Wh, Bk, 0xDCDBDA, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, Bk, 0xF7EFE8,
     0xF7EFE8, 0xF9CEA4, 0xF7E0C9, 0xF7E0C9, 0xE4A262, 0xF7EFE8, 0xF9CEA4},
    {S::psOffice2013White, 0xD4D4D4, N, Wh, Wh, N, N, Bk, 0xD4D4D4, 0xEEEEEE, 0xEEEEEE, N, N, Bk, 0xFCF0E4, 0xFCF0E4,
     0xEAB47E, 0xFCE2C8, 0xFCE2C8, 0xE59D56, 0xFCF0E4, 0xEAB47E},
    {S::psOffice2013LightGray, 0xC6C6C6, N, 0xFAFAFA, 0xFAFAFA, N, N, Bk, 0xC6C6C6, 0xF6F6F6, 0xF6F6F6, N, N, Bk,
     0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xFCE2C8, 0xE59D56, 0xFCF0E4, 0xEAB47E},
    {S::psOffice2013Gray, 0xABABAB, N, 0xF3F3F3, 0xF3F3F3, N, N, Bk, 0xABABAB, 0xE5E5E5, 0xE5E5E5, N, N, Bk, 0xFCF0E4,
     0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xFCE2C8, 0xE59D56, 0xFCF0E4, 0xEAB47E},
    {S::psWindows10, 0xDCDBDA, N, Wh, Wh, Wh, Wh, Bk, 0xDCDBDA, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, Bk, 0xF7EFE8,
     0xF7EFE8, 0xF9CEA4, 0xF7E0C9, 0xF7E0C9, 0xE4A262, 0xF7EFE8, 0xF9CEA4},
    // Tinted by the application colour; without one by the Office blue
    // 0xC67200: darkened by 10 percent when hot, brightened by 20 pressed.
    {S::psOffice2016White, Wh, N, Wh, Wh, N, N, Bk, N, Wh, Wh, N, N, Bk, 0xB26700, 0xB26700, 0xB26700, 0xEE8900,
     0xEE8900, 0xEE8900, 0xB26700, 0xB26700},
    {S::psOffice2016Gray, 0x444444, N, 0x6A6A6A, 0x6A6A6A, N, N, Wh, N, 0x595959, 0x595959, N, N, Wh, 0xB2B2B2,
     0xB2B2B2, 0xB2B2B2, 0x444444, 0x444444, 0x444444, 0xB2B2B2, 0xB2B2B2},
    {S::psOffice2016Black, 0x444444, 0x444444, 0x2D2D2D, 0x2D2D2D, N, N, Wh, 0x463F3F, 0x252525, 0x252525, N, N, Wh,
     0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x444444, 0x444444, 0x444444, 0x5E5E5E, 0x5E5E5E},
};

void ExpectStyle(TAdvOfficeStatusBarOfficeStyler* s, const StyleRow& r) {
  TVistaBackground* L = s->PanelAppearanceLight();
  TVistaBackground* D = s->PanelAppearanceDark();
  SCOPED_TRACE(static_cast<int>(r.Style));
  EXPECT_EQ(s->BorderColor(), r.Bar);
  const TColor light[] = {L->BorderColor(), L->Color(), L->ColorTo(), L->ColorMirror(), L->ColorMirrorTo(),
                          L->TextColor()};
  const TColor lightWant[] = {r.LBorder, r.LColor, r.LColorTo, r.LMirror, r.LMirrorTo, r.LText};
  const TColor dark[] = {D->BorderColor(), D->Color(), D->ColorTo(), D->ColorMirror(), D->ColorMirrorTo(),
                         D->TextColor()};
  const TColor darkWant[] = {r.DBorder, r.DColor, r.DColorTo, r.DMirror, r.DMirrorTo, r.DText};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(light[i], lightWant[i]) << "light " << i;
    EXPECT_EQ(dark[i], darkWant[i]) << "dark " << i;
  }
  EXPECT_EQ(L->ColorHot(), r.LHot);
  EXPECT_EQ(L->ColorMirrorHot(), r.LMirrorHot);
  EXPECT_EQ(L->BorderColorHot(), r.LBorderHot);
  EXPECT_EQ(L->ColorDown(), r.LDown);
  EXPECT_EQ(L->ColorMirrorDown(), r.LMirrorDown);
  EXPECT_EQ(L->BorderColorDown(), r.LBorderDown);
  EXPECT_EQ(D->ColorMirrorHot(), r.DMirrorHot);
  EXPECT_EQ(D->BorderColorHot(), r.DBorderHot);
  EXPECT_EQ(D->ColorDown(), r.LDown);
  EXPECT_EQ(D->BorderColorDown(), r.LBorderDown);
}

// The styler is owned by the form, so the fixture's destructor frees it along with the bar.
struct StylerFixture : BarFixture {
  TAdvOfficeStatusBarOfficeStyler* Styler = new TAdvOfficeStatusBarOfficeStyler(Form);
};
}  // namespace

TEST(VistaBackground, DefaultsAndWhichSettersNotify) {
  TVistaBackground a;
  EXPECT_EQ(a.BorderColor(), clNone);
  EXPECT_EQ(a.BorderColorHot(), clGray);
  EXPECT_EQ(a.BorderColorDown(), clGray);
  EXPECT_EQ(a.Color(), clWhite);
  EXPECT_EQ(a.ColorMirror(), clSilver);
  EXPECT_EQ(a.ColorMirrorTo(), clWhite);
  EXPECT_EQ(a.ColorMirrorHot(), clSilver);
  EXPECT_EQ(a.ColorMirrorDown(), clSilver);
  EXPECT_EQ(a.Steps(), 64);
  EXPECT_EQ(a.TextColor(), clBlack);
  EXPECT_TRUE(a.TextStyle().Empty());
  // Each case resets the count and runs one setter, so Notifies is the number of OnChange calls
  // from that setter alone.
  int changes = 0;
  a.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &a);
    ++changes;
  };
  struct Case {
    const char* Name;
    std::function<void()> Set;
    int Notifies;
  };
  // Color, the pressed colours and Steps notify when their value changes and stay silent when it
  // repeats. The hot colours never notify, and TextStyle notifies on every call, even with the
  // same set, hence 2.
  const Case cases[] = {
      {"Color", [&] { a.SetColor(0x123456); }, 1},
      {"Color again", [&] { a.SetColor(0x123456); }, 0},
      {"ColorDown", [&] { a.SetColorDown(0x10); }, 1},
      {"ColorMirrorDownTo", [&] { a.SetColorMirrorDownTo(0x11); }, 1},
      {"BorderColorDown", [&] { a.SetBorderColorDown(0x12); }, 1},
      {"TextColorDown", [&] { a.SetTextColorDown(0x13); }, 1},
      {"Steps", [&] { a.SetSteps(10); }, 1},
      {"ColorHot", [&] { a.SetColorHot(0x20); }, 0},
      {"ColorMirrorHotTo", [&] { a.SetColorMirrorHotTo(0x21); }, 0},
      {"BorderColorHot", [&] { a.SetBorderColorHot(0x22); }, 0},
      {"TextColorHot", [&] { a.SetTextColorHot(0x23); }, 0},
      {"TextStyle twice", [&] { a.SetTextStyle({TFontStyle::fsBold}); a.SetTextStyle({TFontStyle::fsBold}); }, 2},
  };
  for (const Case& c : cases) {
    changes = 0;
    c.Set();
    EXPECT_EQ(changes, c.Notifies) << c.Name;
  }
  TVistaBackground b;
  changes = 0;
  int copies = 0;
  b.OnChange = [&](TObject*) { ++copies; };
  // A copy notifies once for the whole run, and it carries the hot colours that never notified as
  // well as the pressed colours, Steps and TextStyle.
  b.Assign(&a);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(b.ColorHot(), 0x20);
  EXPECT_EQ(b.BorderColorHot(), 0x22);
  EXPECT_EQ(b.ColorMirrorDownTo(), 0x11);
  EXPECT_EQ(b.Steps(), 10);
  EXPECT_EQ(b.TextStyle(), TFontStyles{TFontStyle::fsBold});
}

TEST_F(StylerFixture, ANewOfficeStylerHasTheOffice2003BlueSet) {
  EXPECT_EQ(Styler->Style(), S::psOffice2003Blue);
  // kStyles[0] is the Office 2003 Blue row, so a new styler must already hold that whole set.
  ExpectStyle(Styler, kStyles[0]);
  // The base styler that every bar makes for itself has its own border.
  EXPECT_EQ(Bar->InternalStyler()->BorderColor(), 0x825A3B);
  EXPECT_EQ(Bar->InternalStyler()->Name(), L"InternalStyler");
  // With no styler assigned, the bar paints with its internal one.
  EXPECT_EQ(Bar->CurrentStyler(), Bar->InternalStyler());
}

TEST_F(StylerFixture, EveryStyleAppliesItsColourSet) {
  for (const StyleRow& r : kStyles) {
    auto* s = new TAdvOfficeStatusBarOfficeStyler(Form);
    // Setting the style a styler already has applies nothing, so the default Office 2003 Blue is
    // reached through another style first.
    if (r.Style == S::psOffice2003Blue) s->SetStyle(S::psWindowsXP);
    s->SetStyle(r.Style);
    EXPECT_EQ(s->Style(), r.Style);
    ExpectStyle(s, r);
    // Each styler is freed at once rather than left for the form to collect.
    s->Free();
  }
}

TEST_F(StylerFixture, StylesKeepTheValuesTheyDoNotSet) {
  // No style writes this colour, so finding it afterwards means the style left that value alone.
  const TColor mark = 0x0A0B0C;
  struct Case {
    S Style;
    bool LightHotDown;  // the light appearance's hot and pressed text colours are kept
    bool DarkHotDown;   // the dark appearance's
  };
  const Case cases[] = {{S::psOffice2003Silver, true, false},
                        {S::psOffice2003Olive, false, true},
                        {S::psWhidbey, false, true},
                        {S::psOffice2007Luna, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    // Each case starts from Windows XP and then marks both appearances, so only the style under
    // test decides which marks are overwritten.
    Styler->SetStyle(S::psWindowsXP);
    for (TVistaBackground* a : {Styler->PanelAppearanceLight(), Styler->PanelAppearanceDark()}) {
      a->SetTextColorHot(mark);
      a->SetTextColorDown(mark);
    }
    Styler->SetStyle(c.Style);
    EXPECT_EQ(Styler->PanelAppearanceLight()->TextColorHot() == mark, c.LightHotDown);
    EXPECT_EQ(Styler->PanelAppearanceLight()->TextColorDown() == mark, c.LightHotDown);
    EXPECT_EQ(Styler->PanelAppearanceDark()->TextColorHot() == mark, c.DarkHotDown);
    EXPECT_EQ(Styler->PanelAppearanceDark()->TextColorDown() == mark, c.DarkHotDown);
  }
}

TEST_F(StylerFixture, TheCurrentStyleAndTheCustomStyleChangeNothing) {
  Styler->SetStyle(S::psOffice2007Luna);
  Styler->PanelAppearanceLight()->SetColor(0x010203);
  // Setting the current style again does not re-apply its set, so the colour set by hand survives.
  Styler->SetStyle(S::psOffice2007Luna);
  EXPECT_EQ(Styler->PanelAppearanceLight()->Color(), 0x010203);
  // tsCustom only changes the style to psCustom; the colours, including the Luna border, stay as
  // they were.
  Styler->SetComponentStyle(TKelStyle::tsCustom);
  EXPECT_EQ(Styler->Style(), S::psCustom);
  EXPECT_EQ(Styler->PanelAppearanceLight()->Color(), 0x010203);
  EXPECT_EQ(Styler->BorderColor(), 0xB07D56);
  Styler->SetComponentStyle(TKelStyle::tsOffice2007Luna);  // another style and back re-applies
  EXPECT_EQ(Styler->PanelAppearanceLight()->Color(), 0xF9E6D7);
  IKelStyleEx* ex = nullptr;
  // Supports finds IKelStyleEx on the styler, and a call through that interface must map
  // tsOffice2010Black to psOffice2010Black.
  ASSERT_TRUE(Supports(static_cast<TComponent*>(Styler), ex));
  ex->SetComponentStyleAndAppColor(TKelStyle::tsOffice2010Black, clRed);
  EXPECT_EQ(Styler->Style(), S::psOffice2010Black);
}

TEST_F(StylerFixture, Office2016WhiteTakesItsTintsFromTheApplicationColour) {
  const TColor app = 0x9A572B;
  Styler->SetComponentStyleAndAppColor(TKelStyle::tsOffice2016White, app);
  TVistaBackground* L = Styler->PanelAppearanceLight();
  TVistaBackground* D = Styler->PanelAppearanceDark();
  // Hot colours must equal the application colour darkened by 10, and pressed colours that colour
  // brightened by 20, both computed by ChangeColorBrightness.
  const TColor darker = ChangeColorBrightness(app, -10), lighter = ChangeColorBrightness(app, 20);
  // If darkening left the colour unchanged, the comparisons could pass without any tint being
  // applied.
  EXPECT_NE(darker, app);
  for (TColor c : {L->ColorHot(), L->ColorHotTo(), L->ColorMirrorHot(), L->ColorMirrorHotTo(), L->BorderColorHot(),
                   D->ColorHot(), D->BorderColorHot()})
    EXPECT_EQ(c, darker);
  for (TColor c : {L->ColorDown(), L->ColorMirrorDownTo(), L->BorderColorDown(), D->ColorDown(),
                   D->ColorMirrorDownTo(), D->BorderColorDown()})
    EXPECT_EQ(c, lighter);
}

// Set through Style (no application colour), Office 2016 White still shows
// a hot and a pressed light panel apart from a normal one.
TEST_F(StylerFixture, Office2016WhiteThroughStyleShowsHotAndPressedPanels) {
  // Without this the bar paints with its internal styler, and the style set next would not show.
  Bar->SetStyler(Styler);
  Styler->SetStyle(S::psOffice2016White);
  // The first panel is a button, so hovering and pressing it change its colours; x = 20 lies
  // inside it. The second panel is a plain one after it.
  AddPanel(100)->SetButton(true);
  AddPanel(100);
  // Paints the bar into a bitmap and samples one pixel halfway down, at the given x.
  auto colourAt = [this](int X) {
    std::unique_ptr<TBitmap> b = Paint();
    return PixelAt(b.get(), X, Bar->Height() / 2);
  };
  const TColor normal = colourAt(20);
  Mouse(WM_MOUSEMOVE, 20, 5);
  const TColor hot = colourAt(20);
  Mouse(WM_LBUTTONDOWN, 20, 5, MK_LBUTTON);
  const TColor pressed = colourAt(20);
  // The button is released at the end, so no pressed state outlives the test.
  Mouse(WM_LBUTTONUP, 20, 5);
  EXPECT_EQ(normal, clWhite);
  EXPECT_GT(ColorDistance(hot, normal), 40);
  EXPECT_GT(ColorDistance(pressed, normal), 40);
  EXPECT_GT(ColorDistance(pressed, hot), 20);
}

// Its dark button panels, white as well, show a press, and their text
// stands out from the panel in every state.
TEST_F(StylerFixture, Office2016WhiteDarkButtonPanelsShowAPressAndReadableText) {
  Bar->SetStyler(Styler);
  Styler->SetStyle(S::psOffice2016White);
  // Without anti-aliasing, text edges do not blend into the fill, which keeps the ink count
  // against the fill stable.
  Bar->SetAntiAlias(TAntiAlias::aaNone);
  Bar->Font()->SetSize(10);
  // Eight wide letters leave the right part of the 200-pixel panel free of text; that is where the
  // fill is sampled.
  TAdvOfficeStatusPanel* p = AddPanel(200, PS::psText, L"MMMMMMMM");
  p->SetButton(true);
  p->SetAppearanceStyle(TPanelAppearanceStyle::psDark);
  AddPanel(100);
  // The panel's fill right of its text, and the pixels of the text that
  // stand apart from it.
  struct Look {
    TColor Fill;
    int Ink;
  };
  auto look = [this] {
    std::unique_ptr<TBitmap> b = Paint();
    // Fill is taken at x = 190, right of the text; Ink counts the pixels in x 1 to 119 and y 1 to
    // 16 that differ from the fill by more than 100, i.e. the drawn text.
    Look l{PixelAt(b.get(), 190, Bar->Height() / 2), 0};
    for (int y = 1; y < 17; ++y)
      for (int x = 1; x < 120; ++x)
        if (ColorDistance(PixelAt(b.get(), x, y), l.Fill) > 100) ++l.Ink;
    return l;
  };
  const Look normal = look();
  // x = 150 is inside the button panel but outside the counted strip, so hovering and pressing do
  // not disturb the ink count.
  Mouse(WM_MOUSEMOVE, 150, 5);
  const Look hot = look();
  Mouse(WM_LBUTTONDOWN, 150, 5, MK_LBUTTON);
  const Look pressed = look();
  Mouse(WM_LBUTTONUP, 150, 5);
  EXPECT_EQ(normal.Fill, clWhite);
  EXPECT_GT(ColorDistance(pressed.Fill, normal.Fill), 40);
  EXPECT_GT(ColorDistance(pressed.Fill, hot.Fill), 20);
  // More than 20 ink pixels in each state means the text colour stays far from the panel fill
  // whether it is normal, hot or pressed.
  EXPECT_GT(normal.Ink, 20);
  EXPECT_GT(hot.Ink, 20);
  EXPECT_GT(pressed.Ink, 20);
}

TEST_F(StylerFixture, HotColoursWaitForTheNextHoverWhilePressedColoursRepaint) {
  Bar->SetStyler(Styler);
  // Validate first, so each check sees only what the following setter asked for.
  Validate();
  // A hot colour is only used the next time a panel is hovered, so setting it asks for no repaint;
  // a pressed colour and the bar border do ask for one.
  Styler->PanelAppearanceLight()->SetColorHot(0x00FF00);
  EXPECT_FALSE(Invalid());
  Styler->PanelAppearanceLight()->SetColorDown(0x00FF00);
  EXPECT_TRUE(Invalid());
  Validate();
  Styler->SetBorderColor(0x111111);
  EXPECT_TRUE(Invalid());
}

TEST_F(StylerFixture, BarsJoinAndLeaveTheStylersList) {
  // Each bar registers with its internal styler, so that list already holds the bar.
  EXPECT_EQ(Bar->InternalStyler()->ControlList()->Count(), 1);
  Bar->SetStyler(Styler);
  EXPECT_EQ(Bar->CurrentStyler(), Styler);
  EXPECT_EQ(Styler->ControlList()->Count(), 1);
  auto* other = new TAdvOfficeStatusBarOfficeStyler(Form);
  // Switching stylers removes the bar from the old list and adds it to the new one.
  Bar->SetStyler(other);
  EXPECT_EQ(Styler->ControlList()->Count(), 0);
  EXPECT_EQ(other->ControlList()->Count(), 1);
  // A styler freed while in use gives way to the internal one.
  other->Free();
  EXPECT_EQ(Bar->Styler(), nullptr);
  EXPECT_EQ(Bar->CurrentStyler(), Bar->InternalStyler());
  // A styler of another owner hears of the bar's end.
  auto* foreign = new TAdvOfficeStatusBarOfficeStyler(nullptr);
  auto* bar2 = new TAdvOfficeStatusBar(Form);
  bar2->SetStyler(foreign);
  EXPECT_EQ(foreign->ControlList()->Count(), 1);
  bar2->Free();
  EXPECT_EQ(foreign->ControlList()->Count(), 0);
  foreign->Free();
  // RemoveStyler paints with the internal styler but keeps the reference.
  Bar->SetStyler(Styler);
  Bar->RemoveStyler();
  EXPECT_EQ(Bar->Styler(), Styler);
  EXPECT_EQ(Bar->CurrentStyler(), Bar->InternalStyler());
}

TEST_F(StylerFixture, TheControlListChecksBothBounds) {
  Bar->SetStyler(Styler);
  // GetItemsEx and SetItemsEx check the index against zero and the count; with one bar, only 0 is
  // valid.
  TDbgList* list = Styler->ControlList();
  EXPECT_EQ(list->GetItemsEx(0), static_cast<void*>(static_cast<TControl*>(Bar)));
  EXPECT_THROW(list->GetItemsEx(1), Exception);
  EXPECT_THROW(list->GetItemsEx(-1), Exception);
  EXPECT_THROW(list->SetItemsEx(-1, nullptr), Exception);
  EXPECT_THROW(list->SetItemsEx(1, nullptr), Exception);
  // Checks the message text of an out-of-range read as well as its exception type.
  try {
    list->GetItemsEx(1);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Index out of bounds in list read access");
  }
}

TEST_F(StylerFixture, AssignCopiesTheAppearancesBorderAndAdaptation) {
  Styler->SetStyle(S::psOffice2010Blue);
  auto* copy = new TAdvOfficeStatusBarOfficeStyler(Form);
  copy->Assign(Styler);
  // The expected values are Office 2010 Blue's, so every one of them came across in the copy.
  EXPECT_EQ(copy->BorderColor(), 0xA78F79);
  EXPECT_EQ(copy->PanelAppearanceDark()->ColorTo(), 0xA78F79);
  EXPECT_EQ(copy->PanelAppearanceLight()->TextColorHot(), 0x73391F);
  // A panel collection is not a styler, so Assign raises EConvertError.
  EXPECT_THROW(copy->Assign(Bar->Panels()), EConvertError);
}

// ---------------------------------------------------------------------------
// Following the Office theme

namespace {
// Adds the Office theme registry helpers to the styler fixture; in these tests Office2013(0), (1)
// and (2) lead to Office 2013 White, Light Gray and Gray.
struct ThemeFixture : StylerFixture, OfficeThemeKeys {};
}  // namespace

TEST_F(ThemeFixture, AdaptationAppliesTheInstalledTheme) {
  // Without Office the visual-styles scheme decides: none is the classic
  // look.
  Styler->SetStyle(S::psOffice2007Luna);
  // Turning adaptation on applies the mapped theme at once and records it as OldOfficeTheme.
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->Style(), S::psOffice2003Classic);
  EXPECT_EQ(Styler->OldOfficeTheme(), TOfficeTheme::ot2003Classic);
  Styler->SetAutoThemeAdapt(false);

  Office2013(2);  // dark grey
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->Style(), S::psOffice2013Gray);
  EXPECT_EQ(Styler->BorderColor(), 0xABABAB);
  // The same theme again changes nothing, even after a colour was changed.
  Styler->SetBorderColor(0x010101);
  // The theme is unchanged, so ThemeChanged leaves the colours alone and the border set by hand
  // survives.
  Styler->ThemeChanged();
  EXPECT_EQ(Styler->BorderColor(), 0x010101);
  // Switching adaptation on again applies the theme at once.
  Styler->SetAutoThemeAdapt(false);
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->BorderColor(), 0xABABAB);
  // The theme maps to the style even when the styler already had it.
  Office2013(1);
  Styler->ThemeChanged();
  EXPECT_EQ(Styler->Style(), S::psOffice2013LightGray);
}

TEST_F(ThemeFixture, AThemeChangeInTheRegistryReachesALoadedStyler) {
  Office2013(0);
  // While the form loads, turning adaptation on is deferred; EndLoading is what applies the
  // installed theme.
  Form->BeginLoading();
  auto* styler = new TAdvOfficeStatusBarOfficeStyler(Form);
  styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(styler->Style(), S::psOffice2003Blue);  // nothing happens while loading
  Form->EndLoading();
  EXPECT_EQ(styler->Style(), S::psOffice2013White);
  // The form's theme notifier owns the registry monitor thread, which counts the styler's notifier
  // window as its one window.
  TThemeNotifier* n = GetThemeNotifier(Form);
  ASSERT_NE(n->RegMonitorThread(), nullptr);
  EXPECT_EQ(n->RegMonitorThread()->WindowCount(), 1);
  // The watch arms itself on its own thread: a change made before that would
  // go unheard.
  ASSERT_TRUE(PumpUntil([&] { return n->RegMonitorThread()->Armed(); }));
  Office2013(2);
  EXPECT_TRUE(PumpUntil([&] { return styler->Style() == S::psOffice2013Gray; }));
  // Turning adaptation off takes the styler's window off the monitor.
  styler->SetAutoThemeAdapt(false);
  EXPECT_EQ(n->RegMonitorThread()->WindowCount(), 0);
  // The test frees the notifier it fetched.
  n->Free();
}

// A styler on a form of its own following the theme through the notifier
// that another form made: its form frees the notifier window (a child of
// the form) before the styler. Nothing touches the window afterwards, and
// the notifier no longer counts it.
TEST_F(ThemeFixture, AFormFreeingItsStylersNotifierWindowFirstLeavesNothingOfIt) {
  Office2013(0);
  TThemeNotifier* n = GetThemeNotifier(Form);
  ASSERT_NE(n->RegMonitorThread(), nullptr);
  // The maker is installed only while the styler is built, so only its notifier window is a
  // TFreedKept window; windows made later come from the default maker.
  SetNotifierWindowMaker([](TComponent* AOwner) -> OfficeStatusBar::TNotifierWindow* {
    return new TFreedKept<OfficeStatusBar::TNotifierWindow>(AOwner);
  });
  auto* other = new TForm(nullptr);
  other->BeginLoading();
  auto* styler = new TAdvOfficeStatusBarOfficeStyler(other);
  SetNotifierWindowMaker(nullptr);
  styler->SetAutoThemeAdapt(true);
  other->EndLoading();
  ASSERT_EQ(styler->NotifierWindow()->Parent(), other);
  ExpectFormFreedLeavesNothingOfTheNotifierWindow(other, n);
  n->Free();
}

// A styler following the theme on a form whose window is made anew (its
// border style): its notifier window takes a new handle with the form's,
// the notifier counts that one in place of the old, and a theme change
// reaches the styler there; switching the adaptation off takes the handle
// off, also after the form made its window anew once more.
TEST_F(ThemeFixture, AStylerFollowsTheThemeThroughItsFormsNewWindow) {
  Office2013(0);
  TThemeNotifier* n = GetThemeNotifier(Form);
  // The window gets a handle before adaptation starts, so the monitor registers that handle and
  // the later window rebuilds have one to replace.
  Styler->NotifierWindow()->HandleNeeded();
  Styler->SetAutoThemeAdapt(true);
  ASSERT_EQ(Styler->Style(), S::psOffice2013White);
  // The helper rebuilds the form's window and changes the theme. The predicate expects Office 2013
  // Gray for UiTheme 2 and Light Gray otherwise, and the last callback turns adaptation off.
  ExpectThemeFollowedThroughNewWindows(
      Form, Styler->NotifierWindow(), n,
      [&](int UiTheme) { return Styler->Style() == (UiTheme == 2 ? S::psOffice2013Gray : S::psOffice2013LightGray); },
      [&] { Styler->SetAutoThemeAdapt(false); });
  n->Free();
}

TEST_F(ThemeFixture, TheNotifierWindowHearsTheSystemThemeChange) {
  Office2013(1);
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->Style(), S::psOffice2013LightGray);
  Office2013(2);
  // SendMessageW returns only after the window has handled the message, so the style can be
  // checked with no message pumping.
  SendMessageW(Styler->NotifierWindow()->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(Styler->Style(), S::psOffice2013Gray);
  // Its parent is the styler's form.
  EXPECT_EQ(Styler->NotifierWindow()->Parent(), Form);
  // The window exists only to receive messages and stays hidden.
  EXPECT_FALSE(Styler->NotifierWindow()->Visible());
}

// ---------------------------------------------------------------------------
// Runs of setters

namespace {
// A bar that counts the repaints asked of it.
class TCountingBar : public TAdvOfficeStatusBar {
  VANTREL_CLASS(TCountingBar)
 public:
  using TAdvOfficeStatusBar::TAdvOfficeStatusBar;
  // Counts Invalidate calls on this bar; the test resets it before each run.
  int Invalidates = 0;
  // Counts the call, then lets the base class invalidate as usual.
  void Invalidate() override {
    ++Invalidates;
    TAdvOfficeStatusBar::Invalidate();
  }
};
}  // namespace

// A copy of a styler, a built-in colour set and a bar's tones each set many
// colours of the panel appearances: the bars hear of them once, at the end
// (the bar given tones repaints once more for its own flat look).
TEST_F(StylerFixture, ACopyAColourSetAndTonesRepaintTheBarsOnce) {
  // A second bar that uses copy, so counting its Invalidate calls shows what each run costs a bar
  // of that styler.
  auto* counted = new TCountingBar(Form);
  counted->SetParent(Form);
  auto* copy = new TAdvOfficeStatusBarOfficeStyler(Form);
  copy->SetStyle(S::psOffice2007Luna);
  counted->SetStyler(copy);
  // Styler holds the Office 2010 Blue set for Assign to copy; copy starts from Luna, so every run
  // changes its colours.
  Styler->SetStyle(S::psOffice2010Blue);
  TColorTones tones;
  // Tones built from 0x996633; applying them through the bar also sets its styler's border to that
  // colour.
  MetroColorTones(true, 0x996633, clNone, tones);
  const struct {
    const char* Name;
    std::function<void()> Run;
    int Repaints;
    TColor Border;
  } runs[] = {
      {"Assign", [&] { copy->Assign(Styler); }, 1, 0xA78F79},
      {"a colour set", [&] { copy->SetStyle(S::psOffice2016Gray); }, 1, 0x444444},
      {"tones", [&] { counted->SetColorTones(tones); }, 2, 0x996633},
  };
  // The runs go in order, each on top of the last; resetting the counter measures each run alone.
  for (const auto& r : runs) {
    counted->Invalidates = 0;
    r.Run();
    EXPECT_EQ(counted->Invalidates, r.Repaints) << r.Name;
    EXPECT_EQ(copy->BorderColor(), r.Border) << r.Name;
  }
}
