// The ribbon tests' fixture: a shown form built in its loading bracket with
// one pager on it, and the process-wide state of the toolbar library put
// back after each test.
#pragma once

#include <gtest/gtest.h>

#include "base/Forms.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

#include <functional>
#include <utility>
#include <vector>

class TAdvToolBarForm;

// A child of the pager that follows the ribbon, keeping what it is told:
// the scenic flag with the style, the form's placing, the tabs' actions.
class TRibbonFollower : public TCustomControl, public IScenicRibbonControl {
  VANTREL_CLASS(TRibbonFollower)
 public:
  using TCustomControl::TCustomControl;
  std::vector<std::pair<bool, int>> Calls;
  int Placed = 0;
  int Acted = 0;
  void ScenicRibbonChanged(bool Scenic, int Style) override { Calls.emplace_back(Scenic, Style); }
  void RibbonFormPlaced() override { ++Placed; }
  void RibbonTabActed() override { ++Acted; }
};

// The tab appearance in plain colours of the test's: the tabs' background,
// the selected and the plain face (solid), no borders.
void PlainTabColours(TTabAppearance* T, TColor Strip, TColor Selected, TColor Normal);

// Every process-wide value the ribbon touches, back to its start.
void ResetRibbonGlobals();

// The middle of a rectangle.
TPoint Centre(const TRect& R);
// Real pointer input: the pointer moves to a screen point; there it
// presses and lets go the left button.
void PointerToScreen(TPoint Screen);
void ClickOnScreen(TPoint Screen);
// A real press and release (the down and up flags of mouse_event) at a
// screen point: the system commands the form was sent meanwhile, kept from
// the form (so that no move loop begins).
std::vector<WPARAM> SysCommandsOfClick(TCustomForm* Form, TPoint Screen, DWORD Down, DWORD Up);
// A light colour-tones set (blue text, a pale blue hover).
TColorTones LightColorTones();

// A pager named "Pager" made on Form in the form's loading bracket (by Make,
// given the form as owner; a plain pager without), the form at those bounds
// with a white colour, shown.
TAdvToolBarPager* BuildPagerOn(TForm* Form, int Left, int Top, int Width, int Height,
                               const std::function<TAdvToolBarPager*(TComponent*)>& Make = nullptr);

// A ribbon form with one pager; the form is freed and the process-wide
// state put back after each test.
struct RibbonFormFixture : ::testing::Test {
  TAdvToolBarForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;

  void SetUp() override;
  void TearDown() override;
  // A shown ribbon form with a pager, built in its loading bracket.
  void Make(int Left = 60, int Top = 60, int Width = 640, int Height = 360);
};

struct PagerFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;

  void SetUp() override;
  void TearDown() override;
  // The pager SetUp makes on the form: a plain one (a fixture may make one
  // whose memory is kept when it is freed).
  virtual TAdvToolBarPager* NewPager(TComponent* Owner);
  // A page with that caption, owned by the form, added to the pager.
  TAdvPage* AddPage(const String& Caption);
  // The pager placed freely (not aligned) at that width.
  void SetPagerWidth(int Width);
  // Every tab's caption part set to ClientWidth (its full width then adds
  // the current margins), the lefts laid out again.
  void SetTabClientWidths(int ClientWidth);
};
