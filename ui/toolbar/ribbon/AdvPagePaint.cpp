// The page's background (the styler's page colours, or those of the tab
// group its tab belongs to), its joint with the active tab, the corners
// taken from the pager behind it, the branding picture, and the glow of
// its tab that the pager's tab painting blends by.
#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvPage.h"

namespace {
// Sets the pen's colour and a width of 1 before every line, so no line takes the width left by
// earlier drawing on the canvas.
void Line(TCanvas* Canvas, TColor Color, int X1, int Y1, int X2, int Y2) {
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}
}  // namespace

void TAdvPage::Paint() {
  TAdvToolBarPager* pager = FAdvToolBarPager;
  // PaintBackground reads the pager and its styler without checks, so painting stops here when
  // either is missing or while FUpdateCount is above zero.
  if (!pager || !pager->CurrentToolBarStyler() || FUpdateCount > 0) return;
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  if (r.IsEmpty()) return;
  // The page takes its background's colour, whose change runs its
  // handlers: it paints as its own frame.
  const bool lives = InOwnFrame(this, [&] {
    // The background is built in an off-screen bitmap the size of the client area and drawn in one
    // step, so the canvas never shows a half-painted page.
    TBitmap bitmap(r.Width(), r.Height());
    PaintBackground(bitmap.Canvas(), r);
    canvas->Draw(r.left, r.top, &bitmap);
  });
  // When InOwnFrame reports that the page no longer lives, the method ends before ProgramDoor is
  // given the page.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvPage::PaintBackground(TCanvas* C, const TRect& R) {
  TAdvToolBarPager* pager = FAdvToolBarPager;
  TCustomAdvToolBarStyler* styler = pager->CurrentToolBarStyler();
  bool tones = pager->Itones();
  TVistaPageBackground* pa = styler->PageAppearance();
  TCustomTabAppearance* ta = styler->TabAppearance();
  // The pager's own appearances replace the styler's only when tones are on and both are set; one
  // alone is ignored.
  if (tones && pager->OwnPageAppearance() && pager->OwnTabAppearance()) {
    pa = pager->OwnPageAppearance();
    ta = pager->OwnTabAppearance();
  }
  // The colour is set only when it differs, so repeated paints don't run the colour change again.
  if (pa->Color() != Color()) SetColor(pa->Color());
  // c, b and d are the fill, border and shadow colours used by the tab joint and the glass foot;
  // the classic tab-group branch replaces them with the group's.
  TColor c = pa->Color(), b = ta->BorderColor(), d = pa->ShadowColor();
  bool scenic = GetGlobalWin7ScenicRibbon();
  int index = PageIndex();
  // A negative index is never active, even when ActivePageIndex is also negative.
  bool active = index >= 0 && index == pager->ActivePageIndex();
  int group = pager->TabGroupOfTab(index);
  TGroupAppearance* ga = nullptr;
  if (group >= 0) {
    TTabGroupItem* item = pager->TabGroups()->Items(group);
    // An item marked DefaultAppearance takes the styler's shared group appearance instead of its
    // own.
    ga = item->DefaultAppearance() ? styler->GroupAppearance() : item->GroupAppearance();
  }
  int w = R.Width(), h = R.Height();
  if (active && ga && pager->GroupStyle() == TGroupStyle::gsClassic) {
    TVistaPageBackground* gp = ga->PageAppearance();
    c = gp->Color(), b = ga->BorderColor(), d = gp->ShadowColor();
    DrawButtonFace(C, TRect(0, 0, w, h), gp->Color(), gp->ColorTo(), gp->ColorMirror(), gp->ColorMirrorTo(),
                   gp->BorderColor(), gp->Gradient(), gp->GradientMirror(), !scenic && styler->RoundEdges());
    if (scenic) Line(C, ga->BorderColor(), 0, 0, w, 0);
  } else {
    if (tones) {
      // With tones, the split background gets no border (clNone) and no rounding; antialiased
      // lines in the border colour then close its top and bottom rows.
      DrawSplitBackground(C, TRect(0, 0, w, h), 22, pa->Color(), pa->ColorTo(), pa->ColorMirror(),
                          pa->ColorMirrorTo(), clNone, 0);
      TGPGraphics g(C->Handle());
      g.SetSmoothingMode(SmoothingModeAntiAlias);
      TGPPen pen(ColorToARGB(pa->BorderColor()), 1.0f);
      g.DrawLine(&pen, 0.0f, float(h - 1), float(w), float(h - 1));
      g.DrawLine(&pen, 0.0f, 0.0f, float(w), 0.0f);
    } else {
      DrawSplitBackground(C, TRect(0, 0, w, h), 22, pa->Color(), pa->ColorTo(), pa->ColorMirror(),
                          pa->ColorMirrorTo(), pa->BorderColor(), GetCornerRounding());
    }
    if (active && ga && pager->GroupStyle() == TGroupStyle::gsWindows8) Line(C, ga->BorderColor(), 0, 0, w, 0);
    if (!tones) {
      // The shadow row is inset 2 pixels at each side and is skipped on active Aero glass or when
      // the shadow colour is clNone.
      if ((!pager->IsAeroVista() || !pager->IsGlassActive(true)) && d != clNone) Line(C, d, 2, h - 1, w - 2, h - 1);
      if (!scenic) {
        TColor hl = pa->HighLightColor();
        Line(C, hl, 1, 10, 1, h - 2);
        Line(C, hl, w - 2, 10, w - 2, h - 2);
        Line(C, hl, 3, h - 2, w - 2, h - 2);
      }
    }
  }
  // The border under the active tab opens into the tab.
  if (active) {
    TRect t = pager->GetVisibleTabRect(index);
    if (t.left > 0 && t.right > 0) {
      if (pager->TabSettings()->Height() > 0 && !pager->MenuFrameShown()) {
        // The tab rect is in pager coordinates; subtracting the inset and the left margin maps it
        // onto the page. For example, a tab at 40..100 with inset 3 and margin 5 gives 32..92, and
        // painting row 0 there in the fill colour erases the border under the tab.
        int shift = GetPageInset() + pager->PageLeftMargin();
        Line(C, c, t.left - shift, 0, t.right - shift, 0);
      }
      if (styler->RoundEdges() && !tones && !scenic && pager->HandleAllocated()) {
        // Pixels just outside each page corner are read from the pager's window and copied into
        // three pixels of the matching corner, so the rounded corners show the pager behind; the
        // DC is released afterwards.
        HDC dc = GetDC(pager->Handle());
        auto at = [dc](int X, int Y) { return static_cast<TColor>(GetPixel(dc, X, Y)); };
        int l = Left(), t0 = Top(), pw = Width(), ph = Height();
        C->SetPixels(0, 0, at(l - 1, t0 - 1));
        C->SetPixels(1, 0, at(l + 1, t0 - 1));
        C->SetPixels(0, 1, at(l - 1, t0));
        TColor bl = at(l - 1, t0 + ph), tr = at(l + pw + 1, t0), br = at(l + pw + 1, t0 + ph);
        C->SetPixels(0, h - 1, bl), C->SetPixels(1, h - 1, bl), C->SetPixels(0, h - 2, bl);
        C->SetPixels(w - 1, 0, tr), C->SetPixels(w - 2, 0, tr), C->SetPixels(w - 1, 1, tr);
        C->SetPixels(w - 1, h - 1, br), C->SetPixels(w - 2, h - 1, br), C->SetPixels(w - 1, h - 2, br);
        ReleaseDC(pager->Handle(), dc);
      }
    }
  }
  // The glass foot.
  if (scenic && pager->IsGlassActive(false) && pager->IsAeroVista()) {
    // The bottom three rows get the border colour, then the shadow blended with the fill at 70 and
    // then at 50.
    Line(C, b, 0, h - 3, w, h - 3);
    Line(C, BlendColor(d, c, 70), 0, h - 2, w, h - 2);
    Line(C, BlendColor(d, c, 50), 0, h - 1, w, h - 1);
  }
  // The branding picture, unless the last group reaches it.
  TGDIPPicture* brand = pager->BrandingPicture();
  if (brand && !brand->Empty()) {
    // The picture is centred vertically, and its gap to the right edge equals its top gap. For
    // example, h = 90 and a 40x30 picture give y = 30 and x = w - 70.
    int y = (h - brand->Height()) / 2;
    int x = w - brand->Width() - y;
    int groupsEnd = 0;
    if (AdvToolBarCount() > 0) {
      TControl* last = reinterpret_cast<TControl*>(FAdvToolBars->Items(AdvToolBarCount() - 1));
      groupsEnd = last->Left() + last->Width();
    }
    // With no toolbars, groupsEnd stays 0, so the picture is drawn whenever x is positive.
    if (groupsEnd < x) C->Draw(x, y, brand);
  }
}

void TAdvPage::StopTabGlow() {
  TTimer* timer = FTimer;
  // FTimer is cleared before Free, so a call that re-enters during Free finds no timer to free a
  // second time.
  FTimer = nullptr;
  FGlowState = TGlowState::gsNone;
  if (timer) timer->Free();
}

void TAdvPage::GlowTimerTick(TObject*) {
  TAdvToolBarPager* pager = FAdvToolBarPager;
  auto stop = [this] { StopTabGlow(); };
  switch (FGlowState) {
    case TGlowState::gsHover: {
      // A positive FTimeInc fades the glow in and a negative one fades it out; the pager's tab
      // painting blends by FStepHover and FStepPush.
      FStepHover += FTimeInc;
      // Once fading in passes 100, the glow holds at 120. Each tick then tests the cursor; when it
      // leaves the tab, an increment of -20 starts the fade-out and the hot page is cleared.
      if (FStepHover > 100 && FTimeInc > 0 && pager) {
        FStepHover = 120;
        FStepPush = 0;
        TPoint p;
        GetCursorPos(&p);
        if (!pager->GetTabRect(this).Contains(pager->ScreenToClient(p))) {
          FTimeInc = -20;
          pager->SetHotPageIndex(-1);
        }
        return;
      }
      // When the fade-out drops below zero, the timer stops and the tabs are repainted one last
      // time.
      if (FStepHover < 0 && FTimeInc < 0) {
        FStepHover = -20;
        FStepPush = 0;
        stop();
        if (pager) pager->InvalidateTabsArea();
        return;
      }
      if (pager) pager->InvalidateTabsArea();
      return;
    }
    case TGlowState::gsPush:
      FStepPush += FTimeInc;
      // The push glow ends at either end of its range without a final repaint.
      if ((FStepPush > 100 && FTimeInc > 0) || (FStepPush < 0 && FTimeInc < 0)) {
        FStepPush = 0;
        stop();
        return;
      }
      if (pager) pager->InvalidateTabsArea();
      return;
    case TGlowState::gsNone:
      return;
  }
}
