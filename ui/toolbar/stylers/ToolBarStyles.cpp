// The 25 built-in styles of the Office toolbar styler. A gradient style
// writes its table (ToolBarStyleTable.inc) property by property; a flat style
// writes its few colours and its tab groups' (from the same file) and, beside
// a pager, hands the pager colour tones.

#include <string_view>
#include <tuple>

#include "base/SysUtils.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/stylers/StylerProperties.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"

namespace {

using S = TToolBarStyle;
using G = TGDIPGradient;

// A row of a style table. Key names a styler property that FindStylerProperty looks up and whose
// setter receives Value, or it is the marker "@Compact". When a style is applied, a key that is
// not found is skipped.
struct TStyleValue {
  const char* Key;
  int32_t Value;
};

// Stands for "keep the value the tones already have" and "the application
// button colour" in the tone table.
constexpr TColor Keep = 0x2FFFFFFF;
// Both markers are matched by exact value only, in SetTone, GivePagerFlatTones and ApplyFlatStyle.
// A table colour equal to either is therefore read as the marker, never as a colour.
constexpr TColor AppButton = 0x3FFFFFFF;

// The colours of a flat style, in the order tools/gen_toolbar_styles.py
// writes them.
struct TFlatStyle {
  TColor Bar;
  // SetBarColours writes each entry to both the from and the to setter of its handle state, so
  // each handle state is one solid colour.
  TColor RightHand[3];  // normal, hot, down; each pair equal
  TColor GlowColor, GlowBorder, GlowMirror;
  // Hot, down and checked glow colours; clNone: from AppColor (Office 2013).
  TColor Hot, HotBorder, Down, DownBorder, Checked, CheckedBorder;
  // Read only for Office 2016 styles: the glow set's hot, down and checked text, the tone copy's
  // hover and selected text, and the pager's button text.
  TColor StateText;  // hot, down and checked text colours of the glow set
  // The tones a pager gets: tab background, selected and hover (brush,
  // border, text each), then the pager's background brush.
  TColor TabBackground[3], TabSelected[3], TabHover[3], PagerBackground;
  // Without a pager: the right-hand colours written again, the bar (Keep:
  // unchanged) and the border colour (Keep: not written).
  TColor AloneRightHand[3], AloneBar, AloneBorder;
};

#include "ui/toolbar/stylers/ToolBarStyleTable.inc"

// The count comes from the array's type, so a table's row count always matches its length.
template <size_t N>
constexpr std::pair<const TStyleValue*, size_t> Rows(const TStyleValue (&A)[N]) {
  return {A, N};
}

// The table of a gradient style (Windows 7 has a second one for a pager
// that is not drawn the scenic way).
std::pair<const TStyleValue*, size_t> GradientTable(S Style, bool Win7Classic) {
  // Flat styles, and any style without a case, get an empty pair, so the callers' loops do nothing
  // for them. bsWindowsXP and bsOfficeXP share one table.
  switch (Style) {
    case S::bsOffice2003Blue: return Rows(kOffice2003Blue);
    case S::bsOffice2003Silver: return Rows(kOffice2003Silver);
    case S::bsOffice2003Olive: return Rows(kOffice2003Olive);
    case S::bsOffice2003Classic: return Rows(kOffice2003Classic);
    case S::bsOffice2007Luna: return Rows(kOffice2007Luna);
    case S::bsOffice2007Obsidian: return Rows(kOffice2007Obsidian);
    case S::bsWindowsXP:
    case S::bsOfficeXP: return Rows(kWindowsXP);
    case S::bsWhidbeyStyle: return Rows(kWhidbeyStyle);
    case S::bsOffice2007Silver: return Rows(kOffice2007Silver);
    case S::bsWindowsVista: return Rows(kWindowsVista);
    case S::bsWindows7: return Win7Classic ? Rows(kWindows7Classic) : Rows(kWindows7);
    case S::bsTerminal: return Rows(kTerminal);
    case S::bsOffice2010Blue: return Rows(kOffice2010Blue);
    case S::bsOffice2010Silver: return Rows(kOffice2010Silver);
    case S::bsOffice2010Black: return Rows(kOffice2010Black);
    default: return {nullptr, 0};
  }
}

TKelStyle CodeOf(S Style) {
  using K = TKelStyle;
  // Indexed by the style's enum value, so the entries must stay in the enum's order, one per
  // style.
  static const K codes[ToolBarStyleCount] = {
      K::tsOffice2003Blue,   K::tsOffice2003Silver, K::tsOffice2003Olive,    K::tsOffice2003Classic,
      K::tsOffice2007Luna,   K::tsOffice2007Obsidian, K::tsWindowsXP,        K::tsWhidbey,
      K::tsCustom,           K::tsOffice2007Silver, K::tsWindowsXP,          K::tsWindowsVista,
      K::tsWindows7,         K::tsTerminal,         K::tsOffice2010Blue,     K::tsOffice2010Silver,
      K::tsOffice2010Black,  K::tsWindows8,         K::tsOffice2013White,    K::tsOffice2013LightGray,
      K::tsOffice2013Gray,   K::tsWindows10,        K::tsOffice2016White,    K::tsOffice2016Gray,
      K::tsOffice2016Black,
  };
  // There is no range check: Style must be a declared value below ToolBarStyleCount.
  return codes[static_cast<int>(Style)];
}

// These tests rest on the enum's order. Every value from bsWindows8 on counts as flat, and every
// value from bsOffice2016White on counts as Office 2016.
bool IsFlat(S Style) { return Style >= S::bsWindows8; }
bool IsOffice2010(S Style) { return Style >= S::bsOffice2010Blue && Style <= S::bsOffice2010Black; }
bool IsOffice2013(S Style) { return Style >= S::bsOffice2013White && Style <= S::bsOffice2013Gray; }
bool IsOffice2016(S Style) { return Style >= S::bsOffice2016White; }

// A flat style without its own case, such as Windows 8 or Windows 10, gets the Windows 8 colours.
// FlatGroupTable falls back the same way.
const TFlatStyle& FlatStyle(S Style) {
  switch (Style) {
    case S::bsOffice2013White: return kOffice2013WhiteFlat;
    case S::bsOffice2013LightGray: return kOffice2013LightGrayFlat;
    case S::bsOffice2013Gray: return kOffice2013GrayFlat;
    case S::bsOffice2016White: return kOffice2016WhiteFlat;
    case S::bsOffice2016Gray: return kOffice2016GrayFlat;
    case S::bsOffice2016Black: return kOffice2016BlackFlat;
    default: return kWindows8Flat;
  }
}

// The colours of a flat style's tab groups, which its listed values leave
// out (derived from the style's tones by the script's rule).
std::pair<const TStyleValue*, size_t> FlatGroupTable(S Style) {
  switch (Style) {
    case S::bsOffice2013White: return Rows(kOffice2013WhiteGroup);
    case S::bsOffice2013LightGray: return Rows(kOffice2013LightGrayGroup);
    case S::bsOffice2013Gray: return Rows(kOffice2013GrayGroup);
    case S::bsOffice2016White: return Rows(kOffice2016WhiteGroup);
    case S::bsOffice2016Gray: return Rows(kOffice2016GrayGroup);
    case S::bsOffice2016Black: return Rows(kOffice2016BlackGroup);
    default: return Rows(kWindows8Group);
  }
}

// Values holds brush, border and text, in that order. Keep leaves the tone's field as it was, and
// AppButton writes AppButtonColor. Example: {AppButton, Keep, c} sets the brush to the application
// button colour, keeps the border and sets the text to c.
void SetTone(TColorTone& Tone, const TColor (&Values)[3], TColor AppButtonColor) {
  TColor* fields[] = {&Tone.BrushColor, &Tone.BorderColor, &Tone.TextColor};
  for (int i = 0; i < 3; ++i) {
    if (Values[i] == Keep) continue;
    *fields[i] = Values[i] == AppButton ? AppButtonColor : Values[i];
  }
}

}  // namespace

// Checks that each key in the style tables, "@Compact" aside, names a known styler property. Each
// style is tried with both Windows 7 variants, and a flat style's group table replaces its empty
// gradient table. On the first unknown key it stores that key in *Unknown, when Unknown is not
// null, and returns false.
bool ToolBarStyleTablesResolve(std::string* Unknown) {
  for (int i = 0; i < ToolBarStyleCount; ++i)
    for (bool classic : {false, true}) {
      auto [rows, n] = GradientTable(static_cast<S>(i), classic);
      if (IsFlat(static_cast<S>(i))) std::tie(rows, n) = FlatGroupTable(static_cast<S>(i));
      for (size_t r = 0; r < n; ++r)
        if (std::string_view(rows[r].Key) != "@Compact" && !FindStylerProperty(rows[r].Key)) {
          if (Unknown) *Unknown = rows[r].Key;
          return false;
        }
    }
  return true;
}

// Applies the stored style again. ProgramDoor is reached only when the styler survived the
// SetStyle frame.
void TAdvToolBarOfficeStyler::ReapplyStyle() {
  const bool lives = InOwnFrame(this, [this] { SetStyle(FToolBarStyle); });
  if (!lives) return;
  ProgramDoor({this});
}

// The style's values are set as the styler's own frame: a receiver's
// handler that frees the styler ends the run there.
void TAdvToolBarOfficeStyler::SetStyle(TToolBarStyle Value) {
  InOwnFrame(this, [&] {
    // The update bracket holds every setter's broadcast, and EndUpdate drops them. Each style path
    // therefore ends with EndUpdate followed by one kind-2 broadcast. bsCustom returns right after
    // EndUpdate and so broadcasts nothing.
    BeginUpdate();
    FToolBarStyle = Value;
    // UpdatePagerGlass stores the code in FNewKelStyle, which FKelStyle then copies.
    // ApplyFlatStyle may replace FKelStyle later.
    UpdatePagerGlass(CodeOf(Value));
    FKelStyle = FNewKelStyle;
    if (Value == S::bsCustom) {
      EndUpdate();
      return;
    }

    // What every style does first.
    SetSysButtonColor(0x000000);
    PagerCaption()->SetTextColor(0x808080);
    PagerCaption()->SetTextColorExtended(0xFF0000);
    PagerCaption()->Font()->SetSize(10);
    FQatSharpCurve = false;
    ApplySystemFontName(TabAppearance()->Font(), TabAppearance()->SystemFont());
    ApplySystemFontName(PagerCaption()->Font(), PagerCaption()->SystemFont());
    ApplySystemFontName(GroupAppearance()->Font(), GroupAppearance()->SystemFont());
    ApplySystemFontName(ButtonAppearance()->CaptionFont(), ButtonAppearance()->SystemFont());
    ApplySystemFontName(Font(), SystemFont());
    ApplySystemFontName(CaptionFont(), SystemFont());
    TGlowButtonAppearance* glow = GlowButtonAppearance();
    // Hover is transparent for the Office 2010, 2013 and 2016 styles. The default-border flag is
    // set for 2013 and 2016 only.
    glow->SetTranspHover(IsOffice2010(Value) || IsOffice2013(Value) || IsOffice2016(Value));
    glow->SetNoBorderDefault(IsOffice2013(Value) || IsOffice2016(Value));
    glow->SetTextColor(clNone);
    glow->SetSystemFont(true);
    CompactGlowButtonAppearance()->SetSystemFont(true);
    IToolBarStylerPager* pager = FindPager();
    // Every style starts from a pager without Office tones. Only a flat style gives them back, in
    // GivePagerFlatTones.
    if (pager) pager->ClearOfficeTones();
    // These state texts start black. A table row can replace them later, or StateText for Office
    // 2016.
    glow->SetTextColorChecked(0x000000);
    glow->SetTextColorHot(0x000000);
    glow->SetTextColorDown(0x000000);
    if (Value == S::bsOffice2003Blue || Value == S::bsOffice2003Silver || Value == S::bsOffice2003Olive ||
        Value == S::bsWhidbeyStyle) {
      // The orange states of the Office 2003 looks.
      glow->SetColorHot(0xEBFDFF);
      glow->SetColorHotTo(0xACECFF);
      glow->SetColorMirrorHot(0x59DAFF);
      glow->SetColorMirrorHotTo(0xA4E9FF);
      glow->SetBorderColorHot(0x99CEDB);
      glow->SetColorDown(0x76AFF1);
      glow->SetColorDownTo(0x4190F3);
      glow->SetColorMirrorDown(0x0E72F1);
      glow->SetColorMirrorDownTo(0x4C9FFD);
      glow->SetBorderColorDown(0x45667B);
      glow->SetColorChecked(0xB5DBFB);
      glow->SetColorCheckedTo(0x78C7FE);
      glow->SetColorMirrorChecked(0x9FEBFD);
      glow->SetColorMirrorCheckedTo(0x56B4FE);
      for (auto set : {&TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                       &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                       &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked})
        (glow->*set)(G::ggVertical);
      // The compact set copies the whole normal set here. A table's "@Compact" row may copy it
      // again later.
      CompactGlowButtonAppearance()->Assign(glow);
    }

    if (IsFlat(Value))
      ApplyFlatStyle(Value, pager);
    else
      ApplyGradientStyle(Value, pager);
  });
  // Called whether or not the styler survived the frame.
  dispatch_frames::Resume();
}

void TAdvToolBarOfficeStyler::ApplyGradientStyle(TToolBarStyle Value, IToolBarStylerPager* Pager) {
  // The classic Windows 7 table is used only when a pager is registered and the global
  // scenic-ribbon flag is off. Without a pager, Windows 7 always takes the scenic table.
  const bool win7Classic = Value == S::bsWindows7 && Pager && !GetGlobalWin7ScenicRibbon();
  auto [rows, n] = GradientTable(Value, win7Classic);
  for (size_t i = 0; i < n; ++i) {
    // "@Compact" writes no property. It copies the glow set into the compact set at that row, so
    // rows before it reach both sets and rows after it reach only the normal set.
    if (std::string_view(rows[i].Key) == "@Compact") {
      CompactGlowButtonAppearance()->Assign(GlowButtonAppearance());
      continue;
    }
    if (const TStylerProperty* p = FindStylerProperty(rows[i].Key)) p->Set(this, rows[i].Value);
  }
  if (Value == S::bsOffice2007Obsidian) FQatSharpCurve = true;
  if (IsOffice2010(Value)) TabAppearance()->SetTextColorDisabled(GetGlobalIsWin8() ? 0xC0C0C0 : 0x808080);
  // The QAT update is skipped for Office 2003 Classic, Windows 7, Terminal and the Office 2010
  // styles.
  if (Pager && Value != S::bsOffice2003Classic && Value != S::bsWindows7 && Value != S::bsTerminal &&
      !IsOffice2010(Value)) {
    // The pager's handlers may free this styler: as the styler's own frame.
    if (!InOwnFrame(this, [Pager] { Pager->UpdateQAT(); })) return;
  }

  // This must follow the table. The group's tab, page and caption appearances copy what the table
  // just wrote, and its bar takes the page appearance's colours and the mirror end of ColorHot.
  if (IsOffice2010(Value)) {
    TGroupAppearance* group = GroupAppearance();
    group->SetTextColor(0xFFFFFF);
    group->SetColor(0x46C0FF);
    group->SetColorTo(0x46C0FF);
    group->SetColorMirror(0x46C0FF);
    group->SetColorMirrorTo(0x46C0FF);
    group->SetGradient(G::ggVertical);
    group->SetGradientMirror(G::ggVertical);
    group->SetBorderColor(0x1475FF);
    group->TabAppearance()->Assign(TabAppearance());
    group->PageAppearance()->Assign(PageAppearance());
    group->CaptionAppearance()->Assign(CaptionAppearance());
    TToolBarAppearance* bar = group->ToolBarAppearance();
    bar->Color()->SetColor(PageAppearance()->Color());
    bar->Color()->SetColorTo(PageAppearance()->ColorMirrorTo());
    bar->SetBorderColor(PageAppearance()->BorderColor());
    bar->ColorHot()->SetColor(PageAppearance()->Color());
    bar->ColorHot()->SetColorTo(ColorHot()->Mirror()->ColorMirrorTo());
    group->TabAppearance()->SetBorderColorHot(0x1475FF);
    group->TabAppearance()->SetBorderColorSelected(0x1475FF);
    group->TabAppearance()->SetBorderColorSelectedHot(0x1475FF);
  }
  EndUpdate();
  // Runs after EndUpdate, so the controls hear one kind-2 change, unless an outer update or run is
  // still open.
  StylerChanged(StylerChange::Style);
}

// Writes a flat style inside SetStyle's update: bar and handle colours, the group table, the glow
// colours, and then either the pager tones or, for Office 2013 and 2016 without a pager, the alone
// colours.
void TAdvToolBarOfficeStyler::ApplyFlatStyle(TToolBarStyle Value, IToolBarStylerPager* Pager) {
  const TFlatStyle& f = FlatStyle(Value);
  const bool office2013 = IsOffice2013(Value), office2016 = IsOffice2016(Value);
  SetBarColours(f.Bar, f.RightHand);
  if (office2013 || office2016) {
    // Office 2013 and 2016 buttons get no border colour in any state.
    ButtonAppearance()->SetBorderColor(clNone);
    ButtonAppearance()->SetBorderHotColor(clNone);
    ButtonAppearance()->SetBorderDownColor(clNone);
  }
  // SetRoundEdges broadcasts even when the value is the same, but inside the update that broadcast
  // is held and then dropped.
  SetRoundEdges(false);
  // The tab groups: a strip and an accent that read on this style's tones.
  auto [groupRows, groupCount] = FlatGroupTable(Value);
  for (size_t i = 0; i < groupCount; ++i)
    if (const TStylerProperty* p = FindStylerProperty(groupRows[i].Key)) p->Set(this, groupRows[i].Value);

  // The order matters for Office 2013: its glow colours read AppColor's hover and selected border
  // colours before GivePagerFlatTones, when a pager exists, sets those borders equal to the fill
  // colours. Office 2016 takes its own colours after the pager step.
  if (!office2016) ApplyFlatGlowColours(Value);
  if (Pager) {
    GivePagerFlatTones(Value, Pager);
  } else if (office2013 || office2016) {
    // Windows 8 and 10 skip this branch. For Office 2013 and 2016, an AloneBar of Keep leaves the
    // bar at f.Bar.
    SetBarColours(f.AloneBar == Keep ? f.Bar : f.AloneBar, f.AloneRightHand);
    SetBorderColor(f.AloneBorder);
  }
  if (office2016) ApplyFlatGlowColours(Value);
  // Windows 10 reports the Windows 8 code, and every other flat style reports its own code from
  // CodeOf. This replaces the value SetStyle set.
  FKelStyle = Value == S::bsWindows10 ? TKelStyle::tsWindows8 : CodeOf(Value);
  EndUpdate();
  // The controls must hear of the new colours, as after a gradient style.
  StylerChanged(StylerChange::Style);
}

// Color and DockColor get the same colour at both ends, so both fill solid. Color runs vertically
// in 64 steps and DockColor horizontally in 128. Each right-handle state also gets one colour for
// both ends.
void TAdvToolBarOfficeStyler::SetBarColours(TColor Bar, const TColor (&RightHand)[3]) {
  Color()->SetColor(Bar);
  Color()->SetColorTo(Bar);
  Color()->SetDirection(AdvToolBar::TGradientDirection::gdVertical);
  Color()->SetSteps(64);
  DockColor()->SetColorTo(Bar);
  DockColor()->SetColor(Bar);
  DockColor()->SetDirection(AdvToolBar::TGradientDirection::gdHorizontal);
  DockColor()->SetSteps(128);
  SetRightHandleColor(RightHand[0]);
  SetRightHandleColorTo(RightHand[0]);
  SetRightHandleColorHot(RightHand[1]);
  SetRightHandleColorHotTo(RightHand[1]);
  SetRightHandleColorDown(RightHand[2]);
  SetRightHandleColorDownTo(RightHand[2]);
}

// A flat style's glow button colours.
void TAdvToolBarOfficeStyler::ApplyFlatGlowColours(TToolBarStyle Value) {
  const TFlatStyle& f = FlatStyle(Value);
  const bool office2013 = IsOffice2013(Value), office2016 = IsOffice2016(Value);
  TGlowButtonAppearance* g = GlowButtonAppearance();
  const bool black = Value == S::bsOffice2016Black;
  // Only Office 2016 Black fills the second ends of the normal colour and the mirror. All other
  // styles set those ends to clNone.
  const TColor to = black ? f.GlowColor : clNone;
  g->SetColor(f.GlowColor);
  g->SetBorderColor(f.GlowBorder);
  g->SetColorTo(to);
  g->SetColorMirror(f.GlowMirror);
  g->SetColorMirrorTo(to);
  TColor hot = f.Hot, hotBorder = f.HotBorder, down = f.Down, downBorder = f.DownBorder, checked = f.Checked,
         checkedBorder = f.CheckedBorder;
  // Office 2013 takes its state colours from AppColor as they are at this moment, with down and
  // checked sharing the selected pair. The table's Hot through CheckedBorder are not used for it.
  if (office2013) {
    hot = AppColor()->HoverColor();
    hotBorder = AppColor()->HoverBorderColor();
    down = checked = AppColor()->SelectedColor();
    downBorder = checkedBorder = AppColor()->SelectedBorderColor();
  }
  // Office 2016 mirrors each state's colour; the Black style fills all four.
  auto mirror = [&](TColor c) { return office2016 ? c : clNone; };
  // Example for the hot state: Windows 8 and 10 set only ColorHot to f.Hot. Office 2016 White and
  // Gray also set the mirror to f.Hot. Office 2016 Black sets all four. Every unset end gets
  // clNone.
  auto second = [&](TColor c) { return black ? c : clNone; };
  g->SetColorHot(hot);
  g->SetColorHotTo(second(hot));
  g->SetColorMirrorHot(mirror(hot));
  g->SetColorMirrorHotTo(second(hot));
  g->SetBorderColorHot(hotBorder);
  g->SetColorDown(down);
  g->SetColorDownTo(second(down));
  g->SetColorMirrorDown(mirror(down));
  g->SetColorMirrorDownTo(second(down));
  g->SetBorderColorDown(downBorder);
  g->SetColorChecked(checked);
  g->SetColorCheckedTo(second(checked));
  g->SetColorMirrorChecked(mirror(checked));
  g->SetColorMirrorCheckedTo(second(checked));
  g->SetBorderColorChecked(checkedBorder);
  // Every state of both halves runs vertically, the disabled state included.
  for (auto set : {&TGlowButtonAppearance::SetGradient, &TGlowButtonAppearance::SetGradientMirror,
                   &TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                   &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                   &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked,
                   &TGlowButtonAppearance::SetGradientDisabled, &TGlowButtonAppearance::SetGradientMirrorDisabled})
    (g->*set)(G::ggVertical);
  // The disabled state copies the normal colours read back from g, so this must follow the setters
  // above. Other flat styles leave the disabled colours unchanged.
  if (Value == S::bsWindows8 || Value == S::bsWindows10) {
    g->SetColorDisabled(g->Color());
    g->SetColorDisabledTo(g->ColorTo());
    g->SetColorMirrorDisabled(g->ColorMirror());
    g->SetColorMirrorDisabledTo(g->ColorMirrorTo());
    g->SetBorderColorDisabled(g->BorderColor());
  }
  // Office 2016 state texts come from StateText, except that Black's checked text is a fixed
  // colour.
  if (office2016) {
    g->SetTextColorHot(f.StateText);
    g->SetTextColorDown(f.StateText);
    g->SetTextColorChecked(black ? 0xC8C8C8 : f.StateText);
  }
  // Black also changes the tab hot and selected texts, and gives both glow sets a fixed text
  // colour with the system font turned off. It is the only style for which this method writes the
  // compact set.
  if (black) {
    TabAppearance()->SetTextColorHot(0x0000FF);
    TabAppearance()->SetTextColorSelected(0x00FFFF);
    g->SetTextColor(0xA6A6A6);
    g->SetSystemFont(false);
    TGlowButtonAppearance* compact = CompactGlowButtonAppearance();
    compact->SetTextColor(0xA6A6A6);
    compact->SetSystemFont(false);
  }
}

// Runs as the styler's frame: the application colours' handlers and the
// pager's may free the styler.
void TAdvToolBarOfficeStyler::GivePagerFlatTones(TToolBarStyle Value, IToolBarStylerPager* Pager) {
  InOwnFrame(this, [&] {
    const TFlatStyle& f = FlatStyle(Value);
    // The metro tones built with white are the starting point of every tone group. SetTone then
    // rewrites only the fields the style lists.
    TColorTones metro;
    MetroColorTones(true, clWhite, clWhite, metro);
    TOfficeTones tones{metro, metro, metro, AppColor()};
    SetTone(tones.Tab.Background, f.TabBackground, AppColor()->AppButtonColor());
    SetTone(tones.Tab.Selected, f.TabSelected, AppColor()->AppButtonColor());
    SetTone(tones.Tab.Hover, f.TabHover, AppColor()->AppButtonColor());
    // Only the pager background's brush is written, with AppButton read as the application button
    // colour.
    tones.Pager.Background.BrushColor =
        f.PagerBackground == AppButton ? AppColor()->AppButtonColor() : f.PagerBackground;
    const bool windows = Value == S::bsWindows8 || Value == S::bsWindows10;
    TAppColor* app = AppColor();
    // These changes are grouped in one ChangeOnce run on AppColor. Windows 8 and 10 get fixed
    // hover and selected colours. For the other flat styles each border is set equal to its
    // current fill colour; for example, a hover colour c gives a hover border of c.
    ChangeOnce(app, [&] {
      if (windows) {
        app->SetHoverColor(0xF7EFE8);
        app->SetHoverBorderColor(0xF9CEA4);
        app->SetSelectedColor(0xF7E0C9);
        app->SetSelectedBorderColor(0xE4A262);
      } else {
        app->SetHoverBorderColor(app->HoverColor());
        app->SetSelectedBorderColor(app->SelectedColor());
      }
    });
    if (IsOffice2016(Value)) {
      // The pager's group buttons take this style's own hot and pressed
      // colours and texts, as its glow buttons do, not the application's.
      TAppColor* tone = FToneAppColor;
      ChangeOnce(tone, [&] {
        tone->Assign(app);
        tone->SetHoverColor(f.Hot);
        tone->SetHoverBorderColor(f.HotBorder);
        tone->SetHoverTextColor(f.StateText);
        tone->SetSelectedColor(f.Down);
        tone->SetSelectedBorderColor(f.DownBorder);
        tone->SetSelectedTextColor(f.StateText);
      });
      tones.App = FToneAppColor;
      tones.Buttons.Background.TextColor = f.StateText;
    }
    // Windows 8 and 10 use the Windows 8 group style; Office 2013 and 2016 use the Office 2013
    // one.
    Pager->SetOfficeTones(tones, windows ? TGroupStyle::gsWindows8 : TGroupStyle::gsOffice2013);
  });
  // Called whether or not the styler survived the frame.
  dispatch_frames::Resume();
}

// Gives a pager that joins the styler the current style's tones. A flat style applies its tones
// through GivePagerFlatTones; any other style except bsCustom clears the pager's tones. With no
// pager, or with bsCustom, nothing changes. ProgramDoor runs only if the styler still lives.
void TAdvToolBarOfficeStyler::TonePager(IToolBarStylerPager* Pager) {
  const bool lives = InOwnFrame(this, [&] {
    if (Pager && FToolBarStyle != S::bsCustom) {
      if (IsFlat(FToolBarStyle))
        GivePagerFlatTones(FToolBarStyle, Pager);
      else
        Pager->ClearOfficeTones();
    }
  });
  if (!lives) return;
  ProgramDoor({this});
}
