/*
 * Applies colour sets to menus. SetStyle fills the styler's background, root, selected-item,
 * icon-bar, separator and button parts from the style's colour table inside one change run.
 * GetXPColorScheme reads the active visual style's colour scheme, either from the platform or from
 * a source installed with SetThemeSchemeSource. AdaptToTheme maps that scheme onto an Office 2003
 * style, but only while AutoThemeAdapt is on. It runs when streaming ends in Loaded, when the
 * option is switched, and when the hidden notifier window, parented to the nearest windowed owner,
 * receives WM_THEMECHANGED.
 */
#include "ui/controls/menus/AdvMenuOfficeStyler.h"

#include "ui/controls/menus/AdvMenuOfficeStyles.h"
#include "ui/controls/menus/AdvMenus.h"

namespace {

// When non-null, this replaces the platform query in GetXPColorScheme;
// SetThemeSchemeSource(nullptr) brings the platform query back.
TThemeSchemeQuery gSchemeSource = nullptr;

// The colour scheme of the active visual style; false when there is none.
bool QueryThemeScheme(String& Scheme) {
  OSVERSIONINFOW vi{sizeof(vi)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&vi)) return false;
#pragma GCC diagnostic pop
  // The version must be at least 5.1: 5.0 and 4.x return false, while 5.1, 5.2 and 6.x go on.
  if (!(vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion > 0))) return false;
  // The visual-styles functions are looked up at run time, so a system without the library or its
  // exports just answers false.
  HMODULE lib = LoadLibraryW(L"uxtheme.dll");
  if (!lib) return false;
  bool found = false;
  using IsThemeActiveFn = BOOL(WINAPI*)();
  using GetCurrentThemeNameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
  auto isActive = reinterpret_cast<IsThemeActiveFn>(reinterpret_cast<void*>(GetProcAddress(lib, "IsThemeActive")));
  if (isActive && isActive()) {
    auto name = reinterpret_cast<GetCurrentThemeNameFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, "GetCurrentThemeName")));
    if (name) {
      // The buffers start zeroed, so Scheme receives an empty string if the call writes nothing;
      // the call's HRESULT is not checked.
      wchar_t file[255] = {}, scheme[255] = {}, size[255] = {};
      name(file, 255, scheme, 255, size, 255);
      Scheme = scheme;
      found = true;
    }
  }
  // The library is freed on every path once it has loaded, whether or not a scheme was found.
  FreeLibrary(lib);
  return found;
}

}  // namespace

int GetXPColorScheme() {
  String scheme;
  // A false answer, meaning no active visual style, gives 0, as does any scheme name other than
  // the three below.
  if (!(gSchemeSource ? gSchemeSource(scheme) : QueryThemeScheme(scheme))) return 0;
  if (scheme == L"NormalColor") return 1;
  if (scheme == L"HomeStead") return 2;
  if (scheme == L"Metallic") return 3;
  return 0;
}

void SetThemeSchemeSource(TThemeSchemeQuery Source) { gSchemeSource = Source; }

// ---------------------------------------------------------------------------
// TNotifierWindow

TAdvMenuOfficeStyler::TNotifierWindow::TNotifierWindow(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 0;
  FHeight = 0;
}

void TAdvMenuOfficeStyler::TNotifierWindow::WndProc(TMessage& Message) {
  // The event fires before the default processing, and only when a handler is set.
  if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TAdvMenuOfficeStyler

TAdvMenuOfficeStyler::TAdvMenuOfficeStyler(TComponent* AOwner) : TCustomAdvMenuStyler(AOwner) {
  // The constructor starts from Office 2003 Blue; AutoThemeAdapt is still false here, so nothing
  // adapts yet.
  SetStyle(TOfficeStyle::osOffice2003Blue);
  FNotifierWindow = new TNotifierWindow(this);
  // The loop walks the owner chain from AOwner upward and parents the window to the first windowed
  // component; with none, the window stays unparented.
  for (TComponent* o = AOwner; o; o = o->Owner()) {
    if (auto* w = dynamic_cast<TWinControl*>(o)) {
      FNotifierWindow->SetParent(w);
      break;
    }
  }
  // The styler owns the notifier, so the lambda's captured this outlives every call from it.
  FNotifierWindow->OnThemeChange = [this](TObject*) { AdaptToTheme(); };
}

void TAdvMenuOfficeStyler::Loaded() {
  TCustomAdvMenuStyler::Loaded();
  // After streaming, a stored AutoThemeAdapt of true takes effect here.
  AdaptToTheme();
}

void TAdvMenuOfficeStyler::Notification(TComponent* AComponent, TOperation Operation) {
  // Clearing the pointer keeps NotifierWindow() from returning a window that is already freed.
  TCustomAdvMenuStyler::Notification(AComponent, Operation);
  // The parent form may free the window before us.
  if (Operation == TOperation::opRemove && AComponent == FNotifierWindow) FNotifierWindow = nullptr;
}

void TAdvMenuOfficeStyler::SetAutoThemeAdapt(bool Value) {
  // Setting the same value does nothing, so no re-adapt happens.
  if (FAutoThemeAdapt == Value) return;
  FAutoThemeAdapt = Value;
  // Switching the option on applies the scheme at once; switching it off returns early in
  // AdaptToTheme and keeps the current style.
  AdaptToTheme();
}

void TAdvMenuOfficeStyler::AdaptToTheme() {
  if (!FAutoThemeAdapt) return;
  // For example, scheme "HomeStead" gives 2, so the style becomes osOffice2003Olive; no theme, or
  // an unknown scheme, gives 0 and falls back to osOfficeXP.
  switch (GetXPColorScheme()) {
    case 1: SetStyle(TOfficeStyle::osOffice2003Blue); break;
    case 2: SetStyle(TOfficeStyle::osOffice2003Olive); break;
    case 3: SetStyle(TOfficeStyle::osOffice2003Silver); break;
    default: SetStyle(TOfficeStyle::osOfficeXP); break;
  }
}

void TAdvMenuOfficeStyler::SetComponentStyle(TKelStyle AStyle) {
  using K = TKelStyle;
  using O = TOfficeStyle;
  O style;
  switch (AStyle) {
    case K::tsOffice2003Blue: style = O::osOffice2003Blue; break;
    case K::tsOffice2003Silver: style = O::osOffice2003Silver; break;
    case K::tsOffice2003Olive: style = O::osOffice2003Olive; break;
    // Both tsOffice2003Classic and tsWindowsXP map to osOfficeXP.
    case K::tsOffice2003Classic: style = O::osOfficeXP; break;
    case K::tsOffice2007Luna: style = O::osOffice2007Luna; break;
    case K::tsOffice2007Obsidian: style = O::osOffice2007Obsidian; break;
    case K::tsWindowsXP: style = O::osOfficeXP; break;
    case K::tsWhidbey: style = O::osWhidbey; break;
    // tsCustom and any value not listed return without calling SetStyle, so the current colours
    // stay.
    case K::tsCustom: return;
    case K::tsOffice2007Silver: style = O::osOffice2007Silver; break;
    case K::tsWindowsVista: style = O::osVista; break;
    case K::tsWindows7: style = O::osWindows7; break;
    case K::tsTerminal: style = O::osTerminal; break;
    case K::tsOffice2010Blue: style = O::osOffice2010Blue; break;
    case K::tsOffice2010Silver: style = O::osOffice2010Silver; break;
    case K::tsOffice2010Black: style = O::osOffice2010Black; break;
    case K::tsWindows8: style = O::osWindows8; break;
    case K::tsOffice2013White: style = O::osOffice2013White; break;
    case K::tsOffice2013LightGray: style = O::osOffice2013LightGray; break;
    case K::tsOffice2013Gray: style = O::osOffice2013Gray; break;
    case K::tsWindows10: style = O::osWindows10; break;
    case K::tsOffice2016White: style = O::osOffice2016White; break;
    case K::tsOffice2016Gray: style = O::osOffice2016Gray; break;
    case K::tsOffice2016Black: style = O::osOffice2016Black; break;
    default: return;
  }
  SetStyle(style);
}

void TAdvMenuOfficeStyler::SetStyle(TOfficeStyle Value) {
  // The parts' setters refresh the menu through this styler, which the run
  // holds: the menu refreshes once.
  ChangeOnce(this, [&] {
    // The font colour and system-font use are reset on every call, so settings that a style such
    // as Office 2016 Black changes below do not carry over to the next style.
    FStyle = Value;
    FFont->SetColor(clWindowText);
    SetUseSystemFont(true);
    // When no colour table exists for Value, only the style value and the font reset above are
    // applied.
    if (const TOfficeMenuColors* c = OfficeMenuColors(Value)) {
      // Entries equal to kKeep are skipped, which leaves that property's current value in place.
      auto set = [](TColor Value, auto Store) {
        if (Value != kKeep) Store(Value);
      };
      TBackground* bg = FBackground;
      bg->SetColor(0, c->Background);
      bg->SetColor(1, c->BackgroundTo);
      FMenuBorderColor = c->MenuBorder;

      TRootItem* root = FRootItem;
      root->SetColor(0, c->Root);
      root->SetColor(1, c->RootTo);
      // A negative RootGradient keeps the root item's current gradient direction.
      if (c->RootGradient >= 0) root->SetGradientDirection(static_cast<TGradientDirection>(c->RootGradient));
      root->SetSelectedColor(0, c->RootSelected);
      root->SetSelectedColor(1, c->RootSelectedTo);
      set(c->RootSelectedMirror, [&](TColor v) { root->SetSelectedColor(2, v); });
      set(c->RootSelectedMirrorTo, [&](TColor v) { root->SetSelectedColor(3, v); });
      root->SetSelectedBorderColor(c->RootSelectedBorder);
      set(c->RootSelectedText, [&](TColor v) { root->SetSelectedTextColor(v); });
      root->SetHoverColor(0, c->RootHover);
      root->SetHoverColor(1, c->RootHoverTo);
      root->SetHoverColor(2, c->RootHoverMirror);
      root->SetHoverColor(3, c->RootHoverMirrorTo);
      root->SetHoverBorderColor(c->RootHoverBorder);
      root->SetHoverTextColor(c->RootHoverText);
      root->Font()->SetColor(c->RootFontColor);
      // Only the two darker 2016 styles turn off the system font for root items.
      if (Value == TOfficeStyle::osOffice2016Gray || Value == TOfficeStyle::osOffice2016Black)
        root->SetUseSystemFont(false);

      TSelectedItem* sel = FSelectedItem;
      sel->SetColor(0, c->Selected);
      sel->SetColor(1, c->SelectedTo);
      sel->SetColorMirror(c->SelectedMirror);
      sel->SetColorMirrorTo(c->SelectedMirrorTo);
      sel->SetBorderColor(c->SelectedBorder);
      sel->SetCheckColor(0, c->SelectedCheck);
      sel->SetCheckColor(1, c->SelectedCheckTo);
      sel->SetRadioColor(0, c->SelectedRadio);
      sel->SetRadioColor(1, c->SelectedRadioTo);
      sel->SetCheckBorder(c->SelectedCheckBorder);
      sel->SetRadioBorder(c->SelectedRadioBorder);

      TIconBar* icon = FIconBar;
      icon->SetColor(0, c->Icon);
      icon->SetColor(1, c->IconTo);
      icon->SetCheckColor(0, c->IconCheck);
      icon->SetCheckColor(1, c->IconCheckTo);
      icon->SetCheckBorder(c->IconCheckBorder);
      icon->SetRadioColor(0, c->IconRadio);
      icon->SetRadioColor(1, c->IconRadioTo);
      icon->SetRadioBorder(c->IconRadioBorder);
      set(c->IconSeparator, [&](TColor v) { icon->SetSeparatorColor(v); });

      FSeparator->SetColor(0, c->Separator);
      FSeparator->SetColor(1, c->SeparatorTo);

      TButtonAppearance* b = FButtonAppearance;
      set(c->ButtonDown, [&](TColor v) { b->SetDownColor(v); });
      set(c->ButtonDownTo, [&](TColor v) { b->SetDownColorTo(v); });
      set(c->ButtonHover, [&](TColor v) { b->SetHoverColor(v); });
      set(c->ButtonHoverTo, [&](TColor v) { b->SetHoverColorTo(v); });
      set(c->ButtonDownBorder, [&](TColor v) { b->SetDownBorderColor(v); });
      set(c->ButtonHoverBorder, [&](TColor v) { b->SetHoverBorderColor(v); });

      // Office 2016 Black alone overrides the menu and selected-item font colours and turns off
      // the system font for both.
      if (Value == TOfficeStyle::osOffice2016Black) {
        FFont->SetColor(0xC6C6C6);
        sel->Font()->SetColor(0x000000);
        sel->SetUseSystemFont(false);
        SetUseSystemFont(false);
      }
    }
    // Only a main menu whose window exists is redrawn through DrawMenuBar.
    if (auto* main = dynamic_cast<TAdvMainMenu*>(FMenu))
      if (main->WindowHandle()) DrawMenuBar(main->WindowHandle());
  });
}
