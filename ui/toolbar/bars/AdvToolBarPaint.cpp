// How a toolbar paints itself: the caption strip, the background in the
// styler's colours, the bevel, the grip, the right handle, the corners that
// make it look rounded on its parent, and the border (or, for a ribbon
// group, the separator line that ends it). The items paint themselves.
#include <algorithm>
#include <cmath>

#include "ui/controls/menus/AdvMenuStylers.h"
#include "ui/toolbar/bars/AdvDockPanel.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/OptionSelectorWindow.h"
#include "ui/toolbar/bars/ToolBarPaint.h"

namespace {

// A colour equal to clNone counts as unset. Optional styler colours are tested with this before
// they are painted or blended, so an unset hot or mirror colour leaves the normal one in place.
bool IsSet(TColor C) { return C != clNone; }

int RoundInt(long double V) { return static_cast<int>(std::nearbyint(V)); }

// The styles whose toolbars keep square corners on their parent.
bool SquareCornerStyle(TKelStyle S) {
  // Paint skips PaintCorners for these styles even when the styler asks for round edges.
  return S == TKelStyle::tsWindows7 || S == TKelStyle::tsOffice2010Blue || S == TKelStyle::tsOffice2010Silver ||
         S == TKelStyle::tsOffice2010Black || S == TKelStyle::tsWindows8 || S == TKelStyle::tsWindows10;
}

// The pen is set to the fill colour, so Rectangle paints R in one colour with no darker outline.
// The pen and brush are left in this state for whatever draws next on the canvas.
void FillSolid(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(TBrushStyle::bsSolid);
  C->Brush()->SetColor(Color);
  C->Pen()->SetStyle(TPenStyle::psSolid);
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(Color);
  C->Rectangle(R);
}

// With a clear brush, Rectangle draws only the one-pixel outline and leaves the inside as it is.
void Frame(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(TBrushStyle::bsClear);
  C->Pen()->SetStyle(TPenStyle::psSolid);
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(Color);
  C->Rectangle(R);
}

// The pen ends at (X2, Y2). The bevel and the chevrons rely on this: they call LineTo right after
// this function to continue the stroke in the same colour.
void Line(TCanvas* C, TColor Color, int X1, int Y1, int X2, int Y2) {
  C->Pen()->SetStyle(TPenStyle::psSolid);
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(Color);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

// A strip filled from Color to ColorTo top to bottom in 80 bands; with one
// of the two unset, solid in the one that is set.
void FillCaption(TCanvas* C, const TRect& R, TColor Color, TColor ColorTo) {
  // When both colours are unset, nothing is painted and the strip keeps whatever is already under
  // it.
  if (!IsSet(Color) && !IsSet(ColorTo)) return;
  if (IsSet(Color) && IsSet(ColorTo))
    DrawGradient(C, Color, ColorTo, 80, R, false);
  else
    FillSolid(C, R, IsSet(Color) ? Color : ColorTo);
}

// The pixel of a bitmap, or Fallback outside it.
TColor ImagePixel(TBitmap* B, int X, int Y, TColor Fallback) {
  // Callers pass CLR_INVALID as Fallback. A missing bitmap, or a point outside it, then gives a
  // colour that the caller skips instead of painting.
  if (!B || X < 0 || Y < 0 || X >= B->Width() || Y >= B->Height()) return Fallback;
  return B->Canvas()->Pixels(X, Y);
}

// The colours a toolbar paints with after its place and state are known.
struct Colors {
  // Fill and FillTo are the two ends of the background gradient. Mirror and MirrorTo colour the
  // second half of a split background. Border stays clNone when no border is to be drawn.
  TColor Fill, FillTo, Mirror, MirrorTo, Border;
  // The number of gradient bands. Paint clamps it to [0, MaxGradientSteps] before any use.
  int Steps;
  // Passed to DrawGradient as its direction flag. Paint flips it for vertical bars.
  bool Horizontal;
};

}  // namespace

// ---------------------------------------------------------------------------
// Rectangles

TRect TAdvCustomToolBar::GetCaptionRect() {
  // When floating, the caption is a strip FCaptionHeight tall across the top, whatever
  // FShowCaption and FCaptionPosition say. When docked with no caption, the rect is empty. A
  // horizontal bar gets a strip at the top or bottom; a vertical bar gets a column at the left
  // (cpTop) or the right. Example: client (0,0,200,30), height 14, cpBottom, horizontal gives
  // (0,16,200,30).
  TRect c = ClientRect();
  if (FToolBarState == TToolBarState::tsFloating) return TRect(c.left, c.top, c.right, c.top + FCaptionHeight);
  if (!FShowCaption) return TRect(0, 0, 0, 0);
  bool top = FCaptionPosition == TCaptionPosition::cpTop;
  if (IsHorizontalBar())
    return top ? TRect(c.left, c.top, c.right, c.top + FCaptionHeight)
               : TRect(c.left, c.bottom - FCaptionHeight, c.right, c.bottom);
  // On a vertical bar, cpTop puts the caption column at the left edge and cpBottom at the right
  // edge.
  return top ? TRect(c.left, c.top, c.left + FCaptionHeight, c.bottom)
             : TRect(c.right - FCaptionHeight, c.top, c.right, c.bottom);
}

// The client rect minus the side the caption occupies, using the same cases as GetCaptionRect.
// When docked without a caption, this is the whole client rect. Paint fills only this rect, so the
// fill does not cover the caption strip.
TRect TAdvCustomToolBar::GetItemsRect() {
  TRect r = ClientRect();
  TRect c = GetCaptionRect();
  if (FToolBarState == TToolBarState::tsFloating) {
    r.top = c.bottom;
  } else if (FShowCaption) {
    bool top = FCaptionPosition == TCaptionPosition::cpTop;
    if (IsHorizontalBar()) {
      if (top)
        r.top = c.bottom;
      else
        r.bottom = c.top;
    } else if (top) {
      r.left = c.right;
    } else {
      r.right = c.left;
    }
  }
  return r;
}

// A square FCaptionHeight wide at the right end of the floating caption, inset by one pixel.
// Example: caption right 200, height 16 gives left 183, right 199. Outside floating with
// FShowClose, the rect is empty.
TRect TAdvCustomToolBar::GetCloseButtonRect() {
  if (FToolBarState != TToolBarState::tsFloating || !FShowClose) return TRect(0, 0, 0, 0);
  TRect c = GetCaptionRect();
  return TRect(c.right - FCaptionHeight - 1, c.top + 1, c.right - 1, c.bottom - 1);
}

// Takes the close button's slot when the close button is hidden. Otherwise it sits one button
// width plus a 2-pixel gap to the left: with the example above, 165..181.
TRect TAdvCustomToolBar::GetOptionButtonRect() {
  if (FToolBarState != TToolBarState::tsFloating || !FShowOptionIndicator) return TRect(0, 0, 0, 0);
  TRect c = GetCaptionRect();
  TRect x(c.right - FCaptionHeight - 1, c.top + 1, c.right - 1, c.bottom - 1);
  if (!FShowClose) return x;
  return TRect(x.left - FCaptionHeight - 2, x.top, x.left - 2, x.bottom);
}

// (-1,-1,-1,-1) means "no indicator"; callers test left < 0. Only a docked horizontal bar with a
// caption and the option indicator, and without a right handle, gets a real rect. The rect sits at
// the right end of the caption.
TRect TAdvCustomToolBar::GetCaptionOptionRect() {
  if (!IsHorizontalBar() || FToolBarState == TToolBarState::tsFloating || !FShowOptionIndicator ||
      FShowRightHandle || !FShowCaption)
    return TRect(-1, -1, -1, -1);
  TRect c = GetCaptionRect();
  TRect r(c.right - FCaptionHeight + 1, c.top + 2, c.right - 1, c.bottom - 1);
  // On the Windows 7 scenic ribbon, the indicator is narrowed by 2 pixels on the right.
  if (GetGlobalWin7ScenicRibbon()) r.right -= 2;
  return r;
}

// A strip FDragGripWidth wide along the leading edge. It is measured from FWidth and FHeight, not
// from the client rect, so it runs across the caption too.
TRect TAdvCustomToolBar::GetDragGripRect() {
  return IsHorizontalBar() ? TRect(1, 1, FDragGripWidth, FHeight) : TRect(1, 1, FWidth, FDragGripWidth);
}

// The handle sits at the trailing end, FPopupIndicatorWidth thick, and is then inset differently
// for round-edge stylers. Example: horizontal, width 100, indicator 12, height 26 gives h =
// (88,1,101,27). With round edges this becomes (87,2,99,24); without, (87,2,101,25).
TRect TAdvCustomToolBar::GetRightHandleRect() {
  int w = FPopupIndicatorWidth;
  bool horz = IsHorizontalBar();
  TRect h = horz ? TRect(FWidth - w, 1, FWidth + 1, FHeight + 1) : TRect(0, FHeight - w, FWidth, FHeight);
  if (FCurrentToolBarStyler->RoundEdges())
    return TRect(h.left - 1, h.top + 1, h.right - 2, h.bottom - 3);
  return horz ? TRect(h.left - 1, h.top + 1, h.right, h.bottom - 2)
              : TRect(h.left + 1, h.top, h.right - 1, h.bottom - 1);
}

// The page whose colours and pixels a toolbar takes, which may be null or a control that is not a
// page; callers dynamic_cast the result.
TWinControl* TAdvCustomToolBar::OwnerPage() {
  TWinControl* p = FParent;
  // A clone shown in a TCompactWindow belongs to the parent of FSelfClone, not to the compact
  // window.
  if (p && IsClass(p, L"TCompactWindow") && FSelfClone) p = FSelfClone->Parent();
  // A page with no pager but with a clone source is replaced by the clone source's page control.
  if (auto* page = dynamic_cast<IToolBarPage*>(p); page && !page->PageParentPager() && page->PageCloneSource())
    p = page->PageCloneSource()->PageControl();
  return p;
}

// ---------------------------------------------------------------------------
// Paint

void TAdvCustomToolBar::Paint() {
  // Nothing is painted while an update is pending (FUpdateCount > 0). FFirstRun is checked only
  // after this, so the hidden-control check waits for the first paint that actually happens.
  if (FUpdateCount > 0) return;
  // The flag is cleared before the check, so the check runs at most once, even if the check itself
  // triggers another paint.
  if (FFirstRun) {
    FFirstRun = false;
    // The check runs the items' handlers, which may free the toolbar: the
    // paint goes on only with a toolbar that lives.
    if (FToolBarState == TToolBarState::tsDocked && FCurrentDock) {
      if (!InOwnFrame(this, [this] { RecheckHiddenControls(); })) return;
    }
  }
  TCanvas* cv = Canvas();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  bool floating = FToolBarState == TToolBarState::tsFloating;
  // On a page or compact window, the background uses the mirror's colour pair and the hot state
  // follows FActive.
  bool onGroupParent = OnPageOrCompactWindow();
  bool activeGroup = FActive && PageOf(this);

  // The ribbon around a group: its page, pager, tab group and tones.
  TWinControl* ownerPage = OwnerPage();
  auto* page = dynamic_cast<IToolBarPage*>(ownerPage);
  IToolBarPager* pager = page ? page->PageParentPager() : nullptr;
  TGroupAppearance* tabGroup = nullptr;
  // The tab group's look applies only when not floating, when the owner page is the pager's active
  // page, and when the pager is not in Office 2013 mode. It overrides the background, the border
  // and the caption colours.
  if (pager && !floating && pager->PagerActivePage() == ownerPage && !pager->PagerOffice2013())
    tabGroup = pager->PagerTabGroupAppearance(ownerPage);
  // Pager tones are applied last and override the colours chosen in the steps below.
  TToolBarAppearance* toneLook = pager && pager->PagerTonesActive() ? pager->PagerToolBarAppearance() : nullptr;
  bool toned = toneLook != nullptr;

  // Caption strip.
  TColor separator = s->TabAppearance()->BorderColor();
  if (tabGroup) separator = tabGroup->BorderColor();
  // The caption is painted first. The background fill below is limited to the items rect, so it
  // does not cover the caption; the border drawn later goes around both.
  if (floating)
    PaintFloatingCaption();
  else if (FShowCaption)
    PaintDockedCaption(tabGroup != nullptr, toned);

  // Background colours.
  TVistaGradientBackground* col = s->Color();
  TVistaGradientBackground* hot = s->ColorHot();
  Colors k{};
  // Flipped for vertical bars unless FParentStyler is set. A styler that asks for a horizontal
  // gradient thus gives a vertical one on a vertical bar.
  k.Horizontal = col->Direction() == AdvToolBar::TGradientDirection::gdHorizontal;
  if (!IsHorizontalBar() && !FParentStyler) k.Horizontal = !k.Horizontal;
  k.Steps = col->Steps();
  TColor hotFill, hotFillTo, hotBorder = s->BorderColorHot();
  // On a group parent, the mirror's Color/ColorTo pair becomes the main fill, in both the normal
  // and the hot state.
  if (onGroupParent) {
    k.Fill = col->Mirror()->Color();
    k.FillTo = col->Mirror()->ColorTo();
    hotFill = hot->Mirror()->Color();
    hotFillTo = hot->Mirror()->ColorTo();
  } else {
    k.Fill = col->Color();
    k.FillTo = col->ColorTo();
    hotFill = hot->Color();
    hotFillTo = hot->ColorTo();
  }
  k.Border = s->BorderColor();
  k.Mirror = col->Mirror()->ColorMirror();
  k.MirrorTo = col->Mirror()->ColorMirrorTo();
  TColor hotMirror = hot->Mirror()->ColorMirror(), hotMirrorTo = hot->Mirror()->ColorMirrorTo();
  int hotSteps = hot->Steps();
  bool rounded = s->RoundEdges();
  // A full-size bar takes the dock colour with 256 steps and is never rounded. Floating, its
  // gradient collapses to one colour; docked, it loses its border.
  if (FFullSize) {
    k.Steps = 256;
    k.Fill = s->DockColor()->Color();
    k.FillTo = s->DockColor()->ColorTo();
    k.Horizontal = s->DockColor()->Direction() == AdvToolBar::TGradientDirection::gdHorizontal;
    if (floating)
      k.FillTo = k.Fill;
    else
      k.Border = clNone;
    rounded = false;
  }
  // The tab group replaces fill, steps, border and their hot versions, but not the mirror colours.
  if (tabGroup) {
    TToolBarAppearance* ta = tabGroup->ToolBarAppearance();
    k.Steps = ta->Color()->Steps();
    k.Fill = ta->Color()->Color();
    k.FillTo = ta->Color()->ColorTo();
    k.Border = ta->BorderColor();
    hotSteps = ta->ColorHot()->Steps();
    hotFill = ta->ColorHot()->Color();
    hotFillTo = ta->ColorHot()->ColorTo();
    hotBorder = ta->BorderColorHot();
  }
  // While the hover timer exists, each set colour is blended between its hot and normal value by
  // FStepHover, and the hot step count is used. Hover animation is off for the active group, which
  // instead takes the hot colours in the branch below.
  if (FTimer && IsSet(hotFill) && !activeGroup) {
    k.Fill = BlendColor(hotFill, k.Fill, FStepHover);
    if (IsSet(hotFillTo)) k.FillTo = BlendColor(hotFillTo, k.FillTo, FStepHover);
    if (IsSet(hotMirror)) k.Mirror = BlendColor(hotMirror, k.Mirror, FStepHover);
    if (IsSet(hotMirrorTo)) k.MirrorTo = BlendColor(hotMirrorTo, k.MirrorTo, FStepHover);
    // The border is blended when either end is set, so it can fade in from clNone or out to it.
    if (IsSet(k.Border) || IsSet(hotBorder)) k.Border = BlendColor(hotBorder, k.Border, FStepHover);
    k.Steps = hotSteps;
  } else if (FHot || (activeGroup && FEnabled) || (FActive && FEnabled && onGroupParent)) {
    if (IsSet(hotFill)) k.Fill = hotFill;
    if (IsSet(hotFillTo)) k.FillTo = hotFillTo;
    if (IsSet(k.Border) || IsSet(hotBorder)) k.Border = hotBorder;
    k.Steps = hotSteps;
    if (IsSet(hotMirror)) k.Mirror = hotMirror;
    if (IsSet(hotMirrorTo)) k.MirrorTo = hotMirrorTo;
  }
  // Tones win over everything above, hover included. The mirror colours are cleared, so a split
  // background gets clNone for its lower half.
  if (toned) {
    k.Fill = toneLook->Color()->Color();
    k.FillTo = toneLook->Color()->ColorTo();
    k.Border = toneLook->BorderColor();
    k.Mirror = clNone;
    k.MirrorTo = clNone;
  }
  // Example: a full-size bar's 256 steps are cut to MaxGradientSteps when that is smaller; a
  // negative step count becomes 0.
  k.Steps = std::clamp(k.Steps, 0, MaxGradientSteps);

  // Fill.
  TRect items = GetItemsRect();
  // Grown by one pixel to the right and bottom, because canvas Rectangle fills stop short of their
  // right and bottom edges.
  TRect r(items.left, items.top, items.right + 1, items.bottom + 1);
  // A transparent styler gets no fill and no background image. The bevel, grip, handle, corners
  // and border are still drawn.
  if (!s->Transparent()) {
    // Without a FillTo there is no gradient, only Fill.
    if (!IsSet(k.FillTo)) {
      FillSolid(cv, r, k.Fill);
    } else if (!floating || FFloatingRows <= 1) {
      if (onGroupParent && page && !tabGroup) {
        // Example: with the caption at the bottom, FTop 4 gives topBand 18, and FTop 30 gives 0.
        // With the caption at the top, topBand is 0.
        int topBand = FCaptionPosition == TCaptionPosition::cpBottom ? std::max(0, 22 - FTop) : 0;
        DrawSplitBackground(cv, r, topBand, k.Fill, k.FillTo, k.Mirror, k.MirrorTo, clNone, GetCornerRounding());
      } else {
        DrawGradient(cv, k.Fill, k.FillTo, k.Steps, r, k.Horizontal);
      }
    } else {
      for (int i = 0; i < FFloatingRows; ++i) {
        TRect band(r.left, r.top + i * FSizeAtDock, r.right, r.top + (i + 1) * FSizeAtDock);
        DrawGradient(cv, k.Fill, k.FillTo, k.Steps, band, k.Horizontal);
      }
    }
    // The background image is drawn over the fill. An empty or zero-sized image is skipped, which
    // also keeps the tiling loop from stepping by zero.
    TBitmap* bg = s->BackGround();
    if (!bg->Empty() && bg->Width() > 0 && bg->Height() > 0) {
      switch (s->BackGroundDisplay()) {
        case TBackGroundDisplay::bdTile:
          // Tiles start at the toolbar's origin, not at the items rect, and cover FWidth by
          // FHeight. Example: width 100 with a 32-pixel image draws at x = 0, 32, 64 and 96; the
          // last tile is cut off by the edge.
          for (int y = 0; y < FHeight - 1; y += bg->Height())
            for (int x = 0; x < FWidth - 1; x += bg->Width()) cv->Draw(x, y, bg);
          break;
        case TBackGroundDisplay::bdCenter:
          // Centred on the whole toolbar. An image larger than the toolbar gets negative offsets
          // and is cropped on all sides.
          cv->Draw((FWidth - bg->Width()) / 2, (FHeight - bg->Height()) / 2, bg);
          break;
        case TBackGroundDisplay::bdStretch:
          // Stretched into the fill rect inset by 2 pixels on each side.
          cv->StretchDraw(TRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), bg);
          break;
      }
    }
  }

  // Bevel.
  int bevel = static_cast<int>(s->Bevel());
  bool useBevel = s->UseBevel() && !floating;
  // Line leaves the pen at (1,1), so the LineTo that follows continues in the shadow colour along
  // the top edge.
  if (useBevel && bevel == 1) {
    Line(cv, clBtnShadow, 1, FHeight, 1, 1);
    cv->LineTo(FWidth, 1);
    Line(cv, clWhite, FWidth - 1, 1, FWidth - 1, FHeight - 1);
    cv->LineTo(1, FHeight - 1);
  } else if (useBevel && (bevel == 2 || bevel == 3)) {
    Line(cv, clWhite, 0, FHeight, 0, 0);
    cv->LineTo(FWidth, 0);
    Line(cv, clBtnShadow, FWidth - 1, 0, FWidth - 1, FHeight - 1);
    cv->LineTo(0, FHeight - 1);
  }

  // The grip and the right handle are drawn after the fill and the image, so they sit on top.
  // DrawRightHandle draws the caption option indicator instead when there is no handle.
  DrawDragGrip();
  DrawRightHandle();

  // The rectangle the border and corners follow: the caption side again.
  TRect b = GetItemsRect();
  if (FShowCaption && !floating) {
    TRect c = ClientRect();
    bool top = FCaptionPosition == TCaptionPosition::cpTop;
    if (IsHorizontalBar()) {
      if (top)
        b.top = c.top;
      else
        b.bottom = c.bottom + 1;
    } else if (top) {
      b.left = c.left;
    } else {
      b.right = c.right + 1;
    }
  }
  // Corners are painted only when the styler rounds its edges, no bevel is active, the bar is not
  // full size, and the style is not one of SquareCornerStyle's.
  bool squareCorners = !rounded || (useBevel && bevel != 0);
  if (!squareCorners && !SquareCornerStyle(s->KelStyle())) PaintCorners(b, k.Fill);
  // Floating bars, and bars whose border ended up clNone (a docked full-size bar, for one), get no
  // border.
  if (IsSet(k.Border) && !floating) PaintBorder(b, k.Fill, k.Border, separator, tabGroup != nullptr, toned);
  (void)squareCorners;
  DrawMDIButtons();
  dispatch_frames::Resume();
  ProgramDoor({this});
}

// ---------------------------------------------------------------------------
// Caption strips

void TAdvCustomToolBar::PaintFloatingCaption() {
  // The floating caption: the strip, then an optional frame, then the text, and last the option
  // and close buttons, so the buttons cover any text that reaches them.
  TCanvas* cv = Canvas();
  TCaptionAppearance* ca = FCurrentToolBarStyler->CaptionAppearance();
  TRect c = GetCaptionRect();
  FillCaption(cv, c, ca->CaptionColor(), ca->CaptionColorTo());
  if (IsSet(ca->CaptionBorderColor())) Frame(cv, c, ca->CaptionBorderColor());
  String text = CaptionText();
  if (!text.empty()) {
    // With FParentStyler set, the styler's caption font is used; otherwise the toolbar's own font.
    TFont* src = FParentStyler ? FCurrentToolBarStyler->CaptionFont() : static_cast<TFont*>(FCaptionFont);
    cv->Font()->Assign(src);
    cv->Font()->SetColor(ca->CaptionTextColor());
    // The size is normalised to 96 ppi and then scaled by DPIFactor; a ppi of 0 counts as 96.
    // Example: size 8 at 120 ppi with DPIFactor 1.5 gives 8 × 96 / 120 = 6.4, × 1.5 = 9.6, which
    // rounds to 10.
    int ppi = src->PixelsPerInch() > 0 ? src->PixelsPerInch() : 96;
    cv->Font()->SetSize(RoundInt(static_cast<long double>(src->Size()) * 96 / ppi * DPIFactor));
    // The text starts 3 pixels in and ends where the leftmost caption button begins. When both
    // buttons are shown, the option button is the leftmost.
    TRect t(c.left + 3, c.top, c.right, c.bottom);
    if (FShowOptionIndicator)
      t.right = GetOptionButtonRect().left;
    else if (FShowClose)
      t.right = GetCloseButtonRect().left;
    cv->Brush()->SetStyle(TBrushStyle::bsClear);
    cv->TextRect(t, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  DrawOptionButton();
  DrawCloseButton();
}

// The docked caption strip: colours from the styler, the tab group or the pager tones, with the
// same hover blending as the background. After that come the text, horizontal or rotated on a
// vertical bar, kept clear of the grip, the right handle and the option indicator.
void TAdvCustomToolBar::PaintDockedCaption(bool InTabGroup, bool Toned) {
  TCanvas* cv = Canvas();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TCaptionAppearance* ca = s->CaptionAppearance();
  TWinControl* ownerPage = OwnerPage();
  auto* page = dynamic_cast<IToolBarPage*>(ownerPage);
  IToolBarPager* pager = page ? page->PageParentPager() : nullptr;
  // In a tab group, the group's caption appearance replaces the styler's, but only if the pager
  // returns one for this page.
  if (InTabGroup && pager)
    if (TGroupAppearance* ga = pager->PagerTabGroupAppearance(ownerPage)) ca = ga->CaptionAppearance();
  TColor fill = ca->CaptionColor(), fillTo = ca->CaptionColorTo(), border = ca->CaptionBorderColor(),
         text = ca->CaptionTextColor();
  TColor hFill = ca->CaptionColorHot(), hFillTo = ca->CaptionColorHotTo(), hBorder = ca->CaptionBorderColorHot(),
         hText = ca->CaptionTextColorHot();
  // Toned captions are flat (fill equals fillTo, hot equals normal) and have no border; the text
  // colour comes from the pager.
  if (Toned && pager) {
    if (TToolBarAppearance* ta = pager->PagerToolBarAppearance()) {
      fill = fillTo = hFill = hFillTo = ta->Color()->Color();
      border = hBorder = clNone;
      text = hText = pager->PagerToolBarCaptionTextColor();
    }
  }
  bool activeGroup = FActive && PageOf(this);
  // The same blending rule as in Paint: when the hot fill is unset or the bar is the active group,
  // the timer has no effect.
  if (FTimer && IsSet(hFill) && !activeGroup) {
    fill = BlendColor(hFill, fill, FStepHover);
    if (IsSet(hFillTo)) fillTo = BlendColor(hFillTo, fillTo, FStepHover);
    if (IsSet(border) || IsSet(hBorder)) border = BlendColor(hBorder, border, FStepHover);
    if (IsSet(text) || IsSet(hText)) text = BlendColor(hText, text, FStepHover);
  } else if (FHot || (FActive && FEnabled && OnPageOrCompactWindow())) {
    if (IsSet(hFill)) fill = hFill;
    if (IsSet(hFillTo)) fillTo = hFillTo;
    if (IsSet(hBorder)) border = hBorder;
    if (IsSet(hText)) text = hText;
  }
  TRect c = GetCaptionRect();
  FillCaption(cv, c, fill, fillTo);
  if (IsSet(border)) Frame(cv, c, border);

  String caption = CaptionText();
  // With no caption text, the strip is still painted, but the text and the font changes are
  // skipped.
  if (caption.empty()) return;
  bool horz = IsHorizontalBar();
  // Text moves past the grip only when the bar is not on a page. Example: a grip 6 wide gives a
  // 9-pixel inset; with no grip the inset is 3.
  bool grip = GripShown() && !page;
  TRect t = c;
  int in = grip ? FDragGripWidth + 3 : 3;
  if (horz)
    t.left += in;
  else
    t.top += in;
  // Room for the right handle plus 2 pixels is kept free at the trailing end.
  if (RightHandleShown()) {
    if (horz)
      t.right -= FPopupIndicatorWidth + 2;
    else
      t.bottom -= FPopupIndicatorWidth + 2;
  }
  cv->Font()->Assign(s->CaptionFont());
  // The docked caption font is scaled by DPIFactor only, with no correction for the font's
  // PixelsPerInch as the floating caption has.
  cv->Font()->SetSize(RoundInt(s->CaptionFont()->Size() * static_cast<long double>(DPIFactor)));
  cv->Font()->SetColor(text);
  cv->Brush()->SetStyle(TBrushStyle::bsClear);
  if (horz) {
    // Text moves up as DPI grows. Example: DPIFactor 2 gives 3 pixels; 1.25 gives 0.75, which
    // rounds to 1.
    t.top -= RoundInt((static_cast<long double>(DPIFactor) - 1) * 3);
    TRect opt = GetCaptionOptionRect();
    // When the caption has an option indicator, the text ends at the indicator's left edge.
    if (opt.left >= 0) {
      t.right = opt.left;
    } else if (!FShowOptionIndicator) {
      TKelStyle st = s->KelStyle();
      // The range test uses enum order: tsWindows7, and every style whose value lies from
      // tsOffice2010Blue to tsOffice2016Black inclusive, keeps 7 pixels free at the right.
      if (st == TKelStyle::tsWindows7 ||
          (static_cast<int>(st) >= static_cast<int>(TKelStyle::tsOffice2010Blue) &&
           static_cast<int>(st) <= static_cast<int>(TKelStyle::tsOffice2016Black)))
        t.right -= 7;
    }
    // DT_END_ELLIPSIS below shortens text that does not fit.
    UINT align = FCaptionAlignment == TAlignment::taRightJustify ? DT_RIGHT
                 : FCaptionAlignment == TAlignment::taCenter    ? DT_CENTER
                                                                  : DT_LEFT;
    cv->TextRect(t, caption, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
    return;
  }
  // The width is measured before the font is rotated, so it is the caption's length along the bar.
  int w = cv->TextWidth(caption);
  // The left and right docks use opposite orientations, so the starting point is placed near the
  // bottom for daLeft and near the top otherwise.
  cv->Font()->SetOrientation(FPosition == TDockAlign::daLeft ? -2700 : -900);
  TPoint p;
  // free is the length left over once the text is placed. Example: t from 0 to 200 with w 80 gives
  // free 120. Centred text then starts at y = 140 on a left dock and at y = 60 on a right dock.
  int free = t.bottom - t.top - w;
  if (FPosition == TDockAlign::daLeft) {
    p.x = t.left;
    p.y = FCaptionAlignment == TAlignment::taRightJustify ? t.top + w + 2
          : FCaptionAlignment == TAlignment::taCenter    ? t.bottom - free / 2
                                                          : t.bottom - 2;
  } else {
    p.x = t.right;
    p.y = FCaptionAlignment == TAlignment::taRightJustify ? t.bottom - w - 5
          : FCaptionAlignment == TAlignment::taCenter    ? t.top + free / 2
                                                          : t.top;
  }
  DrawVerticalCaption(cv, caption, p);
  // Reset so that later text on this canvas is drawn horizontal again.
  cv->Font()->SetOrientation(0);
}

// ---------------------------------------------------------------------------
// Corners and border

void TAdvCustomToolBar::PaintCorners(const TRect& R, TColor Fill) {
  // Copies what lies behind the toolbar onto three pixels at each corner, forming an L, so the bar
  // looks rounded on its parent. The source of those pixels depends on the parent: a compact
  // window gives the fill colour, a dock panel its cached image, and a page its canvas. FLeft and
  // FTop locate the toolbar in the parent's coordinates.
  TCanvas* cv = Canvas();
  int L = R.left, T = R.top, Rt = R.right, Bt = R.bottom;
  int X = FLeft, Y = FTop, W = FWidth, H = FHeight;
  // The trailing-end corners are set only when docked, not full size and without a right handle.
  // When there is a handle, DrawRightHandle rounds that end itself.
  bool rightCorners = !FShowRightHandle && FToolBarState != TToolBarState::tsFloating && !FFullSize;
  bool horz = IsHorizontalBar();
  // Pixels that came back as CLR_INVALID (outside the dock image) are skipped, so the toolbar's
  // own colour stays there.
  auto set = [cv](int x, int y, TColor c) {
    if (c != static_cast<TColor>(CLR_INVALID)) cv->SetPixels(x, y, c);
  };
  // In a compact window, all twelve corner pixels take the bar's fill colour. There is no parent
  // to read from and no check of the right handle.
  if (IsClass(FParent, L"TCompactWindow")) {
    for (auto [x, y] : {std::pair{L, T}, {L + 1, T}, {L, T + 1}, {L, Bt - 2}, {L + 1, Bt - 2}, {L, Bt - 3}})
      set(x, y, Fill);
    for (auto [x, y] : {std::pair{Rt - 2, T}, {Rt - 3, T}, {Rt - 2, T + 1}, {Rt - 2, Bt - 2}, {Rt - 3, Bt - 2},
                        {Rt - 2, Bt - 3}})
      set(x, y, Fill);
    return;
  }
  if (TAdvDockPanel* dock = DockPanelParent()) {
    // The panel's background as it painted it last.
    TBitmap* img = dock->GetDockImage();
    auto at = [img](int x, int y) { return ImagePixel(img, x, y, static_cast<TColor>(CLR_INVALID)); };
    set(L, T, at(X - 1, Y - 1));
    set(L + 1, T, at(X + 1, Y - 1));
    set(L, T + 1, at(X - 1, Y));
    // A horizontal bar rounds its left end here; a vertical bar rounds its top end.
    if (horz) {
      set(L, Bt - 2, at(X - 1, Y + H));
      set(L + 1, Bt - 2, at(X - 1, Y + H));
      set(L, Bt - 3, at(X - 1, Y + H));
      if (rightCorners) {
        set(Rt - 2, T, at(X + W - 1, Y));
        set(Rt - 3, T, at(X + W - 2, Y));
        set(Rt - 2, T + 1, at(X + W - 1, Y));
        set(Rt - 2, Bt - 2, at(X + W - 1, Y + H));
        set(Rt - 3, Bt - 2, at(X + W - 2, Y + H));
        set(Rt - 2, Bt - 3, at(X + W - 1, Y + H));
      }
    } else {
      set(Rt - 1, T, at(X + W, Y));
      set(Rt - 2, T, at(X + W - 1, Y));
      set(Rt - 1, T + 1, at(X + W, Y + 1));
      if (rightCorners) {
        set(L, Bt - 2, at(X + 1, Y + H));
        set(L + 1, Bt - 2, at(X + 2, Y + H));
        set(L, Bt - 3, at(X + 1, Y + H));
        set(Rt - 2, Bt - 2, at(X + W - 1, Y + H));
        set(Rt - 3, Bt - 2, at(X + W - 2, Y + H));
        set(Rt - 2, Bt - 3, at(X + W - 1, Y + H));
      }
    }
    return;
  }
  // Without a page that is both a TCustomControl and an IToolBarPage, no corners are painted.
  auto* pageCtl = dynamic_cast<TCustomControl*>(OwnerPage());
  if (!pageCtl || !dynamic_cast<IToolBarPage*>(pageCtl)) return;
  IToolBarPager* pager = dynamic_cast<IToolBarPage*>(pageCtl)->PageParentPager();
  TCanvas* pc = pageCtl->Canvas();
  auto at = [pc](int x, int y) { return pc->Pixels(x, y); };
  if (horz) {
    // On the Windows 7 scenic ribbon with a glass pager, the left corners are left as they are.
    if (!(GetGlobalWin7ScenicRibbon() && pager && pager->PagerGlassActive())) {
      set(L, T, at(X - 1, Y - 1));
      set(L + 1, T, at(X + 1, Y - 1));
      set(L, T + 1, at(X - 1, Y));
      set(L, Bt - 2, at(X - 1, Y + H));
      set(L + 1, Bt - 2, at(X - 1, Y + H));
      set(L, Bt - 3, at(X - 1, Y + H));
    }
    if (rightCorners) {
      for (auto [x, y] : {std::pair{Rt - 2, T}, {Rt - 3, T}, {Rt - 2, T + 1}}) set(x, y, at(X + W + 1, Y));
      for (auto [x, y] : {std::pair{Rt - 2, Bt - 2}, {Rt - 3, Bt - 2}, {Rt - 2, Bt - 3}})
        set(x, y, at(X + W + 1, Y + H));
    }
  } else {
    set(L, T, at(X - 1, Y - 1));
    set(L + 1, T, at(X + 1, Y - 1));
    set(L, T + 1, at(X - 1, Y));
    set(Rt - 1, T, at(X + W, Y));
    set(Rt - 2, T, at(X + W - 1, Y));
    set(Rt - 1, T + 1, at(X + W, Y + 1));
    if (rightCorners) {
      for (auto [x, y] : {std::pair{L, Bt - 2}, {L + 1, Bt - 2}, {L, Bt - 3}}) set(x, y, at(X - 1, Y + H));
      for (auto [x, y] : {std::pair{Rt - 2, Bt - 2}, {Rt - 3, Bt - 2}, {Rt - 2, Bt - 3}})
        set(x, y, at(X + W + 1, Y + H));
    }
  }
}

// Ribbon and toned bars get no frame. They get only a separator at their right end, and nothing at
// all without a pager. Other bars get a plain frame, or a rounded one when the styler rounds
// edges, the bar is not full size and no bevel is active.
void TAdvCustomToolBar::PaintBorder(const TRect& R, TColor Fill, TColor Border, TColor SeparatorColor, bool InTabGroup,
                                    bool Toned) {
  TCanvas* cv = Canvas();
  int L = R.left, T = R.top, Rt = R.right, Bt = R.bottom;
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  bool clone = IsClass(FParent, L"TCompactWindow") && FSelfClone;
  if (GetGlobalWin7ScenicRibbon() || Toned) {
    auto* page = dynamic_cast<IToolBarPage*>(OwnerPage());
    IToolBarPager* pager = page ? page->PageParentPager() : nullptr;
    if (!pager) return;
    // Toned, not compact: a single line just inside the right edge, left out for a clone in a
    // compact window.
    if (Toned && !FCompact) {
      if (!clone) Line(cv, Border, Rt - 2, T, Rt - 2, Bt);
    } else if (pager->PagerGlassActive()) {
      // Glass: a 4-pixel strip at the right end fades from a whitened fill to the fill. A 1-pixel
      // separator is drawn over it; in a tab group, its upper half is in the tab border colour and
      // its lower half fades from the separator colour to the tab colour.
      DrawTwoColorAlphaGradient(cv->Handle(), TRect(Rt - 4, 0, Rt, FHeight), BlendColor(Fill, clWhite, 50), Fill, 255,
                                60);
      TColor tab = s->TabAppearance()->BorderColor();
      int mid = FHeight / 2;
      if (InTabGroup) {
        DrawTwoColorAlphaGradient(cv->Handle(), TRect(Rt - 3, 0, Rt - 2, mid), tab, tab, 140, 50);
        DrawTwoColorAlphaGradient(cv->Handle(), TRect(Rt - 3, mid, Rt - 2, FHeight), SeparatorColor, tab, 210, 140);
      } else {
        DrawTwoColorAlphaGradient(cv->Handle(), TRect(Rt - 3, 0, Rt - 2, FHeight), SeparatorColor, SeparatorColor, 255,
                                  60);
      }
    } else if (!clone) {
      // A 3-pixel line in the fill colour is drawn first, then a 1-pixel border line one pixel
      // shorter at each end, inset 6 pixels from the top and the bottom.
      cv->Pen()->SetWidth(3);
      cv->Pen()->SetColor(Fill);
      cv->MoveTo(Rt - 3, T + 5);
      cv->LineTo(Rt - 3, Bt - 5);
      Line(cv, Border, Rt - 3, T + 6, Rt - 3, Bt - 6);
    }
    return;
  }
  bool roundBorder = s->RoundEdges() && !FFullSize && !(s->UseBevel() && static_cast<int>(s->Bevel()) != 0);
  if (!roundBorder) {
    Frame(cv, R, Border);
    return;
  }
  cv->Brush()->SetStyle(TBrushStyle::bsClear);
  cv->Pen()->SetWidth(1);
  cv->Pen()->SetColor(Border);
  // A 6 × 6 corner ellipse. The right and bottom edges are pulled in by one pixel to stay inside
  // the bar.
  cv->RoundRect(L, T, Rt - 1, Bt - 1, 6, 6);
}

// ---------------------------------------------------------------------------
// Grip, right handle and floating caption buttons

void TAdvCustomToolBar::DrawDragGrip() {
  // A styler grip image, when present, is stretched over the grip rect and replaces the drawn
  // style. The grip rect spans FHeight (or FWidth), so the counts below come from the bar's full
  // size.
  if (!GripShown()) return;
  TCanvas* cv = Canvas();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TRect g = GetDragGripRect();
  int Gl = g.left, Gt = g.top, Gr = g.right, Gb = g.bottom;
  bool horz = IsHorizontalBar();
  if (!s->DragGripImage()->Empty()) {
    cv->StretchDraw(g, s->DragGripImage());
    return;
  }
  auto square = [cv](int x, int y, TColor c) { FillSolid(cv, TRect(x, y, x + 2, y + 2), c); };
  switch (s->DragGripStyle()) {
    case TDragGripStyle::dsDots:
      if (horz) {
        // (Gb − 8) / 4 dot pairs. Example: Gb 26 gives 4 pairs. The shadow square is drawn second,
        // one pixel up and to the left, so only an L of the white square shows.
        for (int i = 0; i < (Gb - 8) / 4; ++i) {
          square(Gl + 4, Gt + 5 + 4 * i, clWhite);
          square(Gl + 3, Gt + 4 + 4 * i, clBtnShadow);
        }
      } else {
        for (int i = 0; i < (Gr - 8) / 4; ++i) {
          square(Gl + 5 + 4 * i, Gt + 4, clWhite);
          square(Gl + 4 + 4 * i, Gt + 3, clBtnShadow);
        }
      }
      break;
    case TDragGripStyle::dsSingleLine:
      if (horz)
        Draw3DBar(cv, TPoint(Gl + 4, Gb - 4), TPoint(Gl + 4, Gt + 3), true, true);
      else
        Draw3DBar(cv, TPoint(Gl + 3, Gt + 4), TPoint(Gr - 5, Gt + 4), true, false);
      break;
    case TDragGripStyle::dsDoubleLine:
      if (horz) {
        Draw3DBar(cv, TPoint(Gl + 2, Gb - 4), TPoint(Gl + 2, Gt + 3), true, true);
        Draw3DBar(cv, TPoint(Gl + 5, Gb - 4), TPoint(Gl + 5, Gt + 3), true, true);
      } else {
        Draw3DBar(cv, TPoint(Gl + 3, Gt + 2), TPoint(Gr - 5, Gt + 2), true, false);
        Draw3DBar(cv, TPoint(Gl + 3, Gt + 5), TPoint(Gr - 5, Gt + 5), true, false);
      }
      break;
    case TDragGripStyle::dsFlatDots: {
      TColor grey = RGB(165, 165, 165);
      // Short 3-pixel dashes every 2 pixels. Example: Gb 26 gives 9 dashes.
      if (horz)
        for (int i = 0; i < (Gb - 8) / 2; ++i) Line(cv, grey, Gl + 2, Gt + 4 + 2 * i, Gl + 5, Gt + 4 + 2 * i);
      else
        for (int i = 0; i < (Gr - 8) / 2; ++i) Line(cv, grey, Gl + 4 + 2 * i, Gt + 2, Gl + 4 + 2 * i, Gt + 5);
      break;
    }
    case TDragGripStyle::dsNone:
      break;
  }
}

// Docked bars with a right handle paint it here. Without one, the slot goes to the caption option
// indicator.
void TAdvCustomToolBar::DrawRightHandle() {
  if (!RightHandleShown()) {
    DrawCaptionOptionIndicator();
    return;
  }
  TCanvas* cv = Canvas();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  AdvToolBar::TButtonAppearance* ba = s->ButtonAppearance();
  TRect h = GetRightHandleRect();
  int Hl = h.left, Ht = h.top, Hr = h.right, Hb = h.bottom;
  bool horz = IsHorizontalBar();
  // A visible option window keeps the handle drawn pressed. The pressed state wins over hot, and
  // hot wins over normal.
  bool pressed = FDownPopupIndicator || (FOptionWindow && FOptionWindow->Visible());
  TColor c1, c2, border, glyph;
  if (pressed) {
    c1 = s->RightHandleColorDown();
    c2 = s->RightHandleColorDownTo();
    border = ba->BorderDownColor();
    glyph = ba->CaptionTextColorDown();
  } else if (FHotPopupIndicator) {
    c1 = s->RightHandleColorHot();
    c2 = s->RightHandleColorHotTo();
    border = ba->BorderHotColor();
    glyph = ba->CaptionTextColorHot();
  } else {
    c1 = s->RightHandleColor();
    c2 = s->RightHandleColorTo();
    border = ba->BorderColor();
    glyph = ba->CaptionTextColor();
  }
  // A handle image replaces all drawing, including the glyphs. The colours chosen above are not
  // used in that case.
  if (!s->RightHandleImage()->Empty()) {
    cv->StretchDraw(h, s->RightHandleImage());
    return;
  }
  // The fill skips the handle's first 3 pixels at the side facing the items.
  TRect area = horz ? TRect(Hl + 3, Ht, Hr, Hb) : TRect(Hl, Ht + 3, Hr, Hb);
  // A gradient only when both ends are set; otherwise the handle is solid c1.
  if (!IsSet(c1) || !IsSet(c2))
    FillSolid(cv, area, c1);
  else
    DrawGradient(cv, c1, c2, 16, area, !horz);
  // Round-edge handles take their outer corners from the dock image (docked only) and round their
  // inner end with their own colours. Other handles get a frame when the border colour is set.
  bool raised = s->RoundEdges();
  if (raised) {
    // c2 falls back to c1, so the inner-end pixels are never painted in clNone.
    if (!IsSet(c2)) c2 = c1;
    TAdvDockPanel* dock = FToolBarState == TToolBarState::tsDocked ? DockPanelParent() : nullptr;
    TBitmap* img = dock ? dock->GetDockImage() : nullptr;
    int X = FLeft, Y = FTop, W = FWidth, H = FHeight;
    auto copy = [&](int x, int y, int fx, int fy) {
      TColor c = ImagePixel(img, fx, fy, static_cast<TColor>(CLR_INVALID));
      if (c != static_cast<TColor>(CLR_INVALID)) cv->SetPixels(x, y, c);
    };
    if (horz) {
      if (img) {
        copy(Hr - 2, Ht, X + W - 1, Y);
        copy(Hr - 3, Ht, X + W - 2, Y);
        copy(Hr - 2, Ht + 1, X + W - 1, Y);
        copy(Hr - 2, Hb - 2, X + W - 1, Y + H);
        copy(Hr - 3, Hb - 2, X + W - 2, Y + H);
        copy(Hr - 2, Hb - 3, X + W - 1, Y + H);
      }
      for (auto [x, y] : {std::pair{Hl + 1, Hb - 2}, {Hl + 2, Hb - 2}, {Hl + 2, Hb - 3}}) cv->SetPixels(x, y, c2);
      for (auto [x, y] : {std::pair{Hl + 1, Ht}, {Hl + 2, Ht}, {Hl + 2, Ht + 1}}) cv->SetPixels(x, y, c1);
    } else {
      if (img) {
        copy(Hl, Hb - 1, X + 1, Y + H);
        copy(Hl + 1, Hb - 1, X + 2, Y + H);
        copy(Hl, Hb - 2, X + 1, Y + H);
        copy(Hr - 1, Hb - 1, X + W - 1, Y + H);
        copy(Hr - 2, Hb - 1, X + W - 2, Y + H);
        copy(Hr - 1, Hb - 2, X + W - 1, Y + H);
      }
      for (auto [x, y] : {std::pair{Hl, Ht + 2}, {Hl + 1, Ht + 2}, {Hl, Ht + 1}}) cv->SetPixels(x, y, c1);
      for (auto [x, y] : {std::pair{Hr - 1, Ht + 2}, {Hr - 2, Ht + 2}, {Hr - 1, Ht + 1}}) cv->SetPixels(x, y, c2);
    }
  } else if (IsSet(border)) {
    Frame(cv, horz ? TRect(Hl + 3, Ht, Hr - 1, Hb - 1) : TRect(Hl, Ht + 3, Hr, Hb), border);
  }
  // The chevron is drawn only when GetGrowableLength() is positive.
  bool chevron = GetGrowableLength() > 0;
  auto seg = [cv](TColor c, int x1, int y1, int x2, int y2) { Line(cv, c, x1, y1, x2, y2); };
  // Flat handles draw the glyphs once in the state's glyph colour. The option arrow's tip pixel is
  // clBlack.
  if (!raised) {
    if (chevron) {
      if (horz) {
        seg(glyph, Hl + 8, Ht + 3, Hl + 11, Ht + 6);
        cv->LineTo(Hl + 7, Ht + 10);
        seg(glyph, Hl + 6, Ht + 3, Hl + 9, Ht + 6);
        cv->LineTo(Hl + 5, Ht + 10);
      } else {
        seg(glyph, Hl + 3, Ht + 6, Hl + 5, Ht + 8);
        cv->LineTo(Hl + 8, Ht + 5);
        seg(glyph, Hl + 3, Ht + 8, Hl + 5, Ht + 10);
        cv->LineTo(Hl + 8, Ht + 7);
      }
    }
    if (FShowOptionIndicator) {
      if (horz) {
        seg(glyph, Hr - 9, Hb - 9, Hr - 4, Hb - 9);
        seg(glyph, Hr - 9, Hb - 7, Hr - 4, Hb - 7);
        seg(glyph, Hr - 8, Hb - 6, Hr - 5, Hb - 6);
        cv->SetPixels(Hr - 7, Hb - 5, clBlack);
      } else {
        seg(glyph, Hr - 9, Ht + 6, Hr - 9, Ht + 11);
        seg(glyph, Hr - 6, Ht + 6, Hr - 6, Ht + 11);
        seg(glyph, Hr - 5, Ht + 7, Hr - 5, Ht + 10);
        cv->SetPixels(Hr - 4, Ht + 8, clBlack);
      }
    }
    return;
  }
  // Raised handles draw each glyph in black with a white copy offset by one pixel, whatever the
  // state's glyph colour.
  if (chevron) {
    if (horz) {
      seg(clBlack, Hr - 6, Ht + 5, Hr - 6, Ht + 8);
      seg(clBlack, Hr - 6, Ht + 6, Hr - 4, Ht + 6);
      seg(clBlack, Hr - 10, Ht + 5, Hr - 10, Ht + 8);
      seg(clBlack, Hr - 10, Ht + 6, Hr - 8, Ht + 6);
      seg(clWhite, Hr - 5, Ht + 7, Hr - 5, Ht + 9);
      seg(clWhite, Hr - 5, Ht + 7, Hr - 3, Ht + 7);
      seg(clWhite, Hr - 9, Ht + 7, Hr - 9, Ht + 9);
      seg(clWhite, Hr - 9, Ht + 7, Hr - 7, Ht + 7);
    } else {
      seg(clBlack, Hl + 5, Ht + 5, Hl + 8, Ht + 5);
      seg(clBlack, Hl + 6, Ht + 5, Hl + 6, Ht + 7);
      seg(clBlack, Hl + 5, Ht + 9, Hl + 8, Ht + 9);
      seg(clBlack, Hl + 6, Ht + 9, Hl + 6, Ht + 11);
      seg(clWhite, Hl + 7, Ht + 6, Hl + 9, Ht + 6);
      seg(clWhite, Hl + 7, Ht + 6, Hl + 7, Ht + 8);
      seg(clWhite, Hl + 7, Ht + 10, Hl + 9, Ht + 10);
      seg(clWhite, Hl + 7, Ht + 10, Hl + 7, Ht + 12);
    }
  }
  if (FShowOptionIndicator) {
    if (horz) {
      seg(clBlack, Hr - 9, Hb - 11, Hr - 4, Hb - 11);
      seg(clBlack, Hr - 9, Hb - 8, Hr - 4, Hb - 8);
      seg(clBlack, Hr - 8, Hb - 7, Hr - 5, Hb - 7);
      cv->SetPixels(Hr - 7, Hb - 6, clBlack);
      seg(clWhite, Hr - 8, Hb - 10, Hr - 3, Hb - 10);
      seg(clWhite, Hr - 5, Hb - 7, Hr - 3, Hb - 7);
      seg(clWhite, Hr - 6, Hb - 6, Hr - 4, Hb - 6);
      cv->SetPixels(Hr - 6, Hb - 5, clWhite);
    } else {
      seg(clBlack, Hr - 9, Ht + 5, Hr - 9, Ht + 10);
      seg(clBlack, Hr - 6, Ht + 5, Hr - 6, Ht + 10);
      seg(clBlack, Hr - 5, Ht + 6, Hr - 5, Ht + 9);
      cv->SetPixels(Hr - 4, Ht + 7, clBlack);
      seg(clWhite, Hr - 8, Ht + 6, Hr - 8, Ht + 11);
      seg(clWhite, Hr - 5, Ht + 9, Hr - 5, Ht + 11);
      seg(clWhite, Hr - 4, Ht + 8, Hr - 2, Ht + 8);
      cv->SetPixels(Hr - 4, Ht + 9, clWhite);
    }
  }
}

// Paints the option button in the docked caption, using the glow button colours. The face is down,
// hot, or a blend driven by FOptionTimer's step counters, or nothing when the button is idle. The
// option picture is centred on top either way.
void TAdvCustomToolBar::DrawCaptionOptionIndicator() {
  TRect r = GetCaptionOptionRect();
  if (r.left < 0) return;
  TCanvas* cv = Canvas();
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TGlowButtonAppearance* a = s->GlowButtonAppearance();
  IToolBarPager* pager = GetOwnerPager();
  // Pager tones replace only the main colour and the border of the down and hot faces.
  TGlowButtonAppearance* pa = pager && pager->PagerTonesActive() ? pager->PagerGlowButtonAppearance() : nullptr;
  struct Face {
    TColor C, CTo, M, MTo, B;
    TGDIPGradient G, GM;
  };
  Face down{a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(), a->ColorMirrorDownTo(), a->BorderColorDown(),
            a->GradientDown(), a->GradientMirrorDown()};
  Face hot{a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(), a->BorderColorHot(),
           a->GradientHot(), a->GradientMirrorHot()};
  if (pa) {
    down.C = pa->ColorDown();
    down.B = pa->BorderColorDown();
    hot.C = pa->ColorHot();
    hot.B = pa->BorderColorHot();
  }
  TCaptionAppearance* ca = s->CaptionAppearance();
  TColor capTo = IsSet(ca->CaptionColorTo()) ? ca->CaptionColorTo() : ca->CaptionColor();
  // Mixes two faces by Step and keeps From's gradients. It is used with From = down and To = hot
  // during the push animation.
  auto blend = [](const Face& From, const Face& To, int Step) {
    return Face{BlendColor(To.C, From.C, Step),   BlendColor(To.CTo, From.CTo, Step), BlendColor(To.M, From.M, Step),
                BlendColor(To.MTo, From.MTo, Step), BlendColor(To.B, From.B, Step),     From.G,
                From.GM};
  };
  // The hot face faded towards the caption behind it.
  auto fade = [&](int Step) {
    Face back{ca->CaptionColor(), capTo, ca->CaptionColor(), ca->CaptionColor(), s->BorderColor(), hot.G, hot.GM};
    return Face{BlendColor(hot.C, back.C, Step),   BlendColor(hot.CTo, back.CTo, Step),
                BlendColor(hot.M, back.M, Step),   BlendColor(hot.MTo, back.M, Step),
                BlendColor(hot.B, back.B, Step),   hot.G,
                hot.GM};
  };
  // Glow animation runs only while FOptionTimer exists. Without it, the face is fixed to down, hot
  // or none.
  bool glowing = FOptionTimer != nullptr;
  Face f{};
  bool paint = true;
  // Down wins over hot. A button that is neither is still painted while a hover glow runs, so the
  // face fades out instead of vanishing.
  if (FCapOptIndicatorDown)
    f = glowing && FOptionGlowState == TGlowState::gsPush ? blend(down, hot, FOptionStepPush) : down;
  else if (FCapOptIndicatorHot)
    f = glowing && FOptionGlowState == TGlowState::gsHover  ? fade(FOptionStepHover)
        : glowing && FOptionGlowState == TGlowState::gsPush ? blend(down, hot, FOptionStepPush)
                                                            : hot;
  else if (glowing && FOptionGlowState == TGlowState::gsHover)
    f = fade(FOptionStepHover);
  else
    paint = false;
  if (paint)
    DrawButtonFace(cv, r, f.C, f.CTo, f.M, f.MTo, f.B, f.G, f.GM, true);
  TGDIPPicture* pic = nullptr;
  // Pictures come from the pager when FParentOptionPicture is set. The disabled picture is used
  // only when the bar is disabled and that picture exists and is not empty.
  if (FParentOptionPicture && pager) {
    pic = !FEnabled && pager->PagerOptionDisabledPicture() && !pager->PagerOptionDisabledPicture()->Empty()
              ? pager->PagerOptionDisabledPicture()
              : pager->PagerOptionPicture();
  } else {
    pic = !FEnabled && !FIOptionDisabledPicture->Empty() ? FIOptionDisabledPicture.Get() : FIOptionPicture.Get();
  }
  if (!pic || pic->Empty()) return;
  // Centred in r, but never placed left of or above r. Example: r 20 wide with a 16-pixel picture
  // gives x = left + 2; a 24-pixel picture gives x = left.
  int x = r.left + std::max(0, static_cast<int>(r.Width() - pic->Width()) / 2);
  int y = r.top + std::max(0, static_cast<int>(r.Height() - pic->Height()) / 2);
  cv->Draw(x, y, pic);
}

namespace {
// A floating caption button: pressed, hot or plain; its glyph colour.
TColor CaptionButtonFace(TCanvas* Cv, const TRect& R, bool Down, bool Hot, TCustomAdvToolBarStyler* S) {
  // Pressed and hot faces need the menu styler's root item. Without one, the button is drawn plain
  // even when pressed or hot.
  TRootItem* root = S->CurrentAdvMenuStyler() ? S->CurrentAdvMenuStyler()->RootItem() : nullptr;
  TColor capColor = S->CaptionAppearance()->CaptionColor();
  // Pressed: root colour with a black outline and a white glyph. Hot: hover colour with a black
  // glyph. Plain: caption colour and a white glyph.
  if (Down && root) {
    Cv->Pen()->SetColor(clBlack);
    Cv->Brush()->SetColor(root->Color());
    Cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    Cv->Rectangle(R);
    return clWhite;
  }
  if (Hot && root) {
    Cv->Pen()->SetColor(clBlack);
    Cv->Brush()->SetColor(root->HoverColor());
    Cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    Cv->Rectangle(R);
    return clBlack;
  }
  FillSolid(Cv, R, capColor);
  return clWhite;
}
}  // namespace

// The close glyph is an X made of two pairs of diagonals one pixel apart, giving 2-pixel strokes,
// inset 4 pixels from the button's top-left.
void TAdvCustomToolBar::DrawCloseButton() {
  if (FToolBarState != TToolBarState::tsFloating || !FShowClose) return;
  TCanvas* cv = Canvas();
  TRect r = GetCloseButtonRect();
  TColor glyph = CaptionButtonFace(cv, r, FDownCloseBtn, FHotCloseBtn, FCurrentToolBarStyler);
  int Ol = r.left + 4, Ot = r.top + 4;
  Line(cv, glyph, Ol, Ot + 7, Ol + 8, Ot);
  Line(cv, glyph, Ol + 1, Ot + 7, Ol + 7, Ot);
  Line(cv, glyph, Ol, Ot + 1, Ol + 8, Ot + 8);
  Line(cv, glyph, Ol + 1, Ot + 1, Ol + 7, Ot + 8);
}

// A downward triangle made of four lines, anchored to the button's bottom edge. LineTo leaves out
// its end pixel, so the rows are 7, 5, 3 and 1 pixels wide.
void TAdvCustomToolBar::DrawOptionButton() {
  if (FToolBarState != TToolBarState::tsFloating || !FShowOptionIndicator) return;
  TCanvas* cv = Canvas();
  TRect r = GetOptionButtonRect();
  TColor glyph = CaptionButtonFace(cv, r, FDownCustomizedBtn, FHotCustomizedBtn, FCurrentToolBarStyler);
  int Bl = r.left, Bb = r.bottom;
  Line(cv, glyph, Bl + 5, Bb - 10, Bl + 12, Bb - 10);
  Line(cv, glyph, Bl + 6, Bb - 9, Bl + 11, Bb - 9);
  Line(cv, glyph, Bl + 7, Bb - 8, Bl + 10, Bb - 8);
  Line(cv, glyph, Bl + 8, Bb - 7, Bl + 9, Bb - 7);
}
