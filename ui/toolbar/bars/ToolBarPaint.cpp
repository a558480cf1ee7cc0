/*
 * Stateless painting helpers for toolbars: GDI+ gradient fills and outline paths on a DC or
 * graphics, GDI stepped gradients and etched bars on a canvas, glass text drawn through an
 * off-screen 32-bit section, pictures re-decoded by GDI+ from a memory stream, and text measured
 * or drawn by GDI+ or GDI. Each routine builds and frees its own GDI+ objects. TTarget lets the
 * "graphics or canvas" routines borrow a given graphics or own a temporary one. TTextJob gathers
 * graphics, font, brush and format for the word-wrapped text routines, which always measure before
 * drawing. DrawOnGlass owns the section, theme and font and hands the section to a callback, so
 * DrawGlowText only composes fills and text inside it.
 */
#include "ui/toolbar/bars/ToolBarPaint.h"

#include <memory>

#include "base/FileStreams.h"
#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/buttons/GlowButtonAppearance.h"
#include "ui/controls/buttons/GlowButtonHelpers.h"
#include "ui/runtime/ThemeBinding.h"
#include "ui/runtime/ToolBarRuntime.h"

namespace {

// ExtraHeight adds rows to the box; the alpha fills pass 1, so a rect with top 10 and bottom 20 is
// filled 11 rows high, its bottom row included.
TGPRectF RectF(const TRect& R, int ExtraHeight) {
  return TGPRectF{float(R.left), float(R.top), float(R.Width()), float(R.Height() + ExtraHeight)};
}

// One vertical gradient from Top to Bottom filling Box.
void FillVertical(TGPGraphics* g, const TGPRectF& Box, ARGB Top, ARGB Bottom) {
  // A linear gradient brush cannot span zero extent, so an empty or inverted box is skipped; e.g.
  // a 40-pixel-wide rect in DrawAlphaGradientFadeRight gets a 0-wide main band that is not filled.
  if (Box.Width <= 0 || Box.Height <= 0) return;
  TGPLinearGradientBrush brush(Box, Top, Bottom, LinearGradientModeVertical);
  g->FillRectangle(&brush, Box);
}

// Wraps a bare DC in a graphics that lives for this one fill only.
void FillVertical(HDC DC, const TGPRectF& Box, ARGB Top, ARGB Bottom) {
  TGPGraphics g(DC);
  FillVertical(&g, Box, Top, Bottom);
}

// The graphics a "graphics or canvas" routine draws on.
class TTarget {
 public:
  // A given graphics is borrowed as it is, keeping its own smoothing mode; only with none and a
  // canvas is one made on the canvas handle, owned by FOwned and freed with the TTarget.
  TTarget(TGPGraphics* Graphics, TCanvas* Canvas) : FGraphics(Graphics) {
    if (!FGraphics && Canvas) {
      FOwned.reset(new TGPGraphics(Canvas->Handle()));
      FOwned->SetSmoothingMode(SmoothingModeAntiAlias);
      FGraphics = FOwned.get();
    }
  }
  TGPGraphics* Get() const { return FGraphics; }

 private:
  // Either the borrowed graphics or FOwned's; null with neither, which every caller tests through
  // Get() before drawing.
  TGPGraphics* FGraphics;
  std::unique_ptr<TGPGraphics> FOwned;
};

// A GDI+ font family for Name, "Arial" when GDI+ does not know it.
std::unique_ptr<TGPFontFamily> FamilyOf(const String& Name) {
  // GDI+ reports an unknown family through its last status, not by failing construction, so the
  // status is checked and Arial is taken on either not-found code; any other status is passed on
  // with the family as it is.
  std::unique_ptr<TGPFontFamily> f(new TGPFontFamily(Name));
  Status s = f->GetLastStatus();
  if (s == FontFamilyNotFound || s == FontStyleNotFound) f.reset(new TGPFontFamily(L"Arial"));
  return f;
}

// Bold 1, italic 2, underline 4, strikeout 8; e.g. bold underline gives 5. Strikeout is added only
// on request: DrawTextEllipsis asks for it, TTextJob does not.
int GdipStyleBits(TFont* Font, bool WithStrikeOut) {
  TFontStyles st = Font->Style();
  int bits = (st.Contains(TFontStyle::fsBold) ? 1 : 0) | (st.Contains(TFontStyle::fsItalic) ? 2 : 0) |
             (st.Contains(TFontStyle::fsUnderline) ? 4 : 0);
  if (WithStrikeOut && st.Contains(TFontStyle::fsStrikeOut)) bits |= 8;
  return bits;
}

// Any value other than left or right is centred.
StringAlignment AlignmentOf(TAlignment A) {
  switch (A) {
    case TAlignment::taLeftJustify: return StringAlignmentNear;
    case TAlignment::taRightJustify: return StringAlignmentFar;
    default: return StringAlignmentCenter;
  }
}

// Left and any unlisted value give 0, which is DrawText's left alignment.
UINT DrawTextAlignment(TAlignment A) {
  switch (A) {
    case TAlignment::taRightJustify: return DT_RIGHT;
    case TAlignment::taCenter: return DT_CENTER;
    default: return 0;
  }
}

void SetRenderingHint(TGPGraphics* g, TAntiAlias AntiAlias) {
  // aaNone sets no hint, leaving the graphics' default text rendering untouched.
  if (AntiAlias == TAntiAlias::aaClearType)
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  else if (AntiAlias == TAntiAlias::aaAntiAlias)
    g->SetTextRenderingHint(TextRenderingHintAntiAlias);
}

TRect RoundedBox(const TGPRectF& B) {
  // Each edge is rounded separately, so the width is the difference of rounded edges; X 10.4 and
  // Width 20.3 give left 10 and right Round(30.7) = 31, a width of 21.
  return TRect(int(Round(B.X)), int(Round(B.Y)), int(Round(B.X + B.Width)), int(Round(B.Y + B.Height)));
}

int RoundI(long double V) { return static_cast<int>(Round(V)); }

// The text without accelerator marks ("&&" is one "&"), and the index in it
// of the marked character (-1 for none; the last mark wins).
String StripAccelerator(const String& Text, int& Marked) {
  String out;
  // Marked stays -1 unless a single "&" precedes a character.
  Marked = -1;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != L'&') {
      out += Text[i];
      continue;
    }
    // A lone "&" at the very end is dropped and ends the scan.
    if (i + 1 >= Text.size()) break;
    // Marked is the index in the output, not in Text; "Sa&ve" gives "Save" with Marked 2, while
    // "A&&B" gives "A&B" with Marked -1.
    if (Text[i + 1] != L'&') Marked = static_cast<int>(out.size());
    out += Text[i + 1];
    ++i;
  }
  return out;
}

// The layout's text box on glass: an outlined path of the text.
void FillTextPath(TGPGraphics* g, const String& Text, TGPFontFamily* Family, int Style, float EmSize,
                  const TGPRectF& Layout, TGPStringFormat* Format, ARGB Color) {
  TGPGraphicsPath path;
  // The glyphs are added as outlines at EmSize in world units with Format's layout, so no font
  // object or text rendering hint plays a part; the path is then filled solid.
  path.AddString(Text, -1, Family, Style, EmSize, Layout, Format);
  TGPSolidBrush brush(Color);
  g->FillPath(&brush, &path);
}

// Measures Text with GDI's DrawText word-wrapped from the layout's rounded
// top-left corner; the box grows to what the text needs.
TGPRectF MeasureGdi(HDC DC, const TGPRectF& Layout, const String& Text) {
  // Only the layout's rounded top-left is used; the rect starts 2 pixels wide and empty, and
  // DT_CALCRECT widens and deepens it on the DC's selected font without drawing anything.
  TRect r(RoundI(Layout.X), RoundI(Layout.Y), RoundI(Layout.X) + 2, RoundI(Layout.Y));
  DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_WORDBREAK);
  return TGPRectF{float(r.left), float(r.top), float(r.Width()), float(r.Height())};
}

// The text format of the word-wrapped text routines.
void PrepareFormat(TGPStringFormat& Format, TAlignment Alignment) {
  // No trimming, so GDI+ never adds its own ellipsis; "&" prefixes are shown as underlines.
  Format.SetAlignment(AlignmentOf(Alignment));
  Format.SetLineAlignment(StringAlignmentCenter);
  Format.SetHotkeyPrefix(HotkeyPrefixShow);
  Format.SetTrimming(StringTrimmingNone);
}

}  // namespace

// ---------------------------------------------------------------------------
// Alpha fills

void DrawAlphaGradient(HDC DC, const TRect& R, TColor Color, BYTE AlphaTop, BYTE AlphaBottom) {
  FillVertical(DC, RectF(R, 1), ArgbFromColor(AlphaTop, Color), ArgbFromColor(AlphaBottom, Color));
}

void DrawTwoColorAlphaGradient(HDC DC, const TRect& R, TColor ColorTop, TColor ColorBottom, BYTE AlphaTop,
                               BYTE AlphaBottom) {
  FillVertical(DC, RectF(R, 1), ArgbFromColor(AlphaTop, ColorTop), ArgbFromColor(AlphaBottom, ColorBottom));
}

void DrawAlphaGradientFrame(HDC DC, const TRect& R, TColor Color, TColor BorderColor) {
  TGPGraphics g(DC);
  TGPRectF box = RectF(R, 1);
  // Alpha 150 at the top to 200 at the bottom, on the same extended box the outline then uses.
  FillVertical(&g, box, ArgbFromColor(150, Color), ArgbFromColor(200, Color));
  TGPPen pen(ArgbFromColor(255, BorderColor), 1.0f);
  // Shifted up one row with the box's height, so the outline runs from R.top - 1 to R.bottom.
  g.DrawRectangle(&pen, box.X, box.Y - 1, box.Width, box.Height);
}

void DrawAlphaFade(HDC DC, const TRect& R, TColor Color) {
  // The low three bytes are read as red, green and blue directly, so only an RGB TColor gives the
  // intended colour.
  BYTE r = BYTE(Color), gr = BYTE(Color >> 8), b = BYTE(Color >> 16);
  FillVertical(DC, RectF(R, 0), ComposeArgb(5, r, gr, b), ComposeArgb(130, r, gr, b));
}

void DrawGlowBackground(HDC DC, const TRect& R) {
  FillVertical(DC, RectF(R, 0), ComposeArgb(8, 255, 255, 100), ComposeArgb(128, 255, 255, 100));
}

void DrawAlphaGradientFadeRight(HDC DC, const TRect& R, TColor Color, BYTE AlphaTop, BYTE AlphaBottom) {
  TGPGraphics g(DC);
  float top = float(R.top), height = float(R.Height() + 1);
  // The main band stops 40 pixels short of R.right; for a rect narrower than 40 its width is not
  // positive and FillVertical skips it.
  FillVertical(&g, TGPRectF{float(R.left), top, float(R.Width() - 40), height}, ArgbFromColor(AlphaTop, Color),
               ArgbFromColor(AlphaBottom, Color));
  // Alphas are kept as ints so the subtraction can be clamped at 0 rather than wrapping as BYTE.
  int aTop = AlphaTop, aBottom = AlphaBottom;
  // Strips start at R.right - 40 and step by 2, so the 18th ends at R.right - 4.
  for (int i = 0; i < 18; ++i) {
    FillVertical(&g, TGPRectF{float(R.right - 40 + 2 * i), top, 2.0f, height}, ArgbFromColor(BYTE(aTop), Color),
                 ArgbFromColor(BYTE(aBottom), Color));
    // Top alpha drops 10 and bottom 12 per strip, clamped at 0; AlphaTop 100 reaches 0 at the 11th
    // strip and stays there.
    aTop = aTop < 10 ? 0 : aTop - 10;
    aBottom = aBottom < 12 ? 0 : aBottom - 12;
  }
}

// ---------------------------------------------------------------------------
// Paths and lines

void DrawPathLine(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int Width, int Height) {
  TGPGraphicsPath path;
  path.AddLine(float(X), float(Y), float(X + Width), float(Y + Height));
  // Closing a one-segment figure only retraces the same line, so the stroke is that line.
  path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

void DrawArcPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int Width, int Height, float StartAngle,
                 float SweepAngle, bool Close) {
  TGPGraphicsPath path;
  path.AddArc(float(X), float(Y), float(Width), float(Height), StartAngle, SweepAngle);
  // Close joins the arc's end back to its start with a straight chord.
  if (Close) path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

void DrawRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int Width, int Height, int Radius) {
  GlowButton::StrokeRoundedPath(Graphics, Pen, float(X), float(Y), float(Width), float(Height), float(Radius));
}

void DrawRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int Width, int Height) {
  // Edges go clockwise from (X, Y); the right and bottom edges sit at X + Width and Y + Height, so
  // callers pass Width - 1 and Height - 1 to keep the stroke inside a rect.
  float x = float(X), y = float(Y), r = float(X + Width), b = float(Y + Height);
  TGPGraphicsPath path;
  path.AddLine(x, y, r, y);
  path.AddLine(r, y, r, b);
  path.AddLine(r, b, x, b);
  path.AddLine(x, b, x, y);
  path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

void DrawRectGdip(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, const TRect& R) {
  TTarget t(Graphics, Canvas);
  // With neither a graphics nor a canvas nothing is drawn.
  if (!t.Get()) return;
  TGPPen pen(ColorToARGB(Color), 1.0f);
  DrawRectPath(t.Get(), &pen, R.left, R.top, R.right, R.bottom);
}

void DrawDownArrowGdip(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TPoint P) {
  TTarget t(Graphics, Canvas);
  if (!t.Get()) return;
  float x = float(P.x), y = float(P.y);
  TGPPen pen(ColorToARGB(Color), 1.0f);
  TGPGraphicsPath path;
  // Each row is one pixel lower and one pixel narrower on each side; all three are added to one
  // figure, closed and stroked once.
  path.AddLine(x, y, x + 5, y);
  path.AddLine(x + 1, y + 1, x + 4, y + 1);
  // The tip is a zero-length segment at x + 2.
  path.AddLine(x + 2, y + 2, x + 2, y + 2);
  path.CloseFigure();
  t.Get()->DrawPath(&pen, &path);
}

void DrawLineGdip(HDC DC, TColor Color, float X, float Y, float DX, float DY) {
  TGPGraphics g(DC);
  TGPPen pen(ColorToARGB(Color), 1.0f);
  g.DrawLine(&pen, X, Y, X + DX, Y + DY);
}

void DrawQATFrame(HDC DC, const TRect& R) {
  TGPGraphics g(DC);
  // Two looks: with the scenic ribbon setting, two vertical separators; otherwise an anti-aliased
  // outline with curved ends.
  if (GetGlobalWin7ScenicRibbon()) {
    // The left separator is DPI-scaled; at DPIFactor 1.5 it sits 33 pixels in, while the right one
    // stays 3 pixels from the edge at any scale.
    float x1 = float(R.left + RoundI(22.0L * DPIFactor)), x2 = float(R.right - 3);
    float top = float(R.top + 7);
    {
      // The light 3-pixel lines run 2 pixels lower than the dark ones, so a pale edge shows
      // beneath; the light pen's scope ends before the dark pen is made.
      TGPPen light(ComposeArgb(100, 255, 255, 255), 3.0f);
      g.DrawLine(&light, x1, top, x1, float(R.bottom - 4));
      g.DrawLine(&light, x2, top, x2, float(R.bottom - 4));
    }
    TGPPen dark(ArgbFromColor(150, 0x706A63), 1.0f);
    g.DrawLine(&dark, x1, top, x1, float(R.bottom - 6));
    g.DrawLine(&dark, x2, top, x2, float(R.bottom - 6));
    return;
  }
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPPen pen(ComposeArgb(200, 128, 128, 128), 1.5f);
  // The vertical middle that both curved ends pass through.
  int m = R.top + R.Height() / 2;
  TGPGraphicsPath path;
  path.AddLine(float(R.left), float(R.top), float(R.right - 10), float(R.top));
  // The right end is a cardinal curve bulging 4 pixels above and below R through the right edge at
  // m, with tension 1.
  TGPPoint right[3] = {{R.right - 15, R.top - 4}, {R.right, m}, {R.right - 15, R.bottom + 4}};
  path.AddCurve(right, 3, 1.0f);
  // The bottom edge runs right to left, so top, right curve, bottom and left curve form one
  // continuous loop.
  path.AddLine(float(R.right - 10), float(R.bottom), float(R.left + 12), float(R.bottom));
  // The left curve climbs from the bottom line's end to R.left + 2 at the top; CloseFigure joins
  // it to the start at R.left.
  TGPPoint left[3] = {{R.left + 12, R.bottom}, {R.left + 10, m - 2}, {R.left + 2, R.top}};
  path.AddCurve(left, 3, 1.0f);
  path.CloseFigure();
  g.DrawPath(&pen, &path);
}

// ---------------------------------------------------------------------------
// GDI helpers

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Count, const TRect& R, bool Horizontal) {
  // A copy is trimmed on the side the bands run toward, leaving the caller's rect untouched.
  TRect r = R;
  if (Horizontal)
    --r.right;
  else
    --r.bottom;
  GlowButton::DrawStepGradient(Canvas, FromColor, ToColor, Count, r, Horizontal);
}

void Draw3DBar(TCanvas* Canvas, TPoint P1, TPoint P2, bool Raised, bool Vertical) {
  // Raised puts white on the first stroke and the shadow on the second; sunken swaps them.
  TColor first = Raised ? clWhite : clBtnShadow, second = Raised ? clBtnShadow : clWhite;
  Canvas->Pen()->SetColor(first);
  if (Vertical) {
    // Vertical: the first colour strokes the left side and bottom, the second the right side and
    // top, around a column from x - 1 to x + 1.
    Canvas->MoveTo(P1.x - 1, P1.y - 1);
    Canvas->LineTo(P2.x - 1, P2.y);
    Canvas->LineTo(P2.x + 1, P2.y);
    Canvas->Pen()->SetColor(second);
    Canvas->MoveTo(P2.x + 1, P2.y);
    Canvas->LineTo(P2.x + 1, P1.y);
    Canvas->LineTo(P2.x - 1, P1.y);
  } else {
    // Horizontal: the first colour strokes the left side and top, the second the right side and
    // bottom, around a row from y - 1 to y + 1.
    Canvas->MoveTo(P1.x - 1, P1.y + 1);
    Canvas->LineTo(P1.x - 1, P1.y - 1);
    Canvas->LineTo(P2.x + 1, P2.y - 1);
    Canvas->Pen()->SetColor(second);
    Canvas->MoveTo(P2.x + 1, P2.y - 1);
    Canvas->LineTo(P2.x + 1, P2.y + 1);
    Canvas->LineTo(P1.x, P1.y + 1);
  }
}

void DrawVerticalCaption(TCanvas* Canvas, const String& Text, TPoint P) {
  int marked = -1;
  String shown = StripAccelerator(Text, marked);
  Canvas->TextOut(P.x, P.y, shown);
  if (marked < 0) return;
  // With the font turned, character widths advance along y, and the underline is a vertical line h
  // - 1 pixels left of P.x.
  int h = Canvas->TextHeight(shown);
  // w1 is the width of the text before the marked character and w2 that character's width; e.g.
  // "Save" marked at 2 underlines from the width of "Sa" over the width of "v".
  int w1 = Canvas->TextWidth(shown.substr(0, static_cast<size_t>(marked)));
  int w2 = Canvas->TextWidth(shown.substr(static_cast<size_t>(marked), 1));
  Canvas->Pen()->SetColor(Canvas->Font()->Color());
  Canvas->MoveTo(P.x - h + 1, P.y + w1);
  Canvas->LineTo(P.x - h + 1, P.y + w1 + w2);
}

namespace {

// One band of a split background: a gradient, or one colour.
void FillBand(TCanvas* Canvas, const TRect& B, TColor From, TColor To) {
  // A clNone start colour leaves the band unpainted; a clNone end colour makes it solid.
  if (From == clNone) return;
  if (To != clNone) {
    // Always 40 steps, top to bottom.
    DrawGradient(Canvas, From, To, 40, B, false);
  } else {
    Canvas->Brush()->SetColor(From);
    Canvas->FillRect(B);
  }
}

}  // namespace

void DrawSplitBackground(TCanvas* Canvas, const TRect& R, int TopHeight, TColor TopColor, TColor TopColorTo,
                         TColor BottomColor, TColor BottomColorTo, TColor BorderColor, int Rounding) {
  // The top band ends one row below the bottom band's start; with R.top 0 and TopHeight 20 both
  // cover row 20, and the bottom band, drawn second, wins it.
  TRect top(R.left, R.top, R.right, R.top + TopHeight + 1);
  TRect bottom(R.left, R.top + TopHeight, R.right, R.bottom);
  if (TopColor != clNone && BottomColor == clNone && BottomColorTo == clNone) top = R;
  FillBand(Canvas, top, TopColor, TopColorTo);
  FillBand(Canvas, bottom, BottomColor, BottomColorTo);
  if (BorderColor == clNone) return;
  // The border goes through GDI+ anti-aliased on the canvas handle, with Width - 1 and Height - 1
  // so the stroke lies on R's last column and row.
  TGPGraphics g(Canvas->Handle());
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPPen pen(ColorToARGB(BorderColor), 1.0f);
  if (Rounding > 0)
    DrawRoundRectPath(&g, &pen, R.left, R.top, R.Width() - 1, R.Height() - 1, Rounding);
  else
    DrawRectPath(&g, &pen, R.left, R.top, R.Width() - 1, R.Height() - 1);
}

// ---------------------------------------------------------------------------
// Glass text

void DrawThemeGlowText(HDC DC, const String& Text, int Length, const TRect& R, HTHEME Theme, DWORD Flags,
                       TColor Color, int GlowSize) {
  // The options are zeroed and sized; the flags pick text colour, glow size and drawing on a
  // composited DC.
  DTTOPTS options{};
  options.dwSize = sizeof(options);
  options.dwFlags = DTT_TEXTCOLOR | DTT_GLOWSIZE | DTT_COMPOSITED;
  // ColorToRGB resolves system colours before the theme call.
  options.crText = static_cast<COLORREF>(ColorToRGB(Color));
  options.iGlowSize = GlowSize;
  RECT r = R;
  // The platform's window style gives part 1, state 1 for the caption text.
  ThemeBinding::DrawThemeTextEx(Theme, DC, 1, 1, Text.c_str(), Length, Flags, &r, &options);
}

void DrawOnGlass(HWND Wnd, HDC Target, const TRect& R, bool ScaledFont,
                 const std::function<void(HDC Section, HTHEME Theme)>& Draw) {
  HTHEME theme = ThemeBinding::OpenThemeData(Wnd, L"CompositedWindow::Window");
  // Without the theme nothing is created or drawn.
  if (!theme) return;
  // A failed memory DC skips straight to closing the theme.
  HDC mem = CreateCompatibleDC(Target);
  if (mem) {
    int w = R.Width(), h = R.Height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so row 0 is R's top row.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // An empty R creates no section, and Draw is not called.
    HBITMAP dib = w > 0 && h > 0 ? CreateDIBSection(Target, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (dib) {
      HGDIOBJ oldBitmap = SelectObject(mem, dib);
      HFONT font = nullptr;
      HGDIOBJ oldFont = nullptr;
      LOGFONTW lf{};
      // When the theme font cannot be had, Draw runs with the memory DC's default font.
      if (ThemeBinding::GetThemeSysFont(theme, 801, lf) == S_OK) {
        if (ScaledFont)
          lf.lfHeight = static_cast<LONG>(Round(lf.lfHeight * 96.0L / ScreenLogPixelsX * DPIFactor));
        font = CreateFontIndirectW(&lf);
        oldFont = SelectObject(mem, font);
      }
      // Draw sees the section and font already selected; afterwards the whole section is copied to
      // Target at R, replacing what was there.
      Draw(mem, theme);
      BitBlt(Target, R.left, R.top, w, h, mem, 0, 0, SRCCOPY);
      // Both old objects are reselected before deleting, since a GDI object still selected into a
      // DC cannot be deleted; the theme is closed last.
      SelectObject(mem, oldBitmap);
      if (font) {
        SelectObject(mem, oldFont);
        DeleteObject(font);
      }
      DeleteObject(dib);
    }
    DeleteDC(mem);
  }
  ThemeBinding::CloseThemeData(theme);
}

void DrawGlowText(TWinControl* Control, const String& Text, const TRect& TextRect, bool WithQATFrame,
                  const TRect& QATRect, TColor BackColor, bool WithGradient) {
  HWND wnd = Control->Handle();
  // A DC for the control's window, released once drawing is done.
  HDC dc = GetDC(wnd);
  DrawOnGlass(wnd, dc, TextRect, false, [&](HDC mem, HTHEME theme) {
    if (BackColor != clNone) DrawGlowBackground(mem, TextRect);
    if (WithGradient) DrawAlphaGradient(mem, TextRect, clWhite, 0, 20);
    if (WithQATFrame) DrawQATFrame(mem, QATRect);
    // The text box starts 4 pixels in and TextRect.top + 6 down, with TextRect's width and height
    // as its right and bottom edges.
    DrawThemeGlowText(mem, Text, static_cast<int>(Text.size()), TRect(4, TextRect.top + 6, TextRect.Width(),
                      TextRect.Height()), theme, DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS);
  });
  ReleaseDC(wnd, dc);
}

// ---------------------------------------------------------------------------
// Pictures

namespace {
// Draws the picture held in Bytes at P; KeyPixel (or none) picks the colour
// made transparent.
void DrawPictureBytes(TGPGraphics* g, TPoint P, TMemoryStream& Bytes, bool UseKey, bool KeyBottomLeft) {
  IStream* stream = nullptr;
  // The stream wraps the memory's bytes; out of memory raises, and any other failure returns
  // without drawing.
  switch (CreateGlobalStream(Bytes.Memory(), static_cast<size_t>(Bytes.Size()), &stream)) {
    case TGlobalStreamResult::gsOk: break;
    case TGlobalStreamResult::gsNoMemory: throw Exception(L"Could not allocate memory for image");
    default: return;
  }
  {
    // The image is scoped so it is destroyed before the stream is released.
    std::unique_ptr<TGPImage> image(new TGPImage(stream));
    // A key is used when asked and either it is the bottom-left pixel or the picture is not PNG,
    // so a PNG from DrawGraphicGdip keeps its own alpha.
    if (UseKey && (KeyBottomLeft || image->GetFormat() != ifPNG)) {
      LARGE_INTEGER zero{};
      // The image has already read the stream, so it is rewound before the bitmap decodes it
      // again.
      stream->Seek(zero, STREAM_SEEK_SET, nullptr);
      std::unique_ptr<TGPBitmap> bitmap(new TGPBitmap(stream));
      int w = int(image->GetWidth()), h = int(image->GetHeight());
      ARGB key = 0;
      bitmap->GetPixel(0, KeyBottomLeft ? h - 1 : 0, key);
      // The key is made opaque, and low equals high in SetColorKey, so exactly one colour turns
      // transparent.
      key = ComposeArgb(255, ArgbRed(key), ArgbGreen(key), ArgbBlue(key));
      std::unique_ptr<TGPImageAttributes> attributes(new TGPImageAttributes());
      attributes->SetColorKey(key, key, ColorAdjustTypeDefault);
      // The source rectangle is the whole image, drawn at its own pixel size.
      g->DrawImage(image.get(), TGPRectF{float(P.x), float(P.y), float(w), float(h)}, 0, 0, float(w), float(h),
                   UnitPixel, attributes.get());
    } else {
      g->DrawImage(image.get(), P.x, P.y);
    }
  }
  stream->Release();
}
}  // namespace

void DrawGraphicGdip(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, TGraphic* Graphic, bool ColorKey) {
  TTarget t(Graphics, Canvas);
  if (!t.Get() || !Graphic) return;
  // The graphic saves its own format to memory, and GDI+ decodes those bytes.
  TMemoryStream bytes;
  Graphic->SaveToStream(&bytes);
  DrawPictureBytes(t.Get(), P, bytes, ColorKey, false);
}

void DrawImageListGdip(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, TCustomImageList* ImageList,
                       int ImageIndex, bool Enabled) {
  if (!ImageList || ImageIndex < 0) return;
  TTarget t(Graphics, Canvas);
  if (!t.Get()) return;
  // A 24-bit bitmap has no alpha, so the bottom-left colour key supplies the transparency.
  TBitmap bitmap(ImageList->Width(), ImageList->Height(), TPixelFormat::pf24bit);
  ImageList->Draw(bitmap.Canvas(), 0, 0, ImageIndex, Enabled);
  TMemoryStream bytes;
  bitmap.SaveToStream(&bytes);
  DrawPictureBytes(t.Get(), P, bytes, true, true);
}

// ---------------------------------------------------------------------------
// Text

bool IsScalableScreenFont(TCanvas* Canvas) {
  // A null canvas or failed metrics count as not scalable.
  if (!Canvas) return false;
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(Canvas->Handle(), &tm)) return false;
  // Only vector fonts that are not device fonts qualify, and then only if the name is in the
  // screen's font list.
  if ((tm.tmPitchAndFamily & TMPF_VECTOR) == 0 || (tm.tmPitchAndFamily & TMPF_DEVICE) != 0) return false;
  return Screen->Fonts()->IndexOf(Canvas->Font()->Name()) >= 0;
}

void DrawTextEllipsis(TCanvas* Canvas, TAlignment Alignment, UINT Format, const TRect& R, const String& Text,
                      TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, bool Ellipsis, bool WordWrap,
                      TRect& Bounds) {
  Bounds = TRect(0, 0, 0, 0);
  if (Text.empty()) return;
  // Only the name is copied to the canvas font, so the GDI branch and the metrics check use the
  // canvas's own size and style.
  Canvas->Font()->SetName(Font->Name());
  if (AntiAlias == TAntiAlias::aaNone || !IsScalableScreenFont(Canvas)) {
    // GDI measures one line from a 1000 x 100 box, so Bounds reflects the text and not R, then
    // draws with the caller's Format into a copy of R.
    Bounds = TRect(0, 0, 1000, 100);
    Canvas->TextRect(Bounds, Text, DT_CALCRECT | DT_SINGLELINE);
    if (Draw) {
      TRect r = R;
      Canvas->TextRect(r, Text, Format);
    }
    return;
  }
  TGPGraphics g(Canvas->Handle());
  std::unique_ptr<TGPFontFamily> family = FamilyOf(Font->Name());
  TGPFont font(family.get(), float(Font->Size()), GdipStyleBits(Font, true), UnitPoint);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPRectF layout = RectF(R, 0);
  // A 1000-pixel-wide box measures the text's one-line width without wrapping at R.
  TGPRectF wide = layout;
  wide.Width = 1000;
  TGPStringFormat format;
  format.SetAlignment(AlignmentOf(Alignment));
  format.SetLineAlignment(StringAlignmentCenter);
  format.SetHotkeyPrefix(HotkeyPrefixShow);
  TGPSolidBrush brush(ColorToARGB(Enabled ? Font->Color() : clGray));
  SetRenderingHint(&g, AntiAlias);
  TGPRectF box{};
  // When only measuring, or wrapping without ellipsis, the measure is taken in R; otherwise in the
  // wide box, so box.Width is the full one-line width.
  g.MeasureString(Text, -1, &font, (!Draw || (WordWrap && !Ellipsis)) ? layout : wide, &format, box);
  // Bounds keeps this untrimmed measure even when the drawn text is shortened below.
  Bounds = RoundedBox(box);
  if (!Draw) return;
  String shown = Text;
  // At most Text.size() + 1 passes; each measures the text plus suffix and drops a final
  // character, e.g. "Settings" shrinks until "Sett..." fits. If nothing fits, only the suffix is
  // drawn.
  if (box.Width > layout.Width && (Ellipsis || !WordWrap)) {
    String suffix = Ellipsis ? L"..." : L"";
    for (size_t n = 0; n <= Text.size(); ++n) {
      g.MeasureString(shown + suffix, -1, &font, wide, &format, box);
      if (box.Width <= layout.Width || shown.empty()) break;
      shown.pop_back();
    }
    shown += suffix;
  }
  // Drawn in R itself, not the wide box, so any wrapping follows R's width.
  g.DrawString(shown, -1, &font, layout, &format, &brush);
}

namespace {
// What the word-wrapped text routines share: the graphics on the DC, the
// font (its family "Arial" when GDI+ does not know it), the layout, the
// text colour and brush, the string format, and the measured box.
struct TTextJob {
  // Members are initialised in declaration order, so G, Family before Font, and TextColor before
  // Brush must keep this order.
  TGPGraphics G;
  // Owns the family that Font is built from; it must outlive Font.
  std::unique_ptr<TGPFontFamily> Family;
  TGPFont Font;
  TGPRectF Layout;
  TColor TextColor;
  TGPSolidBrush Brush;
  TGPStringFormat Format;

  TTextJob(HDC DC, TAlignment Alignment, const TRect& R, TFont* AFont, bool Enabled, bool GlassDraw,
           TAntiAlias AntiAlias)
      : G(DC),
        Family(FamilyOf(AFont->Name())),
        Font(Family.get(), float(AFont->Size()), GdipStyleBits(AFont, false), UnitPoint),
        Layout(RectF(R, 0)),
        TextColor(Enabled ? AFont->Color() : clGray),
        Brush(ColorToARGB(TextColor)) {
    // When drawing on glass, smoothing is left for the glass branches to set.
    if (!GlassDraw) G.SetSmoothingMode(SmoothingModeAntiAlias);
    PrepareFormat(Format, Alignment);
    SetRenderingHint(&G, AntiAlias);
  }
  // GDI+'s measure, or GDI's on MeasureDC for plain text.
  TRect Measure(const String& Text, TAntiAlias AntiAlias, HDC MeasureDC) {
    TGPRectF box{};
    // Without anti-aliasing, GDI measures on MeasureDC's selected font, so callers put the right
    // font there first.
    if (AntiAlias != TAntiAlias::aaNone)
      G.MeasureString(Text, -1, &Font, Layout, &Format, box);
    else
      box = MeasureGdi(MeasureDC, Layout, Text);
    return RoundedBox(box);
  }
};
}  // namespace

void DrawTextGdip(TCanvas* Canvas, TAlignment Alignment, const TRect& R, const String& Text, TFont* Font,
                  bool Enabled, bool Draw, TAntiAlias AntiAlias, bool GlassBitmap, TColor GlassBackColor, bool Glass,
                  TRect& Bounds) {
  Bounds = TRect(0, 0, 0, 0);
  if (Text.empty()) return;
  if (AntiAlias == TAntiAlias::aaNone) {
    // The canvas font matters only to the GDI path: it measures and draws with the whole font,
    // grey when disabled.
    Canvas->Font()->Assign(Font);
    Canvas->Font()->SetColor(Enabled ? Font->Color() : clGray);
  }
  // Glass counts only when drawing, so a pure measure always gets anti-aliased smoothing.
  TTextJob job(Canvas->Handle(), Alignment, R, Font, Enabled, Glass && Draw, AntiAlias);
  Bounds = job.Measure(Text, AntiAlias, Canvas->Handle());
  if (!Draw) return;
  const TGPRectF& layout = job.Layout;
  // The GDI branches draw one line, vertically centred, even though GDI+ would wrap.
  UINT flags = DT_SINGLELINE | DT_VCENTER | DrawTextAlignment(Alignment);
  if (Glass && GlassBitmap) {
    // The text is drawn by GDI onto a bitmap of the layout's size, optionally filled with
    // GlassBackColor, then drawn keyed by GDI+ 2 pixels right and 1 down.
    TBitmap bitmap(RoundI(layout.Width), RoundI(layout.Height));
    TCanvas* bc = bitmap.Canvas();
    if (GlassBackColor != clNone) {
      bc->Brush()->SetColor(GlassBackColor);
      bc->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
    }
    bc->Font()->Assign(Font);
    bc->Font()->SetColor(job.TextColor);
    bc->Brush()->SetStyle(TBrushStyle::bsClear);
    TRect r(0, 0, bitmap.Width(), bitmap.Height());
    bc->TextRect(r, Text, flags);
    DrawGraphicGdip(&job.G, nullptr, TPoint{RoundI(layout.X) + 2, RoundI(layout.Y) + 1}, &bitmap, true);
  } else if (Glass) {
    job.G.SetSmoothingMode(SmoothingModeHighQuality);
    // The path em size is the point size plus 3 at factor 1, else plus 2, times DPIFactor; size 9
    // gives 12 at factor 1 and 16.5 at 1.5.
    long double em = (Font->Size() + (DPIFactor == 1.0f ? 3 : 2)) * static_cast<long double>(DPIFactor);
    // A halo blended 60 toward white is filled first, then the text colour over it at the same
    // place, both in regular style.
    FillTextPath(&job.G, Text, job.Family.get(), 0, float(em), layout, &job.Format,
                 ColorToARGB(BlendColor(job.TextColor, clWhite, 60)));
    FillTextPath(&job.G, Text, job.Family.get(), 0, float(em), layout, &job.Format, ColorToARGB(job.TextColor));
  } else if (AntiAlias != TAntiAlias::aaNone) {
    job.G.DrawString(Text, -1, &job.Font, layout, &job.Format, &job.Brush);
  } else {
    Canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    // The layout is rounded edge by edge, and the brush is cleared so the background shows
    // through.
    TRect r(RoundI(layout.X), RoundI(layout.Y), RoundI(layout.X) + RoundI(layout.Width),
            RoundI(layout.Y) + RoundI(layout.Height));
    Canvas->TextRect(r, Text, flags);
  }
}

void DrawTextGdipDC(HDC DC, TAlignment Alignment, const TRect& R, const String& Text, TFont* Font, bool Enabled,
                    bool Draw, TAntiAlias AntiAlias, TColor GlowColor, bool Glass, TRect& Bounds) {
  Bounds = TRect(0, 0, 0, 0);
  if (Text.empty()) return;
  TTextJob job(DC, Alignment, R, Font, Enabled, Glass && Draw, AntiAlias);
  {
    // Font's handle is selected only while measuring, then the DC's previous object is put back.
    HGDIOBJ old = SelectObject(DC, Font->Handle());
    Bounds = job.Measure(Text, AntiAlias, DC);
    SelectObject(DC, old);
  }
  if (!Draw) return;
  if (Glass) {
    job.G.SetSmoothingMode(SmoothingModeHighQuality);
    // Point size plus 2, times DPIFactor; size 10 at 1.25 gives 15.
    float em = float((Font->Size() + 2) * static_cast<long double>(DPIFactor));
    TGPRectF lower = job.Layout;
    lower.Y += 1;
    // Style 1 is bold; the darkened GlowColor copy sits one pixel lower, under the text-colour
    // copy.
    FillTextPath(&job.G, Text, job.Family.get(), 1, em, lower, &job.Format, ColorToARGB(DarkenColor(GlowColor, 35)));
    FillTextPath(&job.G, Text, job.Family.get(), 1, em, job.Layout, &job.Format, ColorToARGB(job.TextColor));
  } else {
    // Without glass GDI+ draws even for aaNone, whose measure only came from GDI.
    job.G.DrawString(Text, -1, &job.Font, job.Layout, &job.Format, &job.Brush);
  }
}

int GetTextWidthGdip(TCanvas* Canvas, const String& Text, TFont* Font, TAntiAlias AntiAlias) {
  TRect bounds;
  // Measure only, left aligned in a 1000 x 100 box; text that would pass 1000 pixels wraps, which
  // caps the width.
  DrawTextGdipDC(Canvas->Handle(), TAlignment::taLeftJustify, TRect(0, 0, 1000, 100), Text, Font, true, false,
                 AntiAlias, clNone, false, bounds);
  return bounds.right - bounds.left;
}

// ---------------------------------------------------------------------------
// Appearances

void ClearGlowButtonAppearance(TGlowButtonAppearance* Appearance) {
  // A null appearance is ignored.
  if (!Appearance) return;
  // Every setter runs inside ChangeOnce, so the appearance reacts once to the whole reset, mirror
  // colours included.
  ChangeOnce(Appearance, [&] {
    Appearance->SetBorderColor(clNone);
    Appearance->SetBorderColorHot(clNone);
    Appearance->SetBorderColorDown(clNone);
    Appearance->SetColor(clNone);
    Appearance->SetColorTo(clNone);
    Appearance->SetColorDown(clNone);
    Appearance->SetColorDownTo(clNone);
    Appearance->SetColorHot(clNone);
    Appearance->SetColorHotTo(clNone);
    Appearance->SetColorMirror(clNone);
    Appearance->SetColorMirrorTo(clNone);
    Appearance->SetColorMirrorHot(clNone);
    Appearance->SetColorMirrorHotTo(clNone);
    Appearance->SetColorMirrorDown(clNone);
    Appearance->SetColorMirrorDownTo(clNone);
    Appearance->SetColorDisabled(clNone);
    Appearance->SetColorDisabledTo(clNone);
  });
}
