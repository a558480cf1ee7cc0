/*
 * Exercises TAdvToolBarOfficeStyler: its colour helpers, the mapping between KelStyle codes and
 * toolbar styles, each built-in style's colours, the single broadcast a style change ends with,
 * and following the Office theme through a hidden notifier window. OfficeFixture owns every object
 * through one TComponent freed in its destructor, which also clears the Win7 scenic and Win8
 * globals. AddBar and AddPager register fake receivers that record their calls and tones, and
 * StylerLog records broadcasts as "Name:kind". Several tests wrap the styler in TFreedKept or
 * TFreedGuarded and use WatchFreed to check that a handler freeing it ends all access.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/Forms.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/OfficeThemeKeys.h"
#include "tests/toolbar/stylers/StylerDoubles.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/stylers/StylerProperties.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"
#include "ui/toolbar/stylers/ToolBarThemeFile.h"

using S = TToolBarStyle;
using K = TKelStyle;
using Strings = std::vector<std::string>;

namespace {

// Every property the theme file carries, as the file writes it.
String Body(TAdvToolBarOfficeStyler* St) {
  // Drops everything up to and including the first newline, so two bodies compare equal when their
  // properties match even if their first lines differ.
  String text = EncodeThemeFile(St);
  return text.substr(text.find(L'\n') + 1);
}

struct OfficeFixture : ::testing::Test {
  TComponent* Owner = new TComponent(nullptr);
  TAdvToolBarOfficeStyler* Styler = new TAdvToolBarOfficeStyler(Owner);
  // Null until AddBar or AddPager runs, so tests that call neither exercise the styler with no
  // receivers at all.
  TFakeToolBar* Bar = nullptr;
  TFakePager* Pager = nullptr;

  // Owner frees the styler and any bar, pager or form built on it. The two globals are reset
  // because some tests set them and they shape the colours later styles choose.
  ~OfficeFixture() override {
    Owner->Free();
    SetGlobalWin7ScenicRibbon(false);
    SetGlobalIsWin8(false);
  }
  void AddBar() {
    Bar = new TFakeToolBar(Owner);
    Bar->SetName(L"Bar");
    Styler->AddControl(Bar);
  }
  void AddPager() {
    Pager = new TFakePager(Owner);
    Pager->SetName(L"Pager");
    // The pager is attached through its own SetToolBarStyler rather than through AddControl on the
    // styler.
    Pager->SetToolBarStyler(Styler);
  }
};

}  // namespace

// ShiftColor scales each channel by (100 + Percent) percent and keeps the whole part: 0x55 (85) at
// +30 gives 110.5, kept as 0x6E; 0xFF at -30 gives 178.5, kept as 0xB2. Black stays black, and
// clBtnFace at 0 becomes its RGB value.
TEST(OfficeStylerColours, ShiftColorAndSwapRedBlue) {
  const struct {
    TColor Color;
    int Percent;
    TColor Want;
  } shifts[] = {{0x0000FF, -30, 0x0000B2}, {0x555555, 30, 0x6E6E6E}, {0x404040, 30, 0x535353},
                {0x000000, 30, 0x000000}, {0xFFFFFF, -30, 0xB2B2B2}, {clBtnFace, 0, ColorToRGB(clBtnFace)}};
  for (const auto& c : shifts) EXPECT_EQ(ShiftColor(c.Color, c.Percent), c.Want) << std::hex << c.Color;
  // SwapRedBlue exchanges the low and third bytes and drops the top byte, so 0xFF0000AB becomes
  // 0xAB0000.
  EXPECT_EQ(SwapRedBlue(0x123456), 0x563412);
  EXPECT_EQ(SwapRedBlue(static_cast<TColor>(0xFF0000AB)), 0xAB0000);
}

// Each code maps to a toolbar style, while tsCustom keeps the style already set
// (bsOffice2007Silver from the row before). clNone keeps the default button colours; otherwise the
// colour becomes the button and its hover is ShiftColor by 30 percent: lighter for 0x404040
// (0x535353), darker for 0x0000FF (0x0000B2).
TEST_F(OfficeFixture, TheStyleInterfaceMapsStylesAndTintsTheApplicationButton) {
  const struct {
    K Style;
    TColor App;
    S Want;
    TColor Button, Hover;
  } cases[] = {
      {K::tsWindows10, clNone, S::bsWindows10, 0xC67200, 0xFFAC3C},
      {K::tsWindowsVista, clNone, S::bsWindowsVista, 0xC67200, 0xFFAC3C},
      {K::tsWhidbey, clNone, S::bsWhidbeyStyle, 0xC67200, 0xFFAC3C},
      {K::tsOffice2007Silver, 0x404040, S::bsOffice2007Silver, 0x404040, 0x535353},  // dark: lighter hover
      {K::tsCustom, 0x0000FF, S::bsOffice2007Silver, 0x0000FF, 0x0000B2},            // light: darker hover
  };
  for (const auto& c : cases) {
    Styler->SetComponentStyleAndAppColor(c.Style, c.App);
    EXPECT_EQ(Styler->Style(), c.Want) << static_cast<int>(c.Style);
    EXPECT_EQ(Styler->AppColor()->AppButtonColor(), c.Button);
    EXPECT_EQ(Styler->AppColor()->AppButtonHoverColor(), c.Hover);
  }
  // Setting tsCustom by itself changes no written property and keeps the current style.
  const String before = Body(Styler);
  Styler->SetComponentStyle(K::tsCustom);
  EXPECT_EQ(Body(Styler), before);
  EXPECT_EQ(Styler->Style(), S::bsOffice2007Silver);
}

// The notifier window has a handle, is not visible and lacks WS_CHILD. GetAncestor returns the
// desktop, which tells it apart from a message-only window. With a form as owner, its Parent() is
// that form.
TEST_F(OfficeFixture, TheNotifierWindowIsAHiddenTopLevelWindowWithoutAWindowedOwner) {
  HWND h = Styler->NotifierWindow()->Handle();
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(GetAncestor(h, GA_PARENT), GetDesktopWindow());  // not message-only

  auto* form = new TForm(Owner);
  auto* onForm = new TAdvToolBarOfficeStyler(form);
  EXPECT_EQ(onForm->NotifierWindow()->Parent(), form);
}

// ---------------------------------------------------------------------------
// Following the Office theme

namespace {
// Adds OfficeThemeKeys, whose Office2013(0), (1) and (2) lead the styler to White, LightGray and
// Gray respectively.
struct ThemeFixture : OfficeFixture, OfficeThemeKeys {};
}  // namespace

// Switching adaptation on applies the current theme at once. AdaptToOfficeTheme with an unchanged
// theme does nothing, and WM_THEMECHANGED is ignored while adaptation is off. Switching on again
// reapplies the theme, and WM_OFFICETHEMECHANGE sent to the notifier window also adapts.
TEST_F(ThemeFixture, AdaptationAppliesTheThemesStyleAndSwitchingItOnAgainReapplies) {
  Office2013(2);
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->Style(), S::bsOffice2013Gray);
  EXPECT_EQ(Styler->OldOfficeTheme(), TOfficeTheme::ot2013Gray);
  // A value the theme's style would overwrite, so its survival shows the second adaptation applied
  // nothing.
  Styler->SetBorderColor(0x010101);
  Styler->AdaptToOfficeTheme();  // same theme: nothing
  EXPECT_EQ(Styler->BorderColor(), 0x010101);
  Styler->SetAutoThemeAdapt(false);
  Office2013(0);
  SendMessageW(Styler->NotifierWindow()->Handle(), WM_THEMECHANGED, 0, 0);  // off: nothing
  EXPECT_EQ(Styler->Style(), S::bsOffice2013Gray);
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(Styler->Style(), S::bsOffice2013White);
  Office2013(1);
  SendMessageW(Styler->NotifierWindow()->Handle(), WM_OFFICETHEMECHANGE, 0, 0);
  EXPECT_EQ(Styler->Style(), S::bsOffice2013LightGray);
}

// Switching the adaptation on applies the theme's style, whose broadcast
// reaches the controls: one whose reaction frees the styler ends the
// switch there, and nothing of the styler is touched afterwards.
TEST_F(ThemeFixture, AStylerFreedByAControlsReactionToTheThemesStyleIsTouchedNoMore) {
  Office2013(2);
  // TFreedGuarded lets WatchFreed observe the styler after its Free inside the call.
  auto* kept = new TFreedGuarded<TAdvToolBarOfficeStyler>(Owner);
  auto* bar = new TFakeToolBar(Owner);
  bar->SetName(L"Listener");
  kept->AddControl(bar);
  int heard = 0;
  // Only the first broadcast frees the styler, so heard staying at 1 shows no broadcast followed
  // the free.
  bar->OnApply = [&heard, kept] {
    if (heard++ == 0) kept->Free();
  };
  TFreedAfter after = WatchFreed([&] { kept->SetAutoThemeAdapt(true); });
  EXPECT_EQ(heard, 1);
  // The first field is the one free during the call, and the other two must stay 0.
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

// A gradient style lays the pager out again, and the pager's handlers may
// free the styler: the style ends there and touches the styler no more; a
// styler that lives ends with the style's colours and one broadcast.
TEST_F(OfficeFixture, AStylerThatThePagersRelayoutFreesEndsItsStyleThere) {
  // Called again after each kept styler is freed, so both passes start from the same held set.
  ReleaseFreedKept();
  for (bool freeIt : {false, true}) {
    SCOPED_TRACE(freeIt ? "freed" : "kept");
    auto* kept = new TFreedGuarded<TAdvToolBarOfficeStyler>(Owner);
    auto* pager = new TFakePager(Owner);
    pager->SetName(L"Relaid");
    pager->SetToolBarStyler(kept);
    // Runs during the relayout a gradient style causes; QATCalls of 1 shows it ran exactly once in
    // both passes.
    pager->OnUpdateQAT = [kept, freeIt] {
      if (freeIt) kept->Free();
    };
    StylerLog.clear();
    TFreedAfter after = WatchFreed([&] { kept->SetStyle(S::bsOffice2007Luna); });
    EXPECT_EQ(pager->QATCalls, 1);
    EXPECT_EQ(after, (TFreedAfter{freeIt ? 1 : 0, 0, 0}));
    if (!freeIt) {
      EXPECT_EQ(kept->Style(), S::bsOffice2007Luna);
      // The style's single broadcast, the same kind 2 every style ends with, arriving after the
      // relayout.
      EXPECT_EQ(StylerLog, Strings{"Relaid:2"});
      kept->Free();
      ReleaseFreedKept();
    }
    pager->Free();
  }
}

// Each adapting styler with a handle adds one window to the RegMonitorThread count. A styler set
// up while loading registers only at EndLoading. Freeing both brings the count back to 0. The test
// frees the notifier it fetched.
TEST_F(ThemeFixture, AFreedStylerLeavesTheThemeNotifier) {
  Office2013(0);
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  ASSERT_NE(n->RegMonitorThread(), nullptr);
  // Forces the handle before adapting, so registration has a window to count.
  Styler->NotifierWindow()->Handle();
  Styler->SetAutoThemeAdapt(true);
  EXPECT_EQ(n->RegMonitorThread()->WindowCount(), 1);
  auto* loaded = new TAdvToolBarOfficeStyler(nullptr);
  loaded->BeginLoading();
  loaded->SetAutoThemeAdapt(true);
  loaded->EndLoading();  // Loaded registers it
  EXPECT_EQ(n->RegMonitorThread()->WindowCount(), 2);
  loaded->Free();
  Styler->Free();
  EXPECT_EQ(n->RegMonitorThread()->WindowCount(), 0);
  n->Free();
}

// A styler on a form of its own following the theme through a notifier
// made elsewhere: the form frees the notifier window (its child) before
// the styler. Nothing touches the window afterwards, and the notifier no
// longer counts it.
TEST_F(ThemeFixture, AFormFreeingItsStylersNotifierWindowFirstLeavesNothingOfIt) {
  Office2013(0);
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  ASSERT_NE(n->RegMonitorThread(), nullptr);
  // The next notifier window is made as a TFreedKept, so its memory can still be checked after the
  // form frees it; the maker is cleared once the styler has its window.
  AdvToolBar::SetNotifierWindowMaker([](TComponent* AOwner) -> AdvToolBar::TNotifierWindow* {
    return new TFreedKept<AdvToolBar::TNotifierWindow>(AOwner);
  });
  auto* form = new TForm(nullptr);
  form->BeginLoading();
  auto* styler = new TAdvToolBarOfficeStyler(form);
  AdvToolBar::SetNotifierWindowMaker(nullptr);
  styler->SetAutoThemeAdapt(true);
  form->EndLoading();  // Loaded registers it
  ASSERT_EQ(styler->NotifierWindow()->Parent(), form);
  ExpectFormFreedLeavesNothingOfTheNotifierWindow(form, n);
  n->Free();
}

// A styler following the theme on a shown form whose window is made anew
// (its border style): its notifier window takes a new handle with the
// form's, the notifier counts that one in place of the old, and a theme
// change reaches the styler there; switching the adaptation off takes the
// handle off, also after the form made its window anew once more.
TEST_F(ThemeFixture, AStylerFollowsTheThemeThroughItsFormsNewWindow) {
  Office2013(0);
  auto* form = new TForm(Owner);
  form->BeginLoading();
  form->SetBounds(40, 40, 300, 200);
  auto* styler = new TAdvToolBarOfficeStyler(form);
  styler->SetAutoThemeAdapt(true);
  form->EndLoading();  // Loaded registers it
  // Shown without activation, so the form has a window for the notifier window to follow.
  form->ShowNoActivate();
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  ASSERT_EQ(styler->NotifierWindow()->Parent(), form);
  ASSERT_EQ(styler->Style(), S::bsOffice2013White);
  ExpectThemeFollowedThroughNewWindows(
      form, styler->NotifierWindow(), n,
      [&](int UiTheme) { return styler->Style() == (UiTheme == 2 ? S::bsOffice2013Gray : S::bsOffice2013LightGray); },
      [&] { styler->SetAutoThemeAdapt(false); });
  n->Free();
}

// Two followers of the theme on one form, the styler heard second: the
// first one's handler makes the form's window anew as it hears a change.
// The styler, whose window went with the form's, still follows that
// change; and so it does for a change made while the form, made anew while
// hidden, had no window for it, once the form is shown.
TEST_F(ThemeFixture, AStylerFollowsAChangeItsFormsNewWindowOrAHiddenFormMissed) {
  Office2013(0);
  auto* form = new TForm(Owner);
  form->BeginLoading();
  form->SetBounds(40, 40, 300, 200);
  auto* styler = new TAdvToolBarOfficeStyler(form);
  styler->SetAutoThemeAdapt(true);
  form->EndLoading();
  form->ShowNoActivate();
  TThemeNotifier* n = GetThemeNotifier(nullptr);
  TRegMonitorThread* t = n->RegMonitorThread();
  ASSERT_NE(t, nullptr);
  // A second follower on the same form; the styler re-registers after it below, so this one hears
  // each change first.
  auto* first = new TThemeFollowerWindow(form);
  first->SetParent(form);
  int remade = 0;
  first->OnThemeChange = [&](TObject*) {
    // Only the first change remakes the form's window, so the styler's response is checked on
    // exactly one new window.
    if (remade++ == 0) form->SetBorderStyle(TFormBorderStyle::bsSingle);
  };
  first->Follow(n);
  // The styler comes after it in the notifier's list.
  styler->SetAutoThemeAdapt(false);
  styler->SetAutoThemeAdapt(true);
  ASSERT_EQ(t->WindowCount(), 2);
  // Waits until the monitor is armed, or the theme change could come before it listens.
  ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
  Office2013(2);
  EXPECT_TRUE(PumpUntil([&] { return remade > 0 && styler->Style() == S::bsOffice2013Gray; }));
  // Hidden, made anew, then a change: heard once the form is shown.
  form->Hide();
  form->SetBorderStyle(TFormBorderStyle::bsToolWindow);
  ASSERT_TRUE(PumpUntil([&] { return t->Armed(); }));
  Office2013(1);
  // Lets the hidden form's notifier miss the change before the form is shown again.
  PumpFor(100);
  form->ShowNoActivate();
  // The change made while the form was hidden must still reach the styler once the form is shown.
  EXPECT_TRUE(PumpUntil([&] { return styler->Style() == S::bsOffice2013LightGray; }));
  first->Unfollow();
  styler->SetAutoThemeAdapt(false);
  n->Free();
}

// While loading, SetStyle applies once. EndLoading applies Office 2013 White and Windows 8 a
// second time, overwriting the bar colour changed in between. Office 2016 White and 2003 Blue are
// not applied again, so 0x010203 stays.
TEST_F(OfficeFixture, LoadingAppliesTheOffice2013StylesASecondTime) {
  const struct {
    S Style;
    bool Again;
  } cases[] = {{S::bsOffice2013White, true}, {S::bsWindows8, true}, {S::bsOffice2016White, false},
               {S::bsOffice2003Blue, false}};
  for (const auto& c : cases) {
    auto* st = new TAdvToolBarOfficeStyler(nullptr);
    st->BeginLoading();
    st->SetStyle(c.Style);
    const TColor bar = st->Color()->Color();
    st->Color()->SetColor(0x010203);
    st->EndLoading();
    EXPECT_EQ(st->Color()->Color(), c.Again ? bar : 0x010203) << static_cast<int>(c.Style);
    EXPECT_EQ(st->Style(), c.Style);
    st->Free();
  }
}

// ---------------------------------------------------------------------------
// The built-in styles

TEST_F(OfficeFixture, EveryPropertyTheStylesNameExists) {
  std::string unknown;
  // The names that could not be found are written into unknown for the failure message.
  EXPECT_TRUE(ToolBarStyleTablesResolve(&unknown)) << unknown;
}

TEST_F(OfficeFixture, EachGradientStyleHasItsCharacteristicColours) {
  // Keep is a marker for the Border column: where it appears, the border must still be 0x0A0B0C,
  // the value set before SetStyle.
  constexpr TColor Bf = clBtnFace, Keep = 0x2FFFFFFF;
  using D = TDragGripStyle;
  using B = TBevelCut;
  const struct {
    S Style;
    TColor Color, ColorTo, Dock, DockTo, Border;
    D Grip;
    bool Round;
    int Width;
    B Bevel;
    bool UseBevel;
    TColor Glow, GlowBorder;
    K Code;
  } cases[] = {
      {S::bsOffice2003Blue, 0xFDEADA, 0xE4AE88, 0xF5BFA0, 0xFADAC4, 0xE0C7AD, D::dsDots, true, 2, B::bvNone, false,
       0xEEDBC8, 0xE0B99B, K::tsOffice2003Blue},
      {S::bsOffice2003Silver, 0xECE2E1, 0xB39698, 0xE6D8D8, 0xF7F3F3, 0xF7F3F3, D::dsDots, true, 2, B::bvNone, false,
       0xE6E9E2, 0x927476, K::tsOffice2003Silver},
      {S::bsOffice2003Olive, 0xCFF0EA, 0x8CC0B1, 0xAADADA, 0xE4F1F2, 0x8CC0B1, D::dsDots, true, 2, B::bvNone, false,
       0xCFF0EA, 0x8CC0B1, K::tsOffice2003Olive},
      {S::bsOffice2003Classic, 0xFFFFFF, 0xC9D1D5, 0xD2BDB6, 0xD2BDB6, Keep, D::dsDots, true, 2, B::bvNone, false,
       0xFFFFFF, 0x000000, K::tsOffice2003Classic},
      {S::bsOffice2007Luna, 0xEDD8C7, 0xF6E9D9, 0xEDD8C7, 0xFAF1E9, 0xD7C8B7, D::dsNone, true, 1, B::bvNone, false,
       0xEEDBC8, 0xE0B99B, K::tsOffice2007Luna},
      {S::bsOffice2007Obsidian, 0xC5BBB4, 0xECECE5, 0xCFC6C1, 0xC5BBB4, 0xB4B0AE, D::dsNone, true, 1, B::bvNone,
       false, 0xDFDED6, 0xC0BCB2, K::tsOffice2007Obsidian},
      {S::bsWindowsXP, Bf, Bf, Bf, Bf, 0x808080, D::dsSingleLine, false, 2, B::bvRaised, true, 0xFFFFFF, 0xB9D8DC,
       K::tsWindowsXP},
      {S::bsOfficeXP, Bf, Bf, Bf, Bf, 0x808080, D::dsSingleLine, false, 2, B::bvRaised, true, 0xFFFFFF, 0xB9D8DC,
       K::tsWindowsXP},
      {S::bsWhidbeyStyle, 0xF5F9FA, 0xA8C0C0, 0xD7E5E5, 0xE7F2F3, 0xC0C0C0, D::dsDots, true, 2, B::bvNone, false,
       0xFFFFFF, 0x99A8AC, K::tsWhidbey},
      {S::bsOffice2007Silver, 0xE7DCD5, 0xF4F4EE, 0xE5D7D7, 0xF7F3F3, 0x939291, D::dsNone, true, 1, B::bvNone, false,
       0xF3F3F1, 0xCAC7C6, K::tsOffice2007Silver},
      {S::bsWindowsVista, 0xFDF8F1, 0xFCEFD5, 0xFCEFD5, 0xFCEFD5, 0xFCF2DA, D::dsDots, true, 2, B::bvNone, false,
       0xFDF8F1, 0xFDDE99, K::tsWindowsVista},
      {S::bsWindows7, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, D::dsDots, true, 2, B::bvNone, false, 0xFBF8F6,
       0xD2BEB0, K::tsWindows7},
      {S::bsTerminal, Bf, Bf, Bf, Bf, 0x808080, D::dsDots, true, 2, B::bvNone, false, Bf, 0x808080, K::tsTerminal},
      {S::bsOffice2010Blue, 0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xFDF6EF, 0xC7B29F, D::dsDots, true, 2, B::bvNone, false,
       0xFDF6EF, 0xC7B29F, K::tsOffice2010Blue},
      {S::bsOffice2010Silver, 0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xFFFFFF, Keep, D::dsDots, true, 2, B::bvNone, false,
       0xFFFFFF, 0xD2CDC8, K::tsOffice2010Silver},
      {S::bsOffice2010Black, 0xBFBFBF, 0x919191, 0x919191, 0xBFBFBF, 0x6D6D6D, D::dsDots, true, 2, B::bvNone, false,
       0xBFBFBF, 0x6D6D6D, K::tsOffice2010Black},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    auto* st = new TAdvToolBarOfficeStyler(Owner);
    // Set before the style, so a style that does not write BorderColor leaves this value to be
    // seen.
    st->SetBorderColor(0x0A0B0C);
    st->SetStyle(c.Style);
    EXPECT_EQ(st->Color()->Color(), c.Color);
    EXPECT_EQ(st->Color()->ColorTo(), c.ColorTo);
    EXPECT_EQ(st->DockColor()->Color(), c.Dock);
    EXPECT_EQ(st->DockColor()->ColorTo(), c.DockTo);
    // Every gradient style in the table sets 128 dock steps.
    EXPECT_EQ(st->DockColor()->Steps(), 128);
    EXPECT_EQ(st->BorderColor(), c.Border == Keep ? 0x0A0B0C : c.Border);
    EXPECT_EQ(st->DragGripStyle(), c.Grip);
    EXPECT_EQ(st->RoundEdges(), c.Round);
    EXPECT_EQ(st->FloatingWindowBorderWidth(), c.Width);
    EXPECT_EQ(st->Bevel(), c.Bevel);
    EXPECT_EQ(st->UseBevel(), c.UseBevel);
    EXPECT_EQ(st->GlowButtonAppearance()->Color(), c.Glow);
    EXPECT_EQ(st->GlowButtonAppearance()->BorderColor(), c.GlowBorder);
    EXPECT_EQ(st->KelStyle(), c.Code);
  }
}

// Reads values through FindStylerProperty by dotted path, each dot stepping into a nested
// appearance. Luna then shows that a Color.Steps of 99 set beforehand survives, since Luna does
// not write it.
TEST_F(OfficeFixture, Office2003BlueAndLunaWriteTheirWholeSchemes) {
  Styler->SetStyle(S::bsOffice2003Blue);
  const struct {
    const char* Key;
    int32_t Value;
  } blue[] = {
      {"RightHandleColorDownTo", 0x7CDAF7}, {"FloatingWindowBorderColor", 0x913500}, {"BorderColorHot", 0xE0C7AD},
      {"PagerCaption.BorderColor", 0xF0CAAE}, {"PagerCaption.TextColor", 0x808080},
      {"PagerCaption.TextColorExtended", 0xFF0000}, {"GlowButtonAppearance.ColorMirrorHot", 0x59DAFF},
      {"GlowButtonAppearance.ColorMirrorTo", 0xF7E1D0}, {"CompactGlowButtonAppearance.ColorChecked", 0xB5DBFB},
      {"CompactGlowButtonAppearance.ColorMirrorTo", 0xF7E1D0}, {"Color.Mirror.ColorMirrorTo", 0xFCE1CE},
      {"ColorHot.Mirror.ColorMirror", 0xFBDCC8}, {"CaptionAppearance.CaptionBorderColor", clHighlight},
      {"ButtonAppearance.ColorCheckedTo", 0x58AFFF}, {"ButtonAppearance.BorderHotColor", 0x800000},
      {"GroupAppearance.BorderColor", 0xC2C2C2}, {"GroupAppearance.TabAppearance.ColorMirrorSelectedTo", 0xD4F1FD},
      {"GroupAppearance.PageAppearance.Color", 0xD6F2FE}, {"GroupAppearance.ToolBarAppearance.BorderColorHot", 0xC7C7C7},
      {"GroupAppearance.CaptionAppearance.CaptionColorHotTo", 0xFFEDD6},
      {"TabAppearance.BorderColorSelectedHot", 0x60CCF9}, {"TabAppearance.ShadowColor", 0xA3673F},
      {"TabAppearance.HighLightColorHot", 0xFDF4ED}, {"PageAppearance.ShadowColor", 0xCD9D7A},
      {"PageAppearance.HighLightColor", 0xFDF9CE}, {"QATAppearance.FullSizeBorderColor", 0xE4AE88},
      {"SysButtonColor", 0},
  };
  for (const auto& v : blue) EXPECT_EQ(FindStylerProperty(v.Key)->Get(Styler), v.Value) << v.Key;
  EXPECT_FALSE(Styler->GlowButtonAppearance()->TranspHover());
  EXPECT_EQ(Styler->GlowButtonAppearance()->TextColor(), clNone);

  Styler->Color()->SetSteps(99);
  Styler->SetStyle(S::bsOffice2007Luna);
  const struct {
    const char* Key;
    int32_t Value;
  } luna[] = {
      {"Color.Steps", 99}, {"SysButtonColor", 0xB99A82}, {"PagerCaption.TextColor", 0xAA6A3E},
      {"PagerCaption.TextColorExtended", 0x797069}, {"GlowButtonAppearance.BorderColorChecked", 0x45667B},
      {"CompactGlowButtonAppearance.ColorHot", 0xF7F7EF}, {"CompactGlowButtonAppearance.BorderColorChecked", 0xB7A38E},
      {"CompactGlowButtonAppearance.Color", 0xEEDBC8}, {"CaptionAppearance.CaptionBorderColor", clHighlight},
      {"GroupAppearance.TabAppearance.Gradient", 0}, {"GroupAppearance.PageAppearance.ShadowColor", 0xC4AA96},
      {"TabAppearance.BackGround.ColorTo", clNone}, {"TabAppearance.GradientHot", 0},
      {"QATAppearance.FullSizeBorderColor", 0xCDA17E}, {"PageAppearance.ColorMirrorTo", 0xFFF4E3},
  };
  for (const auto& v : luna) EXPECT_EQ(FindStylerProperty(v.Key)->Get(Styler), v.Value) << v.Key;
}

// Without a pager, a flat style puts its bar colour at both gradient ends and on the dock, and
// turns RoundEdges off. Windows 10 writes the same values as Windows 8 and reports tsWindows8.
// Office 2013 takes its glow hot, down and checked colours from the AppColor hover and selected
// colours set beforehand.
TEST_F(OfficeFixture, FlatStylesWithoutAPagerEndWithTheirOwnColours) {
  const struct {
    S Style;
    TColor Bar, RightHand, RightHandHot, RightHandDown, Border;
    TColor Glow, GlowBorder, GlowMirror, Hot, Down, Checked;
    K Code;
  } cases[] = {
      {S::bsWindows8, 0xF7F6F5, 0xECECEB, 0xF7EFE8, 0xF7E0C9, 0x0A0B0C, 0xF7F6F5, 0xF7F6F5, clNone, 0xF7EFE8, 0xF7E0C9,
       0xF7E0C9, K::tsWindows8},
      {S::bsWindows10, 0xF7F6F5, 0xECECEB, 0xF7EFE8, 0xF7E0C9, 0x0A0B0C, 0xF7F6F5, 0xF7F6F5, clNone, 0xF7EFE8, 0xF7E0C9,
       0xF7E0C9, K::tsWindows8},
      {S::bsOffice2013White, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, clNone, 0x111111,
       0x222222, 0x222222, K::tsOffice2013White},
      {S::bsOffice2013LightGray, 0xFAFAFA, 0x808080, 0x707070, 0x808080, 0x808080, 0xFAFAFA, 0xFAFAFA, clNone, 0x111111,
       0x222222, 0x222222, K::tsOffice2013LightGray},
      {S::bsOffice2013Gray, 0xC0C0C0, 0x808080, 0x707070, 0x808080, 0x808080, 0xF3F3F3, 0xF3F3F3, clNone, 0x111111,
       0x222222, 0x222222, K::tsOffice2013Gray},
      {S::bsOffice2016White, 0xFFFFFF, 0xFFFFFF, 0xF2E1D5, 0xE3BDA3, 0xD4D4D4, 0xFFFFFF, 0xD4D4D4, 0xFFFFFF, 0xF2E1D5,
       0xE3BDA3, 0xF2D5C2, K::tsOffice2016White},
      {S::bsOffice2016Gray, 0xB2B2B2, 0xB2B2B2, 0xF2E1D5, 0xE3BDA3, 0x444444, 0xB2B2B2, 0x444444, 0xB2B2B2, 0xF2E1D5,
       0xE3BDA3, 0xF2D5C2, K::tsOffice2016Gray},
      {S::bsOffice2016Black, 0x363636, 0x363636, 0x6A6A6A, 0x444444, 0x4E4E4E, 0x363636, 0x444444, 0x363636, 0x6A6A6A,
       0x444444, 0x575757, K::tsOffice2016Black},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    auto* st = new TAdvToolBarOfficeStyler(Owner);
    // This value shows in the Border column for Windows 8 and 10, which do not write BorderColor.
    st->SetBorderColor(0x0A0B0C);
    st->AppColor()->SetHoverColor(0x111111);
    st->AppColor()->SetSelectedColor(0x222222);
    st->SetStyle(c.Style);
    TGlowButtonAppearance* g = st->GlowButtonAppearance();
    EXPECT_EQ(st->Color()->Color(), c.Bar);
    EXPECT_EQ(st->Color()->ColorTo(), c.Bar);
    EXPECT_EQ(st->DockColor()->Color(), c.Bar);
    EXPECT_EQ(st->RightHandleColor(), c.RightHand);
    EXPECT_EQ(st->RightHandleColorTo(), c.RightHand);
    EXPECT_EQ(st->RightHandleColorHotTo(), c.RightHandHot);
    EXPECT_EQ(st->RightHandleColorDown(), c.RightHandDown);
    EXPECT_EQ(st->BorderColor(), c.Border);
    EXPECT_EQ(g->Color(), c.Glow);
    EXPECT_EQ(g->BorderColor(), c.GlowBorder);
    EXPECT_EQ(g->ColorMirror(), c.GlowMirror);
    EXPECT_EQ(g->ColorHot(), c.Hot);
    EXPECT_EQ(g->ColorDown(), c.Down);
    EXPECT_EQ(g->ColorChecked(), c.Checked);
    EXPECT_FALSE(st->RoundEdges());
    EXPECT_EQ(st->KelStyle(), c.Code);
  }
}

// bsCustom writes no property, sets KelStyle to tsCustom and broadcasts nothing, unlike every
// other style.
TEST_F(OfficeFixture, CustomChangesNothingAndBroadcastsNothing) {
  AddBar();
  Styler->SetStyle(S::bsOffice2010Blue);
  const String before = Body(Styler);
  StylerLog.clear();
  Styler->SetStyle(S::bsCustom);
  EXPECT_EQ(Body(Styler), before);
  EXPECT_EQ(Styler->KelStyle(), K::tsCustom);
  EXPECT_EQ(StylerLog, Strings{});
}

TEST_F(OfficeFixture, EveryStyleEndsWithOneBroadcastOfItsNewColours) {
  AddBar();
  // Walks every style value by index up to ToolBarStyleCount, so each enumerator is covered.
  for (int i = 0; i < ToolBarStyleCount; ++i) {
    if (static_cast<S>(i) == S::bsCustom) continue;
    StylerLog.clear();
    Styler->SetStyle(static_cast<S>(i));
    // Exactly one broadcast of kind 2 to the registered bar, whatever style came before.
    EXPECT_EQ(StylerLog, Strings{"Bar:2"}) << i;
  }
}

// Each pair starts from the same prior style, so what neither style writes is equal too. Windows
// 10 records tsWindows10 as NewKelStyle while KelStyle reports tsWindows8, and hands the pager no
// glass, no scenic and the Windows 8 group style.
TEST_F(OfficeFixture, StylesThatShareAssignmentsLeaveTheSameColours) {
  AddPager();
  // What neither writes stays from the style before, the same for both.
  Styler->SetStyle(S::bsOffice2003Blue);
  Styler->SetStyle(S::bsWindowsXP);
  const String xp = Body(Styler);
  Styler->SetStyle(S::bsOffice2003Blue);
  Styler->SetStyle(S::bsOfficeXP);
  EXPECT_EQ(Body(Styler), xp);
  EXPECT_EQ(Styler->KelStyle(), K::tsWindowsXP);

  Styler->SetStyle(S::bsWindows8);
  const String w8 = Body(Styler);
  Styler->SetStyle(S::bsWindows10);
  EXPECT_EQ(Body(Styler), w8);
  EXPECT_EQ(Styler->KelStyle(), K::tsWindows8);
  EXPECT_EQ(Styler->NewKelStyle(), K::tsWindows10);
  EXPECT_FALSE(Pager->Glass);
  EXPECT_FALSE(Pager->Scenic);
  EXPECT_EQ(Pager->GroupStyle, TGroupStyle::gsWindows8);
}

// With a pager, flat styles keep BorderColor, hand tones once along with the Office 2013 group
// style, pass the styler's own AppColor, and set the hover border to the hover colour. Office 2016
// White uses the app button colour for selected tab text and pager brush; Office 2013 Gray takes
// the glow hot colour from AppColor's hover.
TEST_F(OfficeFixture, FlatStylesHandAPagerTheirTones) {
  AddPager();
  Styler->SetBorderColor(0x0A0B0C);
  Styler->SetStyle(S::bsOffice2013White);
  EXPECT_EQ(Styler->BorderColor(), 0x0A0B0C);
  EXPECT_EQ(Pager->ToneCalls, 1);
  EXPECT_EQ(Pager->GroupStyle, TGroupStyle::gsOffice2013);
  EXPECT_EQ(Pager->Tones.App, Styler->AppColor());
  EXPECT_EQ(Pager->Tones.Tab.Selected.TextColor, 0xFF0000);
  EXPECT_EQ(Pager->Tones.Tab.Background.TextColor, 0x666666);
  EXPECT_EQ(Pager->Tones.Pager.Background.BrushColor, 0xFFFFFF);
  EXPECT_EQ(Styler->AppColor()->HoverBorderColor(), Styler->AppColor()->HoverColor());

  Styler->AppColor()->SetAppButtonColor(0x123456);
  Styler->SetStyle(S::bsOffice2016White);
  EXPECT_EQ(Pager->Tones.Tab.Selected.TextColor, 0x123456);
  EXPECT_EQ(Pager->Tones.Pager.Background.BrushColor, 0x123456);
  // One ClearCalls call for each of the two flat styles applied with this pager.
  EXPECT_EQ(Pager->ClearCalls, 2);
  EXPECT_EQ(Pager->GroupStyle, TGroupStyle::gsOffice2013);

  Styler->AppColor()->SetHoverColor(0x445566);
  Styler->SetStyle(S::bsOffice2013Gray);
  EXPECT_EQ(Styler->GlowButtonAppearance()->ColorHot(), 0x445566);
  EXPECT_EQ(Styler->Color()->Color(), 0xF3F3F3);  // with a pager the bar stays
}

namespace {

// The contrast of two colours: (lighter + 0.05) / (darker + 0.05) of their
// relative luminances; text reads from 4.5 up.
double Contrast(TColor A, TColor B) {
  // Relative luminance in the WCAG form: each channel scaled to 0..1, linearised below and above
  // 0.03928, then weighted. TColor keeps red in the low byte, so index 0 takes the red weight
  // 0.2126.
  auto luminance = [](TColor C) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      double v = ((C >> (8 * i)) & 0xFF) / 255.0;
      sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  double a = luminance(A), b = luminance(B);
  // White against black gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio; two equal colours
  // give 1.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

// A flat style gives its tab groups a strip of their own beside the band
// the tabs stand on, and an accent that reads on the strip and on a
// selected tab's face, whatever the style before left in them.
TEST_F(OfficeFixture, FlatStylesGiveTheirTabGroupsAStripAndAnAccentThatRead) {
  // Each flat style is applied over bsOffice2010Blue, so a gradient style's leftovers are in
  // place. The group background must differ from the pager brush. Group colour, tab text and group
  // text must reach contrast 4.5 against their backgrounds. The group's gradient ends, mirrors and
  // border must all equal its Color.
  AddPager();
  for (S style : {S::bsWindows8, S::bsOffice2013White, S::bsOffice2013LightGray, S::bsOffice2013Gray, S::bsWindows10,
                  S::bsOffice2016White, S::bsOffice2016Gray, S::bsOffice2016Black}) {
    SCOPED_TRACE(static_cast<int>(style));
    Styler->SetStyle(S::bsOffice2010Blue);
    Styler->SetStyle(style);
    TGroupAppearance* group = Styler->GroupAppearance();
    const TColorTones& tab = Pager->Tones.Tab;
    EXPECT_NE(group->Background(), Pager->Tones.Pager.Background.BrushColor);
    EXPECT_GE(Contrast(group->Color(), group->Background()), 4.5);
    EXPECT_GE(Contrast(tab.Background.TextColor, group->Background()), 4.5);
    EXPECT_GE(Contrast(group->TextColor(), tab.Background.BrushColor), 4.5);
    for (TColor c : {group->ColorTo(), group->ColorMirror(), group->ColorMirrorTo(), group->BorderColor()})
      EXPECT_EQ(c, group->Color());
  }
}

// The Office 2016 styles hand a pager their own hot and pressed colours and
// texts for its group buttons, as their glow buttons have them; the
// styler's application colours stay as they were.
TEST_F(OfficeFixture, Office2016StylesHandThePagerTheirOwnButtonColours) {
  // For each Office 2016 style, the pager's tones carry the glow button's hot and down colours,
  // borders and texts, with TextColorDown also as the buttons' text. The app button colour and the
  // styler's own hover and selected colours stay as set.
  AddPager();
  Styler->AppColor()->SetHoverColor(0x445566);
  Styler->AppColor()->SetSelectedColor(0x556677);
  Styler->AppColor()->SetAppButtonColor(0x123456);
  for (S style : {S::bsOffice2016White, S::bsOffice2016Gray, S::bsOffice2016Black}) {
    SCOPED_TRACE(static_cast<int>(style));
    Styler->SetStyle(style);
    TGlowButtonAppearance* glow = Styler->GlowButtonAppearance();
    TAppColor* app = Pager->Tones.App;
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->HoverColor(), glow->ColorHot());
    EXPECT_EQ(app->HoverBorderColor(), glow->BorderColorHot());
    EXPECT_EQ(app->HoverTextColor(), glow->TextColorHot());
    EXPECT_EQ(app->SelectedColor(), glow->ColorDown());
    EXPECT_EQ(app->SelectedBorderColor(), glow->BorderColorDown());
    EXPECT_EQ(app->SelectedTextColor(), glow->TextColorDown());
    EXPECT_EQ(Pager->Tones.Buttons.Background.TextColor, glow->TextColorDown());
    EXPECT_EQ(app->AppButtonColor(), 0x123456);
    EXPECT_EQ(Styler->AppColor()->HoverColor(), 0x445566);
    EXPECT_EQ(Styler->AppColor()->SelectedColor(), 0x556677);
  }
}

// Office 2010 Silver leaves QATCalls unchanged, gives the group tab 0x1475FF hot and selected
// borders, copies the selected, hot and text colours from the styler's own tab, and takes the
// group toolbar colour from the page. Disabled tab text is 0x808080, or 0xC0C0C0 once the Win8
// global is set. Luna then adds one QAT call.
TEST_F(OfficeFixture, Office2010GroupsTakeThePageAndTabWithOrangeBorders) {
  AddPager();
  const int qat = Pager->QATCalls;
  Styler->SetStyle(S::bsOffice2010Silver);
  EXPECT_EQ(Pager->QATCalls, qat);  // the Office 2010 styles leave the pager's layout alone
  TCustomTabAppearance* own = Styler->TabAppearance();
  TCustomTabAppearance* group = Styler->GroupAppearance()->TabAppearance();
  EXPECT_EQ(group->BorderColorHot(), 0x1475FF);
  EXPECT_EQ(group->BorderColorSelected(), 0x1475FF);
  EXPECT_EQ(group->BorderColorSelectedHot(), 0x1475FF);
  EXPECT_EQ(group->ColorSelected(), own->ColorSelected());
  EXPECT_EQ(group->ColorHot(), own->ColorHot());
  EXPECT_EQ(group->TextColor(), own->TextColor());
  EXPECT_EQ(Styler->GroupAppearance()->Color(), 0x46C0FF);
  EXPECT_EQ(Styler->GroupAppearance()->ToolBarAppearance()->Color()->Color(), Styler->PageAppearance()->Color());
  EXPECT_EQ(own->TextColorDisabled(), 0x808080);
  SetGlobalIsWin8(true);
  Styler->SetStyle(S::bsOffice2010Silver);
  EXPECT_EQ(own->TextColorDisabled(), 0xC0C0C0);
  Styler->SetStyle(S::bsOffice2007Luna);
  EXPECT_EQ(Pager->QATCalls, qat + 1);
}

// Windows 7 picks its colour set from the pager and the scenic flag: no pager gives 0xDBC9BA; a
// pager without scenic gives 0xFCEBDC with border 0xCEA27D; a pager with scenic goes back to
// 0xDBC9BA.
TEST_F(OfficeFixture, Windows7PicksItsSetByTheScenicFlag) {
  Styler->SetStyle(S::bsWindows7);
  EXPECT_EQ(Styler->Color()->Color(), 0xDBC9BA);  // no pager: the scenic set
  AddPager();
  Styler->SetStyle(S::bsWindows7);
  EXPECT_EQ(Styler->Color()->Color(), 0xFCEBDC);
  EXPECT_EQ(Styler->BorderColor(), 0xCEA27D);
  SetGlobalWin7ScenicRibbon(true);
  Styler->SetStyle(S::bsWindows7);
  EXPECT_EQ(Styler->Color()->Color(), 0xDBC9BA);
  EXPECT_EQ(Styler->GlowButtonAppearance()->BorderColorDisabled(), 0x808080);
}

// Classic keeps a border set after Blue, and Luna keeps 33 steps set by hand, since neither writes
// that value; Silver writes steps and sets them back to 64.
TEST_F(OfficeFixture, StylesKeepWhatTheyDoNotWrite) {
  Styler->SetStyle(S::bsOffice2003Blue);
  Styler->SetBorderColor(0x0A0B0C);
  Styler->SetStyle(S::bsOffice2003Classic);
  EXPECT_EQ(Styler->BorderColor(), 0x0A0B0C);
  Styler->Color()->SetSteps(33);
  Styler->SetStyle(S::bsOffice2007Luna);
  EXPECT_EQ(Styler->Color()->Steps(), 33);
  Styler->SetStyle(S::bsOffice2003Silver);
  EXPECT_EQ(Styler->Color()->Steps(), 64);
}
