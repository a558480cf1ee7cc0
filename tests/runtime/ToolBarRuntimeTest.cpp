/*
 * Tests for the toolbar runtime support: registered window messages, binding of the visual-styles
 * library, composition and Aero checks, DPI scaling, version and default-font helpers, the guarded
 * debug list, persistence settings, visibility and pager-focus checks, the active style, and
 * key-tip key handling. Tests that touch global runtime state use RuntimeFixture, whose teardown
 * resets that state so each test starts from the same start-up values. Several tests swap in
 * replacement sources or library names and restore them before they end.
 */
#include <gtest/gtest.h>

#include "base/Controls.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/StdCtrls.h"
#include "base/StyleServices.h"
#include "ui/runtime/KeyTipKeys.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"
#include "tests/support/Gui.h"

namespace {
struct RuntimeFixture : ::testing::Test {
  // Runs after every fixture test, so changes to DPIScaleEnabled, injected answer sources or the
  // bound theme library do not leak into the next test.
  ~RuntimeFixture() override { ResetToolBarRuntime(); }
};
}  // namespace

TEST_F(RuntimeFixture, StartUpRegisteredTheEightMessagesAndClearedTheTones) {
  struct {
    WORD Id;
    const wchar_t* Name;
  } messages[] = {{WM_TBCOMPACTWINHIDE, L"TBCompactWinHide"},   {WM_TBSETAEROVISTA, L"TBSetAeroVista"},
                  {WM_TBPSETIGNOREALT, L"TBPSetIgnoreALT"},     {WM_TBFUPDATECONTEXTMENU, L"TBFUpdateContextMenu"},
                  {WM_TBSETMETRO, L"TBSetMetro"},               {WM_TBREVERTMETRO, L"TBRevertMetro"},
                  {WM_TBSETOFFICE2013, L"TBSetOffice2013"},     {WM_TBSHOWSHORTCUTHINT, L"TBShowShortCutHint"}};
  for (auto& m : messages) {
    // Ids from RegisterWindowMessageW lie in the 0xC000 to 0xFFFF range, so each id must be at
    // least 0xC000.
    EXPECT_GE(m.Id, 0xC000);
    EXPECT_EQ(m.Id, RegisterWindowMessageW(m.Name)) << m.Name;  // the same name gives the same id
  }
  // Both tone sets start empty after start-up, and the disabled text colour is clNone rather than
  // a real colour.
  EXPECT_TRUE(ColorTonesEmpty(MetroTones));
  EXPECT_TRUE(ColorTonesEmpty(Office2013Tones));
  EXPECT_EQ(MetroTones.Disabled.TextColor, clNone);
}

TEST_F(RuntimeFixture, VisualStylesBoundOnceAndAMissingEntryNeverStopsStartUp) {
  ASSERT_TRUE(ThemeLibraryBound());
  EXPECT_EQ(ThemeLibraryLoadCount(), 1);
  EXPECT_NE(ThemeEntry("OpenThemeData"), nullptr);
  BindThemeLibrary();  // bound already: nothing more
  EXPECT_EQ(ThemeLibraryLoadCount(), 1);
  // A library that lacks every entry binds without an error; the entries
  // stay empty and the text call answers E_NOTIMPL.
  FiniThemeBindingUnit();
  EXPECT_FALSE(ThemeLibraryBound());
  EXPECT_EQ(ThemeLibraryLoadCount(), 0);
  SetThemeLibraryName(L"version.dll");
  EXPECT_NO_THROW(InitThemeBindingUnit());
  EXPECT_TRUE(ThemeLibraryBound());
  EXPECT_EQ(ThemeEntry("OpenThemeData"), nullptr);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(ThemeBinding::DrawThemeTextEx(nullptr, nullptr, 0, 0, L"x", 1, 0, &r, nullptr), E_NOTIMPL);
  FiniThemeBindingUnit();
  // No library at all: not bound, and nothing is reported.
  SetThemeLibraryName(L"no_such_library_here.dll");
  EXPECT_NO_THROW(InitThemeBindingUnit());
  EXPECT_FALSE(ThemeLibraryBound());
  EXPECT_EQ(ThemeBinding::DrawThemeTextEx(nullptr, nullptr, 0, 0, L"x", 1, 0, &r, nullptr), E_NOTIMPL);
  FiniThemeBindingUnit();
  // Restores the real visual-styles library so the later style tests can look up IsThemeActive and
  // IsAppThemed.
  SetThemeLibraryName(L"UXTHEME.DLL");
  InitThemeBindingUnit();
  EXPECT_TRUE(ThemeLibraryBound());
}

TEST_F(RuntimeFixture, WindowManagerAnswersNoCompositionUnderThisSystem) {
  BOOL enabled = TRUE;
  HRESULT hr = DwmBinding::DwmIsCompositionEnabled(enabled);
  // Either answer is accepted because the call may reach a real window manager or an unbound
  // entry.
  EXPECT_TRUE(hr == S_OK || hr == E_NOTIMPL);
  EXPECT_FALSE(IsDwmCompositionEnabled());
  EXPECT_FALSE(IsAeroCompositionEnabled());
  EXPECT_FALSE(IsComCtl32Version6());  // no common-controls 6 manifest here
  EXPECT_FALSE(IsAeroAvailable(nullptr));
  // An injected source replaces the built-in check; the fixture teardown removes it again.
  SetIsAeroAvailableSource([](TComponent*) { return true; });
  EXPECT_TRUE(IsAeroAvailable(nullptr));
}

TEST_F(RuntimeFixture, DpiFactorIsOneAt96AndWhenScalingIsOff) {
  EXPECT_EQ(GetDPIFactor(96), 1.0f);
  // With scaling off, every pixels-per-inch value gives a factor of exactly 1.
  DPIScaleEnabled = false;
  for (int ppi : {72, 120, 144, 192}) EXPECT_EQ(GetDPIFactor(ppi), 1.0f);
  InitDPIScaling(144);
  EXPECT_TRUE(DPIInitialized);
  EXPECT_EQ(DPIPixelsPerInch, 144);
  // At 144 ppi with scaling off, the caption heights keep their base values of 26 and 16.
  EXPECT_EQ(ScaledCaptionHeight, 26);
  EXPECT_EQ(ScaledGroupCaptionHeight, 16);
  EXPECT_GT(ScreenLogPixelsX, 0);
  DPIScaleEnabled = true;
  float f = GetDPIFactor(192);
  // The factor is the height of 9-point text at the given ppi divided by its height at 96 ppi,
  // computed in long double and then narrowed to float.
  EXPECT_EQ(f, static_cast<float>(static_cast<long double>(GetTextHeightAtPPI(192, 9)) / GetTextHeightAtPPI(96, 9)));
  EXPECT_GT(f, 1.5f);
  InitDPIScaling(192);
  EXPECT_EQ(DPIFactor, f);
  // Caption heights scale by the factor and are rounded, so with f above 1.5 the caption height is
  // above 39.
  EXPECT_EQ(ScaledCaptionHeight, Round(26.0L * f));
  EXPECT_EQ(ScaledGroupCaptionHeight, Round(16.0L * f));
}

TEST_F(RuntimeFixture, WindowsVersionAndDefaultFonts) {
  int major = -1, minor = -1;
  GetWindowsVersion(major, minor);
  EXPECT_GE(major, 6);
  EXPECT_GE(minor, 0);
  TFont font;
  // The true flag selects Segoe UI at 9 points, and false selects Tahoma at 8 points.
  SetDefaultFont(&font, true);
  EXPECT_EQ(font.Name(), L"Segoe UI");
  EXPECT_EQ(font.Size(), 9);
  SetDefaultFont(&font, false);
  EXPECT_EQ(font.Name(), L"Tahoma");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_TRUE(IsTaskBarAutoHide());  // this system always answers auto-hide
}

TEST(DbgList, GuardedAccessRaisesTheFixedMessages) {
  TDbgList list;
  int a = 1, b = 2;
  // EListError is caught before the general Exception, so a result of "list-index" means the list
  // raised its own index error instead of the fixed messages.
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const EListError&) {
      return String(L"list-index");
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  };
  EXPECT_EQ(message([&] { list.GetItemsEx(0); }), L"Index out of bounds in list read access");
  list.Add(&a);
  EXPECT_EQ(list.GetItemsEx(0), &a);
  EXPECT_EQ(message([&] { list.GetItemsEx(1); }), L"Index out of bounds in list read access");
  EXPECT_EQ(message([&] { list.SetItemsEx(1, &b); }), L"Index out of bounds in list write access");
  // A negative index raises EListError, while an index past the end raises the fixed out-of-bounds
  // message.
  EXPECT_EQ(message([&] { list.GetItemsEx(-1); }), L"list-index");
  list.SetItemsEx(0, &b);
  EXPECT_EQ(list.GetItemsEx(0), &b);
  TList other;
  other.Add(&a);
  other.Add(&b);
  // AssignList replaces the contents rather than appending, so the count becomes 2, not 3.
  list.AssignList(&other);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItemsEx(1), &b);
}

TEST(Persistence, SettersNotifyOnChangeOnlyAndAssignCopiesQuietly) {
  TPersistence p(nullptr), q(nullptr);
  int changes = 0;
  p.OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(p.Location(), TPersistenceLocation::plRegistry);
  EXPECT_FALSE(p.Enabled());
  p.SetKey(L"Software\\X");
  p.SetKey(L"Software\\X");
  p.SetSection(L"Bars");
  p.SetEnabled(true);
  p.SetLocation(TPersistenceLocation::plIniFile);
  // The repeated SetKey with an equal value does not notify, so four distinct changes give four
  // calls.
  EXPECT_EQ(changes, 4);
  q.Assign(&p);
  EXPECT_EQ(q.Key(), L"Software\\X");
  EXPECT_EQ(q.Section(), L"Bars");
  EXPECT_TRUE(q.Enabled());
  EXPECT_EQ(q.Location(), TPersistenceLocation::plIniFile);
  TFont other;
  // Assigning from an unrelated class is ignored, and an assign from another TPersistence copies
  // its values without firing OnChange.
  p.Assign(&other);  // another class: nothing happens
  q.SetKey(L"");
  p.Assign(&q);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(p.Key(), L"");
}

TEST(VisibleWithParents, HiddenParentHidesTheControl) {
  EXPECT_FALSE(IsVisibleWithParents(nullptr));
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetParent(panel);
  // Before the form is shown, the edit's visibility follows the form's own Visible value.
  EXPECT_TRUE(IsVisibleWithParents(edit) == form->Visible());
  form->SetVisible(true);
  EXPECT_TRUE(IsVisibleWithParents(edit));
  panel->SetVisible(false);
  // Hiding any parent in the chain hides the control, even while the form is visible.
  EXPECT_FALSE(IsVisibleWithParents(edit));
  form->Free();
}

TEST_F(RuntimeFixture, ActiveStyleIsTheSystemLookEnabledWhileVisualStylesApply) {
  TCustomStyleServices* style = GetActiveStyleServices();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style, TStyleManager::ActiveStyle());
  EXPECT_EQ(style, StyleServices());
  EXPECT_EQ(style->Name(), L"Windows");
  EXPECT_TRUE(style->IsSystemStyle());
  // Enabled is the visual-styles library's own answer.
  using Fn = BOOL(WINAPI*)();
  auto active = reinterpret_cast<Fn>(ThemeEntry("IsThemeActive"));
  auto themed = reinterpret_cast<Fn>(ThemeEntry("IsAppThemed"));
  ASSERT_TRUE(active && themed);
  EXPECT_EQ(StyleServicesEnabled(), active() && themed());
  // Statics let the lambda stay capture-free; it counts each query with the comma operator and
  // returns the current answer.
  static int asked = 0;
  static bool answer = true;
  TStyleManager::SetEnabledSource([] { return ++asked, answer; });
  EXPECT_TRUE(StyleServicesEnabled());
  answer = false;
  // The injected answer is read on every query, so changing answer to false changes Enabled
  // straight away.
  EXPECT_FALSE(GetActiveStyleServices()->Enabled());
  // The Aero test stops at its first false term: common controls 5.81 here
  // end it before the style is asked.
  asked = 0;
  answer = true;
  EXPECT_FALSE(IsAeroAvailable(nullptr));
  EXPECT_EQ(asked, 0);
  // Clears the injected source so later code uses the library's own answer again.
  TStyleManager::SetEnabledSource(nullptr);
}

TEST(PagerFocus, TrueOnlyForAWindowInsideThePager) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* pager = new TPanel(form);
  pager->SetParent(form);
  pager->SetBounds(0, 0, 200, 150);
  auto* page = new TPanel(form);
  page->SetParent(pager);
  page->SetBounds(5, 5, 150, 100);
  auto* inner = new TEdit(form);
  inner->SetParent(page);
  auto* outside = new TEdit(form);
  outside->SetParent(form);
  outside->SetBounds(210, 10, 60, 20);
  EXPECT_FALSE(PagerContainsFocus(nullptr));
  // Before the form is shown the pager has no window, so no focus can lie inside it.
  EXPECT_FALSE(PagerContainsFocus(pager));  // no window yet
  form->Show();
  ASSERT_TRUE(FocusForInput(form, inner));
  EXPECT_TRUE(PagerContainsFocus(pager));
  EXPECT_TRUE(PagerContainsFocus(page));
  pager->SetEnabled(false);
  // A disabled pager reports false even though the focused edit is still its descendant.
  EXPECT_FALSE(PagerContainsFocus(pager));  // a disabled pager holds nothing
  pager->SetEnabled(true);
  ASSERT_TRUE(FocusForInput(form, outside));
  // Focus in a sibling outside the pager's chain gives false.
  EXPECT_FALSE(PagerContainsFocus(pager));
  // The pager's own window focused: only its parents are looked at.
  SetFocus(pager->Handle());
  ASSERT_EQ(GetFocus(), pager->Handle());
  EXPECT_FALSE(PagerContainsFocus(pager));
  form->Free();
}

TEST(KeyTipKeys, OnlyLettersAndDigitsTypeCharacters) {
  const struct {
    WORD Key;
    wchar_t Char;
  } cases[] = {
      {'A', L'A'},       {'Z', L'Z'},        {'0', L'0'},        {'9', L'9'},
      {VK_NUMPAD0, L'0'}, {VK_NUMPAD7, L'7'}, {VK_NUMPAD9, L'9'}, {VK_F1, 0},
      {VK_SHIFT, 0},     {VK_RETURN, 0},     {VK_OEM_1, 0},      {VK_DECIMAL, 0},
  };
  // Letters and digits map to their own characters, and keypad digits map to the matching digit;
  // every other key gives 0.
  for (const auto& c : cases) EXPECT_EQ(KeyTipChar(c.Key), c.Char) << "key " << c.Key;
  // F1 is 0x70, the code of "p": it must never match a key tip "P".
  EXPECT_EQ(VK_F1, 'p');
  // Both generic and side-specific modifier keys count as modifiers, while letters and Escape do
  // not.
  EXPECT_TRUE(IsKeyTipModifierKey(VK_SHIFT));
  EXPECT_TRUE(IsKeyTipModifierKey(VK_RMENU));
  EXPECT_FALSE(IsKeyTipModifierKey('A'));
  EXPECT_FALSE(IsKeyTipModifierKey(VK_ESCAPE));
}

TEST(KeyTipKeys, TextsCompareWithoutCase) {
  EXPECT_TRUE(KeyTipEquals(L"Fn", L"FN"));
  EXPECT_FALSE(KeyTipEquals(L"F", L"FN"));
  EXPECT_TRUE(KeyTipStartsWith(L"FN", L"f"));
  // An empty prefix matches any text.
  EXPECT_TRUE(KeyTipStartsWith(L"FN", L""));
  EXPECT_FALSE(KeyTipStartsWith(L"F", L"FN"));
  // The prefix must match at the start; "B" found later in "AB" does not count.
  EXPECT_FALSE(KeyTipStartsWith(L"AB", L"B"));
}
