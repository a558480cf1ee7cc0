// Painting of the status bar: the panels by style, their backgrounds and
// splitters, the simple panel, the size grip and the frame.
#include "base/ImgList.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"
#include "ui/controls/statusbar/AdvOfficeStatusBarPaint.h"
#include "ui/draw/HtmlRender.h"
#include "ui/draw/KelStyle.h"

using namespace OfficeStatusBar;
using PS = TAdvOfficeStatusPanelStyle;

namespace {
// Maps a panel's vertical alignment to DrawText flags; top, or any other value, gives 0, which is
// DT_TOP. DT_VCENTER and DT_BOTTOM only take effect with DT_SINGLELINE, which every caller here
// passes.
UINT VerticalFlags(TVerticalPanelAlignment V) {
  if (V == TVerticalPanelAlignment::vpaCenter) return DT_VCENTER;
  if (V == TVerticalPanelAlignment::vpaBottom) return DT_BOTTOM;
  return 0;
}
// Left justification, or any other value, gives 0, which is DT_LEFT.
UINT HorizontalFlags(TAlignment A) {
  if (A == TAlignment::taRightJustify) return DT_RIGHT;
  if (A == TAlignment::taCenter) return DT_CENTER;
  return 0;
}
}  // namespace

// psDark panels take the dark appearance and every other style takes the light one. It reads the
// current styler without a null check, so callers reach it only after making sure that styler is
// set.
TVistaBackground* TAdvOfficeStatusBar::AppearanceOf(TAdvOfficeStatusPanel* Panel) const {
  TCustomAdvOfficeStatusBarStyler* s = FCurrentOfficeStatusBarStyler;
  return Panel->AppearanceStyle() == TPanelAppearanceStyle::psDark ? s->PanelAppearanceDark()
                                                                   : s->PanelAppearanceLight();
}

// In right-to-left mode every panel is treated as right-aligned, whatever its own Alignment is.
TAlignment TAdvOfficeStatusBar::EffectiveAlignment(TAdvOfficeStatusPanel* Panel) const {
  return UseRightToLeftAlignment() ? TAlignment::taRightJustify : Panel->Alignment();
}

// The border test reads the assigned styler, not the current one, so with no styler assigned there
// is no inset. Example: Rect (10,0,60,22) with a border colour gives (10,1,60,21); in Metro it
// gives (9,0,61,22).
TRect TAdvOfficeStatusBar::PanelBackgroundRect(const TRect& Rect) const {
  TRect R = Rect;
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone && !FMetro) {
    ++R.top;
    --R.bottom;
  }
  if (FMetro) {
    --R.left;
    ++R.right;
  }
  return R;
}

// Example: background (10,1,60,21) becomes (12,1,58,21). On the last panel with the grip showing,
// right becomes 43, which keeps clear of the 15-pixel grip drawn at Width-18..Width-3.
TRect TAdvOfficeStatusBar::PanelContentRect(TAdvOfficeStatusPanel* Panel, const TRect& Rect) {
  TRect R = PanelBackgroundRect(Rect);
  R.left += 2;
  R.right -= 2;
  if (IsLastPanel(Panel) && IsSizeGripVisible()) R.right -= 15;
  return R;
}

// Renders up to twice: first at the offset rectangle to learn the width for right or centre
// alignment, then at the adjusted rectangle to learn the height. Content wider or taller than the
// box keeps its left or top edge.
TRect TAdvOfficeStatusBar::HTMLTextRect(TAdvOfficeStatusPanel* Panel, TRect R, TAlignment A) {
  TRect R2 = R;
  R2.left += Panel->HTMLOffsetX();
  THtmlRenderParams p;
  p.Canvas = Canvas();
  p.Cache = &FHtmlCache;
  p.HTML = Panel->Text();
  p.Images = FImages;
  p.CheckHeight = true;
  p.URLColor = FURLColor;
  p.PictureContainer = FContainer;
  THtmlRenderResult r;
  if (A == TAlignment::taRightJustify || A == TAlignment::taCenter) {
    p.R = R2;
    RenderHtml(p, r);
    // Example: box width 100 and XSize 40 centred gives left += 30. Right alignment puts the text
    // at right-40-HTMLOffsetX, so the offset becomes a right margin.
    if (r.XSize < R2.Width()) {
      if (A == TAlignment::taRightJustify)
        R2.left = R2.right - r.XSize - Panel->HTMLOffsetX();
      else
        R2.left += (R2.Width() - r.XSize) / 2;
    }
  }
  p.R = R2;
  RenderHtml(p, r);
  // Top alignment keeps R2.top; with height 20 and YSize 12, vpaCenter moves top down by 4.
  if (r.YSize < R2.Height()) {
    if (Panel->VAlignment() == TVerticalPanelAlignment::vpaCenter)
      R2.top += (R2.Height() - r.YSize) / 2;
    else if (Panel->VAlignment() == TVerticalPanelAlignment::vpaBottom)
      R2.top = R2.bottom - r.YSize;
  }
  return R2;
}

void TAdvOfficeStatusBar::Paint() {
  // Everything below reads the current styler, so painting stops while it is unset or while the
  // bar is being destroyed.
  if (IsDestroying() || !FCurrentOfficeStatusBarStyler) return;
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  // The panels' handlers (and a program's code at their doors) may free
  // the bar: they are drawn as its own frame.
  const bool lives = InOwnFrame(this, [this] { DrawAllPanels(); });
  // When the frame reports the bar gone, nothing below touches the canvas or any member.
  if (!lives) return;

  // On a ribbon form before Vista, the bottom corners are rounded off.
  const TStatusBarRibbonLink& link = StatusBarRibbonLink();
  // IsRibbonForm stays null until the ribbon library fills in the link, so the pointer is checked
  // before the call.
  if (link.IsRibbonForm && Parent() && link.IsRibbonForm(Parent())) {
    TColor corner = clGray;
    // Every child is offered to the pager query and the last one that answers sets the colour; a
    // border colour on the assigned styler then overrides it.
    if (link.PagerCaptionTextColor)
      for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TColor pager;
        if (link.PagerCaptionTextColor(Parent()->Controls(i), pager)) corner = pager;
      }
    if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone)
      corner = FOfficeStatusBarStyler->BorderColor();
    // The corners are only drawn before Vista.
    if (!IsVistaOrLater()) {
      // A white corner colour is drawn in black instead.
      if (ColorToRGB(corner) == clWhite) corner = clBlack;
      c->Pen()->SetColor(corner);
      c->Pen()->SetWidth(1);
      c->Pen()->SetStyle(TPenStyle::psSolid);
      auto line = [c](int x1, int y1, int x2, int y2) {
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
      };
      // Each bottom corner is a small staircase of four strokes: a 7-pixel and a 4-pixel column at
      // the side, and 7- and 4-pixel runs along the last two rows. The right side mirrors the
      // left.
      line(0, h - 7, 0, h);
      line(1, h - 4, 1, h);
      line(0, h - 1, 7, h - 1);
      line(1, h - 2, 4, h - 2);
      line(w - 1, h - 7, w - 1, h);
      line(w - 2, h - 4, w - 2, h);
      line(w - 1, h - 1, w - 8, h - 1);
      line(w - 1, h - 2, w - 5, h - 2);
    }
  }

  // This redraws the top line in the assigned styler's own border colour, over the blended line
  // DrawAllPanels drew. It also runs in Metro, where DrawAllPanels draws no frame.
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone) {
    c->Pen()->SetColor(FOfficeStatusBarStyler->BorderColor());
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(TPenStyle::psSolid);
    c->MoveTo(0, 0);
    c->LineTo(w, 0);
  }
  ProgramDoor({this});
}

void TAdvOfficeStatusBar::DrawAllPanels() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  // In simple mode only the simple text is drawn and the panels are not laid out at all.
  if (FSimplePanel) {
    DrawSimplePanel();
  } else {
    std::vector<TRect> rects;
    PaintLayout(rects);
    // Each panel is drawn in the place laid out for it. An owner-draw
    // handler (or a program's code at a panel's door) may take panels out
    // or free the bar: a panel no longer in the bar is passed over (it is
    // looked for by its address, which no other object takes while this
    // paint runs), and a freed bar ends the paint's frame.
    std::vector<TAdvOfficeStatusPanel*> panels;
    // The panels are collected before any DrawPanel runs, so the pairing of panel and rectangle is
    // fixed even if a handler later removes items.
    for (size_t i = 0; i < rects.size(); ++i) panels.push_back(FPanels->Items(static_cast<int>(i)));
    size_t i = 0;
    for (TAdvOfficeStatusPanel* panel : panels) {
      const TRect rect = rects[i++];
      if (!HoldsPanel(panel)) continue;
      DrawPanel(panel, rect);
    }
  }
  // Example: Width 300 and Height 22 give a grip box of (282,0,297,21), which is 15 wide and
  // matches the cut made in PanelContentRect.
  if (IsSizeGripVisible()) DrawSizeGrip(TRect(w - 18, 0, w - 3, h - 1));
  // Metro has no frame: the outline and the top highlight are only drawn in the other styles.
  if (FMetro) return;
  // The left, bottom and right edges use the current styler's border colour; the top line uses
  // that colour blended with white.
  TColor border = FCurrentOfficeStatusBarStyler->BorderColor();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(TPenStyle::psSolid);
  c->Pen()->SetColor(border);
  c->MoveTo(0, 0);
  c->LineTo(0, h - 1);
  c->LineTo(w - 1, h - 1);
  c->LineTo(w - 1, 0);
  c->Pen()->SetColor(BlendColor(border, clWhite, 80));
  c->MoveTo(0, 0);
  c->LineTo(w, 0);
}

TRect TAdvOfficeStatusBar::SimpleTextRect() {
  // Left-to-right text starts at (2,2) and runs to one pixel short of the right and bottom edges.
  TRect r(2, 2, Width() - 1, Height() - 1);
  // Right-to-left text is measured and then placed so it ends at Width-18 with the grip showing,
  // or Width-3 without. Example: Width 300, XSize 100 and the grip showing give left 182.
  if (BiDiMode() == TBiDiMode::bdRightToLeft) {
    THtmlRenderParams p;
    p.Canvas = Canvas();
    p.Cache = &FHtmlCache;
    p.HTML = FSimpleText;
    p.R = r;
    p.Images = FImages;
    p.CheckHeight = true;
    p.WordWrap = false;
    p.PictureContainer = FContainer;
    p.BiDiMode = BiDiMode();
    THtmlRenderResult res;
    RenderHtml(p, res);
    int right = IsSizeGripVisible() ? Width() - 18 : Width() - 3;
    r.left = right - res.XSize;
  }
  return r;
}

void TAdvOfficeStatusBar::DrawSimplePanel() {
  TCanvas* c = Canvas();
  // The simple panel always uses the light appearance and fills the whole client area.
  TVistaBackground* a = FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
  DrawVistaGradient(c, TRect(0, 0, Width(), Height()), a->Color(), a->ColorTo(), a->ColorMirror(),
                    a->ColorMirrorTo(), true, clNone, true);
  c->Font()->Assign(Font());
  c->Font()->SetColor(a->TextColor());
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  THtmlRenderParams p;
  p.Canvas = c;
  p.Cache = &FHtmlCache;
  p.HTML = FSimpleText;
  p.R = SimpleTextRect();
  p.Images = FImages;
  p.WordWrap = false;
  // Blinking text is shown while TimerCount is above 5; panels in psHTML use the same test.
  p.Blink = FTimerCount > 5;
  p.Hover = FURLStyle == TURLStyle::usNone;
  p.URLColor = FURLColor;
  p.HoverColor = clNone;
  p.HoverFontColor = clNone;
  p.PictureContainer = FContainer;
  p.BiDiMode = BiDiMode();
  THtmlRenderResult r;
  RenderHtml(p, r);
}

void TAdvOfficeStatusBar::DrawPanelBackground(TAdvOfficeStatusPanel* Panel, const TRect& R) {
  TCanvas* c = Canvas();
  TVistaBackground* a = AppearanceOf(Panel);
  const int index = IndexOfPanel(Panel);
  const bool first = index == 0;
  TColor border, color, colorTo, mirror, mirrorTo;
  // Only button panels change look: the down state wins over the hot state, and every other panel
  // takes the normal colours.
  if (Panel->Button() && FDownPanel.Is(Panel)) {
    border = a->BorderColorDown(), color = a->ColorDown(), colorTo = a->ColorDownTo();
    mirror = a->ColorMirrorDown(), mirrorTo = a->ColorMirrorDownTo();
  } else if (Panel->Button() && FHotPanel.Is(Panel)) {
    border = a->BorderColorHot(), color = a->ColorHot(), colorTo = a->ColorHotTo();
    mirror = a->ColorMirrorHot(), mirrorTo = a->ColorMirrorHotTo();
  } else {
    border = a->BorderColor(), color = a->Color(), colorTo = a->ColorTo();
    mirror = a->ColorMirror(), mirrorTo = a->ColorMirrorTo();
  }
  TRect g = R;
  // When a splitter is shown, the gradient starts 2 pixels in, leaving the two columns the
  // splitter uses.
  if (!first && FShowSplitter) g.left += 2;
  DrawVistaGradient(c, g, color, colorTo, mirror, mirrorTo, true, border, true);

  // Example: T=1 and B=21 give M=11, so each splitter column is drawn as rows 1..12 and rows
  // 11..21, which meet at the middle.
  const int L = R.left, T = R.top, B = R.bottom, M = T + (B - T) / 2;
  // The outer column fades from a light blend into ColorTo at the middle and back out; the inner
  // column does the same between two other blends.
  if (!first && FShowSplitter && !FMetro) {
    TColor C = a->ColorTo();
    TColor outer = BlendColor(C, clWhite, 70);
    DrawGradient(c, outer, C, false, TRect(L, T, L + 1, M + 1), 40);
    DrawGradient(c, C, outer, false, TRect(L, M, L + 1, B), 40);
    TColor innerEnd = BlendColor(C, clWhite, 50), innerMid = BlendColor(C, clWhite, 10);
    DrawGradient(c, innerEnd, innerMid, false, TRect(L + 1, T, L + 2, M + 1), 40);
    DrawGradient(c, innerMid, innerEnd, false, TRect(L + 1, M, L + 2, B), 40);
  }
  // Metro replaces the gradient splitter with a single border-coloured line at each non-first
  // panel's left edge, whether or not ShowSplitter is set.
  if (FMetro && !first) {
    c->Pen()->SetColor(FCurrentOfficeStatusBarStyler->BorderColor());
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(TPenStyle::psSolid);
    c->MoveTo(L, T);
    c->LineTo(L, B + 1);
  }
}

void TAdvOfficeStatusBar::DrawSizeGrip(const TRect& R) {
  TCanvas* c = Canvas();
  const int L = R.left, B = R.bottom;
  // The six dots form a triangle: three on the bottom row, two in the middle and one on top,
  // spaced 4 pixels apart.
  const TPoint dots[6] = {{L + 4, B - 5}, {L + 8, B - 5}, {L + 12, B - 5},
                          {L + 12, B - 9}, {L + 12, B - 13}, {L + 8, B - 9}};
  // Outside Metro, each dot gets a shadow one pixel right and down, drawn first so the dot sits on
  // top of it.
  if (!FMetro) {
    TColor shadow = BlendColor(FCurrentOfficeStatusBarStyler->PanelAppearanceDark()->Color(), clWhite, 50);
    for (const TPoint& d : dots) FillColorRect(c, TRect(d.x + 1, d.y + 1, d.x + 3, d.y + 3), shadow);
  }
  for (const TPoint& d : dots)
    FillColorRect(c, TRect(d.x, d.y, d.x + 2, d.y + 2), FCurrentOfficeStatusBarStyler->BorderColor());
}

void TAdvOfficeStatusBar::DrawPanel(TAdvOfficeStatusPanel* Panel, const TRect& Rect) {
  // Empty rectangles, a missing styler and a bar being destroyed all paint nothing.
  if (Rect.left >= Rect.right || Rect.top >= Rect.bottom || !FCurrentOfficeStatusBarStyler || IsDestroying()) return;
  TCanvas* c = Canvas();
  const TAlignment A = EffectiveAlignment(Panel);
  DrawPanelBackground(Panel, PanelBackgroundRect(Rect));
  TRect R = PanelContentRect(Panel, Rect);
  // When the insets and the grip leave no room, the panel shows only its background.
  if (R.IsEmpty()) return;

  TVistaBackground* a = AppearanceOf(Panel);
  c->Font()->Assign(Font());
  c->Font()->SetStyle(a->TextStyle());
  TColor text = a->TextColor();
  if (Panel->Button() && FDownPanel.Is(Panel))
    text = a->TextColorDown();
  else if (Panel->Button() && FHotPanel.Is(Panel))
    text = a->TextColorHot();
  // A disabled panel is drawn in grey, overriding the hot and down colours.
  if (!Panel->Enabled()) text = clGray;
  c->Font()->SetColor(text);
  c->Brush()->SetStyle(TBrushStyle::bsClear);

  TRect tr;
  auto drawText = [&](const TRect& Box, UINT Flags, TAlignment Align, bool Dots) {
    DrawGDIPText(c, Align, Flags, Box, Panel->Text(), c->Font(), Enabled(), true, FAntiAlias, Dots, tr);
  };
  // Draws one image of a list, vertically centred at X; a disabled panel
  // takes DisabledImages or the greyed look.
  auto drawImage = [&](int X, int Index, bool AlwaysEnabled) {
    // Example: content height 20 and image height 16 give y = top+2.
    int y = R.top + (R.Height() - FImages->Height()) / 2;
    if (Panel->Enabled() || AlwaysEnabled)
      FImages->Draw(c, X, y, Index, true);
    else if (FDisabledImages)
      FDisabledImages->Draw(c, X, y, Index, true);
    else
      FImages->Draw(c, X, y, Index, false);
  };
  const UINT line = DT_SINGLELINE | DT_NOPREFIX;

  switch (Panel->Style()) {
    case PS::psHTML: {
      // The HTML box is aligned with the effective alignment, so it lies right-aligned in
      // right-to-left mode.
      TRect R2 = HTMLTextRect(Panel, R, A);
      THtmlRenderParams p;
      p.Canvas = c;
      p.Cache = &FHtmlCache;
      p.HTML = Panel->Text();
      p.R = R2;
      p.Images = FImages;
      p.Blink = FTimerCount > 5;
      p.Hover = FURLStyle == TURLStyle::usNone;
      p.URLColor = FURLColor;
      p.HoverColor = clNone;
      p.HoverFontColor = clNone;
      p.PictureContainer = FContainer;
      THtmlRenderResult r;
      RenderHtml(p, r);
      break;
    }
    case PS::psProgress: {
      TProgressStyle* ps = Panel->Progress();
      TGaugeSettings g{};
      g.Level0Color = ps->Level0Color();
      g.Level0ColorTo = ps->Level0ColorTo();
      g.Level1Color = ps->Level1Color();
      g.Level1ColorTo = ps->Level1ColorTo();
      g.Level2Color = ps->Level2Color();
      g.Level2ColorTo = ps->Level2ColorTo();
      g.Level3Color = ps->Level3Color();
      g.Level3ColorTo = ps->Level3ColorTo();
      g.Level1Perc = ps->Level1Perc();
      g.Level2Perc = ps->Level2Perc();
      g.BorderColor = ps->BorderColor();
      g.ShowBorder = ps->ShowBorder();
      g.Stacked = ps->Stacked();
      g.ShowPercentage = ps->ShowPercentage();
      g.Font = c->Font();
      g.CompletionSmooth = ps->CompletionSmooth();
      g.ShowGradient = ps->ShowGradient();
      g.Steps = 11;
      g.Position = ps->Position();
      g.BackgroundColor = ps->BackGround();
      g.Orientation = TGaugeOrientation::goHorizontal;
      g.IsPercent = ps->Indication() == TProgressIndication::piPercentage;
      g.Suffix = ps->Suffix();
      g.Prefix = ps->Prefix();
      g.Text = Panel->Text();
      // The gauge fills the whole content rectangle horizontally, with the panel text passed
      // along.
      DrawGauge(c, R, ps->Percent(), g);
      break;
    }
    case PS::psImage: {
      if (FImages) {
        // w reserves the text width plus a 4-pixel gap, or 0 for empty text, so the image and the
        // text are aligned as one block.
        int w = Panel->Text().empty() ? 0 : c->TextWidth(Panel->Text()) + 4;
        int iw = FImages->Width();
        int x = R.left + 2;
        // Example: R.right 200, image width 16 and w 50 with right alignment give x=132; the text
        // then starts at 148.
        if (A == TAlignment::taRightJustify)
          x = R.right - iw - w - 2;
        else if (A == TAlignment::taCenter)
          x = R.left + (R.Width() - iw - w) / 2;
        drawImage(x, Panel->ImageIndex(), false);
        R.left = x + iw;
      }
      // The text follows the panel's own Alignment flags, while the image was placed with the
      // effective alignment. Without an image list the text takes the whole content rectangle.
      drawText(R, line | DT_END_ELLIPSIS | VerticalFlags(Panel->VAlignment()) | HorizontalFlags(Panel->Alignment()), A,
               true);
      break;
    }
    case PS::psImageList:
      if (FImages && Panel->ImageCount() > 0) {
        // Each image is preceded by a 2-pixel gap: with three 16-pixel images they start at
        // left+2, +20 and +38. No text is drawn and nothing stops at R.right.
        for (int i = 0; i < Panel->ImageCount(); ++i) {
          R.left += 2;
          drawImage(R.left, Panel->ImageIndexes(i), false);
          R.left += FImages->Width();
        }
      }
      break;
    case PS::psAnimation: {
      if (TCustomImageList* il = Panel->AnimationImages()) {
        R.left += 2;
        // A panel that is not animated always shows frame 0.
        int frame = Panel->Animated() ? Panel->AnimIndex() : 0;
        il->Draw(c, R.left, R.top + (R.Height() - il->Height()) / 2, frame, true);
        R.left += il->Width();
      }
      R.left += 2;
      drawText(R, line | DT_END_ELLIPSIS | DT_VCENTER | HorizontalFlags(Panel->Alignment()), Panel->Alignment(), true);
      break;
    }
    case PS::psEllipsText:
    case PS::psFileEllipsText: {
      UINT flags = line | VerticalFlags(Panel->VAlignment());
      flags |= Panel->Style() == PS::psEllipsText ? DT_END_ELLIPSIS : DT_PATH_ELLIPSIS;
      // Left alignment is an indent of 2 pixels rather than a flag, because DT_LEFT is 0.
      if (A == TAlignment::taLeftJustify)
        R.left += 2;
      else
        flags |= HorizontalFlags(A);
      // A path that still does not fit once shortened ends in "..." too.
      drawText(R, flags, Panel->Alignment(), true);
      break;
    }
    case PS::psOwnerDraw:
      // The handler receives the full panel rectangle, not the content rectangle, and the
      // background is already painted. With no handler, the panel falls through to plain text.
      if (OnDrawPanel) {
        OnDrawPanel(this, Panel, Rect);
        break;
      }
      [[fallthrough]];
    default:
      // Plain text is inset another 2 pixels on each side, so it sits 4 pixels inside the
      // background.
      R.left += 2;
      R.right -= 2;
      drawText(R, line | DT_END_ELLIPSIS | HorizontalFlags(A) | VerticalFlags(Panel->VAlignment()), Panel->Alignment(),
               true);
      break;
  }
  // OnDrawPanel may have taken the panel out: the door is handed panels of
  // the bar only.
  if (!HoldsPanel(Panel)) return;
  ProgramDoor({this, Panel});
}
