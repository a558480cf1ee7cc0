/*
 * Paints one glow button face onto a canvas from a TGlowFaceParams and reports the content size,
 * glyph size and glyph position in a TGlowFaceResult. Steps run in a fixed order: the split
 * between the main and drop-down parts, a two-half gradient background, a border chosen by button
 * position, a focus outline, then caption and notes measured and placed around the glyph, the
 * glyph itself, and last the split line and arrow. Captions go through GDI+ when anti-aliasing is
 * asked for and the font is TrueType, otherwise through GDI text calls. With Measuring set, the
 * background and border are still painted but the caption is only measured, and the function
 * returns before the glyph and arrow.
 */
#include "ui/controls/buttons/GlowFace.h"

#include <memory>

#include "base/Forms.h"
#include "base/ImgList.h"
#include "base/Lists.h"
#include "ui/draw/GdipPicture.h"
#include "ui/draw/KelStyle.h"
#include "ui/runtime/ToolBarRuntime.h"

using namespace GlowButton;

namespace {

// The library-wide switch that greys image-list glyphs by saturation; on,
// and nothing changes it.
constexpr bool kImageListSaturation = true;

// The four layouts that put the glyph beside the caption; for these, Spacing adds to widths rather
// than heights.
bool IsSideLayout(TButtonLayout L) {
  return L == TButtonLayout::blGlyphLeft || L == TButtonLayout::blGlyphRight ||
         L == TButtonLayout::blGlyphLeftAdjusted || L == TButtonLayout::blGlyphRightAdjusted;
}

int RoundI(long double v) { return static_cast<int>(Round(v)); }

// One half of the face: a solid fill, then a linear gradient or a radial
// glow from the middle of the outer edge.
void FillFaceHalf(TGPGraphics* g, const TRect& Q, TColor First, TColor Second, TGDIPGradient Gradient, bool Upper) {
  // Either colour being clNone makes the half use the other one, e.g. a Flat pair (c, clNone)
  // becomes (c, c) and the half is solid; when both are clNone they stay so.
  if (Second == clNone)
    Second = First;
  else if (First == clNone)
    First = Second;
  int QL = Q.left, QT = Q.top, QW = Q.Width(), QH = Q.Height();
  {
    // This solid base shows wherever the gradient brush leaves gaps, such as outside the radial
    // ellipse.
    TGPSolidBrush solid(ColorToARGB(Upper ? First : Second));
    g->FillRectangle(&solid, float(QL), float(QT), float(QW), float(QH));
  }
  TGPGraphicsPath ellipse;
  // For the upper half the ellipse is lifted so its centre sits 2 px below the top edge; e.g. QT 0
  // and QH 20 give an ellipse from y -8 to 12. The lower half's ellipse fills its rectangle
  // exactly.
  ellipse.AddEllipse(float(QL), float(Upper ? QT - QH / 2 + 2 : QT), float(QW), float(QH));
  if (Gradient == TGDIPGradient::ggRadial) {
    TGPPathGradientBrush brush(&ellipse);
    if (Upper) {
      // Upper glow: Second at the middle of the top edge, fading to First at the ellipse's
      // outline; the lower half mirrors this from the bottom edge.
      brush.SetCenterPoint(TGPPointF{float(QL + QW / 2), float(QT)});
      brush.SetCenterColor(ColorToARGB(Second));
      ARGB surround = ColorToARGB(First);
      int n = 1;
      // One surround colour serves the whole outline.
      brush.SetSurroundColors(&surround, n);
    } else {
      brush.SetCenterPoint(TGPPointF{float(QL + QW / 2), float(Q.bottom)});
      brush.SetCenterColor(ColorToARGB(First));
      ARGB surround = ColorToARGB(Second);
      int n = 1;
      brush.SetSurroundColors(&surround, n);
    }
    g->FillRectangle(&brush, float(QL), float(QT), float(QW), float(QH));
  } else {
    // ggVertical and ggDiagonalForward map directly; every other non-radial kind falls to the
    // backward diagonal.
    LinearGradientMode mode = Gradient == TGDIPGradient::ggVertical          ? LinearGradientModeVertical
                              : Gradient == TGDIPGradient::ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                             : LinearGradientModeBackwardDiagonal;
    TGPLinearGradientBrush brush(TGPRectF{float(QL), float(QT), float(QW), float(QH)}, ColorToARGB(First),
                                 ColorToARGB(Second), mode);
    g->FillRectangle(&brush, float(QL), float(QT), float(QW), float(QH));
  }
}

// A GDI+ font family for a name, "Arial" when GDI+ does not know it.
std::unique_ptr<TGPFontFamily> MakeFamily(const String& Name) {
  // Only FontFamilyNotFound and FontStyleNotFound trigger the fallback; any other failing status
  // keeps the family as made.
  std::unique_ptr<TGPFontFamily> f(new TGPFontFamily(Name));
  Status s = f->GetLastStatus();
  if (s == FontFamilyNotFound || s == FontStyleNotFound) f.reset(new TGPFontFamily(L"Arial"));
  return f;
}

// Bits 1, 2 and 4 match GDI+'s FontStyleBold, FontStyleItalic and FontStyleUnderline; strikeout is
// not mapped.
int GdipStyle(TFont* Font) {
  TFontStyles st = Font->Style();
  return (st.Contains(TFontStyle::fsBold) ? 1 : 0) | (st.Contains(TFontStyle::fsItalic) ? 2 : 0) |
         (st.Contains(TFontStyle::fsUnderline) ? 4 : 0);
}

// Replaces every backslash-n (either case) by Replacement.
String ReplaceLineBreakMarks(const String& S, const String& Replacement) {
  // A backslash followed by n or N becomes Replacement and both characters are consumed; e.g. a\nb
  // gives a, Replacement, b. A backslash at the very end is copied as is.
  String out;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == L'\\' && i + 1 < S.size() && (S[i + 1] == L'n' || S[i + 1] == L'N')) {
      out += Replacement;
      ++i;
    } else {
      out += S[i];
    }
  }
  return out;
}

// The loop stops one character early, so a trailing lone backslash is not a mark.
bool HasLineBreakMark(const String& S) {
  for (size_t i = 0; i + 1 < S.size(); ++i)
    if (S[i] == L'\\' && (S[i + 1] == L'n' || S[i + 1] == L'N')) return true;
  return false;
}

// A null list gives an empty string. With lines a and b, TrailingBreak true gives a\r\nb\r\n and
// false gives a\r\nb.
String JoinLines(TStrings* Lines, bool TrailingBreak) {
  String s;
  if (!Lines) return s;
  for (int i = 0; i < Lines->Count(); ++i) {
    s += Lines->Strings(i);
    if (TrailingBreak || i + 1 < Lines->Count()) s += L"\r\n";
  }
  return s;
}

// This changes the canvas font's name as a side effect. The font must report TMPF_TRUETYPE and
// also be listed in Screen's fonts; with no Screen it counts as not TrueType.
bool IsTrueTypeFont(TCanvas* Canvas, TFont* Font) {
  Canvas->Font()->SetName(Font->Name());
  Canvas->TextHeight(L"0");  // selects the font
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(Canvas->Handle(), &tm)) return false;
  if (!(tm.tmPitchAndFamily & TMPF_TRUETYPE)) return false;
  return Screen && Screen->Fonts()->IndexOf(Font->Name()) >= 0;
}

// Matched by the parent's class name string, not by type.
bool OnGlassQuickAccessToolBar(TControl* Control) {
  return Control && Control->Parent() && Control->Parent()->ClassName() == L"TAdvQuickAccessToolBar";
}

}  // namespace

void PaintGlowFace(const TGlowFaceParams& P, TGlowFaceResult& Result) {
  // Cleared first, so any early return leaves a zero size and position.
  Result = TGlowFaceResult{};
  // The accelerators' look, asked once of the control's form: its window
  // procedure answers, and a handler there may free the control (with the
  // form), which ends the drawing.
  UINT hidePrefix = 0;
  if (P.Control) {
    TFreeWatch control(P.Control);
    hidePrefix = GetHidePrefixFlag(P.Control);
    if (control.Freed()) return;
  }
  TCanvas* canvas = P.Canvas;
  // L and T move by the adjusted-layout margins in step 8; Rt and B never move.
  int L = P.R.left, T = P.R.top, Rt = P.R.right, B = P.R.bottom;
  int H = B - T;
  // Width of the drop-down strip: 14 scaled by the DPI factor, e.g. a factor of 1.5 gives 21.
  int AW = RoundI(static_cast<long double>(GetDPIFactor()) * 14.0L);
  int r = P.Rounded ? 3 : 0;
  using BL = TButtonLayout;

  // 1. The drop-down part and the main part.
  TRect DR, M(L, T, Rt, B);
  // dpRight: DR is a full-height strip at the right, and the main part shrinks only with a
  // drop-down button. Otherwise DR is a bottom strip AW tall, and the main part shrinks only when
  // the drop-down is also split.
  if (P.DropDownPosition == TDropDownPosition::dpRight) {
    DR = TRect(Rt - AW, T, Rt, B);
    if (P.DropDownButton) M.right = Rt - AW;
  } else {
    DR = TRect(L, B - AW, Rt, B);
    if (P.DropDownButton && P.DropDownSplit) M.bottom = B - AW;
  }

  // 2. Mirror colours.
  TColor color = P.Color, colorTo = P.ColorTo, mirror = P.ColorMirror, mirrorTo = P.ColorMirrorTo;
  // Both clNone: mirror and mirrorTo both become color. Only mirror clNone: it becomes color and
  // mirrorTo stays. Only mirrorTo clNone: it stays, and FillFaceHalf then uses mirror for it.
  if (mirror == clNone && mirrorTo == clNone) mirrorTo = color;
  if (mirror == clNone) mirror = color;

  // 3.
  TGPGraphics g(canvas->Handle());

  // 4. Background.
  bool face = !P.NoFace || P.DroppedDown || P.DownChecked;
  // NoFace hides the background and border unless the button is dropped down or down/checked.
  if (face) {
    // The halves overlap, and the upper one is drawn last and wins the overlap; e.g. H 20 gives a
    // lower half from T+9 and an upper half ending at T+10, so row T+9 gets the upper colours.
    int HalfH = H / 2;
    // A split button that is hot or down paints the main and drop-down parts apart. With HotPart 2
    // the main part keeps its colours and the drop-down part is darkened by 10; otherwise the main
    // part is darkened and the drop-down part gets a radial glow. TransparentHover skips the
    // darkened part.
    if (P.DropDownButton && P.HotOrDown && P.DropDownSplit) {
      TRect U1, U2, A1, A2;
      bool right = P.DropDownPosition == TDropDownPosition::dpRight;
      if (right) {
        U1 = TRect(L, T + HalfH - 1, Rt - AW, B);
        U2 = TRect(L, T, Rt - AW, B - HalfH);
        A1 = TRect(Rt - AW, T, Rt, B - HalfH);
        A2 = TRect(Rt - AW, T + HalfH - 1, Rt, B);
      } else {
        // Bottom drop-down: the main part above the strip is halved; e.g. H 40 and AW 14 give HM
        // 13. A1 is the whole strip and A2 is not drawn.
        int HM = (H - AW) / 2;
        U1 = TRect(L, T + HM - 1, Rt, B - AW);
        U2 = TRect(L, T, Rt, B - AW - HM);
        A1 = TRect(L, B - AW, Rt, B);
      }
      auto dark = [](TColor c) { return AdjustColor(c, -10); };
      if (P.HotPart == 2) {
        FillFaceHalf(&g, U1, mirrorTo, mirror, P.GradientMirror, false);
        FillFaceHalf(&g, U2, color, colorTo, P.Gradient, true);
        if (!P.TransparentHover) {
          FillFaceHalf(&g, A1, dark(color), dark(colorTo), P.Gradient, true);
          if (right) FillFaceHalf(&g, A2, dark(mirrorTo), dark(mirror), P.GradientMirror, false);
        }
      } else {
        if (!P.TransparentHover) {
          FillFaceHalf(&g, U1, dark(mirrorTo), dark(mirror), P.GradientMirror, false);
          FillFaceHalf(&g, U2, dark(color), dark(colorTo), P.Gradient, true);
        }
        // The drop-down part always uses ggRadial here, whatever P.Gradient is.
        FillFaceHalf(&g, A1, color, colorTo, TGDIPGradient::ggRadial, true);
        if (right) FillFaceHalf(&g, A2, mirrorTo, mirror, P.GradientMirror, false);
      }
    } else {
      FillFaceHalf(&g, TRect(L, T + HalfH - 1, Rt, B), mirrorTo, mirror, P.GradientMirror, false);
      FillFaceHalf(&g, TRect(L, T, Rt, B - HalfH), color, colorTo, P.Gradient, true);
    }
  }

  // 5.
  g.SetSmoothingMode(SmoothingModeAntiAlias);

  // 6. Border.
  if (face && P.Bordered && (!P.NoBorderDefault || P.MouseEnter || P.DroppedDown)) {
    bool hotOrChecked = P.MouseEnter || P.DownChecked;
    switch (P.Position) {
      case TButtonPosition::bpStandalone: DrawRoundedOutline(&g, P.BorderColor, L, T, Rt - 1, B - 1, r); break;
      case TButtonPosition::bpLeft: DrawLeftButtonBorder(&g, P.BorderColor, L, T, Rt - 1, B - 1, r); break;
      case TButtonPosition::bpMiddle:
        // Only middle and right pieces take hotOrChecked.
        DrawMiddleButtonBorder(&g, P.BorderColor, L, T, Rt - 1, B - 1, r, hotOrChecked);
        break;
      case TButtonPosition::bpRight:
        DrawRightButtonBorder(&g, P.BorderColor, L, T, Rt - 1, B - 1, r, hotOrChecked);
        break;
    }
  }

  // 7. Focus.
  if (P.FocusBorder) {
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // The focus outline is inset by 1 px and the dots by 2 px inside the border.
    DrawRoundedOutline(&g, P.BorderColorFocused, L + 1, T + 1, Rt - 3, B - 3, r);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    DrawFocusDots(&g, 0x808080, L + 2, T + 2, Rt - 5, B - 5, r);
  }

  // 8. Margins of the adjusted layouts, in the drawing pass.
  if (!P.Measuring) {
    if (P.Layout == BL::blGlyphLeftAdjusted) L += P.MarginHorz;
    if (P.Layout == BL::blGlyphTopAdjusted) T += P.MarginVert;
  }

  // 9. Glyph size, caption and notes.
  bool forced = P.ForcedGlyphSize.cx > 0 && P.ForcedGlyphSize.cy > 0;
  int GW = 0, GH = 0;
  TBitmap* gb = P.GlyphBitmap;
  // A bitmap smaller than 2x2 does not count and falls to the picture or the image list.
  bool glyphBitmap = gb && !gb->Empty() && gb->Width() >= 2 && gb->Height() >= 2;
  bool picture = P.Picture && !P.Picture->Empty();
  // A picture reporting zero width loads its sizes before being read.
  if (picture && P.Picture->Width() == 0) P.Picture->GetImageSizes();
  if (glyphBitmap) {
    GW = gb->Width();
    GH = gb->Height();
    if (forced) GW = P.ForcedGlyphSize.cx, GH = P.ForcedGlyphSize.cy;
  } else if (picture) {
    GW = P.Picture->Width();
    GH = P.Picture->Height();
    if (forced) GW = P.ForcedGlyphSize.cx, GH = P.ForcedGlyphSize.cy;
  } else if (P.ImageIndex >= 0 && P.Images) {
    GW = P.Images->Width();
    GH = P.Images->Height();
  }
  bool hasCaption = !P.Caption.empty() || !P.WideCaption.empty();
  if (P.DefaultCaptionDrawing && hasCaption) {
    // Spacing joins the glyph only when there is a caption drawn by default; e.g. GW 16, Spacing 4
    // and blGlyphLeft give GW 20.
    if (GW > 0 && IsSideLayout(P.Layout)) GW += P.Spacing;
    if (GH > 0 && (P.Layout == BL::blGlyphTop || P.Layout == BL::blGlyphTopAdjusted)) GH += P.Spacing;
  }
  // With no caption and no measuring, this glyph size is the final Size.
  Result.Size = TSize(GW, GH);

  int FW = Rt - L, FH = B - T;
  int GX = 0, GY = 0;
  // When measuring, an empty caption is measured as "!", so the size still gets one line of the
  // font.
  if (hasCaption || P.Measuring) {
    // 1. The text.
    String caption = P.Caption;
    // Line break marks become a space when a forced glyph size is set, else a line break;
    // WideCaption is used only when Caption is empty.
    if (HasLineBreakMark(caption)) caption = ReplaceLineBreakMarks(caption, forced ? L" " : L"\n\r");
    String text = caption.empty() ? P.WideCaption : caption;
    if (P.Measuring && text.empty()) text = L"!";
    // 2. The text path.
    bool trueType = IsTrueTypeFont(canvas, P.Font);
    // 3.
    std::unique_ptr<TGPFontFamily> family = MakeFamily(P.Font->Name());
    // Without a NotesFont the notes family is made from the main font's name.
    std::unique_ptr<TGPFontFamily> notesFamily = MakeFamily(P.NotesFont ? P.NotesFont->Name() : P.Font->Name());
    TGPFont font(family.get(), float(P.Font->Size()), GdipStyle(P.Font), UnitPoint);
    // 4.
    FW = M.right - L;
    FH = M.bottom - T;
    TGPRectF LR{float(L), float(T), float(FW), float(FH)};
    if (P.Measuring) {
      TSizeConstraints* c = P.Control ? P.Control->Constraints() : nullptr;
      // A MaxWidth or MaxHeight of 0 counts as no limit and gives 4096.
      LR.Width = float(c && c->MaxWidth() ? c->MaxWidth() : 4096);
      LR.Height = float(c && c->MaxHeight() ? c->MaxHeight() : 4096);
    }
    // 5. String format and brush.
    TGPStringFormat format(P.WordWrap ? 0 : StringFormatFlagsNoWrap, 0);
    format.SetAlignment(P.Layout == BL::blGlyphLeftAdjusted    ? StringAlignmentNear
                        : P.Layout == BL::blGlyphRightAdjusted ? StringAlignmentFar
                                                               : StringAlignmentCenter);
    format.SetLineAlignment(P.Layout == BL::blGlyphTopAdjusted      ? StringAlignmentNear
                            : P.Layout == BL::blGlyphBottomAdjusted ? StringAlignmentFar
                                                                    : StringAlignmentCenter);
    // The accelerator is shown when the form does not ask to hide prefixes or when AlwaysShowAccel
    // is set.
    format.SetHotkeyPrefix(hidePrefix == 0 || P.AlwaysShowAccel ? HotkeyPrefixShow
                                                                                  : HotkeyPrefixHide);
    format.SetTrimming(P.Trimming);
    TGPSolidBrush textBrush(ColorToARGB(P.Enabled ? P.Font->Color() : 0x808080));
    if (P.AntiAlias == TAntiAlias::aaClearType)
      g.SetTextRenderingHint(P.IsOnGlassQAT ? TextRenderingHintAntiAlias : TextRenderingHintClearTypeGridFit);
    else if (P.AntiAlias == TAntiAlias::aaAntiAlias)
      g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    // 6.
    bool gdip = P.AntiAlias != TAntiAlias::aaNone && trueType;
    String notes = JoinLines(P.Notes, true);
    TGPRectF TB{0, 0, 0, 0}, NB{0, 0, 0, 0};
    TRect TR;
    std::unique_ptr<TGPFont> notesFont;
    if (P.NotesFont) notesFont.reset(new TGPFont(notesFamily.get(), float(P.NotesFont->Size()),
                                                 GdipStyle(P.NotesFont), UnitPoint));
    if (gdip) {
      // 7.
      TGPRectF LR2 = LR;
      // For side layouts the caption is measured Spacing narrower; LR is then narrowed by the
      // glyph for the notes.
      if (IsSideLayout(P.Layout)) LR2.Width -= P.Spacing;
      g.MeasureString(text, -1, &font, LR2, &format, TB);
      if (GW > 0) LR.Width -= GW + P.Spacing;
      if (!notes.empty() && notesFont) g.MeasureString(notes, -1, notesFont.get(), LR, &format, NB);
      // Non-side example: text 50x15, GW 16, GH 20 (spacing included) and Spacing 4 give 54x35.
      // Side example: text 50x15, no notes, GW 20 (spacing included), GH 16 and Spacing 4 give
      // 74x20.
      if (!IsSideLayout(P.Layout))
        Result.Size = TSize(Max(RoundI(TB.Width) + P.Spacing, GW + P.Spacing), RoundI(TB.Height) + GH);
      else
        Result.Size = TSize(Max(RoundI(TB.Width), RoundI(NB.Width)) + GW + P.Spacing,
                            Max(RoundI(TB.Height) + P.Spacing + RoundI(NB.Height), GH + P.Spacing));
    } else {
      // 8.
      canvas->Font()->Assign(P.Font);
      // The 2 px wide, zero-height box lets DT_CALCRECT grow it. The width comes from the computed
      // box and the height from TextRect's return value less the top.
      TR = TRect(RoundI(LR.X), RoundI(LR.Y), RoundI(LR.X) + 2, 0);
      UINT flags = DT_CALCRECT | (P.AlwaysShowAccel ? 0 : hidePrefix);
      // With word wrap the box's right side sets the wrap width; otherwise single-line measuring
      // widens the box to fit.
      if (P.WordWrap) {
        TR.right = TR.left + RoundI(LR.Width);
        flags |= DT_WORDBREAK;
      } else {
        flags |= DT_SINGLELINE;
      }
      int TH = canvas->TextRect(TR, text, flags);
      TB.Width = float(TR.right - TR.left);
      TB.Height = float(TH - TR.top);
      if (!notes.empty() && P.NotesFont) {
        canvas->Font()->Assign(P.NotesFont);
        String joined = JoinLines(P.Notes, false);
        // The notes box is GW plus MarginHorz narrower than the caption box, and its height of
        // 65535 leaves the notes room to wrap.
        TRect NR(RoundI(LR.X), RoundI(LR.Y), RoundI(LR.X) + RoundI(LR.Width) - GW - P.MarginHorz, 65535);
        int nh = canvas->TextRect(NR, joined, DT_CALCRECT | (P.WordWrap ? DT_WORDBREAK : 0));
        NB.Height = float(nh);
        NB.Width = float(NR.right - NR.left);
      }
      TB.X = float(TR.left);
      int tw = RoundI(TB.Width), th = RoundI(TB.Height), nw = RoundI(NB.Width), nh = RoundI(NB.Height);
      // blGlyphRight example: tw 50, th 15, GW 20 (spacing included), GH 16 and Spacing 4 give
      // (74, max(19, 20)) = (74, 20).
      switch (P.Layout) {
        case BL::blGlyphLeft:
          Result.Size = TSize(tw + GW + P.Spacing, Max(th + P.Spacing + nh, GH + P.Spacing));
          break;
        case BL::blGlyphTop: case BL::blGlyphBottom: case BL::blGlyphTopAdjusted: case BL::blGlyphBottomAdjusted:
          Result.Size = TSize(Max(tw + P.Spacing, GW + P.Spacing), th + GH + P.Spacing);
          break;
        case BL::blGlyphRight: case BL::blGlyphRightAdjusted:
          Result.Size = TSize(tw + GW + P.Spacing, Max(th + P.Spacing, GH + P.Spacing));
          break;
        case BL::blGlyphLeftAdjusted:
          Result.Size = TSize(Max(tw, nw) + GW + P.Spacing, Max(th + P.Spacing + nh, GH + P.Spacing));
          break;
      }
    }

    // Placement and drawing happen only in the drawing pass, so in measuring GX and GY stay 0.
    if (!P.Measuring) {
      // 9. Placement.
      int lx = L, ly = T, lw = FW, lh = FH;
      // Centring offsets clamp at 0 when the glyph is larger than the part.
      int centredX = L + Max(0, (FW - GW) / 2), middleY = T + Max(0, (FH - GH) / 2);
      switch (P.Layout) {
        case BL::blGlyphLeft:
          lx = L + GW + 2;
          lw = FW - GW - 2;
          if (gdip)
            GX = RoundI(TB.X - GW / 2);
          else
            GX = (P.DropDownButton ? (Rt - 10 - TR.right - GW) / 2 : (Rt - TR.right - GW) / 2) - 2;
          GX = Max(GX, 2);
          GY = middleY;
          break;
        case BL::blGlyphTop:
          ly = T + GH;
          lh = FH - 2 - GH;
          GX = centredX;
          // A quarter of the leftover height; e.g. lh 30 and text 14 give T+4, which the GDI
          // branch lowers by 4 before the clamp to 2.
          GY = T + Max(0, (RoundI(lh - TB.Height) / 2) / 2);
          if (!gdip) GY -= 4;
          GY = Max(GY, 2);
          break;
        case BL::blGlyphRight: case BL::blGlyphRightAdjusted:
          lx = 2;
          lw = FW - 4 - GW;
          if (P.Layout == BL::blGlyphRightAdjusted) {
            GX = FW - GW - 2;
          } else {
            // The glyph is placed after the centred text plus 4 px and pulled back to FW-GW-2 if
            // it would overflow; Spacing is added after that cap.
            GX = Max(0, RoundI(lw - TB.Width) / 2) + RoundI(TB.Width) + 4;
            if (GX > FW - GW) GX = FW - GW - 2;
          }
          GX += P.Spacing;
          GY = middleY;
          break;
        case BL::blGlyphBottom:
          ly = 2;
          lh = FH - 2 - GH;
          GX = centredX;
          // The glyph goes below the centred text, 2 px apart with GDI+ and 5 px with GDI, and is
          // capped so it stays inside the part.
          GY = Max(0, RoundI(lh - TB.Height) / 2) + RoundI(TB.Height + (gdip ? 2 : 5));
          if (GY > FH - GH) GY = FH - GH - 2;
          break;
        case BL::blGlyphLeftAdjusted:
          lx = L + 2 + GW;
          lw = FW - 2 - GW - P.MarginHorz;
          // MarginHorz is added to GX only at step 13, after the text is placed.
          GX = Max(RoundI(TB.X - GW / 2), 2);
          GY = middleY;
          break;
        case BL::blGlyphTopAdjusted:
          ly = T + GH;
          lh = FH - 2 - GH;
          GX = centredX;
          // T already includes MarginVert from step 8.
          GY = Max(T, 2);
          break;
        case BL::blGlyphBottomAdjusted:
          ly = 2;
          lh = gdip ? FH - 2 - GH : FH - 4 - GH;
          GX = centredX;
          if (gdip) {
            GY = Max(0, FH / 2) + RoundI(TB.Height + 2);
            if (GY > FH - GH) GY = FH - GH - 2;
          } else {
            GY = FH - GH - 2;
          }
          break;
      }
      LR = TGPRectF{float(lx), float(ly), float(lw), float(lh)};
      // Overlapped text takes the control's whole rectangle, whatever the glyph placement is.
      if (P.OverlappedText) LR = TGPRectF{float(P.R.left), float(P.R.top), float(P.R.right), float(P.R.bottom)};
      // 10. The glyph bitmap under overlapped text.
      if (P.OverlappedText && P.DefaultPicDrawing && glyphBitmap) canvas->Draw(GX, GY, gb);

      if (P.DefaultCaptionDrawing) {
        // For these layouts the glyph sits above or below, and the notes block is shifted down by
        // GH.
        bool stackedNotes =
            P.Layout == BL::blGlyphTop || P.Layout == BL::blGlyphBottom || P.Layout == BL::blGlyphTopAdjusted;
        if (gdip) {
          // 11.
          if (!notes.empty()) {
            format.SetLineAlignment(StringAlignmentNear);
            // Caption and notes are centred together; e.g. a box of 40 with text 14 and notes 12
            // moves Y down by 7.
            LR.Y = LR.Y + (LR.Height - RoundI(TB.Height) - RoundI(NB.Height)) / 2;
            if (stackedNotes) LR.Y += GH;
          }
          // The GDI+ text box is shifted one pixel left.
          LR.X -= 1;
          g.DrawString(text, -1, &font, LR, &format, &textBrush);
          if (!notes.empty() && notesFont) {
            // Notes start right under the caption, with the same format and box.
            LR.Y += RoundI(TB.Height);
            TGPSolidBrush notesBrush(ColorToARGB(P.NotesFont->Color()));
            g.DrawString(notes, -1, notesFont.get(), LR, &format, &notesBrush);
          }
        } else {
          // 12.
          TRect TR1(RoundI(LR.X), RoundI(LR.Y), RoundI(LR.X) + RoundI(LR.Width), RoundI(LR.Y) + RoundI(LR.Height));
          // A clear brush keeps the text from painting over the face.
          canvas->Brush()->SetStyle(TBrushStyle::bsClear);
          UINT flags = P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
          switch (P.Layout) {
            case BL::blGlyphLeft: flags |= notes.empty() ? (DT_CENTER | DT_VCENTER) : DT_CENTER; break;
            case BL::blGlyphTop: case BL::blGlyphTopAdjusted: flags |= DT_CENTER; break;
            case BL::blGlyphRight: case BL::blGlyphBottom: flags |= DT_CENTER | DT_VCENTER; break;
            case BL::blGlyphLeftAdjusted:
              TR1.left += 2;
              if (notes.empty())
                flags |= DT_VCENTER;
              else
                TR1.top = (TR1.bottom - TR1.top - RoundI(TB.Height) - RoundI(NB.Height)) / 2;
              break;
            case BL::blGlyphRightAdjusted: flags |= DT_RIGHT | DT_VCENTER; break;
            case BL::blGlyphBottomAdjusted: flags |= DT_CENTER | DT_BOTTOM; break;
          }
          TRect TR2 = TR1;
          canvas->Font()->Assign(P.Font);
          if (!P.Enabled) canvas->Font()->SetColor(0x808080);
          if (P.WordWrap) {
            TRect m = TR1;
            // GDI centres vertically only for single lines, so for wrapped text the height is
            // measured here and the top set by hand; notes add to it only for the left layouts.
            int CH = canvas->TextRect(m, text, flags | DT_CALCRECT);
            if (!notes.empty() && (P.Layout == BL::blGlyphLeft || P.Layout == BL::blGlyphLeftAdjusted)) {
              TRect n = TR1;
              CH += canvas->TextRect(n, Trim(notes), flags | DT_CALCRECT);
            }
            switch (P.Layout) {
              case BL::blGlyphLeft: case BL::blGlyphLeftAdjusted: case BL::blGlyphRight: case BL::blGlyphBottom:
              case BL::blGlyphRightAdjusted:
                // The top is set to half the leftover height; e.g. a box 0..40 with CH 16 gives a
                // top of 12.
                TR2.top = (TR2.bottom - TR2.top - CH) / 2;
                break;
              case BL::blGlyphTop: TR2.top = GY + GH; break;
              case BL::blGlyphBottomAdjusted: TR2.top = TR2.bottom - CH; break;
              case BL::blGlyphTopAdjusted: break;
            }
          }
          flags |= hidePrefix;
          // AlwaysShowAccel removes DT_HIDEPREFIX even when the form asked for it.
          if (P.AlwaysShowAccel) flags &= ~static_cast<UINT>(DT_HIDEPREFIX);
          canvas->TextRect(TR2, text, flags);
          if (!notes.empty() && P.NotesFont) {
            // The notes rectangle sits right below the caption and is as tall as the measured
            // notes.
            TR2.top += RoundI(TB.Height);
            TR2.bottom = TR2.top + RoundI(NB.Height);
            canvas->Font()->Assign(P.NotesFont);
            canvas->TextRect(TR2, notes, flags);
          }
        }
      }
      // 13.
      if (P.Layout == BL::blGlyphLeftAdjusted) GX += P.MarginHorz;
    }
  }
  // Set in both passes; in the measuring pass the position stays (0, 0).
  Result.GlyphPos = TPoint(GX, GY);
  Result.GlyphSize = TSize(GW, GH);
  // Measuring stops here, before the glyph, split line and arrow.
  if (P.Measuring) return;

  // 10. The glyph.
  if (P.DefaultPicDrawing && !P.OverlappedText) {
    // The part is shrunk by a fixed 8 or 12 px for centring the glyph, not by AW.
    if (P.DropDownButton) {
      if (P.DropDownPosition == TDropDownPosition::dpBottom)
        FH -= 8;
      else
        FW -= 12;
    }
    // Captures FW and FH by reference, so it uses the shrunken sizes.
    auto centred = [&](int w, int h) { return TPoint(L + Max(0, (FW - w) / 2), T + Max(0, (FH - h) / 2)); };
    if (glyphBitmap) {
      if (!forced) {
        // With a caption the glyph goes where step 9 put it; without one it is centred in the
        // part.
        TPoint p = hasCaption ? TPoint(GX, GY) : centred(GW, GH);
        canvas->Draw(p.x, p.y, gb);
      } else {
        // The glyph's notice may free it, with its button: the painting ends
        // then.
        TLifeWatch life(gb->LifeMarks());
        gb->SetTransparent(true);
        if (life.Gone()) return;
        TPoint p = hasCaption ? TPoint(GX, GY) : centred(P.ForcedGlyphSize.cx, P.ForcedGlyphSize.cy);
        canvas->StretchDraw(Bounds(p.x, p.y, P.ForcedGlyphSize.cx, P.ForcedGlyphSize.cy), gb);
      }
    } else if (picture) {
      if (!forced) {
        if (hasCaption) {
          DrawPictureAt(&g, TPoint(GX, GY), P.Picture, FW, FH);
        } else if (P.Icon && !P.Icon->Empty()) {
          TPoint p = centred(GW, GH);
          DrawIconEx(canvas->Handle(), p.x, p.y, P.Icon->Handle(), GW, GH, 0, nullptr, DI_NORMAL);
        } else {
          DrawPictureAt(&g, centred(GW, GH), P.Picture, FW, FH);
        }
      } else {
        TPoint p = hasCaption ? TPoint(GX, GY) : centred(P.ForcedGlyphSize.cx, P.ForcedGlyphSize.cy);
        DrawPictureInRect(&g, canvas, Bounds(p.x, p.y, P.ForcedGlyphSize.cx, P.ForcedGlyphSize.cy), P.Picture);
      }
    } else if (P.ImageIndex != -1 && P.Images) {
      TPoint p = hasCaption ? TPoint(GX, GY) : centred(P.Images->Width(), P.Images->Height());
      // Order of choice: a glass quick access toolbar draws with DrawImageListGlyph (always
      // enabled when there is a caption); a disabled image without DisabledImages is greyed by
      // saturation; enabled images, or any image when there are no DisabledImages, use Images;
      // otherwise DisabledImages is drawn enabled.
      if (OnGlassQuickAccessToolBar(P.Control) &&
          (P.IsOnGlassQAT || (GetGlobalTabGlass() && GetGlobalWin7ScenicRibbon()))) {
        DrawImageListGlyph(&g, p, P.Images, hasCaption ? true : P.ImageEnabled, P.ImageIndex);
      } else if (!P.ImageEnabled && !P.DisabledImages && IsVistaOrLater() && kImageListSaturation) {
        DrawImageListSaturated(canvas->Handle(), P.Images, P.ImageIndex, p.x, p.y);
      } else if (P.ImageEnabled || !P.DisabledImages) {
        P.Images->Draw(canvas, p.x, p.y, P.ImageIndex, P.ImageEnabled);
      } else {
        P.DisabledImages->Draw(canvas, p.x, p.y, P.ImageIndex, true);
      }
    }
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  }

  // 11. Split line and arrow.
  if (P.DropDownButton) {
    // The split line is drawn in the border colour when the button is hot or down, or when
    // GetDrawSplitLineAlways is on: vertical at the strip's left for dpRight, horizontal at its
    // top for dpBottom.
    if ((P.HotOrDown || GetDrawSplitLineAlways()) && P.DropDownSplit) {
      canvas->Pen()->SetColor(ColorToRGB(P.BorderColor));
      if (P.DropDownPosition == TDropDownPosition::dpRight) {
        canvas->MoveTo(DR.left, DR.top);
        canvas->LineTo(DR.left, DR.bottom);
      } else {
        canvas->MoveTo(DR.left, DR.top);
        canvas->LineTo(DR.right, DR.top);
      }
    }
    // The arrow is centred in DR; e.g. a 14 px strip gives an x of left+5 for ddDown and left+4
    // otherwise.
    int ax = P.DropDownDirection == TDropDownDirection::ddDown ? DR.left + (DR.Width() - 3) / 2
                                                                : DR.left + (DR.Width() - 5) / 2;
    int ay = DR.top + (DR.Height() - 3) / 2 + 1;
    // Colour 0 when enabled, 0x808080 when not.
    TColor arrow = P.Enabled ? 0 : 0x808080;
    // The glass arrow takes no direction.
    if (P.IsOnGlassQAT || (GetGlobalTabGlass() && GetGlobalWin7ScenicRibbon()))
      DrawGlassDropDownArrow(canvas, TPoint(ax, ay), arrow);
    else
      DrawDropDownArrow(canvas, TPoint(ax, ay), arrow, P.DropDownDirection);
  }
}
