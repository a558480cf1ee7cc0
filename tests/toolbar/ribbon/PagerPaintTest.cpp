// The pager's and the page's painting by pixels, and the tab glow counted
// in ticks.
#include <memory>

#include "base/ImgList.h"
#include "base/StdCtrls.h"
#include "tests/draw/DrawTestSupport.h"
#include "tests/support/Gui.h"
#include "tests/toolbar/bars/PaintTestSupport.h"
#include "tests/toolbar/ribbon/PagerTestSupport.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/PageScrollButton.h"
#include "ui/toolbar/stylers/ToolBarOfficeStyler.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"

namespace {

constexpr TColor kStrip = 0xF0E0D0;     // the tab row's background
constexpr TColor kSelected = 0x30C030;  // the selected tab's face
constexpr TColor kNormal = 0xC03030;    // an unselected tab's face
constexpr TColor kCaption = 0xE0E0E0;   // the caption bar
constexpr TColor kPageTop = 0x80F0F0;
constexpr TColor kPageBottom = 0x60C0C0;
constexpr TColor kGroupPage = 0xC080C0;

// Fixture whose styler flattens every gradient to one colour and turns off 3D, shadows and
// highlights, so that pixel checks can use exact equality against the colours above.
struct PaintFixture : PagerFixture {
  TCustomAdvToolBarStyler* Styler = nullptr;

  void SetUp() override {
    PagerFixture::SetUp();
    // The styler is created with Form as its owner; the fixture keeps only a raw pointer to it and
    // never deletes it.
    Styler = new TCustomAdvToolBarStyler(Form);
    Styler->SetName(L"Styler");
    TTabAppearance* t = Styler->TabAppearance();
    PlainTabColours(t, kStrip, kSelected, kNormal);
    // The disabled text colour 0x0000FF is the colour the disabled-tab test later searches for
    // inside the disabled tab's rectangle.
    t->SetTextColor(clBlack), t->SetTextColorDisabled(0x0000FF), t->SetTextColorSelected(clBlack);
    // Shadow and highlights are set to clNone so that only face and text colours land inside a
    // tab's rectangle.
    t->SetShadowColor(clNone);
    t->SetHighLightColor(clNone), t->SetHighLightColorSelected(clNone);
    TVistaTextBackground* c = Styler->PagerCaption();
    // All four stops share one colour, so the whole caption bar is flat and a single pixel can be
    // compared with kCaption.
    c->SetColor(kCaption), c->SetColorTo(kCaption), c->SetColorMirror(kCaption), c->SetColorMirrorTo(kCaption);
    c->SetBorderColor(clNone);
    // Plain text and extended text get opposite colours so the caption test can tell the two parts
    // apart.
    c->SetTextColor(0x0000E0), c->SetTextColorExtended(0xE00000);
    TVistaPageBackground* p = Styler->PageAppearance();
    // The Color pair paints the upper band and the Mirror pair the lower band, so the page's top
    // and bottom sample to kPageTop and kPageBottom.
    p->SetColor(kPageTop), p->SetColorTo(kPageTop), p->SetColorMirror(kPageBottom), p->SetColorMirrorTo(kPageBottom);
    p->SetBorderColor(clBlack);
    p->SetShadowColor(clNone);
    Styler->SetShow3D(false);
    Styler->SetShowShadow(false);
    Pager->SetToolBarStyler(Styler);
    // A wide starting width; tests that need crowded tabs narrow it later.
    SetPagerWidth(600);
  }
  std::unique_ptr<TBitmap> Shot() {
    // Pumps messages first so pending layout and paints have run before the capture.
    PumpFor(5);
    // PaintToBitmap hands back a raw bitmap, which the unique_ptr takes over.
    return std::unique_ptr<TBitmap>(PaintToBitmap(Pager));
  }
};

}  // namespace

TEST_F(PaintFixture, ACaptionsDocumentNameTakesTheExtendedColour) {
  Pager->Caption()->SetIndent(10);
  Pager->Caption()->SetCaption(L"Document - Application");
  auto bmp = Shot();
  TRect caption = Pager->GetCaptionRect();
  // Pixel (3,3) lies in the caption's corner, away from any text.
  EXPECT_TRUE(Near(PixelAt(bmp.get(), 3, 3), kCaption, 2));
  // The blue document name lies left of the red rest.
  int blueRight = -1, redLeft = 10000, blue = 0, red = 0;
  // Scans the caption rectangle except its bottom row.
  for (int y = caption.top; y < caption.bottom - 1; ++y)
    for (int x = 0; x < caption.right; ++x) {
      TColor c = PixelAt(bmp.get(), x, y);
      // The tolerance of 70 alone could admit mixed tones. Requiring a low red byte (TColor keeps
      // red in the low byte) keeps only clearly blue pixels. The next branch does the same for red
      // by requiring a low blue byte.
      if (Near(c, 0xE00000, 70) && (c & 0xFF) < 60) {
        ++blue;
        blueRight = Max<int>(blueRight, x);
      } else if (Near(c, 0x0000E0, 70) && ((c >> 16) & 0xFF) < 60) {
        ++red;
        redLeft = Min<int>(redLeft, x);
      }
    }
  EXPECT_GT(blue, 15);
  EXPECT_GT(red, 15);
  // Every blue column must lie strictly left of every red column, so the name is drawn before the
  // rest.
  EXPECT_LT(blueRight, redLeft);
  // Without the separator the whole caption is in the text colour.
  Pager->Caption()->SetCaption(L"Application");
  bmp = Shot();
  // With no " - " separator, no pixel may come within 40 of the extended colour.
  EXPECT_EQ(CountPixels(bmp.get(), caption, 0xE00000, 40), 0);
  EXPECT_GT(CountPixels(bmp.get(), caption, 0x0000E0, 70), 15);
}

// Runs on the plain PagerFixture, so no custom styler is installed before each case sets its own
// look.
TEST_F(PagerFixture, TheFlatCaptionLiesInTheClassicCaptionsTextBox) {
  // Each case: the flat look by Office tones (centred) or by colour tones
  // (at the box's left), with or without the quick access toolbar, which
  // moves the box's left edge past itself and 8 pixels more.
  struct Case {
    bool Office, QAT;
  } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Office) + std::to_string(c.QAT));
    // TearDown and SetUp rebuild the fixture so each case starts from a fresh pager and form.
    TearDown();
    SetUp();
    AddPage(L"Home");
    Pager->SetActivePageIndex(0);
    Pager->Caption()->SetCaption(L"Document - Vantrel");
    TAdvQuickAccessToolBar* qat = nullptr;
    if (c.QAT) {
      qat = new TAdvQuickAccessToolBar(Form);
      qat->SetParent(Pager);
    }
    if (c.Office) {
      auto* styler = new TAdvToolBarOfficeStyler(Form);
      styler->SetName(L"Styler");
      styler->SetStyle(TToolBarStyle::bsOffice2013White);
      Pager->SetToolBarStyler(styler);
      // bsOffice2013White must switch the pager into its Office 2013 mode, or the centring check
      // below would test the wrong path.
      ASSERT_TRUE(Pager->Office2013());
    } else {
      TColorTones t;
      MetroColorTones(true, 0x30A050, clNone, t);
      Pager->SetColorTones(t);
      ASSERT_FALSE(Pager->Office2013());
    }
    // Both kinds of tones must yield the flat look (Metro or Itones); otherwise the box arithmetic
    // below would not apply.
    ASSERT_TRUE(Pager->Metro() || Pager->Itones());
    PumpFor(10);
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(Pager));
    // The box: after the indent (or the quick access toolbar), before the
    // room kept for the caption buttons.
    TRect cr = Pager->GetCaptionRect();
    int left = Pager->Caption()->Indent();
    // With the toolbar present, the box starts 8 pixels past the toolbar's right edge.
    if (qat) left = Pager->GetQATRect().left + qat->Width() + 8;
    const int right = Pager->Width() - Pager->Caption()->RightIndent();
    ASSERT_LT(left, right);
    // Ink is any pixel more than 90 away from the caption colour.
    const TColor back = Pager->OwnCaptionAppearance()->CaptionColor();
    int inkLeft = 10000, inkRight = -1;
    // Skips the top 3 rows. Starts 6 pixels left of the box so that ink drawn before the box is
    // caught by the check that inkLeft is at least left.
    for (int y = cr.top + 3; y < cr.bottom; ++y)
      for (int x = left - 6; x < right; ++x)
        if (ColorDistance(PixelAt(bmp.get(), x, y), back) > 90) {
          inkLeft = Min(inkLeft, x);
          inkRight = Max(inkRight, x);
        }
    ASSERT_GE(inkRight, 0);
    // A span over 60 pixels shows that the text itself was found, not a stray pixel.
    EXPECT_GT(inkRight - inkLeft, 60);
    EXPECT_GE(inkLeft, left);
    // Office tones centre the text within 5 pixels of the box's middle; colour tones start it
    // within 6 pixels of the box's left.
    if (c.Office)
      EXPECT_NEAR((inkLeft + inkRight) / 2, (left + right) / 2, 5);
    else
      EXPECT_LE(inkLeft, left + 6);
  }
}

TEST_F(PaintFixture, UnselectedTabsShowOnlyTheirTextUnlessAskedForFaces) {
  AddPage(L"Home");
  TAdvPage* off = AddPage(L"View");
  AddPage(L"Help");
  Pager->SetActivePageIndex(0);
  // Disabling View makes its text use the disabled colour 0x0000FF.
  off->SetTabEnabled(false);
  // While the pager has the focus its active tab shows the hot colours.
  Styler->TabAppearance()->SetColorHot(0x00C0C0);
  Styler->TabAppearance()->SetColorHotTo(clNone), Styler->TabAppearance()->SetColorMirrorHot(clNone);
  ASSERT_TRUE(FocusForInput(Form, Pager));
  auto bmp = Shot();
  TRect active = Pager->GetTabRect(0), other = Pager->GetTabRect(2), disabled = Pager->GetTabRect(1);
  int mid = active.top + active.Height() / 2;
  // Sampling one pixel in from the left at mid height lands on the tab face, not on its text.
  EXPECT_EQ(PixelAt(bmp.get(), active.left + 1, mid), 0x00C0C0);
  // Focusing an edit takes the focus from the pager, so the active tab should fall back to its
  // selected face.
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(10, 200, 80, 20);
  ASSERT_TRUE(FocusForInput(Form, edit));
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), active.left + 1, mid), kSelected);
  // An unselected tab draws no face, so the strip shows through.
  EXPECT_EQ(PixelAt(bmp.get(), other.left + 1, mid), kStrip);
  EXPECT_GT(CountPixels(bmp.get(), disabled, 0x0000FF, 80), 5);  // the disabled text colour
  // An enabled unselected tab must not use the disabled text colour.
  EXPECT_EQ(CountPixels(bmp.get(), other, 0x0000FF, 80), 0);
  // Asking for faces makes unselected tabs paint kNormal, while the active tab keeps kSelected.
  Pager->SetShowNonSelectedTabs(true);
  bmp = Shot();
  EXPECT_EQ(PixelAt(bmp.get(), other.left + 1, mid), kNormal);
  EXPECT_EQ(PixelAt(bmp.get(), active.left + 1, mid), kSelected);
}

TEST_F(PaintFixture, TabsAtTheMinimumSpacingGetSeparators) {
  // Black is the colour the separators are expected in below.
  Styler->TabAppearance()->SetBorderColorSelected(clBlack);
  for (const wchar_t* c : {L"One", L"Two", L"Three"}) AddPage(c);
  TRect second = Pager->GetTabRect(1);
  auto bmp = Shot();
  // Two pixels left of the second tab, near its bottom, is the gap between tabs; at normal spacing
  // it shows only the strip.
  EXPECT_EQ(PixelAt(bmp.get(), second.left - 2, second.bottom - 2), kStrip);
  // Narrow enough that the spacing goes down to its minimum.
  SetPagerWidth(68 + Pager->GetTotalTabsWidth() - 2);
  ASSERT_EQ(Pager->CurrentTabSpacing(), 3);
  second = Pager->GetTabRect(1);
  TRect first = Pager->GetTabRect(0);
  bmp = Shot();
  EXPECT_TRUE(Near(PixelAt(bmp.get(), second.left - 2, second.bottom - 2), clBlack, 40));
  // No separator is drawn before the first tab.
  EXPECT_EQ(PixelAt(bmp.get(), first.left - 2, first.bottom - 2), kStrip);  // not before the first tab
}

TEST_F(PaintFixture, ATabCutByTheTabRowIsDrawnOnlyInsideIt) {
  Pager->SetShowNonSelectedTabs(true);
  // The help button at the row's end would stand over the cut tab.
  Pager->SetShowHelpButton(false);
  // Eight tabs, each forced to a width of 60, overflow a row of about 130 pixels; the asserts
  // below confirm that tab 4 straddles the row's right edge.
  for (int i = 0; i < 8; ++i) AddPage(L"Tab" + std::to_wstring(i));
  for (int i = 0; i < 8; ++i) {
    Pager->AdvPages(i)->SetTabClientWidth(60);
    Pager->AdvPages(i)->SetTabRealClientWidth(60);
  }
  SetPagerWidth(68 + 130);
  TRect tabs = Pager->GetTabsRect();
  TRect cut = Pager->GetTabRect(4);
  ASSERT_LT(cut.left, tabs.right);
  ASSERT_GT(cut.right, tabs.right);
  // The right scroll button starts past the sampled pixel, so that pixel shows the tab rather than
  // the button.
  ASSERT_GT(Pager->RightScrollButton()->Left(), cut.left + 3);
  auto bmp = Shot();
  int mid = cut.top + cut.Height() / 2;
  EXPECT_EQ(PixelAt(bmp.get(), cut.left + 3, mid), kNormal);
  // Beyond the row's right edge only the strip.
  for (int x = tabs.right; x < cut.right; ++x) EXPECT_EQ(PixelAt(bmp.get(), x, mid), kStrip) << x;
}

TEST_F(PaintFixture, ATabGroupsCaptionWithAnImageStartsAfterItLeftAligned) {
  // A flat image colour that the scan can match exactly.
  constexpr TColor kImage = 0x00B000;
  auto* images = new TImageList(Form, 16, 16);
  images->SetColorDepth(TColorDepth::cd24Bit);
  TBitmap picture(16, 16, TPixelFormat::pf24bit);
  picture.Canvas()->Brush()->SetColor(kImage);
  picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
  // The filled bitmap is added without a mask, so all 16 by 16 pixels keep kImage.
  images->Add(&picture, nullptr);
  Pager->SetImages(images);
  for (const wchar_t* c : {L"Home", L"Insert", L"Design", L"Layout"}) AddPage(c);
  TGroupAppearance* ga = Styler->GroupAppearance();
  // A white group background makes the blue caption text stand out for the colour test below.
  ga->SetColor(clWhite), ga->SetColorTo(clWhite), ga->SetColorMirror(clWhite), ga->SetColorMirrorTo(clWhite);
  ga->SetTextColor(0xFF0000);
  TTabGroupItem* g = Pager->TabGroups()->Add();
  g->SetCaption(L"Tools");
  g->SetTabIndexStart(1);
  g->SetTabIndexEnd(3);
  g->SetImageIndex(0);
  // The same 3 to 5 pixel gap after the image is required for every alignment, so the image makes
  // the caption left aligned.
  for (TAlignment alignment : {TAlignment::taLeftJustify, TAlignment::taCenter, TAlignment::taRightJustify}) {
    SCOPED_TRACE(static_cast<int>(alignment));
    g->SetCaptionAlignment(alignment);
    auto bmp = Shot();
    bool visible = true, complete = true;
    // GetTabGroupRect reports visibility and completeness through its two reference arguments.
    TRect strip = Pager->GetTabGroupRect(0, visible, complete);
    ASSERT_TRUE(visible);
    // Trimmed to end where the tabs area begins, so tab captions are not scanned.
    strip.bottom = Pager->GetTabsArea().top;
    int imageLeft = -1, imageRight = -1;
    // The scan goes column by column, so imageLeft is the first column that holds any image pixel.
    for (int x = strip.left; x < strip.right; ++x)
      for (int y = strip.top; y < strip.bottom; ++y)
        if (PixelAt(bmp.get(), x, y) == kImage) {
          if (imageLeft < 0) imageLeft = x;
          imageRight = x;
        }
    // Exactly 16 columns means the whole image was drawn unscaled.
    ASSERT_EQ(imageRight - imageLeft + 1, 16);
    // The text's first blue column: 3 pixels after the image.
    int textLeft = -1;
    for (int x = imageRight + 1; x < strip.right && textLeft < 0; ++x)
      for (int y = strip.top; y < strip.bottom; ++y) {
        TColor c = PixelAt(bmp.get(), x, y);
        int r = c & 0xFF, gr = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // Blue must exceed both red and green by more than 80; this accepts anti-aliased text
        // edges but not white or grey.
        if (b - Max(r, gr) > 80) {
          textLeft = x;
          break;
        }
      }
    ASSERT_GE(textLeft, 0);
    EXPECT_GE(textLeft, imageRight + 1 + 3);
    // The text begins 3 to 5 pixels after the image's last column.
    EXPECT_LE(textLeft, imageRight + 1 + 3 + 2);
  }
}

TEST_F(PaintFixture, PagesPaintTheirBandsAndOpenUnderTheActiveTab) {
  TAdvPage* home = AddPage(L"Home");
  AddPage(L"Insert");
  Pager->SetActivePageIndex(0);
  // Round edges are turned off so the top border row is straight up to its ends.
  Styler->SetRoundEdges(false);
  // The page is painted on its own, so the coordinates below are relative to the page.
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(home));
  int w = home->Width();
  EXPECT_EQ(PixelAt(bmp.get(), w / 2, 10), kPageTop);
  EXPECT_EQ(PixelAt(bmp.get(), w / 2, home->Height() - 10), kPageBottom);
  EXPECT_TRUE(Near(PixelAt(bmp.get(), w - 5, 0), clBlack, 40));  // the border's top
  TRect tab = Pager->GetVisibleTabRect(0);
  // The tab's centre is moved into page coordinates by subtracting the page's Left.
  int under = (tab.left + tab.right) / 2 - home->Left();
  // The top row under the active tab must show the page colour instead of the black border.
  EXPECT_EQ(PixelAt(bmp.get(), under, 0), kPageTop);  // open under the active tab
  // The active page of a classic tab group takes the group's page colours.
  TTabGroupItem* g = Pager->TabGroups()->Add();
  // The group spans tabs 0 and 1, which includes the active page.
  g->SetTabIndexStart(0);
  g->SetTabIndexEnd(1);
  TVistaPageBackground* gp = Styler->GroupAppearance()->PageAppearance();
  gp->SetColor(kGroupPage), gp->SetColorTo(kGroupPage), gp->SetColorMirror(kGroupPage);
  gp->SetColorMirrorTo(kGroupPage);
  bmp.reset(PaintToBitmap(home));
  EXPECT_EQ(PixelAt(bmp.get(), w / 2, 10), kGroupPage);
  // An Office 2013 group style keeps the styler's page colours.
  TOfficeTones office{};
  TAppColor app;
  ClearColorTones(office.Buttons), ClearColorTones(office.Tab), ClearColorTones(office.Pager);
  office.Tab.Background.BrushColor = 0x406080;
  office.App = &app;
  Pager->SetOfficeTones(office, TGroupStyle::gsOffice2013);
  EXPECT_EQ(Pager->GroupStyle(), TGroupStyle::gsOffice2013);
  bmp.reset(PaintToBitmap(home));
  // With the Office 2013 group style, the page takes the tab background 0x406080 instead of the
  // group colour.
  EXPECT_EQ(PixelAt(bmp.get(), home->Width() / 2, 10), 0x406080);
  Pager->ClearOfficeTones();
  EXPECT_EQ(Pager->GroupStyle(), TGroupStyle::gsClassic);
}

TEST_F(PaintFixture, TheBrandingPictureShowsAtTheRightOfAPageWithoutGroups) {
  TAdvPage* home = AddPage(L"Home");
  Pager->SetActivePageIndex(0);
  std::unique_ptr<TGDIPPicture> picture(new TGDIPPicture());
  // A 20 by 10 image filled with one colour.
  TStringStream bytes(MakePng(20, 10, 0x2040FF));
  picture->LoadFromStream(&bytes);
  Pager->SetBrandingPicture(picture.get());
  std::unique_ptr<TBitmap> bmp(PaintToBitmap(home));
  // The picture is centred vertically, and its right edge is inset by the same amount as its top.
  // For example, a page 100 high gives y = 45 and x = Width - 65.
  int y = (home->Height() - 10) / 2, x = home->Width() - 20 - y;
  EXPECT_EQ(PixelAt(bmp.get(), x + 10, y + 5), 0x2040FF);
  // Two pixels left of the picture, the page shows through.
  EXPECT_NE(PixelAt(bmp.get(), x - 2, y + 5), 0x2040FF);
}

TEST_F(PagerFixture, TheTabGlowHoldsAtFullThenFadesOutTickByTick) {
  // With the cursor off the tab, the glow must fade out once it peaks.
  SetCursorPos(0, 0);  // away from every tab
  TAdvPage* page = AddPage(L"Home");
  Pager->SetHotPageIndex(0);
  Pager->StartTabGlow(page, 20, TGlowState::gsHover);
  ASSERT_NE(page->GlowTimer(), nullptr);
  EXPECT_EQ(page->GlowTimer()->Interval(), 20u);
  int ticks = 0;
  // Ticks until StepHover exceeds 100; the cap of 20 ticks keeps a broken timer from looping
  // forever.
  while (page->StepHover() <= 100 && ticks < 20) {
    page->GlowTimerTick(nullptr);
    ++ticks;
  }
  // Six ticks of +20 from 0 reach 120, the first value past 100.
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(page->StepHover(), 120);
  EXPECT_EQ(page->TimeInc(), -20);  // the cursor is not on the tab: fading out
  // Once the glow starts fading, the hot tab index is cleared.
  EXPECT_EQ(Pager->HotPageIndex(), -1);
  EXPECT_EQ(page->GlowState(), TGlowState::gsHover);
  ticks = 0;
  while (page->GlowTimer() && ticks < 20) {
    page->GlowTimerTick(nullptr);
    ++ticks;
  }
  EXPECT_EQ(ticks, 7);  // 100, 80 ... 0, -20
  EXPECT_EQ(page->StepHover(), -20);
  // After the step drops below 0, the timer is gone and the glow state returns to none.
  EXPECT_EQ(page->GlowState(), TGlowState::gsNone);
  // A push glow ends once past 100.
  Pager->StartTabGlow(page, 20, TGlowState::gsPush);
  ticks = 0;
  while (page->GlowTimer() && ticks < 20) {
    page->GlowTimerTick(nullptr);
    ++ticks;
  }
  // A push glow stops after 6 ticks, once past 100, and resets StepPush to 0.
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(page->StepPush(), 0);
  // No timer with a glow interval of 0.
  Pager->SetGlowSpeed(0);
  Pager->StartTabGlow(page, 20, TGlowState::gsHover);
  EXPECT_EQ(page->GlowTimer(), nullptr);
}

TEST_F(PagerFixture, AFullHoverGlowKeepsPollingWhileTheCursorIsOnTheTab) {
  TAdvPage* page = AddPage(L"Home");
  Pager->SetActivePageIndex(0);
  PumpFor(5);
  TRect tab = Pager->GetTabRect(0);
  // A point 3 pixels inside the tab's top-left corner, converted to screen coordinates for
  // SetCursorPos.
  TPoint inside = Pager->ClientToScreen(TPoint(tab.left + 3, tab.top + 3));
  SetCursorPos(inside.x, inside.y);
  Pager->StartTabGlow(page, 20, TGlowState::gsHover);
  // Ten ticks, more than the 6 needed to peak: while the cursor stays on the tab, the step holds
  // at 120, TimeInc stays at +20 and the timer keeps running.
  for (int i = 0; i < 10; ++i) page->GlowTimerTick(nullptr);
  EXPECT_EQ(page->StepHover(), 120);
  EXPECT_EQ(page->TimeInc(), 20);
  EXPECT_NE(page->GlowTimer(), nullptr);
  SetCursorPos(0, 0);
  // A single tick after the cursor leaves turns the glow to fading.
  page->GlowTimerTick(nullptr);
  EXPECT_EQ(page->TimeInc(), -20);
}

// The update bracket repaints when its last level closes, and only then:
// an EndUpdate with no bracket open changes nothing and paints nothing.
TEST_F(PagerFixture, EndUpdateRepaintsOnlyWhenTheLastOpenBracketCloses) {
  HWND wnd = Pager->Handle();
  // A non-empty update region means a repaint was requested.
  auto painted = [&] {
    RECT r{};
    return GetUpdateRect(wnd, &r, FALSE) != FALSE;
  };
  // Pumps messages, then validates the whole window so no old invalid region is left.
  auto settled = [&] {
    PumpFor(10);
    ValidateRect(wnd, nullptr);
  };
  settled();
  // An EndUpdate with no open bracket must not push the count below 0 or invalidate the window.
  Pager->EndUpdate();
  EXPECT_EQ(Pager->UpdateCount(), 0);
  EXPECT_FALSE(painted());
  Pager->BeginUpdate();
  Pager->BeginUpdate();
  // Closing the inner of two brackets leaves the count at 1 and requests no paint.
  Pager->EndUpdate();
  EXPECT_EQ(Pager->UpdateCount(), 1);
  EXPECT_FALSE(painted());
  // The last close brings the count to 0 and invalidates the window.
  Pager->EndUpdate();
  EXPECT_EQ(Pager->UpdateCount(), 0);
  EXPECT_TRUE(painted());
  settled();
  Pager->EndUpdate();
  EXPECT_EQ(Pager->UpdateCount(), 0);
  EXPECT_FALSE(painted());
}
