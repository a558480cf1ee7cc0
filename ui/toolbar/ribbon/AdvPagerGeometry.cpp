// The areas around the pager's caption bar and tab row (caption buttons,
// quick access toolbar, MDI, help and expand buttons), the glass tests
// that painting asks, and the window region of the glass frame.
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

TAdvToolBarPager* PagerHoldingMDIForm();
int PagerCaptionButtonSize();

namespace {
// The absent-area value (-1,-1,-1,-1): each area getter here returns it when its part is hidden,
// and callers test for it with == rather than by size.
const TRect kNone(-1, -1, -1, -1);
// Rounds through Round, then narrows the result to int.
int RoundI(long double V) { return static_cast<int>(Round(V)); }
}  // namespace

// ---------------------------------------------------------------------------
// Glass

bool TAdvToolBarPager::IsMaximizedShadedGlass() {
  // True only when every one of these conditions holds; with no parent form it is false.
  TCustomForm* form = ParentForm();
  return FIsAeroVista && form && form->WindowState() == TWindowState::wsMaximized && FIsWin7 &&
         FTabSettings->Glass() && !IsDesigning() && FTabBackGroundShaded;
}

// Glass is off in design, without the scenic ribbon and with the Windows 8 group style. With
// CheckMaximized false those checks decide alone. With it true, a maximized form still counts as
// glass only in the shaded case of IsMaximizedShadedGlass, and a pager without a parent form does
// not count.
bool TAdvToolBarPager::IsGlassActive(bool CheckMaximized) {
  if (!FTabSettings->Glass() || !FIsAeroVista || !GetGlobalWin7ScenicRibbon() || IsDesigning() ||
      FGroupStyle == TGroupStyle::gsWindows8)
    return false;
  if (!CheckMaximized || IsMaximizedShadedGlass()) return true;
  TCustomForm* form = ParentForm();
  return form && form->WindowState() != TWindowState::wsMaximized;
}

// With FItones the pager's own setting decides, otherwise the current styler's; GetShowShadow
// below follows the same rule.
bool TAdvToolBarPager::GetShow3D() const { return FItones ? FShow3D : FCurrentToolBarStyler->Show3D(); }

bool TAdvToolBarPager::GetShowShadow() const { return FItones ? FShadow : FCurrentToolBarStyler->ShowShadow(); }

void TAdvToolBarPager::RemoveWindowRegion() {
  if (!HandleAllocated()) return;
  SetWindowRgn(Handle(), nullptr, TRUE);
  // FRegionSet is cleared only after the region is really removed; without a handle the flag is
  // left as it was.
  FRegionSet = false;
}

namespace {
// Pixels per inch of the caption-button corner: the screen's on a ribbon
// form with a window, else 96.
int CornerPpi(bool RibbonForm, bool HasWindow) { return RibbonForm && HasWindow ? ScreenLogPixelsX : 96; }
}  // namespace

// Cuts a w x c notch out of the top-right corner, where the caption buttons stand, and keeps the
// rest of the pager as its window region. At 96 ppi on Win7, not designing and not maximized
// shaded, w = 110 and c = 22, so on an 800 x 150 pager the notch covers x 690..800, y 0..22.
void TAdvToolBarPager::SetAeroRegion() {
  if (!FIsAeroVista || !HandleAllocated()) return;
  RemoveWindowRegion();
  int p = CornerPpi(ParentIsRibbonForm(), true);
  int base = IsDesigning() ? 100 : FIsWin10 ? 130 : FIsWin7 ? 110 : 100;
  // Scaled to the corner's ppi: base 110 at 144 ppi gives 110 * 144 / 96 = 165.
  int w = RoundI(base * static_cast<long double>(p) / 96);
  int c = IsMaximizedShadedGlass() ? RoundI(p * 25.0L / 96) : RoundI(p * 22.0L / 96);
  // The notch never reaches lower than 5 pixels above the scaled caption height.
  c = Min<int>(c, ScaledCaptionHeight - 5);
  int width = Width(), height = Height();
  POINT points[7] = {{0, 0}, {width - w, 0}, {width - w, c}, {width, c}, {width, height}, {0, height}, {0, 0}};
  HRGN region = CreatePolygonRgn(points, 7, WINDING);
  // FRegionSet turns true only when SetWindowRgn succeeds.
  if (region && SetWindowRgn(Handle(), region, TRUE)) FRegionSet = true;
}

// ---------------------------------------------------------------------------
// Areas

TRect TAdvToolBarPager::GetCaptionButtonsRect() {
  // On Aero the corner is measured like SetAeroRegion's notch, except that screen ppi applies only
  // when a handle exists, and the height is capped by the caption height only in the maximized
  // shaded case.
  if (FIsAeroVista) {
    int p = CornerPpi(ParentIsRibbonForm(), HandleAllocated());
    int base = IsDesigning() ? 100 : FIsWin10 ? 135 : FIsWin7 ? 110 : 100;
    int w = RoundI(base * static_cast<long double>(p) / 96);
    int h = IsMaximizedShadedGlass() ? Min<int>(ScaledCaptionHeight - 5, RoundI(p * 25.0L / 96))
                                     : RoundI(p * 22.0L / 96);
    return TRect(Width() - w, 0, Width(), h);
  }
  if (!FCaption->Visible() || FCaptionButtons.Empty()) return kNone;
  // Where the three caption buttons stand: close at the right, maximize and
  // minimize 2 pixels apart to its left, each S x S.
  int s = PagerCaptionButtonSize();
  int inset = GetPageInset();
  // Example: Width 800, inset 4, S 16 give closeLeft = 800 - 4 - 16 - 2 = 778 and minLeft = 778 -
  // 2 * 18 = 742, so the rect spans x 742..794 over all three buttons.
  int closeLeft = Width() - inset - s - 2;
  int minLeft = closeLeft - 2 * (s + 2);
  int top = GetCaptionRect().top + inset + (FItones ? 4 : 0);
  return TRect(minLeft, top, closeLeft + s, top + s);
}

int TAdvToolBarPager::GetQATHeight() {
  // On a ribbon form the toolbar takes the caption's height less 2; elsewhere it takes its own
  // height, or 32 when there is no toolbar.
  if (ParentIsRibbonForm()) return FCaption->Height() - 2;
  return FQuickAccessToolBar ? FQuickAccessToolBar->Height() : 32;
}

TRect TAdvToolBarPager::GetQATRect() {
  if (!FQuickAccessToolBar) return kNone;
  int qh = GetQATHeight();
  TRect client = ClientRect();
  // Below the page the toolbar takes the client's bottom strip, inset 2 pixels at each side unless
  // scenic glass is active.
  if (FShowQATBelow) {
    TRect r(client.left, client.bottom - qh, client.right, client.bottom);
    if (!(IsGlassActive(false) && GetGlobalWin7ScenicRibbon())) {
      r.left += 2;
      r.right -= 2;
    }
    return r;
  }
  if (!FCaption->Visible()) return kNone;
  // room is what stays free at the caption's right: its minimum width plus the caption buttons'
  // span and 2. With Width 800, MinWidth 100 and buttons from 742, room = 100 + 58 + 2 = 160, so
  // the toolbar ends at 640.
  int room = FCaption->MinWidth();
  if (!FCaptionButtons.Empty()) room += Width() - GetCaptionButtonsRect().left + 2;
  room = Min<int>(room, Width());
  TRect caption = GetCaptionRect();
  int x0 = 5, top = caption.bottom - qh;
  if (!GetGlobalWin7ScenicRibbon() && !FItones) {
    x0 = FDefTabMargin - 6;
  } else if (IsMaximizedShadedGlass()) {
    x0 = 7;
    top += 5;
  }
  TRect r(x0, top, Width() - room, caption.bottom);
  // Example: r.left 5 and a strip at 40 give r.right = max(40, 65) = 65, so the toolbar always
  // keeps at least 60 pixels.
  if (!IsDesigning() && !FHideState) {
    // The leftmost tab-group strip of a group beyond the second tab limits it.
    TRect area = GetTabsArea();
    int limit = -1;
    for (int g = 0; g < FTabGroups->Count(); ++g) {
      if (FTabGroups->Items(g)->TabIndexStart() <= 1) continue;
      bool visible, complete;
      TRect strip = GetTabGroupRect(g, visible, complete);
      if (!visible || strip.left < area.left || strip.right > area.right) continue;
      if (limit < 0 || strip.left < limit) limit = strip.left;
    }
    if (limit >= 0 && limit < r.right) r.right = Max<int>(limit, r.left + 60);
  }
  return r;
}

TRect TAdvToolBarPager::GetMDIButtonsRect() {
  // Three buttons, each FMDIButtonsWidth plus FMDIButtonsSpace wide, 2 pixels right of the tab row
  // and as tall as it.
  if (!FMDIButtonsVisible || !FAutoMDIButtons) return kNone;
  TRect tabs = GetTabsRowRect();
  int left = tabs.right + 2;
  return TRect(left, tabs.top, left + 3 * (FMDIButtonsWidth + FMDIButtonsSpace), tabs.bottom);
}

TRect TAdvToolBarPager::GetHelpButtonRect() {
  if (!FShowHelpButton) return kNone;
  // A square of 20 pixels scaled by DPIFactor. At 1.5 it is 30, and in a 28-pixel tab area top =
  // area.top + (28 - 30) / 2 + 1 = area.top.
  int a = RoundI(20.0L * DPIFactor);
  TRect area = GetTabsArea();
  int top = area.top + (area.Height() - a) / 2 + 1;
  int right = area.right - (GetPageInset() + 2);
  TAdvToolBarPager* mdi = PagerHoldingMDIForm();
  // When the pager that PagerHoldingMDIForm returns shows its MDI buttons, the help button stands
  // 2 pixels left of them.
  if (mdi && mdi->FMDIButtonsVisible) right = mdi->GetMDIButtonsRect().left - 2;
  return TRect(right - a, top, right, top + a);
}

TRect TAdvToolBarPager::GetExpandCollapseButtonRect() {
  if (!FShowExpandCollapsButton) return kNone;
  int a = RoundI(20.0L * DPIFactor);
  TRect area = GetTabsArea();
  int top = area.top + (area.Height() - a) / 2 + 1;
  int right;
  // The expand/collapse button stands 1 pixel left of the help button, or where the help button
  // would stand when the help button is hidden.
  if (FShowHelpButton) {
    right = GetHelpButtonRect().left - 1;
  } else {
    right = area.right - (GetPageInset() + 2);
    TAdvToolBarPager* mdi = PagerHoldingMDIForm();
    if (mdi && mdi->FMDIButtonsVisible) right = mdi->GetMDIButtonsRect().left - 2;
  }
  return TRect(right - a, top, right, top + a);
}
