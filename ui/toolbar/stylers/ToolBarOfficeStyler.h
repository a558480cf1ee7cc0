// The Office toolbar styler: the styler a window places for its toolbars
// and ribbon pager. It applies one of 25 built-in styles, follows the Office
// theme when asked to, answers the library's style interface, and saves its
// colours to a theme file and loads them back.
#pragma once

#include "ui/draw/OfficeTheme.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

enum class TToolBarStyle : uint8_t {
  bsOffice2003Blue, bsOffice2003Silver, bsOffice2003Olive, bsOffice2003Classic, bsOffice2007Luna,
  bsOffice2007Obsidian, bsWindowsXP, bsWhidbeyStyle, bsCustom, bsOffice2007Silver, bsOfficeXP, bsWindowsVista,
  bsWindows7, bsTerminal, bsOffice2010Blue, bsOffice2010Silver, bsOffice2010Black, bsWindows8,
  bsOffice2013White, bsOffice2013LightGray, bsOffice2013Gray, bsWindows10, bsOffice2016White,
  bsOffice2016Gray, bsOffice2016Black
};
constexpr int ToolBarStyleCount = 25;

namespace AdvToolBar {

// A hidden window that hears the system's theme change (WM_THEMECHANGED)
// and the Office theme notifier's message (2993). Without a windowed parent
// it is a hidden top-level window (a message-only one would miss the
// system's broadcast). It follows the notifier through the re-creation of
// its window.
class TNotifierWindow : public TThemeFollowerWindow {
  VANTREL_CLASS(TNotifierWindow)
 public:
  using TThemeFollowerWindow::TThemeFollowerWindow;
};

// Test seam: what makes an Office styler's notifier window (nullptr: the
// plain window).
using TNotifierWindowMaker = TNotifierWindow* (*)(TComponent* AOwner);
void SetNotifierWindowMaker(TNotifierWindowMaker Maker);

}  // namespace AdvToolBar

// Each of red, green and blue (system colours resolved) moved by Percent of
// itself, rounded halves to even, kept at 0 or above, low 8 bits kept.
TColor ShiftColor(TColor Color, int Percent);
// Exchanges the low and high bytes; bits 24 to 31 are dropped.
TColor SwapRedBlue(TColor Value);
// With Apply set, the font's name becomes the system's ("Segoe UI" from
// Windows Vista on, else "Tahoma"); the size stays.
VANTREL_LAST_ACT void ApplySystemFontName(TFont* Font, bool Apply);

class TAdvToolBarOfficeStyler : public TCustomAdvToolBarStyler, public IKelStyleEx {
  VANTREL_CLASS(TAdvToolBarOfficeStyler)
 public:
  // Starts with Style bsCustom and the base defaults (placed in the
  // designer: the colours of bsWindowsXP overlaid by bsOffice2003Blue).
  explicit TAdvToolBarOfficeStyler(TComponent* AOwner);

  TToolBarStyle Style() const { return FToolBarStyle; }
  // Writes the style's whole colour scheme, also for the current style.
  VANTREL_OWN_FRAME virtual void SetStyle(TToolBarStyle Value);
  // On: the style of the installed Office theme at once, and the notifier
  // window registered with the theme notifier; off: unregistered.
  VANTREL_OWN_FRAME void SetAutoThemeAdapt(bool Value) override;
  VANTREL_OWN_FRAME void ReapplyStyle() override;
  VANTREL_OWN_FRAME void TonePager(IToolBarStylerPager* Pager) override;
  // Runs the current style again with the current AppColor.
  VANTREL_OWN_FRAME void UpdateAppColors();
  // With AutoThemeAdapt on (not while loading or designing): when the Office
  // theme differs from the one last adapted to, applies its style (an
  // unknown theme only sets Style to bsCustom).
  VANTREL_OWN_FRAME void AdaptToOfficeTheme();
  TOfficeTheme OldOfficeTheme() const { return FOldOfficeTheme; }
  // The hidden window that hears theme changes; its parent (the nearest
  // windowed owner) may free it before the styler: nullptr from then on.
  AdvToolBar::TNotifierWindow* NotifierWindow() const { return FNotifierWnd; }

  // IKelStyleEx: the style of the same name (tsCustom changes nothing); a
  // colour other than clNone first becomes the application button colour,
  // with a hover colour 30 % darker (or lighter, for a dark colour).
  VANTREL_OWN_FRAME void SetComponentStyle(TKelStyle AStyle) override;
  VANTREL_OWN_FRAME void SetComponentStyleAndAppColor(TKelStyle AStyle, TColor AAppColor) override;

  // The theme file. Saving raises "Cannot Create " + name when the file
  // cannot be made. Loading reads and checks the whole file first and
  // changes nothing when it is unreadable ("Cannot open file " + name) or
  // corrupt (ECorruptThemeFile, naming the line).
  void SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName);

  VANTREL_FRAME_ONLY void Loaded() override;
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Destroy() override;

 private:
  // Registers the notifier window's handle with the shared theme notifier,
  // or takes off the handle registered last (also when its window is gone).
  void RegisterNotifierWindow(bool Register);
  // The parts of SetStyle: the gradient styles' table and closing steps, and
  // the flat styles.
  // They run only as the styler's frame (SetStyle's).
  VANTREL_FRAME_ONLY void ApplyGradientStyle(TToolBarStyle Style, IToolBarStylerPager* Pager);
  VANTREL_FRAME_ONLY void ApplyFlatStyle(TToolBarStyle Style, IToolBarStylerPager* Pager);
  VANTREL_FRAME_ONLY void ApplyFlatGlowColours(TToolBarStyle Style);
  // The bar's and the dock's colours and the right-hand grip's.
  VANTREL_FRAME_ONLY void SetBarColours(TColor Bar, const TColor (&RightHand)[3]);
  // A flat style's tones for the pager (and the application colours they
  // take).
  VANTREL_OWN_FRAME void GivePagerFlatTones(TToolBarStyle Style, IToolBarStylerPager* Pager);

  TOfficeTheme FOldOfficeTheme = TOfficeTheme::otUnknown;
  bool FDesignTime = false;
  AdvToolBar::TNotifierWindow* FNotifierWnd = nullptr;  // owned as a component
  TToolBarStyle FToolBarStyle = TToolBarStyle::bsCustom;
  // The application colours an Office 2016 style hands a pager: AppColor
  // with the style's own hot and pressed colours.
  TOwned<TAppColor> FToneAppColor{new TAppColor()};
};
