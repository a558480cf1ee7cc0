// The Vista button: its glyphs by pixels, its faces per state, hover and
// clicks under real input, its glass test.
#include <gtest/gtest.h>

#include <memory>

#include "tests/controls/buttons/ButtonTestSupport.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/bars/QuickAccessDouble.h"
#include "ui/draw/GdiPlus.h"
#include "ui/toolbar/ribbon/AdvVistaButton.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {

// Counts its paints.
class TCountingButton : public TAdvVistaButton {
  VANTREL_CLASS(TCountingButton)
 public:
  using TAdvVistaButton::TAdvVistaButton;
  // Each call to Paint adds one. The down-button test reads this before and after hovering to
  // prove that hover causes no repaint.
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TAdvVistaButton::Paint();
  }
};

// The idle button draws no face, so every pixel of its square that is not glyph shows this host
// colour.
constexpr TColor kBack = 0x00FFFF;   // the parent's colour
constexpr TColor kGlyph = 0x808080;  // black and the white idle border, half each

// The fixture is a form holding a test quick access toolbar, which holds the counting button at
// (10, 10). Hover and Away move the real cursor, so the form is brought to the front first in
// those tests.
struct VistaButton : ::testing::Test {
  TForm* Form = nullptr;
  TTestQuickAccessToolBar* Host = nullptr;
  TCountingButton* B = nullptr;
  int Clicks = 0;

  // The toolbar runtime and global drawing flags are reset before building, so glass or scenic
  // settings made by another test do not change what the button draws.
  void SetUp() override {
    ResetToolBarRuntime();
    ResetGlobalDrawingFlags();
    Form = MakeTestForm(200, 100);
    Host = new TTestQuickAccessToolBar(Form);
    Host->SetParent(Form);
    Host->SetBounds(10, 10, 60, 50);
    Host->SetColor(kBack);
    B = new TCountingButton(Form);
    B->SetParent(Host);
    B->SetLeft(10);
    B->SetTop(10);
    B->OnClick = [this](TObject*) { ++Clicks; };
    TGlowButtonAppearance* a = B->Appearance();
    // Every state gets one colour on all four gradient stops, so each face is flat. One pixel such
    // as (5, 5) then names the state: 0x0000C0 idle, 0x00C000 hot, 0xC00000 down, 0x808000
    // disabled.
    a->SetColor(0x0000C0), a->SetColorTo(0x0000C0), a->SetColorMirror(0x0000C0), a->SetColorMirrorTo(0x0000C0);
    a->SetColorHot(0x00C000), a->SetColorHotTo(0x00C000), a->SetColorMirrorHot(0x00C000);
    a->SetColorMirrorHotTo(0x00C000);
    a->SetColorDown(0xC00000), a->SetColorDownTo(0xC00000), a->SetColorMirrorDown(0xC00000);
    a->SetColorMirrorDownTo(0xC00000);
    a->SetColorDisabled(0x808000), a->SetColorDisabledTo(0x808000), a->SetColorMirrorDisabled(0x808000);
    a->SetColorMirrorDisabledTo(0x808000);
    // Each state also has its own border colour. The hover test finds the hot border 0x202020
    // blended into the glyph.
    a->SetBorderColor(0xFFFFFF), a->SetBorderColorHot(0x202020), a->SetBorderColorDown(0x404040);
    a->SetBorderColorDisabled(0x606060);
    // Messages queued by creating and parenting the controls are handled before any test paints.
    PumpFor(5);
  }
  void TearDown() override {
    Form->Free();
    ResetToolBarRuntime();
    ResetGlobalDrawingFlags();
  }
  // The button's square of the host's painting.
  std::unique_ptr<TBitmap> Shot() {
    // Shot paints the whole host and copies the 22 by 23 square at (10, 10), which is where the
    // button sits inside the host at the default size checked below.
    std::unique_ptr<TBitmap> host(PaintToBitmap(Host));
    auto bmp = std::make_unique<TBitmap>(22, 23);
    BitBlt(bmp->Canvas()->Handle(), 0, 0, 22, 23, host->Canvas()->Handle(), 10, 10, SRCCOPY);
    return bmp;
  }
  // The rectangle defaults to the button's whole square.
  int Count(TBitmap* Bmp, TColor Color, TRect R = TRect(0, 0, 22, 23)) { return CountPixels(Bmp, R, Color); }
  // The centre (11, 11) is converted to screen coordinates, and a zero-length mouse_event makes
  // the system deliver a real move there. The helper then waits until the button itself reports
  // the cursor inside.
  void Hover() {
    TPoint p = B->ClientToScreen(TPoint(11, 11));
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return B->MouseInside(); }));
  }
  void Away() {
    // The point (150, 80) of the form lies outside the host, which spans x 10 to 70 and y 10 to
    // 60. The button therefore sees the cursor leave.
    TPoint p = Form->ClientToScreen(TPoint(150, 80));
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !B->MouseInside(); }));
  }
};

TEST_F(VistaButton, StartsSmallWithItsOwnClicks) {
  EXPECT_EQ(B->Width(), 22);
  EXPECT_EQ(B->Height(), 23);
  EXPECT_EQ(B->ControlStyle(), TControlStyle({TControlStyleItem::csCaptureMouse, TControlStyleItem::csDoubleClicks}));
  EXPECT_EQ(B->Font()->Name(), L"Tahoma");
  EXPECT_FALSE(B->ShowHint());
  EXPECT_EQ(B->ScrollArrow(), TScrollArrow::saLeft);
  EXPECT_EQ(B->ArrowStyle(), TArrowStyle::asSingle);
  EXPECT_FALSE(B->Down());
}

TEST_F(VistaButton, AnIdleButtonShowsOnlyItsGlyph) {
  // cx = 11, cy = 11; lines leave their end out.
  struct Case {
    const char* Name;
    TScrollArrow Arrow;
    TArrowStyle Style;
    std::vector<TPoint> Pixels;
    int Glyph;
  } cases[] = {
      {"left", TScrollArrow::saLeft, TArrowStyle::asSingle, {{10, 11}, {11, 10}, {11, 12}, {12, 9}, {12, 13}}, 9},
      {"right", TScrollArrow::saRight, TArrowStyle::asSingle, {{10, 9}, {10, 13}, {11, 10}, {11, 12}, {12, 11}}, 9},
      {"right with line: none", TScrollArrow::saRight, TArrowStyle::asWithLine, {}, 0},
      {"top: none", TScrollArrow::saTop, TArrowStyle::asSingle, {}, 0},
      {"none", TScrollArrow::saNone, TArrowStyle::asDouble, {}, 0},
  };
  // The shot is taken right after the two setters, so the tests rely on them repainting. The glyph
  // is 9 pixels for a single left or right arrow and 0 in the cases marked none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    B->SetScrollArrow(c.Arrow);
    B->SetArrowStyle(c.Style);
    auto bmp = Shot();
    for (TPoint p : c.Pixels) EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), kGlyph) << p.x << "," << p.y;
    // For an arrow, 22 * 23 = 506 pixels minus 9 glyph pixels leaves 497 in the host colour. With
    // no glyph, all 506 are host colour.
    EXPECT_EQ(Count(bmp.get(), kGlyph), c.Glyph);
    // No face: everything else is the parent.
    EXPECT_EQ(Count(bmp.get(), kBack), 22 * 23 - c.Glyph);
  }
}

TEST_F(VistaButton, TheDoubleArrowGrowsWithTheScreensResolution) {
  B->SetScrollArrow(TScrollArrow::saRight);
  B->SetArrowStyle(TArrowStyle::asDouble);
  // R = (1, 6, 22, 23): W 21, H 17. 96 dpi: e 3, x0 10, y0 8; 144 dpi: e 4
  // (4.5 to even), x0 10, y0 8.
  struct Case {
    int PPI, E;
  } cases[] = {{96, 3}, {144, 4}};
  for (const auto& c : cases) {
    // The global resolution is set before each shot, and the size e follows it: 3 at 96 dpi, 4 at
    // 144 dpi.
    DPIPixelsPerInch = c.PPI;
    auto bmp = Shot();
    int x0 = 10, y0 = 8, e = c.E;
    // Two triangles of columns 2e - 1, 2e - 3, ... 1 pixels.
    EXPECT_EQ(Count(bmp.get(), clBlack), 2 * e * e) << c.PPI;
    // The first triangle's base column is x0 - e + 1: x 8 with 5 pixels at 96 dpi.
    EXPECT_EQ(Count(bmp.get(), clBlack, TRect(x0 - e + 1, 0, x0 - e + 2, 23)), 2 * e - 1) << c.PPI;
    EXPECT_EQ(PixelAt(bmp.get(), x0 - e + 1, y0 - e + 1), clBlack);
    EXPECT_EQ(PixelAt(bmp.get(), x0 - e + 1, y0 + e - 1), clBlack);
    EXPECT_EQ(PixelAt(bmp.get(), x0, y0), clBlack);
    // The second triangle's base column is x0 + 2, x 12, and its tip is at x0 + e + 1, x 14 at 96
    // dpi. Nothing black lies to its right.
    EXPECT_EQ(Count(bmp.get(), clBlack, TRect(x0 + 2, 0, x0 + 3, 23)), 2 * e - 1) << c.PPI;
    EXPECT_EQ(PixelAt(bmp.get(), x0 + e + 1, y0), clBlack);
    EXPECT_EQ(Count(bmp.get(), clBlack, TRect(x0 + e + 2, 0, 22, 23)), 0);
  }
}

TEST_F(VistaButton, OnGlassTheDoubleArrowIsFilledTriangles) {
  B->SetScrollArrow(TScrollArrow::saRight);
  B->SetArrowStyle(TArrowStyle::asDouble);
  // Glass on the quick access host is enough for the button to count as on glass.
  Host->Glass = true;
  ASSERT_TRUE(B->IsOnGlass());
  auto bmp = Shot();
  // Bases at x = 7 and 11 (e = 3, x0 = 10, y0 = 8), tips at 10 and 14.
  EXPECT_EQ(PixelAt(bmp.get(), 8, 8), clBlack);
  EXPECT_EQ(PixelAt(bmp.get(), 12, 8), clBlack);
  // Filled triangles give at least 12 black pixels. The empty bands check that they stay between x
  // 6 and 15 and above y 13.
  EXPECT_GE(Count(bmp.get(), clBlack), 12);
  EXPECT_EQ(Count(bmp.get(), clBlack, TRect(0, 0, 6, 23)), 0);
  EXPECT_EQ(Count(bmp.get(), clBlack, TRect(16, 0, 22, 23)), 0);
  EXPECT_EQ(Count(bmp.get(), clBlack, TRect(0, 13, 22, 23)), 0);
}

TEST_F(VistaButton, TheCustomizeGlyphIsABarOverATriangle) {
  B->SetScrollArrow(TScrollArrow::saBottom);
  B->SetArrowStyle(TArrowStyle::asWithLine);
  auto bmp = Shot();
  // Right edge 22, bottom 19: the dark bar at y 10 from x 12 to 16, the
  // light one under it, the triangle from y 13 down to its tip.
  TColor dark = PixelAt(bmp.get(), 14, 10);
  // The bar pixels are compared with a tolerance of 3 through Near, not matched exactly.
  EXPECT_TRUE(Near(dark, 0x003737, 3)) << std::hex << dark;
  EXPECT_EQ(PixelAt(bmp.get(), 12, 10), dark);
  EXPECT_EQ(PixelAt(bmp.get(), 16, 10), dark);
  EXPECT_EQ(PixelAt(bmp.get(), 11, 10), kBack);
  EXPECT_EQ(PixelAt(bmp.get(), 18, 10), kBack);
  TColor light = PixelAt(bmp.get(), 14, 11);
  EXPECT_TRUE(Near(light, 0xC8FFFF, 3)) << std::hex << light;
  EXPECT_EQ(PixelAt(bmp.get(), 15, 13), clBlack);
  EXPECT_EQ(PixelAt(bmp.get(), 15, 14), clBlack);
  EXPECT_EQ(Count(bmp.get(), clBlack, TRect(0, 0, 22, 13)), 0);
  EXPECT_EQ(Count(bmp.get(), clBlack, TRect(0, 0, 11, 23)), 0);
}

TEST_F(VistaButton, HoverShowsTheHotFaceAndLeavingTheIdleLook) {
  Form->BringToFront();
  SetForegroundWindow(Form->Handle());
  int entered = 0, left = 0;
  B->OnMouseEnter = [&](TObject*) {
    EXPECT_TRUE(B->MouseInside());
    ++entered;
  };
  B->OnMouseLeave = [&](TObject*) { ++left; };
  Hover();
  auto bmp = Shot();
  // The hot colour is sampled near the top and near the bottom, covering both the face and its
  // mirror half.
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), 0x00C000);
  EXPECT_EQ(PixelAt(bmp.get(), 5, 18), 0x00C000);
  // The glyph in black and the hot border, half each.
  EXPECT_EQ(PixelAt(bmp.get(), 10, 11), BlendColor(clBlack, 0x202020, 50));
  Away();
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), kBack);
  // One real hover and one leave produce exactly one enter event and one leave event.
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
  // Not on glass: the quick access toolbar is not asked to repaint.
  EXPECT_EQ(Host->RefInvalidations, 0);
}

TEST_F(VistaButton, DownKeepsThePressedFaceAndHoverDoesNotRepaintIt) {
  Form->BringToFront();
  SetForegroundWindow(Form->Handle());
  B->SetDown(true);
  auto bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), 0xC00000);
  PumpFor(20);
  // The count is read only after pumping, so paints already queued by SetDown are not charged to
  // the hover.
  int paints = B->Paints;
  Hover();
  PumpFor(20);
  EXPECT_EQ(B->Paints, paints);
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), 0xC00000);
  paints = B->Paints;
  Away();
  PumpFor(20);
  EXPECT_EQ(B->Paints, paints);
  B->SetDown(false);
  // Clearing Down has to trigger a repaint, so the test waits for the count to rise before it
  // checks that the idle look is back.
  ASSERT_TRUE(PumpUntil([&] { return B->Paints > paints; }));
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), kBack);
}

TEST_F(VistaButton, AnyReleasedButtonClicksAndADisabledButtonNothing) {
  Form->BringToFront();
  SetForegroundWindow(Form->Handle());
  Hover();
  TPoint p = B->ClientToScreen(TPoint(11, 11));
  struct Case {
    DWORD Down, Up;
  } presses[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}};
  int expected = 0;
  for (const auto& c : presses) {
    mouse_event(c.Down, 0, 0, 0, 0);
    mouse_event(c.Up, 0, 0, 0, 0);
    ++expected;
    ASSERT_TRUE(PumpUntil([&] { return Clicks == expected; }));
  }
  // A left press shows the down face while held; a release away from the
  // button still clicks.
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  // The face is read only once the button reports the mouse held, so the shot shows the pressed
  // state.
  ASSERT_TRUE(PumpUntil([&] { return B->MouseIsDown(); }));
  auto bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), 0xC00000);
  TPoint away = Form->ClientToScreen(TPoint(150, 80));
  SetCursorPos(away.x, away.y);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !B->MouseIsDown(); }));
  // Three clicks: the left and the right from the loop, plus the left released away from the
  // button.
  EXPECT_EQ(Clicks, 3);
  // Disabled: the disabled face, and no click.
  B->SetEnabled(false);
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), 5, 5), 0x808000);
  SetCursorPos(p.x, p.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  // A fixed pump is used because no click should come, so there is no condition to wait for.
  PumpFor(50);
  EXPECT_EQ(Clicks, 3);
}

TEST_F(VistaButton, LeavingAGlassQuickAccessToolBarRepaintsItsReferenceButton) {
  Form->BringToFront();
  SetForegroundWindow(Form->Handle());
  Host->Glass = true;
  Hover();
  Away();
  // A button on a glass host asks the host to repaint its reference button exactly once on
  // leaving.
  EXPECT_EQ(Host->RefInvalidations, 1);
}

TEST_F(VistaButton, OnGlassFollowsItsQuickAccessToolBarElseTheTabGlassAndScenicFlags) {
  EXPECT_FALSE(B->IsOnGlass());
  Host->Glass = true;
  EXPECT_TRUE(B->IsOnGlass());
  // With the form as its parent there is no quick access host, so only the two global flags
  // decide.
  B->SetParent(Form);
  struct Case {
    bool TabGlass, Scenic, Glass;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    SetGlobalTabGlass(c.TabGlass);
    SetGlobalWin7ScenicRibbon(c.Scenic);
    EXPECT_EQ(B->IsOnGlass(), c.Glass) << c.TabGlass << c.Scenic;
  }
}

}  // namespace
