// The pager's painting: the styler's background picture, the caption bar
// with its text (a document name before " - " in its own colour), the strip
// behind the tabs with the tab-group strips, every tab in its state with
// its glow, and the shadow of the active page.
#include <memory>

#include "ui/toolbar/bars/ButtonFaces.h"
#include "ui/toolbar/bars/ToolBarPaint.h"
#include "ui/toolbar/ribbon/AdvPage.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"

namespace {
// Paints the pager in a fixed order inside Paint: the base control, the styler's picture, the
// glass caption text when no caption layer is used, the caption bar, the tab strip with its group
// strips and every tab, then the active page's shadow and, on a ribbon form before Vista that is
// not maximized, the corner marks. Each later step paints over the earlier ones, so this order
// decides what stays visible. DrawTab builds a TTabFace from the tab's state, glow step and group,
// then draws either straight onto the pager or into a pager-sized bitmap. In the second case only
// the visible slice of that bitmap is copied, or composed over the glass. The styler in
// FCurrentToolBarStyler, the tab groups and the tab scroller's position are read by the caption,
// strip and tab drawing alike.
const TRect kNone(-1, -1, -1, -1);
// Rounds through Round and then truncates to int. ScaleFont uses it for font sizes.
int RoundI(long double V) { return static_cast<int>(Round(V)); }

// Sets the pen to width 1 on each call. The pen is left at (X2, Y2), and DrawPageShadow depends on
// that: it continues each line with a bare LineTo.
void Line(TCanvas* Canvas, TColor Color, int X1, int Y1, int X2, int Y2) {
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

// A font scaled to the toolbar library's factor: from the font's own pixels
// per inch to 96 first when Own.
VANTREL_LAST_ACT void ScaleFont(TFont* Font, bool Own) {
  // Example with Own: size 9 at 120 pixels per inch and DPIFactor 1.5 gives 9 * 96 / 120 = 7.2,
  // times 1.5 = 10.8, rounded to 11. Without Own, size 8 at factor 1.25 becomes 10.
  int size = Own ? RoundI(Font->Size() * 96.0L / Font->PixelsPerInch() * DPIFactor)
                 : RoundI(Font->Size() * static_cast<long double>(DPIFactor));
  Font->SetSize(size);
}

// The colours of one tab face.
struct TTabFace {
  // Every colour starts as clNone. A state branch in DrawTab that sets only some colours leaves
  // the rest as clNone.
  TColor Color = clNone, ColorTo = clNone, Mirror = clNone, MirrorTo = clNone, Border = clNone;
  TGDIPGradient Gradient = TGDIPGradient::ggVertical, GradientMirror = TGDIPGradient::ggVertical;
  TColor Text = clNone, HighLight = clNone;
  // Only the last state branch of DrawTab clears this, and only while the tab has no hover glow.
  // The focused active tab sets it back to true.
  bool Draw = true;
};

void HotSet(TCustomTabAppearance* A, TTabFace& F) {
  // Only the four hot colours and the two hot gradients are copied. Border, Text and HighLight are
  // left for the caller to set.
  F.Color = A->ColorHot(), F.ColorTo = A->ColorHotTo(), F.Mirror = A->ColorMirrorHot(),
  F.MirrorTo = A->ColorMirrorHotTo();
  F.Gradient = A->GradientHot(), F.GradientMirror = A->GradientMirrorHot();
}

// The part R of Bitmap in a 32-bit bitmap of its own.
std::unique_ptr<TBitmap> CopyPart(TBitmap* Bitmap, const TRect& R) {
  // The size is kept at least 1 so the bitmap can be made for an empty R. The copy itself still
  // uses R's own width and height.
  auto part = std::make_unique<TBitmap>(Max<int>(1, R.Width()), Max<int>(1, R.Height()), TPixelFormat::pf32bit);
  BitBlt(part->Canvas()->Handle(), 0, 0, R.Width(), R.Height(), Bitmap->Canvas()->Handle(), R.left, R.top, SRCCOPY);
  return part;
}

// Drawn composed over the glass at P: what still shows the background it
// was drawn over is left out (the glass shows there), every other pixel is
// put down whole. Both bitmaps are 32-bit and of one size.
void DrawOverGlass(TCanvas* Canvas, TBitmap* Drawn, TBitmap* Background, TPoint P) {
  const int w = Drawn->Width(), h = Drawn->Height();
  // Only the blue, green and red bytes are compared; the fourth byte is ignored. Example: a drawn
  // pixel with bytes (10,20,30) over a background pixel (10,20,30) becomes fully transparent,
  // while (10,20,31) becomes opaque with red 31. A face pixel that happens to match the background
  // exactly turns transparent as well.
  TGPBitmap composed(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y) {
    // Rows are read as 4 bytes per pixel with blue first. The reorder into ComposeArgb below
    // depends on this layout.
    auto* d = static_cast<const BYTE*>(Drawn->ScanLine(y));
    auto* b = static_cast<const BYTE*>(Background->ScanLine(y));
    for (int x = 0; x < w; ++x, d += 4, b += 4) {
      bool same = d[0] == b[0] && d[1] == b[1] && d[2] == b[2];
      composed.SetPixel(x, y, same ? 0 : ComposeArgb(255, d[2], d[1], d[0]));
    }
  }
  // The composed image goes through GDI+ on the canvas handle, so its per-pixel alpha takes effect
  // where it is drawn at P.
  TGPGraphics g(Canvas->Handle());
  g.DrawImage(&composed, P.x, P.y);
}

// Each colour of the face blended from the hot colours toward To by Step.
void BlendFace(TCustomTabAppearance* A, TTabFace& F, TColor To, TColor ToTo, TColor ToMirror, TColor ToMirrorTo,
               int Step) {
  // Step is passed straight to BlendColor with the hot colour first, so the face follows the
  // page's glow step between hot and the given targets. The gradients are left as they are.
  F.Color = BlendColor(A->ColorHot(), To, Step);
  F.ColorTo = BlendColor(A->ColorHotTo(), ToTo, Step);
  F.Mirror = BlendColor(A->ColorMirrorHot(), ToMirror, Step);
  F.MirrorTo = BlendColor(A->ColorMirrorHotTo(), ToMirrorTo, Step);
}
}  // namespace

void TAdvToolBarPager::Paint() {
  // Nothing is painted while FUpdateCount is positive.
  if (FUpdateCount > 0) return;
  // The buttons' making runs handlers that may free the pager: it paints
  // as its own frame.
  const bool lives = InOwnFrame(this, [&] {
    // The base control paints before all custom layers. The caption bar must come before the tab
    // background, and the page shadow after it, or the later steps would cover them.
    CheckMDIChild();
    TCustomControl::Paint();
    FFirstRun = false;
    DrawBackGroundPicture();
    // When FUseCaptionLayer is set this call is skipped here. With nullptr the text goes to the
    // pager's own caption rectangle.
    if (!FUseCaptionLayer) DrawGlassCaptionText(nullptr);
    DrawCaptionBar();
    DrawTabsBackground();
    CheckFormWindowState();
    DrawPageShadow();
    TCustomForm* form = ParentForm();
    // Four short lines in the form's border colour mark the two top corners. They run from (0,1)
    // to (0,0) and over to (2,0) on the left, and mirror that at Width() - 1 on the right.
    if (ParentIsRibbonForm() && !IsVistaOrLater() && form && form->WindowState() != TWindowState::wsMaximized) {
      TCanvas* c = Canvas();
      TColor border = FCurrentToolBarStyler->FormBorderColor();
      Line(c, border, 0, 1, 0, 0);
      Line(c, border, 0, 0, 2, 0);
      Line(c, border, Width() - 2, 0, Width() - 1, 0);
      Line(c, border, Width() - 1, 0, Width() - 1, 2);
    }
  });
  // If the pager was freed inside the frame, no member is touched after this point. ProgramDoor
  // runs only for a pager that still lives.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvToolBarPager::DrawBackGroundPicture() {
  TBitmap* picture = FCurrentToolBarStyler->BackGround();
  // A null or empty picture draws nothing, which also keeps the tiling loop below from stepping by
  // zero.
  if (!picture || picture->Empty()) return;
  TCanvas* c = Canvas();
  switch (FCurrentToolBarStyler->BackGroundDisplay()) {
    case TBackGroundDisplay::bdTile:
      // Tiles start at (1,1) and a new tile starts while its start lies before Width() - 2 or
      // Height() - 2, so the last tile may overhang. Example: width 100 and a picture 40 wide give
      // tiles at x = 1, 41 and 81.
      for (int y = 1; y < Height() - 2; y += picture->Height())
        for (int x = 1; x < Width() - 2; x += picture->Width()) c->Draw(x, y, picture);
      break;
    case TBackGroundDisplay::bdCenter:
      // When the picture is larger than the pager, the offsets go negative and the picture is cut
      // on both sides.
      c->Draw((Width() - picture->Width()) / 2, (Height() - picture->Height()) / 2, picture);
      break;
    case TBackGroundDisplay::bdStretch: {
      TRect r = ClientRect();
      // The stretched picture keeps a 2-pixel margin on every side of the client area.
      r.Inflate(-2, -2);
      c->StretchDraw(r, picture);
      break;
    }
  }
}

void TAdvToolBarPager::DrawPageShadow() {
  TAdvPage* page = ActivePage();
  TColor shadow = FCurrentToolBarStyler->PageAppearance()->ShadowColor();
  // No shadow is drawn without an active page or with a shadow colour of clNone. It is also
  // skipped when GetShowShadow is off, and on shaded glass when GetGlobalWin7ScenicRibbon is set.
  if (!page || (FIsAeroVista && IsGlassActive(true) && GetGlobalWin7ScenicRibbon()) || shadow == clNone ||
      !GetShowShadow())
    return;
  TCanvas* c = Canvas();
  TRect p = page->BoundsRect();
  // The colour just under the page is sampled before any line is drawn, so the right edges take
  // their tone from what lies below the page and not from the new shadow.
  TColor under = c->Pixels(p.left, p.bottom + 1);
  // Example with bounds (0,100)-(300,200): the bottom line runs from (4,200) to (300,200) and
  // continues up to (300,104). The outer pair runs from (5,201) to (301,201) and up to (301,105).
  Line(c, DarkenColor(shadow, -15), p.left + 4, p.bottom, p.right, p.bottom);
  c->Pen()->SetColor(DarkenColor(under, 10));
  c->LineTo(p.right, p.top + 4);
  Line(c, DarkenColor(shadow, -20), p.left + 5, p.bottom + 1, p.right + 1, p.bottom + 1);
  c->Pen()->SetColor(DarkenColor(under, 5));
  c->LineTo(p.right + 1, p.top + 5);
}

// ---------------------------------------------------------------------------
// Caption bar

TRect TAdvToolBarPager::CaptionTextBox(bool& Groups) {
  // In hide state only a left indent of 5 applies and Groups stays false. Otherwise a visible
  // quick access toolbar above the tabs replaces the indent with the toolbar's right end.
  TRect x = GetCaptionRect();
  Groups = false;
  x.left += FHideState ? 5 : FCaption->Indent();
  if (FHideState) return x;
  if (FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !FShowQATBelow)
    x.left = GetQATRect().left + FQuickAccessToolBar->Width();
  x.right -= FCaption->RightIndent();
  // The rightmost right edge among the visible groups becomes the box's left, and Groups reports
  // that this happened. Example: groups ending at 180 and 260 put the left at 260.
  int right = -1;
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    bool visible, complete;
    TRect r = GetTabGroupRect(g, visible, complete);
    if (visible) right = Max<int>(right, r.right);
  }
  if (right >= 0) {
    x.left = right;
    Groups = true;
  }
  return x;
}

TRect TAdvToolBarPager::GetCaptionTextRect(TAlignment& Alignment) {
  bool groups = false;
  TRect x = CaptionTextBox(groups);
  // The text is left-aligned in hide state or when there are no groups, and centred beside the
  // groups.
  Alignment = FHideState || !groups ? TAlignment::taLeftJustify : TAlignment::taCenter;
  // Without groups the caption is centred on the whole pager unless the box's own left is already
  // further right. Example: width 800 and a text 200 wide give 300, so a box starting at 120 moves
  // to 300.
  if (!groups && !FHideState && !(GetGlobalWin7ScenicRibbon() && !IsGlassActive(true))) {
    TFont font;
    font.Assign(FCurrentToolBarStyler->PagerCaption()->Font());
    ScaleFont(&font, true);
    // The 1x1 bitmap only supplies a canvas to measure on.
    TBitmap measure(1, 1);
    const String& text = FCaption->Caption().empty() ? FCaption->WideCaption() : FCaption->Caption();
    int w = GetTextWidthGdip(measure.Canvas(), text, &font, FAntiAlias);
    int middle = Width() / 2 - w / 2;
    if (middle > x.left) x.left = middle;
  }
  return x;
}

void TAdvToolBarPager::DrawCaptionBar() {
  if (!FCaption->Visible()) return;
  if (FItones) {
    DrawCaptionBarFlat();
    return;
  }
  // On Aero the caption bar is not painted here.
  if (FIsAeroVista) return;  // the glass caption text takes its place
  TRect cr = GetCaptionRect();
  TBitmap bitmap(cr.Width(), cr.Height());
  TCanvas* bc = bitmap.Canvas();
  TVistaTextBackground* pc = FCurrentToolBarStyler->PagerCaption();
  // The face is laid out one pixel taller than the bitmap, so its last row falls outside it.
  DrawButtonFace(bc, TRect(0, 0, cr.Width(), cr.Height() + 1), pc->Color(), pc->ColorTo(), pc->ColorMirror(),
                 pc->ColorMirrorTo(), pc->BorderColor(), pc->Gradient(), pc->GradientMirror(), false);
  // The text box.
  bool groups = false;
  TRect x = CaptionTextBox(groups);
  // The text box is moved into the bitmap's coordinates.
  x.Offset(-cr.left, -cr.top);
  TFont font;
  font.Assign(pc->Font());
  font.SetColor(pc->TextColor());
  ScaleFont(&font, true);
  bc->Font()->Assign(&font);
  bc->Brush()->SetStyle(TBrushStyle::bsClear);
  String text = FCaption->Caption();
  // An empty Caption switches to WideCaption. That also changes how the document name is split off
  // below.
  bool wide = text.empty();
  if (wide) text = FCaption->WideCaption();
  TAlignment alignment = FHideState ? TAlignment::taLeftJustify : TAlignment::taCenter;
  TRect bounds;
  // Returns the width of the bounds DrawTextGdip reports for S laid out in a 1000x100 box.
  auto measure = [&](const String& S) {
    TRect b;
    DrawTextGdip(bc, TAlignment::taLeftJustify, TRect(0, 0, 1000, 100), S, &font, true, false, FAntiAlias, false,
                 clNone, false, b);
    return b.Width();
  };
  // The condition only holds when free / 2 is positive, that is, when the text is narrower than
  // the box. Example: a box from 100 to 500 and a text 150 wide give free 250, so the left moves
  // to 225.
  if (!FHideState && !groups) {
    int free = x.Width() - measure(text);
    if (x.left + free / 2 > x.left) x.left += free / 2;
    alignment = TAlignment::taLeftJustify;
  }
  // Example with "Doc1 - App": the narrow form splits into "Doc1" and " - App". The wide form
  // splits at the first '-' into "Doc1 -" and " App".
  size_t split = wide ? text.find(L"-") : text.find(L" - ");
  if (split != String::npos) {
    String first = wide ? text.substr(0, split + 1) : text.substr(0, split);
    String rest = wide ? text.substr(split + 1) : text.substr(split);
    // With groups the whole text is centred here instead, and only when it fits.
    if (groups && !FHideState) {
      int free = x.Width() - measure(text);
      if (free > 0) x.left += free / 2;
    }
    TFont extended;
    extended.Assign(&font);
    extended.SetColor(pc->TextColorExtended());
    bc->Font()->Assign(&extended);
    TRect firstBox = x;
    // The first part's box is shortened by the width of "W..." on its right. The path ellipsis
    // then cuts the first part within that shorter box.
    firstBox.right -= measure(L"W...");
    DrawTextEllipsis(bc, TAlignment::taLeftJustify, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS, firstBox, first,
                     &extended, true, true, FAntiAlias, true, false, bounds);
    // The rest starts where the first part ended, 3 pixels earlier in the narrow form. It is drawn
    // in the plain text colour, while the first part uses TextColorExtended.
    x.left += wide ? bounds.Width() : bounds.Width() - 3;
    bc->Font()->Assign(&font);
    DrawTextGdip(bc, TAlignment::taLeftJustify, x, rest, &font, true, true, FAntiAlias, false, clNone, false, bounds);
  } else {
    DrawTextGdip(bc, alignment, x, text, &font, true, true, FAntiAlias, false, clNone, false, bounds);
  }
  // The finished bitmap is copied onto the caption rectangle in one step.
  Canvas()->Draw(cr.left, cr.top, &bitmap);
}

void TAdvToolBarPager::DrawCaptionBarFlat() {
  // Both appearances are needed; without either one nothing is painted.
  if (!FCaptionAppearance || !FTabAppearance) return;
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  c->Brush()->SetColor(FCaptionAppearance->CaptionColor());
  // The whole client area gets the caption colour. The tab strip drawn later covers its own part.
  c->FillRect(client);
  // A 3-pixel top band in the tab background colour is drawn, except for FOffice2013 without the
  // scenic ribbon, which gets a single top line in the selected text colour.
  if (!FOffice2013 || GetGlobalWin7ScenicRibbon()) {
    c->Brush()->SetColor(FTabAppearance->BackGround()->Color());
    c->FillRect(TRect(client.left, client.top, client.right + 1, client.top + 3));
  } else {
    Line(c, FTabAppearance->TextColorSelected(), client.left, client.top, client.right, client.top);
  }
  // Only Caption is checked and drawn here; WideCaption is not used on this path.
  if (FCaption->Caption().empty()) return;
  TRect cr = GetCaptionRect();
  // The bitmap covers the caption rectangle below the 3-pixel band. The text box is offset by the
  // same 3 pixels.
  TBitmap bitmap(cr.Width(), Max<int>(1, cr.Height() - 3));
  TCanvas* bc = bitmap.Canvas();
  bc->Brush()->SetColor(FCaptionAppearance->CaptionColor());
  bc->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  // The box of the classic caption bar: after the indent, the quick access
  // toolbar (and 8 pixels more) or the tab-group strips, before the right
  // indent; the text centred in it in the Office tones, else at its left.
  bool groups = false;
  TRect x = CaptionTextBox(groups);
  // The extra 8 pixels after the quick access toolbar apply only without groups. With groups the
  // box already starts at the last group's end.
  if (!groups && !FHideState && FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !FShowQATBelow) x.left += 8;
  x.Offset(-cr.left, -cr.top - 3);
  TFont font;
  font.Assign(FCurrentToolBarStyler->PagerCaption()->Font());
  font.SetColor(FTabAppearance->TextColor());
  ScaleFont(&font, true);
  TRect bounds;
  DrawTextGdip(bc, FOffice2013 ? TAlignment::taCenter : TAlignment::taLeftJustify, x, FCaption->Caption(), &font,
               true, true, FAntiAlias, false, clNone, false, bounds);
  c->Draw(cr.left, cr.top + 3, &bitmap);
}

// ---------------------------------------------------------------------------
// Tab strip

void TAdvToolBarPager::FillTabBackground(TCanvas* Canvas, const TRect& R) {
  TGradientBackground* bg = CurrentTabAppearance()->BackGround();
  // The gradient is drawn only when both colours are set, vertical when Direction is gdVertical.
  if (bg->Color() != clNone && bg->ColorTo() != clNone) {
    DrawGradient(Canvas, bg->Color(), bg->ColorTo(), bg->Steps(), R,
                 bg->Direction() == AdvToolBar::TGradientDirection::gdVertical);
  } else {
    Canvas->Brush()->SetColor(bg->Color());
    TRect r = R;
    // With FItones the solid fill leaves the top row as it was.
    if (FItones) ++r.top;
    Canvas->FillRect(r);
  }
}

void TAdvToolBarPager::DrawTabsBackground() {
  TCanvas* c = Canvas();
  TRect r = GetTabsArea();
  // The background runs from the tabs area down to the client bottom, behind the pages.
  r.bottom = ClientRect().bottom;
  bool glass = IsGlassActive(true);
  if (FIsAeroVista) {
    r.left -= 1;
    r.right += 1;
    // On Aero the area widens by one pixel on each side. On glass its top is Height() - 1 of the
    // tab settings, and 0 otherwise.
    r.top = glass ? FTabSettings->Height() - 1 : 0;
  }
  bool shadedGlass = FIsAeroVista && FTabSettings->Glass() && !IsDesigning() && GetGlobalWin7ScenicRibbon() &&
                     FIsWin7 && FTabBackGroundShaded;
  // Shaded glass on the scenic ribbon leaves the area unfilled.
  if (!shadedGlass) FillTabBackground(c, r);
  TGradientBackground* bg = CurrentTabAppearance()->BackGround();
  if (!FItones && FCaption->Visible()) {
    if (FIsAeroVista) {
      // On Aero the area gets black lines on its left, along its second row, and one pixel in from
      // its right. Elsewhere only a light line along the second row is drawn.
      Line(c, clBlack, r.left, r.top, r.left, r.bottom);
      Line(c, clBlack, r.left, r.top + 1, r.right, r.top + 1);
      Line(c, clBlack, r.right - 1, r.top + 1, r.right - 1, r.bottom);
    } else {
      Line(c, BlendColor(clWhite, bg->Color(), 70), r.left, r.top + 1, r.right, r.top + 1);
    }
  }
  // The group strips come before the tabs, so the tabs are drawn over them.
  DrawTabGroupStrips();
  if (FIsAeroVista && glass && GetGlobalWin7ScenicRibbon() && FTabBackGroundShaded) {
    // With glass, r.top is Height() - 1, so t is 0. Example: a height of 24 fades rows 0 to 22
    // from the right.
    int t = r.top - FTabSettings->Height() + 1;
    // tsOffice2010Black gets its own fixed tint; every other style gets white.
    TColor tint = FToolBarStyler && FToolBarStyler->NewKelStyle() == TKelStyle::tsOffice2010Black
                      ? static_cast<TColor>(71 | (73 << 8) | (76 << 16))
                      : clWhite;
    DrawAlphaGradientFadeRight(c->Handle(), TRect(r.left + 1, t, r.right, t + FTabSettings->Height() - 2), tint,
                               180, 0);
  }
  // Every page index is passed, and DrawTab itself skips tabs outside the tab rectangle. Tabs are
  // drawn in index order, so a later tab covers an earlier one where they meet.
  for (int i = 0; i < AdvPageCount(); ++i) DrawTab(i);
}

void TAdvToolBarPager::DrawTabGroupStrips() {
  // In hide state no group strip is drawn.
  if (FHideState) return;
  TCanvas* c = Canvas();
  TRect area = GetTabsArea();
  TCustomTabAppearance* a = CurrentTabAppearance();
  // Once the tab scroller has moved, strip faces outside the Office group styles, the edges, the
  // images and the captions are all skipped.
  bool scrolled = FTabScroller->Position() >= 1;
  bool office = FGroupStyle == TGroupStyle::gsOffice2013 || FGroupStyle == TGroupStyle::gsOffice2016;
  for (int g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    bool visible, complete;
    TRect gr = GetTabGroupRect(g, visible, complete);
    if (!visible) continue;
    if (FGroupStyle == TGroupStyle::gsWindows8) --gr.left;
    // A default item takes the styler's group appearance. With FItones, outside the Office group
    // styles, FGroupAppearance replaces it when set.
    TGroupAppearance* ga = item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance() : item->GroupAppearance();
    if (FItones && !office && FGroupAppearance && item->DefaultAppearance()) ga = FGroupAppearance;
    TColor color = ga->Color(), colorTo = ga->ColorTo(), mirror = ga->ColorMirror(), mirrorTo = ga->ColorMirrorTo();
    TColor text = ga->TextColor();
    // The Office group styles use single-colour faces and, for default items, text in the group
    // colour. gsWindows8 uses black text.
    if (office) {
      colorTo = mirror = mirrorTo = clNone;
      if (item->DefaultAppearance()) text = ga->Color();
    } else if (FGroupStyle == TGroupStyle::gsWindows8) {
      text = clBlack;
    }
    TRect f = gr;
    // The strip runs from the group's top down to the tabs area's top, 2 pixels further for
    // gsWindows8.
    f.bottom = area.top + (FGroupStyle == TGroupStyle::gsWindows8 ? 2 : 0);
    if (office) {
      // The Office styles draw a band from y 1 to 4 in the group colour and, below it, Background
      // down to the group's bottom. Their caption box spans from y 4 to 2 below the tabs area's
      // top.
      DrawButtonFace(c, TRect(gr.left, 1, gr.right, 4), ga->Color(), clNone, clNone, clNone, clNone,
                     TGDIPGradient::ggVertical, TGDIPGradient::ggVertical, false);
      DrawButtonFace(c, TRect(gr.left, 4, gr.right, gr.bottom), ga->Background(), clNone, clNone, clNone, clNone,
                     TGDIPGradient::ggVertical, TGDIPGradient::ggVertical, false);
      f = TRect(gr.left, 4, gr.right, area.top + 2);
    } else if (FIsAeroVista) {
      f.top += 8;
    } else {
      // The face starts 8 pixels down for gsClassic, 8 on Aero, and 4 otherwise.
      f.top += FGroupStyle == TGroupStyle::gsClassic ? 8 : 4;
      if (!scrolled)
        DrawButtonFace(c, f, color, colorTo, mirror, mirrorTo, clNone, ga->Gradient(), ga->GradientMirror(), false);
    }
    if (!scrolled) {
      // On Aero glass or with gsWindows8, the edges are drawn as alpha gradients. They stop 8
      // pixels above the group's bottom, and the body fade stops 20 above it and is skipped for
      // gsWindows8.
      if ((IsGlassActive(false) && FIsAeroVista) || FGroupStyle == TGroupStyle::gsWindows8) {
        HDC dc = c->Handle();
        if (FGroupStyle != TGroupStyle::gsWindows8)
          DrawAlphaGradient(dc, TRect(gr.left, f.bottom, gr.right, gr.bottom - 20), mirrorTo, 1, 90);
        TColor outer = BlendColor(mirrorTo, clWhite, 20);
        DrawAlphaGradient(dc, TRect(gr.left, f.bottom, gr.left + 1, gr.bottom - 8), outer, 1, 255);
        DrawAlphaGradient(dc, TRect(gr.right, f.bottom, gr.right + 1, gr.bottom - 8), outer, 1, 255);
        DrawAlphaGradient(dc, TRect(gr.left + 1, f.bottom, gr.left + 2, gr.bottom - 8), ga->BorderColor(), 50, 255);
        DrawAlphaGradient(dc, TRect(gr.right - 1, f.bottom, gr.right, gr.bottom - 8), ga->BorderColor(), 50, 255);
      } else {
        // Otherwise gsClassic gets a dark line under the strip, plus side gradients from the
        // caption colour down to the border from 6 pixels below the group's top.
        TColor pen = BlendColor(mirrorTo, clBlack, 80);
        if (FGroupStyle == TGroupStyle::gsClassic) {
          Line(c, pen, gr.left, f.bottom, gr.right, f.bottom);
          TColor top = FCurrentToolBarStyler->PagerCaption()->Color();
          DrawGradient(c, top, ga->BorderColor(), 40, TRect(gr.left, gr.top + 6, gr.left + 1, f.bottom + 1), false);
          DrawGradient(c, top, ga->BorderColor(), 40, TRect(gr.right - 1, gr.top + 6, gr.right, f.bottom + 2), false);
        }
        bool scrollable = FTabScroller->Max() > 0;
        // The side edges below the strip fade from the border colour into the tab background. The
        // right edge is drawn only when GetTabGroupRect reports the group complete.
        if (!(GetGlobalWin7ScenicRibbon() && scrollable) && !FOffice2013) {
          DrawGradient(c, ga->BorderColor(), a->BackGround()->Color(), 40,
                       TRect(gr.left, f.bottom, gr.left + 1, gr.bottom), false);
          if (complete)
            DrawGradient(c, ga->BorderColor(), a->BackGround()->Color(), 40,
                         TRect(gr.right - 1, f.bottom, gr.right, gr.bottom), false);
        }
      }
    }
    // The group's caption.
    TRect t(f.left + 3, f.top, f.right, f.bottom);
    TFont font;
    font.Assign(ga->Font());
    font.SetColor(text);
    TCustomImageList* list = nullptr;
    bool greyed = false;
    int x = 0;
    TAlignment alignment = item->CaptionAlignment();
    // When an image is placed, the text starts 3 pixels after it and is left-aligned, so image and
    // text stay together.
    if (!scrolled && TabGroupImagePlace(item, &font, f, t.left, x, list, greyed)) {
      list->Draw(c, x, f.top + (f.Height() - list->Height()) / 2, item->ImageIndex(), !greyed);
      // Image and text were placed as one: the text follows the image.
      t.left = x + list->Width() + 3;
      alignment = TAlignment::taLeftJustify;
    }
    // On Aero the group captions are drawn by DrawGlassCaptionText instead.
    if (!FIsAeroVista && !scrolled) {
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      TRect bounds;
      const String& caption = item->Caption().empty() ? item->WideCaption() : item->Caption();
      DrawTextEllipsis(c, alignment, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS, t, caption, &font,
                       true, true, FAntiAlias, true, false, bounds);
    }
  }
}

bool TAdvToolBarPager::TabGroupImagePlace(TTabGroupItem* Item, TFont* Font, const TRect& F, int Left, int& X,
                                           TCustomImageList*& List, bool& Greyed) {
  // Returns false without any image list or with a negative ImageIndex.
  if (!(FImages || FDisabledImages) || Item->ImageIndex() < 0) return false;
  // An enabled pager uses FImages and a disabled one uses FDisabledImages. When that list is
  // missing, FImages is used, greyed when the pager is disabled.
  List = Enabled() ? FImages : FDisabledImages;
  Greyed = false;
  if (!List) {
    List = FImages;
    Greyed = !Enabled();
  }
  if (!List) return false;
  TCanvas* c = Canvas();
  // The caption is measured on the pager's canvas, whose font is left set to Font afterwards.
  c->Font()->Assign(Font);
  TRect calc(0, 0, 1000, 100);
  const String& caption = Item->Caption();
  c->TextRect(calc, caption, DT_CALCRECT | DT_SINGLELINE);
  // Only Caption is measured, with one pixel added per character.
  int w = calc.Width() + static_cast<int>(caption.size());
  X = Left;
  // Example with F from 100 to 300, a 16-pixel image and a text 60 wide in 10 characters (w = 70):
  // centred gives X = 100 + (200 - 16 - 70 - 3) / 2 = 155, and right-justified gives 300 - 16 - 70
  // - 6 = 208.
  if (Item->CaptionAlignment() == TAlignment::taRightJustify)
    X = F.right - List->Width() - w - 6;
  else if (Item->CaptionAlignment() == TAlignment::taCenter)
    X = F.left + (F.Width() - List->Width() - w - 3) / 2;
  // X never lies left of Left.
  X = Max<int>(X, Left);
  return true;
}

void TAdvToolBarPager::DrawGlassCaptionText(TCustomControl* Layer) {
  if (!FIsAeroVista || IsDesigning() || !FCaption->Visible()) return;
  // The target: the caption layer, or the pager's own caption rectangle.
  TCustomControl* target = Layer ? Layer : this;
  // The layer's Left is taken off the pager's x values. local then moves target coordinates into
  // the section given to DrawOnGlass.
  const TRect tr = Layer ? Layer->ClientRect() : GetCaptionRect();
  const int offset = Layer ? Layer->Left() : 0;
  const bool glass = IsGlassActive(false), glassCaption = IsGlassActive(true);
  const bool scenic = GetGlobalWin7ScenicRibbon();
  DrawOnGlass(target->Handle(), target->Canvas()->Handle(), tr, true, [&](HDC dc, HTHEME theme) {
    // Section coordinates from target coordinates.
    auto local = [&](TRect r) {
      r.Offset(-tr.left, -tr.top);
      return r;
    };
    const DWORD textFlags = DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS;
    if (!FHideState) {
      if (glassCaption && scenic && FTabBackGroundShaded)
        DrawAlphaGradient(dc, local(TRect(tr.left, tr.bottom - 25, tr.right - 35, tr.bottom)), clWhite, 15, 0);
      const bool scrolled = FTabScroller->Position() >= 1;
      const bool canScroll = FTabScroller->Max() > 0;
      // Group strips are cut off 110 pixels before the pager's right edge with FIsWin7, and 102
      // otherwise.
      const int limit = Width() - (FIsWin7 ? 110 : 102);
      const int tabsTop = GetTabsArea().top;
      for (int g = 0; g < FTabGroups->Count(); ++g) {
        TTabGroupItem* item = FTabGroups->Items(g);
        bool visible, complete;
        TRect gr = GetTabGroupRect(g, visible, complete);
        if (!visible) continue;
        gr.Offset(-offset, 0);
        gr.right = Min<int>(gr.right, limit);
        // Each strip runs from 5 pixels below the section's top down to the tabs area's top.
        gr.top = tr.top + 5;
        gr.bottom = tabsTop;
        TGroupAppearance* ga =
            item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance() : item->GroupAppearance();
        const TColor mirrorTo = ga->ColorMirrorTo();
        if (!scrolled) {
          // On glass the strip is raised 2 pixels. It gets a solid bar from y 1 to 5, a faded
          // body, and two outer and two inner side lines.
          if (glass) {
            gr.top -= 2;
            DrawAlphaGradient(dc, local(TRect(gr.left, 1, gr.right, 5)), mirrorTo, 255, 255);
            TRect s = local(gr);
            DrawAlphaGradient(dc, s, mirrorTo, 80, 200);
            const TColor outer = BlendColor(mirrorTo, clWhite, 20);
            const float h = static_cast<float>(s.Height());
            DrawLineGdip(dc, outer, s.left, s.top, 0, h);
            DrawLineGdip(dc, outer, s.right - 1, s.top, 0, h);
            DrawLineGdip(dc, ga->BorderColor(), s.left + 1, s.top, 0, h);
            DrawLineGdip(dc, ga->BorderColor(), s.right - 2, s.top, 0, h);
          } else if (scenic) {
            // The scenic ribbon without glass draws a framed gradient 3 pixels higher. The
            // remaining case is a plain fade.
            DrawAlphaGradientFrame(dc, local(TRect(gr.left, gr.top - 3, gr.right, gr.bottom - 3)), ga->Color(),
                                   ga->BorderColor());
          } else {
            DrawAlphaFade(dc, local(gr), mirrorTo);
          }
        }
        // The group's caption.
        TRect t(gr.left + 3, gr.top + 3, gr.right, gr.bottom);
        TFont font;
        font.Assign(ga->Font());
        font.SetColor(ga->TextColor());
        TCustomImageList* list = nullptr;
        bool greyed = false;
        int x = 0;
        // TabGroupImagePlace moves the caption's start past the place an image takes.
        if (TabGroupImagePlace(item, &font, gr, t.left, x, list, greyed)) t.left = x + list->Width() + 3;
        const String& caption = item->Caption().empty() ? item->WideCaption() : item->Caption();
        if (caption.empty()) continue;
        if (glass) {
          // On glass a scrolled strip shows no caption. An unscrolled one is drawn one point
          // larger and centred.
          if (scrolled) continue;
          font.SetSize(font.Size() + 1);
          TRect bounds;
          DrawTextGdipDC(dc, TAlignment::taCenter, local(t), caption, &font, true, true, FAntiAlias,
                         ga->BorderColor(), true, bounds);
        } else if (!canScroll) {
          DWORD flags = textFlags;
          if (item->CaptionAlignment() == TAlignment::taRightJustify)
            flags |= DT_RIGHT;
          else if (item->CaptionAlignment() == TAlignment::taCenter)
            flags |= DT_CENTER;
          TRect box = local(TRect(t.left + 3, t.top - 2, t.right, t.bottom));
          DrawThemeGlowText(dc, caption, static_cast<int>(caption.size()), box, theme, flags, clWindowText, 12);
        }
      }
    }
    // The pager's caption.
    TAlignment alignment;
    TRect box = GetCaptionTextRect(alignment);
    // Example with no layer, a caption rectangle ending at 800 and a right indent of 20:
    // CaptionTextBox gives 780, and this gives 780 - 105 + 20 = 695.
    box.left += 8 - offset;
    box.right += -offset - 105 + (FHideState ? 0 : FCaption->RightIndent());
    // The top moves down 4 pixels with FIsWin8 and 6 otherwise, plus 5 more on maximized shaded
    // glass.
    box.top += FIsWin8 ? 4 : 6;
    if (IsMaximizedShadedGlass()) box.top += 5;
    const String& text = FCaption->Caption().empty() ? FCaption->WideCaption() : FCaption->Caption();
    if (!text.empty())
      DrawThemeGlowText(dc, text, static_cast<int>(text.size()), local(box), theme, textFlags, clWindowText, 12);
  });
}

bool TAdvToolBarPager::ShowTabSeparator(int Index) {
  // A separator shows only when spacing and both margins have shrunk to at most the settings'
  // values. The index must also be a valid tab and not the first visible one.
  return FCurrentTabSpacing <= FTabSettings->MinSpacing() && FCurrentTabLeftMargin <= FTabSettings->LeftMargin() &&
         FCurrentTabRightMargin <= FTabSettings->RightMargin() && Index >= 0 && Index < AdvPageCount() &&
         Index != FirstVisibleTab();
}

void TAdvToolBarPager::DrawTab(int Index) {
  // Tabs are skipped for a bad index, a non-positive tab height, a kNone rectangle, or a rectangle
  // wholly outside the tab rectangle.
  if (Index < 0 || Index >= AdvPageCount() || FTabSettings->Height() <= 0) return;
  TRect r = GetTabRect(Index);
  TRect tabs = GetTabsRect();
  if (r == kNone || r.right <= tabs.left || r.left >= tabs.right) return;
  TAdvPage* page = AdvPages(Index);
  int group = TabGroupOfTab(Index);
  TTabGroupItem* item = group >= 0 ? FTabGroups->Items(group) : nullptr;
  TGroupAppearance* ga = nullptr;
  if (item) ga = item->DefaultAppearance() ? FCurrentToolBarStyler->GroupAppearance() : item->GroupAppearance();
  const bool glass = IsGlassActive(true);
  const bool scenic = GetGlobalWin7ScenicRibbon();
  TCustomTabAppearance* a = CurrentTabAppearance();
  // A tab appearance other than the styler's own has its font scaled from its own pixels per inch.
  bool ownFont = a != FCurrentToolBarStyler->TabAppearance();
  // gsClassic takes the face colours from the group's tab appearance. The tab background still
  // comes from the current appearance.
  if (ga && FGroupStyle == TGroupStyle::gsClassic) a = ga->TabAppearance();
  const bool active = Index == FActivePageIndex;
  const bool hot = Index == FHotPageIndex;

  // A tab cut by the tab rectangle's edges, and on glass a tab that is
  // active, hot or glowing, is drawn off screen first, over the tabs'
  // background.
  bool clipped = r.left < tabs.left || r.right > tabs.right;
  std::unique_ptr<TBitmap> offscreen;
  TCanvas* c = Canvas();
  // s is the part of the tab inside the tab rectangle. Only this part ever reaches the pager.
  TRect s(Max<int>(r.left, tabs.left), r.top, Min<int>(r.right, tabs.right), r.bottom);
  std::unique_ptr<TBitmap> background;  // on glass: the part under the tab before it was drawn
  if (clipped || (glass && (active || hot || page->FTimer))) {
    // The bitmap has the pager's size, so the tab is drawn at its own coordinates. It gets the tab
    // background first.
    offscreen.reset(new TBitmap(Width(), Height()));
    c = offscreen->Canvas();
    TRect area = GetTabsArea();
    area.bottom = ClientRect().bottom;
    FillTabBackground(c, area);
    // On glass the untouched slice is kept for DrawOverGlass to compare against.
    if (glass) background = CopyPart(offscreen.get(), s);
  }

  // The separator left of the tab, on the pager itself: on glass a white
  // and a grey fading line.
  if (ShowTabSeparator(Index) && (!offscreen || (glass && scenic))) {
    TCanvas* pc = Canvas();
    if (glass && scenic) {
      DrawAlphaGradient(pc->Handle(), TRect(r.left - 1, r.top + 1, r.left, r.bottom - 4), clWhite, 255, 60);
      DrawAlphaGradient(pc->Handle(), TRect(r.left - 2, r.top + 1, r.left - 1, r.bottom - 5),
                        static_cast<TColor>(182 | (186 << 8) | (191 << 16)), 255, 100);
    } else {
      TColor border = CurrentTabAppearance()->BorderColorSelected();
      // Off glass it is a gradient 2 pixels left of the tab, from a blend of background and border
      // down to the border.
      DrawGradient(pc, BlendColor(CurrentTabAppearance()->BackGround()->Color(), border, 60), border, 40,
                   TRect(r.left - 2, r.top + 1, r.left - 1, r.bottom), false);
    }
  }

  // The face's colours by state.
  TTabFace f;
  // The active tab only counts as selected while the ribbon is expanded or the floating ribbon
  // shows. Otherwise it takes the other branches.
  bool selected = active && (FExpanded || FloatingRibbonShowing());
  bool hoverGlow = page->FTimer && page->FGlowState == TGlowState::gsHover;
  bool pushGlow = page->FTimer && page->FGlowState == TGlowState::gsPush;
  TGradientBackground* bg = CurrentTabAppearance()->BackGround();
  // bgTo falls back to the background's Color when ColorTo is clNone.
  TColor bgTo = bg->ColorTo() != clNone ? bg->ColorTo() : bg->Color();
  if (selected) {
    f.Color = a->ColorSelected(), f.ColorTo = a->ColorSelectedTo(), f.Mirror = a->ColorMirrorSelected(),
    f.MirrorTo = a->ColorMirrorSelectedTo();
    f.Border = hot ? a->BorderColorSelectedHot() : a->BorderColorSelected();
    f.Gradient = a->GradientSelected(), f.GradientMirror = a->GradientMirrorSelected();
    f.Text = a->TextColorSelected();
    f.HighLight = hot ? a->HighLightColorSelectedHot() : a->HighLightColor();
    // A push glow blends the selected colours toward the hot ones by FStepPush. A hover glow only
    // blends the border, and a pressed tab takes the down border and highlight unless designing.
    if (pushGlow) {
      f.Color = BlendColor(a->ColorSelected(), a->ColorHot(), page->FStepPush);
      f.ColorTo = BlendColor(a->ColorSelectedTo(), a->ColorHotTo(), page->FStepPush);
      f.Mirror = BlendColor(a->ColorMirrorSelected(), a->ColorMirrorHot(), page->FStepPush);
      f.MirrorTo = BlendColor(a->ColorMirrorSelectedTo(), a->ColorMirrorHotTo(), page->FStepPush);
    }
    if (hoverGlow) f.Border = BlendColor(a->BorderColorSelectedHot(), a->BorderColorSelected(), page->FStepHover);
    if (FDownPageIndex == Index && !IsDesigning()) {
      f.Border = a->BorderColorDown();
      f.HighLight = a->HighLightColorDown();
    }
  } else if (hot) {
    HotSet(a, f);
    f.Border = a->BorderColorHot();
    f.Text = a->TextColorHot();
    f.HighLight = a->HighLightColorHot();
    // The hover glow fades the hot face toward the normal face when non-selected tabs are shown,
    // and otherwise toward the strip's background.
    if (hoverGlow) {
      if (FShowNonSelectedTabs)
        BlendFace(a, f, a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(), page->FStepHover);
      else
        BlendFace(a, f, bg->Color(), bgTo, bg->Color(), bgTo, page->FStepHover);
    }
  } else if (FShowNonSelectedTabs && !page->TabEnabled()) {
    f.Color = a->ColorDisabled(), f.ColorTo = a->ColorDisabledTo(), f.Mirror = a->ColorMirrorDisabled(),
    f.MirrorTo = a->ColorMirrorDisabledTo();
    f.Border = a->BorderColorDisabled();
    f.Gradient = a->GradientDisabled(), f.GradientMirror = a->GradientMirrorDisabled();
    f.Text = a->TextColorDisabled();
  } else if (FShowNonSelectedTabs) {
    f.Color = a->Color(), f.ColorTo = a->ColorTo(), f.Mirror = a->ColorMirror(), f.MirrorTo = a->ColorMirrorTo();
    f.Border = a->BorderColor();
    f.Gradient = a->Gradient(), f.GradientMirror = a->GradientMirror();
    f.Text = a->TextColor();
    if (hoverGlow) BlendFace(a, f, a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(), page->FStepHover);
  } else {
    // Hidden non-selected tabs get a face only during hover glow, fading between hot and the
    // strip's background.
    f.Draw = hoverGlow;
    f.Text = page->TabEnabled() ? a->TextColor() : a->TextColorDisabled();
    f.Gradient = a->GradientHot(), f.GradientMirror = a->GradientMirrorHot();
    if (hoverGlow) {
      BlendFace(a, f, bg->Color(), bgTo, bg->Color(), bgTo, page->FStepHover);
      f.Border = BlendColor(a->BorderColorHot(), bg->Color(), page->FStepHover);
    }
  }
  bool focusedActive = Focused() && active;
  // The focused active tab comes after all state branches, so it wins over them. The group colours
  // below are applied after it, so they still win over this.
  if (focusedActive) {
    HotSet(a, f);
    f.Border = a->BorderColorSelectedHot();
    f.Text = a->TextColorHot();
    f.HighLight = a->HighLightColorSelected();
    f.Draw = true;
  }
  // The colours of the tab's group.
  if (ga && (selected || hot || focusedActive)) {
    // gsWindows8 gives a selected grouped tab the group colour as its border.
    if (FGroupStyle == TGroupStyle::gsWindows8 && selected) {
      f.Border = ga->Color();
    } else if (FGroupStyle == TGroupStyle::gsOffice2013 || FGroupStyle == TGroupStyle::gsOffice2016) {
      // A hot grouped tab wears the group's colour with the strip's colour
      // as its frame and text. A selected one shows the group's colour,
      // except in a style's own groups: their colour is the strip's accent,
      // made to read on the strip, and their text colour the one made to
      // read on the selected face.
      if (hot && !selected) {
        f.Color = ga->Color();
        f.Border = ga->Background();
        f.Text = ga->Background();
      } else {
        // A selected grouped tab in the Office styles keeps its face. Only its text colour
        // changes.
        f.Text = item->DefaultAppearance() ? ga->TextColor() : ga->Color();
      }
    }
  }

  if (f.Draw) {
    DrawButtonFace(c, r, f.Color, f.ColorTo, f.Mirror, f.MirrorTo, f.Border, f.Gradient, f.GradientMirror,
                   FTabRoundEdges);
    if (FTabRoundEdges) {
      // The corners take back what lies beside them: on glass from the
      // drawing's own background, else from the pager.
      TCanvas* from = glass ? c : Canvas();
      bool lastOfGroup = !glass && item && item->TabIndexEnd() == Index;
      // The six corner pixels are reset from the pixels beside them. The last tab of a group off
      // glass copies the upper-left neighbour on both sides.
      c->SetPixels(r.left, r.top, from->Pixels(r.left - 1, r.top - 1));
      c->SetPixels(r.left + 1, r.top, from->Pixels(r.left + 1, r.top - 1));
      c->SetPixels(r.left, r.top + 1, from->Pixels(r.left - 1, r.top));
      TColor right = lastOfGroup ? from->Pixels(r.left - 1, r.top - 1) : from->Pixels(r.right + 1, r.top);
      c->SetPixels(r.right - 1, r.top, right);
      c->SetPixels(r.right - 2, r.top, right);
      c->SetPixels(r.right - 1, r.top + 1, right);
    }
    if (GetShow3D())
      Line(c, BlendColor(clWhite, f.Color, focusedActive || hoverGlow ? 20 : 50), r.left + 3, r.top + 3,
           r.right - 3, r.top + 3);
    // The shadow uses the styler's own tab appearance and is never drawn on glass. The softer
    // second line is skipped for the last tab of a group.
    TColor shadow = FCurrentToolBarStyler->TabAppearance()->ShadowColor();
    if (shadow != clNone && !glass && GetShowShadow()) {
      Line(c, shadow, r.right, r.top + 3, r.right, r.bottom - 4);
      if (!(item && item->TabIndexEnd() == Index))
        Line(c, BlendColor(shadow, bg->Color(), 40), r.right + 1, r.top + 4, r.right + 1, r.bottom - 4);
    }
    if (GetShow3D() && f.HighLight != clNone) {
      // On glass only a hot tab that is not the active one shows its
      // highlight, all of it in the highlight colour.
      if (glass && scenic) {
        // On glass with the scenic ribbon the highlight shows only on a hot tab that is not the
        // active one. All of it is then in the highlight colour.
        if (hot && !active) {
          Line(c, f.HighLight, r.left + 3, r.top + 1, r.right - 3, r.top + 1);
          Line(c, f.HighLight, r.left + 1, r.top + 3, r.left + 1, r.bottom - 5);
          Line(c, f.HighLight, r.right - 2, r.top + 3, r.right - 2, r.bottom - 5);
        }
      } else {
        // Elsewhere the top highlight line is a blend of face and border, and the two sides use
        // the highlight colour.
        Line(c, BlendColor(f.Color, f.Border, 80), r.left + 3, r.top + 1, r.right - 3, r.top + 1);
        Line(c, f.HighLight, r.left + 1, r.top + 3, r.left + 1, r.bottom - 5);
        Line(c, f.HighLight, r.right - 2, r.top + 3, r.right - 2, r.bottom - 5);
      }
    }
  }

  // Image and caption.
  TRect cap(r.left + FCurrentTabLeftMargin, r.top, r.right - 2, r.bottom);
  // Grouped tabs start their caption after the group's extra margin plus the group tab left
  // margin.
  if (item) cap.left = r.left + item->TabCurrentExtraXMargin() + FCurrentGroupTabLeftMargin;
  if ((FImages || FDisabledImages) && page->ImageIndex() >= 0) {
    // The image list is chosen by the same rule as for group images, here on the tab's own enabled
    // state.
    TCustomImageList* list = page->TabEnabled() ? FImages : FDisabledImages;
    bool greyed = false;
    if (!list) {
      list = FImages;
      greyed = !page->TabEnabled();
    }
    if (list) {
      list->Draw(c, cap.left, r.top + (r.Height() - list->Height()) / 2, page->ImageIndex(), !greyed);
      // The caption starts 2 pixels after the image.
      cap.left += list->Width() + 2;
    }
  }
  TFont font;
  font.Assign(a->Font());
  ScaleFont(&font, ownFont);
  font.SetColor(f.Text);
  // On glass, text set to aaNone is still drawn with aaAntiAlias.
  TAntiAlias aa = glass && FAntiAlias == TAntiAlias::aaNone ? TAntiAlias::aaAntiAlias : FAntiAlias;
  if (glass && scenic) cap.bottom -= 4;
  // The caption glows on the active tab, and on glass on a hot tab with a
  // face. Office 2010 Black on glass glows in the face's lower colour, and
  // not at all while the ribbon is collapsed.
  bool glow = active || (glass && hot && f.Draw && f.Color != clNone);
  TColor glowColor = clNone;
  if (glass && !FItones && FToolBarStyler && FToolBarStyler->NewKelStyle() == TKelStyle::tsOffice2010Black) {
    glowColor = f.MirrorTo;
    if (!FExpanded) glow = false;
  }
  // Glowing text on glass moves one pixel right.
  if (glass && glow) cap.Offset(1, 0);
  // The text is laid out in the tab's whole measured width and cut to the
  // caption area, so that a cut tab loses the end of its caption instead of
  // wrapping it.
  int client = 0;
  // Example: a tab measured at 120 with margin 8 gives full = 112. A caption area from 100 to 160
  // then lays the text out from 100 to 212 and clips it at 160.
  int full = MeasureTabWidth(Index, client) - (item ? FCurrentGroupTabLeftMargin : FCurrentTabLeftMargin);
  TRect text(cap.left, cap.top, Max<int>(cap.right, cap.left + full), cap.bottom);
  // The clip is set between SaveDC and RestoreDC so later drawing on the canvas is not clipped.
  int saved = SaveDC(c->Handle());
  IntersectClipRect(c->Handle(), cap.left, cap.top, cap.right, cap.bottom);
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  TRect bounds;
  // The text colour already tells a disabled tab.
  DrawTextGdip(c, TAlignment::taLeftJustify, text, page->TabText(), &font, true, true, aa, glow, glowColor, glass,
               bounds);
  RestoreDC(c->Handle(), saved);

  // A tab drawn straight onto the pager is done at this point.
  if (!offscreen) return;
  // On glass only the pixels that changed are composed over the pager. Otherwise the visible slice
  // is copied as is.
  if (background)
    DrawOverGlass(Canvas(), CopyPart(offscreen.get(), s).get(), background.get(), TPoint(s.left, s.top));
  else
    BitBlt(Canvas()->Handle(), s.left, s.top, s.Width(), s.Height(), c->Handle(), s.left, s.top, SRCCOPY);
}
