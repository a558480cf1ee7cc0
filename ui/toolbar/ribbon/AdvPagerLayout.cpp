// The pager's layout from top to bottom: caption bar, tab row, page. Tabs
// are measured, fitted into the width (spacing and margins first tightened
// to their minimum, then the widest captions cut down to a full width of
// 24, and all of it given back as room returns) and scrolled in windows of
// fitting tabs when even that is not enough.
#include <memory>

#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/ribbon/PageScrollButton.h"

namespace {
// The absent-area value; GetTabsRect, GetVisibleTabRect and GetTabGroupRect compare rects against
// it with ==.
const TRect kNone(-1, -1, -1, -1);
// Room between the last tab and the buttons at the tab row's right end.
const int kTabsButtonGap = 2;
int RoundI(long double V) { return static_cast<int>(Round(V)); }

// A GDI+ font family for Name, "Arial" when GDI+ does not know it.
std::unique_ptr<TGPFontFamily> FamilyFor(const String& Name) {
  std::unique_ptr<TGPFontFamily> f(new TGPFontFamily(Name));
  Status s = f->GetLastStatus();
  // Only the two not-found statuses fall back to Arial; any other status keeps the family as made.
  if (s == FontFamilyNotFound || s == FontStyleNotFound) f.reset(new TGPFontFamily(L"Arial"));
  return f;
}
}  // namespace

// ---------------------------------------------------------------------------
// Rectangles

TRect TAdvToolBarPager::GetCaptionRect() {
  // Full client width, one row taller than the caption.
  if (!FCaption->Visible()) return kNone;
  TRect r = ClientRect();
  r.bottom = r.top + FCaption->Height() + 1;
  return r;
}

// The tab band under the caption at full client width, without the row's insets; the buttons
// centre on it and invalidation uses it whole.
TRect TAdvToolBarPager::GetTabsArea() {
  TRect r = ClientRect();
  if (FCaption->Visible()) r.top += FCaption->Height();
  r.bottom = r.top + FTabSettings->Height();
  return r;
}

// Example: client 0..800, inset 4, FDefTabMargin 10, page margins 0, EndMargin 20, auto MDI
// buttons of width 16 and space 2, not designing: left = 14, right = 800 - 20 - 4 - 54 - 5 = 717,
// and the top sits 4 below the caption.
TRect TAdvToolBarPager::GetTabsRowRect() {
  TRect r = ClientRect();
  if (FCaption->Visible()) r.top += FCaption->Height();
  r.top += 4;
  r.bottom = r.top + FTabSettings->Height();
  int inset = GetPageInset();
  r.left += inset + FDefTabMargin + FPageLeftMargin;
  r.right -= FTabSettings->EndMargin() + FPageRightMargin + inset;
  if (FAutoMDIButtons && !IsDesigning()) r.right -= 3 * (FMDIButtonsWidth + FMDIButtonsSpace) + 5;
  return r;
}

// The help and expand buttons are placed from GetTabsArea, not from this rect, so asking them here
// does not recurse.
TRect TAdvToolBarPager::GetTabsRect() {
  TRect r = GetTabsRowRect();
  // The help and expand/collapse buttons stand at the row's right end: the
  // tabs end before them, whatever the end margin leaves.
  for (const TRect& button : {GetHelpButtonRect(), GetExpandCollapseButtonRect()})
    if (button != kNone) r.right = Min<int>(r.right, button.left - kTabsButtonGap);
  // If the buttons reach past the row's left, the rect narrows to zero width rather than turning
  // negative.
  r.right = Max<int>(r.right, r.left);
  return r;
}

// Tab lefts are absolute client x values set by LayoutTabLefts, RelayoutTabs and ScrollToTab, so a
// scrolled-out tab's rect lies outside the tabs rect. Hidden or out-of-range tabs give kNone.
TRect TAdvToolBarPager::GetTabRect(int Index) {
  if (Index < 0 || Index >= AdvPageCount() || !AdvPages(Index)->TabVisible()) return kNone;
  TAdvPage* page = AdvPages(Index);
  TRect tabs = GetTabsRect();
  return TRect(page->TabLeft(), tabs.top, page->TabLeft() + page->GetTabWidth(), tabs.bottom);
}

// A tab that only touches the tabs rect's edge counts as outside; one that lies partly inside is
// clipped to it.
TRect TAdvToolBarPager::GetVisibleTabRect(int Index) {
  TRect r = GetTabRect(Index);
  if (r == kNone) return kNone;
  TRect tabs = GetTabsRect();
  if (r.right <= tabs.left || r.left >= tabs.right) return kNone;
  r.left = Max<int>(r.left, tabs.left);
  r.right = Min<int>(r.right, tabs.right);
  return r;
}

// Below caption and tabs, less the toolbar's height when it sits below. Glass with the scenic
// ribbon gives back the bottom row, and FItones widens the page by one pixel left, right and at
// the bottom.
TRect TAdvToolBarPager::GetPageRect() {
  TRect r = ClientRect();
  if (FCaption->Visible()) r.top += FCaption->Height();
  r.top += FTabSettings->Height();
  if (FQuickAccessToolBar && FShowQATBelow) r.bottom -= GetQATHeight();
  int inset = GetPageInset();
  r.left += inset + FPageLeftMargin;
  r.right -= inset + FPageRightMargin;
  r.bottom -= inset + 1;
  if (FIsAeroVista && GetGlobalWin7ScenicRibbon() && IsGlassActive(false)) r.bottom += 1;
  if (FItones) {
    r.left -= 1;
    r.right += 1;
    r.bottom += 1;
  }
  return r;
}

void TAdvToolBarPager::PlacePage(TAdvPage* Page) {
  if (IndexOfPage(Page) < 0) return;
  TRect r = GetPageRect();
  Page->SetBounds(r.left, r.top, r.Width(), r.Height());
}

void TAdvToolBarPager::PlaceAllPages() {
  // A page's resize runs its handlers, which may free it, another page or
  // the pager: the pages are placed as the pager's own frame, each as its
  // own.
  InOwnFrame(this, [&] { ForEachPage([this](TAdvPage* Page) { PlacePage(Page); }); });
  dispatch_frames::Resume();
}

int TAdvToolBarPager::GetPageInset() const {
  // Only the classic look, neither FItones nor scenic, has a 4-pixel inset.
  return FItones || GetGlobalWin7ScenicRibbon() ? 0 : 4;
}

// ---------------------------------------------------------------------------
// Tab groups

int TAdvToolBarPager::TabGroupOfTab(int Index) const {
  // Groups are searched in order, so where ranges overlap the first group wins; a tab in no group
  // gives -1.
  if (Index < 0 || Index >= AdvPageCount()) return -1;
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    if (item->TabIndexStart() <= Index && Index <= item->TabIndexEnd()) return g;
  }
  return -1;
}

int TAdvToolBarPager::TabGroupTabCount(int Group) const {
  if (Group < 0 || Group >= FTabGroups->Count()) return 0;
  TTabGroupItem* item = FTabGroups->Items(Group);
  // Inclusive count, with abs so that a reversed range counts too: 3..5 gives 3.
  return std::abs(item->TabIndexEnd() - item->TabIndexStart()) + 1;
}

// The strip spans from the first to the last visible tab of the group, and from the caption's top
// down to the tabs' bottom. Visible and Complete turn true together at the first visible tab;
// Complete falls when the strip is clipped.
TRect TAdvToolBarPager::GetTabGroupRect(int Index, bool& Visible, bool& Complete) {
  Visible = Complete = false;
  if (Index < 0 || Index >= FTabGroups->Count()) return kNone;
  TTabGroupItem* item = FTabGroups->Items(Index);
  int start = item->TabIndexStart(), end = item->TabIndexEnd();
  if (start < 0 || end < 0 || end < start || end >= AdvPageCount()) return kNone;
  bool qatInCaption = FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !FShowQATBelow;
  bool qatVisible = FQuickAccessToolBar && FQuickAccessToolBar->Visible();
  TRect r = kNone;
  // A group starting at tab 0 gets no strip while the quick access toolbar shows.
  if (start > 0 || !qatVisible) {
    for (int i = start; i <= end; ++i) {
      TRect t = GetTabRect(i);
      if (t == kNone) continue;
      if (!Visible) {
        r = t;
        Visible = Complete = true;
      } else {
        r.right = t.right;
      }
    }
  }
  if (!Visible) return kNone;
  TRect caption = GetCaptionRect();
  r.top = caption == kNone ? ClientRect().top : caption.top;
  r.bottom = GetTabsRect().bottom;
  int spacing = FTabSettings->Spacing(), a = 0;
  bool scenic = GetGlobalWin7ScenicRibbon();
  // With spacing 6 the strip widens by 3 on each side and a = 3; on scenic glass only the left
  // edge moves, by 1.
  if (spacing > 2) {
    if (FIsAeroVista && FTabSettings->Glass() && scenic) {
      r.left -= 1;
      a = 1;
    } else {
      r.left -= spacing / 2;
      r.right += spacing / 2;
      a = spacing / 2;
    }
  }
  // A strip crossing the tabs' right end by more than a is cut one pixel short of it. Without
  // scenic Aero the caption buttons are the edge instead, and a strip starting right of them is
  // hidden.
  if (scenic && FIsAeroVista) {
    int edge = GetTabsRect().right;
    if (r.right > edge && r.left < edge - a) {
      r.right = edge - 1;
      Complete = false;
    }
  } else if (FCaption->Visible() && !FCaptionButtons.Empty()) {
    TRect area = GetCaptionButtonsRect();
    if (area != kNone) {
      if (r.left > area.left) {
        Visible = Complete = false;
        return kNone;
      }
      if (r.right > area.left && r.left < area.left - a) {
        r.right = area.left - 1;
        Complete = false;
      }
    }
  }
  // A strip under the toolbar in the caption is dropped. In design the test uses the toolbar's
  // width from the QAT rect's left; at run time it uses the toolbar's own bounds, and only for
  // groups starting before tab 2.
  if (qatInCaption) {
    TRect qat = GetQATRect();
    bool drop = IsDesigning() ? r.left < qat.left + FQuickAccessToolBar->Width()
                              : r.left < FQuickAccessToolBar->Left() + FQuickAccessToolBar->Width() && start < 2;
    if (drop) {
      Visible = Complete = false;
      return kNone;
    }
  }
  return r;
}

int TAdvToolBarPager::TabAtPos(int X, int Y) {
  for (int i = 0; i < AdvPageCount(); ++i)
    if (GetTabRect(i).Contains(TPoint(X, Y))) return i;
  return -1;
}

int TAdvToolBarPager::TabGroupAtPos(int X, int Y) {
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    bool visible, complete;
    if (GetTabGroupRect(g, visible, complete).Contains(TPoint(X, Y))) return g;
  }
  return -1;
}

int TAdvToolBarPager::FirstVisibleTab() const {
  for (int i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->TabVisible()) return i;
  return -1;
}

int TAdvToolBarPager::LastVisibleTab() const {
  for (int i = AdvPageCount() - 1; i >= 0; --i)
    if (AdvPages(i)->TabVisible()) return i;
  return -1;
}

int TAdvToolBarPager::CountVisibleTabs(int From, int To) const {
  // Inclusive range; an out-of-range or reversed range counts 0.
  if (From < 0 || To >= AdvPageCount() || From > To) return 0;
  int n = 0;
  for (int i = From; i <= To; ++i)
    if (AdvPages(i)->TabVisible()) ++n;
  return n;
}

void TAdvToolBarPager::InvalidateTab(int Index) {
  if (!HandleAllocated()) return;
  // An index out of range, such as InvalidateTabsArea's -1, or a hidden tab repaints the whole tab
  // band.
  TRect r = Index >= 0 && Index < AdvPageCount() ? GetTabRect(Index) : GetTabsArea();
  if (r == kNone) r = GetTabsArea();
  InvalidateRect(Handle(), &r, TRUE);
}

void TAdvToolBarPager::InvalidateTabsArea() { InvalidateTab(-1); }

void TAdvToolBarPager::InvalidatePageTop() {
  TAdvPage* page = ActivePage();
  if (!page || !page->HandleAllocated()) return;
  // Only the active page's top 3 rows are repainted, in the page's own coordinates.
  RECT r{0, 0, page->Width(), 3};
  InvalidateRect(page->Handle(), &r, TRUE);
}

// ---------------------------------------------------------------------------
// Measuring

TCustomTabAppearance* TAdvToolBarPager::TabAppearanceFor(int Index, bool& Own) const {
  // Own is true when the appearance in use is not the styler's. A grouped tab takes its group's
  // appearance, or the styler's group appearance when the item uses the default, and Own is then
  // false; MeasureTabWidth scales the font by Own.
  TCustomTabAppearance* appearance = CurrentTabAppearance();
  Own = appearance != FCurrentToolBarStyler->TabAppearance();
  int group = TabGroupOfTab(Index);
  if (group < 0) return appearance;
  Own = false;
  TTabGroupItem* item = FTabGroups->Items(group);
  return item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance()->TabAppearance()
                                   : item->GroupAppearance()->TabAppearance();
}

// Returns the full tab width: the client width plus the settings' tab margins, plus 6 under active
// glass. The text-and-image width is left in ClientWidth; an index out of range gives 0 for both.
int TAdvToolBarPager::MeasureTabWidth(int Index, int& ClientWidth) {
  ClientWidth = 0;
  if (Index < 0 || Index >= AdvPageCount()) return 0;
  TAdvPage* page = AdvPages(Index);
  bool own = false;
  TCustomTabAppearance* appearance = TabAppearanceFor(Index, own);
  // The 1 x 1 bitmap only lends a canvas for measuring.
  TBitmap measure(1, 1);
  TCanvas* canvas = measure.Canvas();
  canvas->Font()->Assign(appearance->Font());
  TFont* font = appearance->Font();
  // An own font is first brought to 96 ppi: size 9 at 144 ppi with DPIFactor 1.5 gives 9 * 96 /
  // 144 * 1.5 = 9. Any other font is only scaled: 9 * 1.25 = 11.25 gives 11.
  int size = own ? RoundI(font->Size() * 96.0L / font->PixelsPerInch() * DPIFactor)
                 : RoundI(font->Size() * static_cast<long double>(DPIFactor));
  canvas->Font()->SetSize(size);
  int w = 0;
  const String& caption = page->Caption();
  auto gdiWidth = [canvas](const String& Text) {
    TRect r(0, 0, 1000, 100);
    // DT_CALCRECT makes TextRect resize r to the text instead of drawing it.
    canvas->TextRect(r, Text, DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
  };
  // The wide caption is measured only when the caption is empty. An antialiased caption is
  // measured by GDI+ and any other caption by GDI; with both captions empty the text width stays
  // 0.
  if (caption.empty() && !page->WideCaption().empty()) {
    w = gdiWidth(page->WideCaption());
  } else if (!caption.empty() && FAntiAlias != TAntiAlias::aaNone) {
    TGPGraphics g(canvas->Handle());
    std::unique_ptr<TGPFontFamily> family = FamilyFor(canvas->Font()->Name());
    TFontStyles st = canvas->Font()->Style();
    // The bits follow GDI+'s FontStyle flags: bold 1, italic 2, underline 4, strikeout 8.
    int bits = (st.Contains(TFontStyle::fsBold) ? 1 : 0) | (st.Contains(TFontStyle::fsItalic) ? 2 : 0) |
               (st.Contains(TFontStyle::fsUnderline) ? 4 : 0) | (st.Contains(TFontStyle::fsStrikeOut) ? 8 : 0);
    TGPFont gpFont(family.get(), float(canvas->Font()->Size()), bits, UnitPoint);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPStringFormat format;
    // With the hotkey prefix shown, an ampersand marks the next letter and is not measured itself.
    format.SetHotkeyPrefix(HotkeyPrefixShow);
    g.SetTextRenderingHint(FAntiAlias == TAntiAlias::aaClearType ? TextRenderingHintClearTypeGridFit
                                                                  : TextRenderingHintAntiAlias);
    TGPRectF box{};
    g.MeasureString(caption, -1, &gpFont, TGPRectF{0, 0, 1000, 100}, &format, box);
    w = RoundI(box.Width);
  } else if (!caption.empty()) {
    w = gdiWidth(caption);
  }
  // Example: size 9 gives padding 4. Text of 40 pixels and a 16-pixel image make a client width of
  // 40 + 4 + 16 + 2 = 62; margins of 6 and 6 make a full width of 74, or 80 under glass.
  int padding = size < 7 ? 2 : size - 5;
  ClientWidth = w + padding;
  if ((FImages || FDisabledImages) && page->ImageIndex() >= 0) {
    // A disabled tab takes the disabled list when there is one; the next line falls back to it
    // when FImages is missing.
    TCustomImageList* list = !page->TabEnabled() && FDisabledImages ? FDisabledImages : FImages;
    if (!list) list = FDisabledImages;
    ClientWidth += list->Width() + 2;
  }
  int full = ClientWidth + FTabSettings->LeftMargin() + FTabSettings->RightMargin();
  if (IsGlassActive(true)) full += 6;
  return full;
}

void TAdvToolBarPager::UpdateTabWidth(int Index) {
  if (Index < 0 || Index >= AdvPageCount()) return;
  int client = 0;
  MeasureTabWidth(Index, client);
  // The current and real widths both take the measure, so any cut ShrinkTabs made is undone;
  // GrowTabs gives cut tabs back only up to the real width.
  AdvPages(Index)->SetTabClientWidth(client);
  AdvPages(Index)->SetTabRealClientWidth(client);
}

// Spacing and margins go back to the settings before the tabs are measured. Lefts are laid before
// ComputeTabGroupMargins, which reads the groups' strips from them, and the scroll reset lays them
// once more from the left.
void TAdvToolBarPager::ResetTabLayout() {
  FCurrentTabSpacing = FTabSettings->Spacing();
  FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
  FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
  for (int i = 0; i < AdvPageCount(); ++i) UpdateTabWidth(i);
  LayoutTabLefts();
  ComputeTabGroupMargins();
  ResetTabScroll();
}

// Gives each group whose caption is wider than its strip an extra margin per tab side. Strip 100
// and caption 130 (156 with the 26) leave a deficit of 56; two tabs give 28 each, so 14 a side. A
// deficit of 57 is first made 58 and also gives 14. Margins are zeroed first so strips are
// measured without old extras; in design they stay zero.
void TAdvToolBarPager::ComputeTabGroupMargins() {
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    item->SetTabExtraXMargin(0);
    item->SetTabCurrentExtraXMargin(0);
  }
  if (IsDesigning()) return;
  TBitmap measure(1, 1);
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    TGroupAppearance* appearance =
        item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance() : item->GroupAppearance();
    bool visible, complete;
    TRect r = GetTabGroupRect(g, visible, complete);
    // Hidden or clipped strips are skipped, since their width is not the group's.
    if (!visible || !complete) continue;
    const String& text = item->Caption().empty() ? item->WideCaption() : item->Caption();
    int w = GetTextWidthGdip(measure.Canvas(), text, appearance->Font(), TAntiAlias::aaAntiAlias) + 26;
    int d = r.Width() - w;
    if (d >= 0) continue;
    d = -d;
    if (d % 2) ++d;
    int tabs = TabGroupTabCount(g);
    if (tabs > 0) d /= tabs;
    d /= 2;
    item->SetTabExtraXMargin(d);
    item->SetTabCurrentExtraXMargin(d);
  }
  LayoutTabLefts();
}

// ---------------------------------------------------------------------------
// Lefts and widths

void TAdvToolBarPager::LayoutTabLefts() {
  // Hidden tabs are skipped and keep whatever left they had.
  int x = GetTabsRect().left;
  for (int i = 0; i < AdvPageCount(); ++i) {
    TAdvPage* page = AdvPages(i);
    if (!page->TabVisible()) continue;
    page->SetTabLeft(x);
    x += page->GetTabWidth() + FCurrentTabSpacing;
  }
}

// The first visible tab keeps its left and the others follow it, so a scroll offset survives; the
// bounds are clamped to the pages.
void TAdvToolBarPager::RelayoutTabs(int From, int To) {
  if (From < 0) From = 0;
  if (To >= AdvPageCount()) To = AdvPageCount() - 1;
  TAdvPage* previous = nullptr;
  for (int i = From; i <= To; ++i) {
    TAdvPage* page = AdvPages(i);
    if (!page->TabVisible()) continue;
    if (previous) page->SetTabLeft(previous->TabLeft() + previous->GetTabWidth() + FCurrentTabSpacing);
    previous = page;
  }
}

// Spacing follows each visible tab except the pager's last page: three tabs of 50, 60 and 70 with
// spacing 4 sum to 188.
int TAdvToolBarPager::GetTabsWidth(int From, int To) const {
  int w = 0, last = AdvPageCount() - 1;
  if (From < 0) From = 0;
  if (To > last) To = last;
  for (int i = From; i <= To; ++i) {
    TAdvPage* page = AdvPages(i);
    if (!page->TabVisible()) continue;
    w += page->GetTabWidth();
    if (i < last) w += FCurrentTabSpacing;
  }
  return w;
}

// Pixels cut from the captions of visible tabs, counting grouped or ungrouped tabs as Grouped
// asks.
int TAdvToolBarPager::CutWidth(bool Grouped) const {
  int cut = 0;
  for (int i = 0; i < AdvPageCount(); ++i) {
    TAdvPage* page = AdvPages(i);
    if (page->TabVisible() && (TabGroupOfTab(i) >= 0) == Grouped)
      cut += page->TabRealClientWidth() - page->TabClientWidth();
  }
  return cut;
}

// ---------------------------------------------------------------------------
// Fitting

void TAdvToolBarPager::FitTabs() {
  // Nothing happens before the properties are loaded, or without pages.
  if (AdvPageCount() == 0 || !FPropertiesLoaded) return;
  int avail = GetTabsRect().Width();
  int total = GetTotalTabsWidth();
  int grouped = CutWidth(true);
  // When the tabs fit exactly but grouped tabs are cut, up to 5 pixels more are allowed, so
  // GrowTabs runs and gives them back: a grouped cut of 3 raises the room by 3.
  if (total == avail && grouped > 0) avail += Min<int>(5, grouped);
  if (total > avail)
    ShrinkTabs(avail);
  else if (total < avail)
    GrowTabs(avail);
}

// Takes the overflow away in stages, each stopping once nothing overflows: spacing down to
// MinSpacing; the margins of ungrouped, then grouped tabs to MinMargin, left and right by turns;
// the groups' extra margins, one pixel per group and pass; and last the captions. over() lays the
// tabs anew each time so the total stays current.
void TAdvToolBarPager::ShrinkTabs(int Avail) {
  auto over = [&] {
    RelayoutTabs();
    return GetTotalTabsWidth() - Avail;
  };
  int minSpacing = FTabSettings->MinSpacing(), minMargin = FTabSettings->MinMargin();
  int o = over();
  // Spacing.
  while (o > 0 && FCurrentTabSpacing > minSpacing) {
    --FCurrentTabSpacing;
    o = over();
  }
  // Tab margins, then the margins of grouped tabs.
  auto margins = [&](int& Left, int& Right) {
    while (o > 0 && (Left > minMargin || Right > minMargin)) {
      if (Left > minMargin) {
        --Left;
        if ((o = over()) <= 0) return;
      }
      if (Right > minMargin) {
        --Right;
        o = over();
      }
    }
  };
  margins(FCurrentTabLeftMargin, FCurrentTabRightMargin);
  margins(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
  // The extra margins of tab groups, one pixel per group and pass.
  if (FTabGroups->Count() > 0) {
    bool changed = true;
    while (o > 0 && changed) {
      changed = false;
      for (int g = 0; g < FTabGroups->Count() && o > 0; ++g) {
        TTabGroupItem* item = FTabGroups->Items(g);
        if (item->TabCurrentExtraXMargin() <= 0) continue;
        item->SetTabCurrentExtraXMargin(item->TabCurrentExtraXMargin() - 1);
        changed = true;
        o = over();
      }
    }
  }
  if (o <= 0) return;
  // Cutting captions: the widest tab loses up to 5 pixels per step, never
  // going below a full width of 24.
  const int minWidth = GetMinTabWidth();
  auto cutWidest = [&](bool AllTabs) {
    int total = GetTotalTabsWidth();
    for (int n = 0; n < total && o > 0; ++n) {
      int widest = -1;
      for (int i = 0; i < AdvPageCount(); ++i) {
        TAdvPage* page = AdvPages(i);
        if (!page->TabVisible() || (!AllTabs && TabGroupOfTab(i) >= 0)) continue;
        if (widest < 0 || page->GetTabWidth() > AdvPages(widest)->GetTabWidth()) widest = i;
      }
      if (widest < 0) return;
      TAdvPage* page = AdvPages(widest);
      // In the all-tabs pass an ungrouped widest tab ends the cutting: no ungrouped tab is wider
      // than the minimum here, so the widest being ungrouped means none is left to cut.
      if (AllTabs && TabGroupOfTab(widest) < 0) return;
      int full = page->GetTabWidth();
      if (full <= minWidth) return;
      int cut = Min<int>(full - minWidth, Min<int>(o, 5));
      page->SetTabClientWidth(page->TabClientWidth() - cut);
      RelayoutTabs();
      o -= cut;
    }
  };
  bool wideUngrouped = false;
  for (int i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->TabVisible() && TabGroupOfTab(i) < 0 && AdvPages(i)->GetTabWidth() > minWidth)
      wideUngrouped = true;
  if (wideUngrouped) {
    cutWidest(false);
  } else {
    // Grouped captions are cut only beyond 5 pixels of overflow: overflow 4 cuts nothing, 9 cuts
    // 4.
    o -= 5;
    if (o > 0) cutWidest(true);
  }
}

// Works in the reverse order of ShrinkTabs: cut captions first, then spacing up to the setting,
// then group margins, the groups' extra margins and last the ungrouped margins. Each grows one
// pixel at a time and is taken back when it overflows.
void TAdvToolBarPager::GrowTabs(int Avail) {
  auto freeRoom = [&] {
    RelayoutTabs();
    return Avail - GetTotalTabsWidth();
  };
  int f = freeRoom();
  auto anyCut = [&] {
    for (int i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* page = AdvPages(i);
      if (page->TabVisible() && page->TabClientWidth() < page->TabRealClientWidth()) return true;
    }
    return false;
  };
  // Cut tabs get their width back first, narrowest first, grouped tabs
  // before the others.
  if (anyCut()) {
    int grouped = CutWidth(true);
    // Free room short of the grouped cut is raised by up to 5: room 2 with a grouped cut of 10
    // becomes 7, the same 5 pixels of overflow ShrinkTabs accepts.
    if (f < grouped) f += Min<int>(5, grouped - f);
    int total = GetTotalTabsWidth();
    for (int n = 0; n < total && f > 0; ++n) {
      int pick = -1;
      bool pickGrouped = false;
      for (int i = 0; i < AdvPageCount(); ++i) {
        TAdvPage* page = AdvPages(i);
        if (!page->TabVisible() || page->TabClientWidth() >= page->TabRealClientWidth()) continue;
        bool grouped = TabGroupOfTab(i) >= 0;
        // Grouped tabs are picked before ungrouped ones, and among equals the narrowest; each gets
        // back up to 5 pixels per step.
        if (pick < 0 || (grouped && !pickGrouped) ||
            (grouped == pickGrouped && page->GetTabWidth() < AdvPages(pick)->GetTabWidth())) {
          pick = i;
          pickGrouped = grouped;
        }
      }
      if (pick < 0) break;
      TAdvPage* page = AdvPages(pick);
      int give = Min<int>(page->TabRealClientWidth() - page->TabClientWidth(), Min<int>(f, 5));
      page->SetTabClientWidth(page->TabClientWidth() + give);
      RelayoutTabs();
      f -= give;
    }
    // A caption still cut leaves spacing and margins as they are.
    if (anyCut()) return;
    f = freeRoom();
  }
  // Spacing.
  while (f > 0 && FCurrentTabSpacing < FTabSettings->Spacing()) {
    ++FCurrentTabSpacing;
    if ((f = freeRoom()) < 0) {
      --FCurrentTabSpacing;
      f = freeRoom();
      break;
    }
  }
  // One margin one pixel up, taken back when it does not fit; false when
  // the stage ends.
  auto widen = [&](int& Margin) {
    ++Margin;
    if ((f = freeRoom()) < 0) {
      --Margin;
      f = freeRoom();
      return false;
    }
    // Returns true only while room remains, so margins stop growing at exactly zero room.
    return f > 0;
  };
  auto margins = [&](int& Left, int& Right) {
    // Both margin pairs grow only up to the settings' LeftMargin and RightMargin.
    int leftLimit = FTabSettings->LeftMargin(), rightLimit = FTabSettings->RightMargin();
    while (f > 0 && (Left < leftLimit || Right < rightLimit)) {
      if (Left < leftLimit && !widen(Left)) return;
      if (Right < rightLimit && !widen(Right)) return;
    }
  };
  margins(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
  // The extra margins of tab groups.
  bool changed = true;
  while (f > 0 && changed) {
    changed = false;
    for (int g = 0; g < FTabGroups->Count() && f > 0; ++g) {
      TTabGroupItem* item = FTabGroups->Items(g);
      if (item->TabCurrentExtraXMargin() >= item->TabExtraXMargin()) continue;
      item->SetTabCurrentExtraXMargin(item->TabCurrentExtraXMargin() + 1);
      if ((f = freeRoom()) < 0) {
        item->SetTabCurrentExtraXMargin(item->TabCurrentExtraXMargin() - 1);
        f = freeRoom();
        changed = false;
        break;
      }
      changed = true;
    }
  }
  margins(FCurrentTabLeftMargin, FCurrentTabRightMargin);
}

void TAdvToolBarPager::UpdateLayout() {
  // The pages', buttons' and the quick access toolbar's placing run their
  // handlers, which may free them or the pager: the layout runs as the
  // pager's own frame, the toolbar's part as the toolbar's.
  InOwnFrame(this, [&] {
    // Pages are placed first, then the tabs are fitted and the scroll is reset, which lays the
    // lefts from the start again. The own buttons and the toolbar are arranged after that.
    PlaceAllPages();
    FitTabs();
    ResetTabScroll();
    UpdateOwnButtons(false);
    if (auto* qat = dynamic_cast<TAdvCustomQuickAccessToolBar*>(FQuickAccessToolBar)) {
      InOwnFrame(qat, [&] {
        qat->UpdateSize();
        qat->UpdateControlsPos(false);
        qat->ArrangeQATControls();
      });
      dispatch_frames::Resume();
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Scrolling

int TAdvToolBarPager::CountFittingTabs(int From, bool Forward, int& Last) {
  if (From < 0 || From >= AdvPageCount()) return 0;
  TRect tabs = GetTabsRect();
  int x = tabs.left, n = 0;
  for (int i = From; Forward ? i < AdvPageCount() : i >= 0; i += Forward ? 1 : -1) {
    TAdvPage* page = AdvPages(i);
    if (!page->TabVisible()) continue;
    int w = page->GetTabWidth();
    if (x + w >= tabs.right) break;
    ++n;
    Last = i;
    x += w + FCurrentTabSpacing;
  }
  return n;
}

void TAdvToolBarPager::ResetTabScroll() {
  // Also scrolls back to the first tab and brings the buttons up to date.
  FStartTabIndex = 0;
  FTabScroller->SetMin(0);
  FTabScroller->SetMax(0);
  FTabScroller->SetPosition(0);
  LayoutTabLefts();
  UpdateTabScrollButtons();
}

// Steps are the number of windows needed to cover every visible tab, less one; a window is a run
// of fitting tabs. Each window counts at least one tab, so a tab wider than the row still moves
// the scan on. Windows of 2, 2 and 1 over 5 tabs give 2 steps; without overflow there are none.
void TAdvToolBarPager::UpdateTabScrollButtons() {
  if (AdvPageCount() == 0 || IsDesigning() || IsLoading()) return;
  int steps = 0;
  if (GetTabsRect().Width() < GetTotalTabsWidth()) {
    int visible = CountVisibleTabs(0, AdvPageCount() - 1);
    int start = 0, sum = 0, windows = 0;
    steps = AdvPageCount();
    while (start < AdvPageCount() && windows <= AdvPageCount()) {
      int last = start;
      sum += Max<int>(1, CountFittingTabs(start, true, last));
      ++windows;
      if (sum >= visible) {
        steps = windows - 1;
        break;
      }
      start = last + 1;
    }
  }
  FTabScroller->SetMax(steps);
  // The position is kept at or below the new maximum.
  FTabScroller->SetPosition(Min<int>(FTabScroller->Position(), FTabScroller->Max()));
  // Each button's appearance tells its change: the buttons are styled as
  // the pager's own frame.
  InOwnFrame(this, [&] {
    UpdateScrollButton(FLeftScrollBtn, FTabScroller->CanGoBack(), true);
    UpdateScrollButton(FRightScrollBtn, FTabScroller->CanGoForward(), false);
  });
  dispatch_frames::Resume();
}

// Made once on first need and parented to the pager; each click scrolls one step its way. A hidden
// button is kept, not freed.
void TAdvToolBarPager::UpdateScrollButton(TAdvPageScrollButton*& Button, bool Show, bool Left) {
  if (!Show) {
    if (Button) Button->SetVisible(false);
    return;
  }
  TRect tabs = GetTabsRect();
  if (!Button) {
    auto* made = new TAdvPageScrollButton(this);
    Button = made;
    made->SetParent(this);
    made->SetButtonPosition(Left ? TButtonPosition::bpLeft : TButtonPosition::bpRight);
    made->SetScrollArrow(Left ? TScrollArrow::saLeft : TScrollArrow::saRight);
    made->OnClick = [this, Left](TObject*) { ScrollTabs(Left ? -1 : 1); };
  }
  // Its resize and show run its handlers, which may free it.
  TAdvPageScrollButton* b = Button;
  TFreeWatch watch(b);
  int w = RoundI(12.0L * DPIFactor);
  // 12 pixels wide, scaled, at the row's left or right end, and 5 pixels shorter than the tabs
  // rect.
  b->SetBounds(Left ? tabs.left : tabs.right - w, tabs.top, w, tabs.Height() - 5);
  if (watch.Freed()) return;
  b->SetVisible(true);
  if (watch.Freed()) return;
  b->BringToFront();
  // FItones with an own glow appearance takes that one; otherwise the styler's is used.
  b->Appearance()->Assign(FItones && FGlowButtonAppearance ? FGlowButtonAppearance.Get()
                                                             : FCurrentToolBarStyler->GlowButtonAppearance());
}

// Moves by whole windows. Forward it moves by up to the remaining steps, walking each window with
// CountFittingTabs from FStartTabIndex, to the tab after the last window. Backward it walks
// windows back from the tab before the start until tab 0. Returns the signed steps.
int TAdvToolBarPager::ScrollTabs(int N) {
  if (N == 0) return 0;
  int steps = 0;
  // The scroll buttons' styling runs their handlers, which may free the
  // pager: the tabs scroll as its own frame.
  InOwnFrame(this, [&] {
    if (N > 0) {
      int k = Min<int>(N, FTabScroller->Max() - FTabScroller->Position());
      if (!FTabScroller->CanGoForward() || k <= 0) return;
      FTabScroller->SetPosition(FTabScroller->Position() + k);
      int start = FStartTabIndex, last = start;
      for (int i = 0; i < k && start < AdvPageCount(); ++i) {
        CountFittingTabs(start, true, last);
        start = last + 1;
      }
      // ScrollToTab may move this index back so that the last window is full.
      ScrollToTab(last + 1);
      steps = k;
    } else {
      int k = Min<int>(-N, FTabScroller->Position() - FTabScroller->Min());
      steps = -k;
      if (!FTabScroller->CanGoBack() || steps >= 0 || FStartTabIndex <= 0) return;
      FTabScroller->SetPosition(FTabScroller->Position() - k);
      int start = FStartTabIndex - 1;
      for (int i = 0; i < k; ++i) {
        int last = start;
        CountFittingTabs(start, false, last);
        start = last - 1;
        if (start <= 0) {
          start = 0;
          break;
        }
      }
      ScrollToTab(start);
    }
    InvalidatePageTop();
  });
  dispatch_frames::Resume();
  return steps;
}

// Shifts every tab's left by 5 pixels per step, repainting the band each time. It stops when the
// target reaches the tabs' left or, going forward, when the last visible tab's right edge meets
// the tabs' right, whichever comes first; the last step is clipped. Target left 300, tabs.left 10,
// last edge 900, tabs.right 700: it stops after 200 pixels with the last edge at 700.
void TAdvToolBarPager::ScrollToTab(int Index) {
  if (Index < 0 || Index >= AdvPageCount()) return;
  TRect tabs = GetTabsRect();
  int step = 5;
  auto shift = [&](int Dx) {
    for (int i = 0; i < AdvPageCount(); ++i) AdvPages(i)->SetTabLeft(AdvPages(i)->TabLeft() + Dx);
    InvalidateTabsArea();
  };
  if (Index > FStartTabIndex) {
    int last = 0;
    while (Index > 0 && CountFittingTabs(Index - 1, true, last) > CountFittingTabs(Index, true, last)) --Index;
    // When that brings the target back to the current start or before it, nothing scrolls.
    if (Index <= FStartTabIndex) return;
    int lastTab = LastVisibleTab();
    for (bool done = false; !done;) {
      int edge = GetTabRect(lastTab).right;
      if (edge - step <= tabs.right) {
        step = edge - tabs.right;
        done = true;
      }
      int left = AdvPages(Index)->TabLeft();
      if (left - step <= tabs.left) {
        step = left - tabs.left;
        done = true;
      }
      shift(-step);
    }
  } else if (Index < FStartTabIndex) {
    for (bool done = false; !done;) {
      int left = AdvPages(Index)->TabLeft();
      if (left + step >= tabs.left) {
        step = tabs.left - left;
        done = true;
      }
      shift(step);
    }
  }
  // The first tab of the shown window is recorded, then the scroll buttons are brought up to date.
  FStartTabIndex = Index;
  UpdateTabScrollButtons();
}
