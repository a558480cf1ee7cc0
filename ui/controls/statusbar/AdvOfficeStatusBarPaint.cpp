/*
 * Provides the status bar's low-level painting: flat fills, banded gradients, a gradient split
 * into two mirrored halves with an optional frame, text drawing, path shortening and a progress
 * gauge. Text drawing uses GDI+ with anti-aliasing when the font allows it, and plain GDI
 * otherwise. The gauge is built from the gradient and fill helpers, and text drawing from the font
 * check and the path shortener. The only state kept between calls is a per-name cache of
 * font-family lookups.
 */
#include "ui/controls/statusbar/AdvOfficeStatusBarPaint.h"

#include <map>

#include "ui/runtime/ToolBarRuntime.h"

namespace OfficeStatusBar {

namespace {
struct TRgb {
  int R, G, B;
};
// ColorToRGB first turns system colours into plain RGB. The low byte is then red, the next green
// and the third blue, as in a Windows COLORREF.
TRgb Channels(TColor C) {
  auto c = static_cast<uint32_t>(ColorToRGB(C));
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}
}  // namespace

void FillColorRect(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R, int Steps) {
  // Zero steps would divide by zero below. A negative count never enters the loop, so nothing is
  // drawn.
  if (Steps == 0) Steps = 1;
  TRgb from = Channels(FromColor), to = Channels(ToColor);
  double dr = static_cast<double>(to.R - from.R) / Steps;
  double dg = static_cast<double>(to.G - from.G) / Steps;
  double db = static_cast<double>(to.B - from.B) / Steps;
  // Band n starts at Round(n * d) and is filled band + 1 pixels deep, so neighbouring bands
  // overlap by one pixel. Example: a 256-pixel-wide horizontal rectangle with 128 steps gives d =
  // 2 and bands 3 pixels wide. Going from red 0 to 255, dr is about 1.99, so band 10 gets red 20.
  double d = static_cast<double>(Horizontal ? R.Width() : R.Height()) / Steps;
  int band = static_cast<int>(Round(d));
  for (int n = 0; n < Steps; ++n) {
    int r = from.R + static_cast<int>(Round(n * dr));
    int g = from.G + static_cast<int>(Round(n * dg));
    int b = from.B + static_cast<int>(Round(n * db));
    TColor c = static_cast<TColor>(RGB(r, g, b));
    int offset = static_cast<int>(Round(n * d) % 65536);
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    if (Horizontal) {
      Canvas->FillRect(TRect(R.left + offset, R.top, R.left + offset + band + 1, R.bottom));
    } else if (R.Width() > 1) {
      Canvas->FillRect(TRect(R.left, R.top + offset, R.right, R.top + offset + band + 1));
    } else {
      // A vertical gradient one pixel wide or less is drawn as one line per band instead of a
      // filled rectangle.
      Canvas->MoveTo(R.left, R.top + offset);
      Canvas->LineTo(R.right, R.top + offset + band + 1);
    }
  }
}

void DrawVistaGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                       TColor ColorMirrorTo, bool Vertical, TColor BorderColor, bool Background) {
  if (Background && Color != clNone) {
    // Without a mirror colour the whole rectangle is one gradient, running top to bottom when
    // Vertical and left to right otherwise. With a mirror colour the rectangle is split at its
    // middle: Color to ColorTo in the first half, ColorMirror to ColorMirrorTo in the second.
    if (ColorMirror == clNone) {
      DrawGradient(Canvas, Color, ColorTo, !Vertical, R, 128);
    } else if (Vertical) {
      int mid = R.top + R.Height() / 2;
      DrawGradient(Canvas, Color, ColorTo, false, TRect(R.left, R.top, R.right, mid), 128);
      DrawGradient(Canvas, ColorMirror, ColorMirrorTo, false, TRect(R.left, mid, R.right, R.bottom), 128);
    } else {
      int mid = R.left + R.Width() / 2;
      DrawGradient(Canvas, Color, ColorTo, true, TRect(R.left, R.top, mid, R.bottom), 128);
      DrawGradient(Canvas, ColorMirror, ColorMirrorTo, true, TRect(mid, R.top, R.right, R.bottom), 128);
    }
  }
  // The frame does not depend on Background. It is drawn over the fill with FrameRect, which uses
  // the brush colour.
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

// ---------------------------------------------------------------------------
// Text

namespace {
// Any call means a matching family exists. Returning 0 stops the enumeration after the first
// match.
int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) {
  *reinterpret_cast<bool*>(Found) = true;
  return 0;
}

// Whether the system lists a font family of this name; asked once per name.
bool FontListed(HDC DC, const String& Name) {
  // Each name is looked up once and the cache is not cleared, so every answer holds for the rest
  // of the process.
  static std::map<String, bool> known;
  auto it = known.find(Name);
  if (it != known.end()) return it->second;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // lf is zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name stays
  // terminated. Longer names are cut.
  wcsncpy(lf.lfFaceName, Name.c_str(), LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(DC, &lf, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
  known[Name] = found;
  return found;
}
}  // namespace

bool IsTrueTypeFont(TCanvas* Canvas) {
  if (!Canvas) return false;
  HDC dc = Canvas->Handle();
  // The canvas font is selected into the DC first, so the metrics describe that font.
  SelectObject(dc, Canvas->Font()->Handle());
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return false;
  // The font counts only when its metrics carry the vector flag without the device flag and the
  // system also lists its family name. A null canvas or failed metrics count as not TrueType.
  if (!(tm.tmPitchAndFamily & TMPF_VECTOR) || (tm.tmPitchAndFamily & TMPF_DEVICE)) return false;
  return FontListed(dc, Canvas->Font()->Name());
}

// Drops the first directory of a path and marks the cut with "...\", keeping any leading
// backslash. Example: "\a\b\" becomes "\...\b\". On the next call the old marker is removed first,
// leaving "b\", and the result is "\...\".
void CropFirstDirectory(String& Dir) {
  if (Dir.empty()) return;
  // A lone backslash has no directory left to drop.
  if (Dir == L"\\") {
    Dir.clear();
    return;
  }
  bool leading = Dir[0] == L'\\';
  if (leading) Dir.erase(0, 1);
  // Removes a previous "...\" marker (up to four characters) before the next directory is cut.
  if (!Dir.empty() && Dir[0] == L'.') Dir.erase(0, Min<size_t>(4, Dir.size()));
  // With no further backslash, the last directory is gone: the path is emptied, and only a leading
  // backslash is put back.
  size_t p = Dir.find(L'\\');
  if (p != String::npos)
    Dir = L"...\\" + Dir.substr(p + 1);
  else
    Dir.clear();
  if (leading) Dir = L"\\" + Dir;
}

// Cuts directories from the front, then the drive, until the text fits MaxWidth in the canvas
// font. Example: "C:\a\b\f.txt" becomes "C:\...\b\f.txt", then "C:\...\f.txt", then "...\f.txt",
// then "f.txt". Width is checked only before each cut, so the last form is returned even if still
// too wide. A name with no directory and no drive comes back unchanged.
String ShortenPath(const String& Text, TCanvas* Canvas, int MaxWidth) {
  String result = Text;
  size_t slash = Text.rfind(L'\\');
  String dir = slash == String::npos ? String() : Text.substr(0, slash + 1);
  String name = slash == String::npos ? Text : Text.substr(slash + 1);
  String drive;
  if (dir.size() >= 2 && dir[1] == L':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  while (!dir.empty() || !drive.empty()) {
    if (Canvas->TextWidth(result) <= MaxWidth) break;
    // Once only the marker is left, the drive goes too and the marker loses its leading backslash.
    if (dir == L"\\...\\") {
      drive.clear();
      dir = L"...\\";
    } else if (!dir.empty()) {
      CropFirstDirectory(dir);
    } else {
      // A drive with no directory left is dropped last.
      drive.clear();
    }
    result = drive + dir + name;
  }
  return result;
}

// Measures Text into TextRect and, when Draw is set, draws it in Rect. Empty text gives an empty
// TextRect and draws nothing.
void DrawGDIPText(TCanvas* Canvas, TAlignment Alignment, UINT Format, const TRect& Rect, const String& Text,
                  TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, bool Dots, TRect& TextRect) {
  TextRect = TRect(0, 0, 0, 0);
  if (Text.empty()) return;
  Canvas->Font()->SetName(Font->Name());
  // Without anti-aliasing or a TrueType font, plain GDI is used. The size comes from a single-line
  // calculation started in a 1000x100 box at the origin, and Format is passed on unchanged for
  // drawing.
  if (AntiAlias == TAntiAlias::aaNone || !IsTrueTypeFont(Canvas)) {
    TextRect = TRect(0, 0, 1000, 100);
    Canvas->TextRect(TextRect, Text, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    if (Draw) {
      TRect r = Rect;
      Canvas->TextRect(r, Text, Format);
    }
    return;
  }
  String text = Text;
  // In the GDI+ branch, Format is read only for DT_PATH_ELLIPSIS, which ShortenPath carries out.
  // Horizontal alignment comes from Alignment, and the text is always centred vertically.
  if (Format & DT_PATH_ELLIPSIS) text = ShortenPath(text, Canvas, Rect.Width());
  HDC dc = Canvas->Handle();
  TGPGraphics g(dc);
  TGPFontFamily family(Font->Name());
  // The size is taken in points.
  TGPFont font(&family, static_cast<float>(Font->Size()), 0, UnitPoint);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.SetTextRenderingHint(AntiAlias == TAntiAlias::aaClearType ? TextRenderingHintClearTypeGridFit
                                                               : TextRenderingHintAntiAlias);
  TGPStringFormat format(0, LANG_NEUTRAL);
  format.SetAlignment(Alignment == TAlignment::taRightJustify ? StringAlignmentFar
                      : Alignment == TAlignment::taCenter    ? StringAlignmentCenter
                                                             : StringAlignmentNear);
  format.SetLineAlignment(StringAlignmentCenter);
  format.SetHotkeyPrefix(HotkeyPrefixNone);
  // Disabled text is drawn in gray, whatever the font colour.
  TGPSolidBrush brush(ColorToARGB(Enabled ? Font->Color() : clGray));
  TGPRectF layout = BuildRectF(static_cast<float>(Rect.left), static_cast<float>(Rect.top),
                               static_cast<float>(Rect.Width()), static_cast<float>(Rect.Height()));
  TGPRectF wide = layout;
  wide.Width = 1000;
  auto measure = [&](const String& s, const TGPRectF& box) {
    TGPRectF bounds{0, 0, 0, 0};
    g.MeasureString(s, -1, &font, box, &format, bounds);
    return bounds;
  };
  // When drawing, the string is measured in a box 1000 wide so its full width shows. When only
  // measuring, it is measured in Rect itself.
  TGPRectF box = measure(text, Draw ? wide : layout);
  TextRect = TRect(static_cast<LONG>(Round(box.X)), static_cast<LONG>(Round(box.Y)),
                   static_cast<LONG>(Round(box.X) + Round(box.Width)),
                   static_cast<LONG>(Round(box.Y) + Round(box.Height)));
  if (!Draw) return;
  // Text wider than Rect loses characters from its end until it fits, with "..." appended when
  // Dots is set. If nothing fits, only the suffix is drawn. TextRect keeps the width measured
  // before trimming.
  if (box.Width > layout.Width) {
    String suffix = Dots ? L"..." : L"";
    while (!text.empty() && measure(text + suffix, wide).Width > layout.Width) text.pop_back();
    text += suffix;
  }
  g.DrawString(text, -1, &font, layout, &format, &brush);
}

// ---------------------------------------------------------------------------
// The progress gauge

namespace {

// Fills a part with a pair: a gradient mirrored at the middle, or flat.
void FillPart(TCanvas* Canvas, const TRect& P, TColor C, TColor CT, const TGaugeSettings& S) {
  // The colour peaks at the middle: the top half runs from CT to C and the bottom half from C to
  // CT, each in S.Steps bands.
  if (S.ShowGradient) {
    int mid = P.top + (P.bottom - P.top) / 2;
    DrawGradient(Canvas, CT, C, false, TRect(P.left, P.top, P.right, mid), S.Steps);
    DrawGradient(Canvas, C, CT, false, TRect(P.left, mid, P.right, P.bottom), S.Steps);
  } else {
    FillColorRect(Canvas, P, C);
  }
}

// Cuts 2-pixel gaps every 9 pixels into a painted part: the background
// colour, or with none the picture that was there before (Saved holds the
// canvas area from SavedOrigin on).
void DrawGaugeBlockGaps(TCanvas* Canvas, const TRect& Part, const TGaugeSettings& S, HDC Saved,
                        const TPoint& SavedOrigin) {
  // The first gap starts 8 pixels in and reaches one pixel below the part. Example: a part from x
  // 2 to 40 gets gaps at 10-12, 19-21, 28-30 and 37-39. The next one, 46-48, would end past 40 and
  // is skipped. The count, 40 / 9 + 1 = 5, uses the absolute right edge, and extra steps draw
  // nothing.
  TRect g(Part.left + 8, Part.top, Part.left + 10, Part.bottom + 1);
  int count = Part.right / 9 + 1;
  for (int i = 0; i < count; ++i) {
    if (g.right < Part.right) {
      if (S.BackgroundColor == clNone) {
        // Without a background colour, the gap is copied from the saved picture, shifted by
        // SavedOrigin because the copy starts at the gauge's top-left.
        BitBlt(Canvas->Handle(), g.left, g.top, g.Width(), g.Height(), Saved, g.left - SavedOrigin.x,
               g.top - SavedOrigin.y, SRCCOPY);
      } else {
        // The fill uses the brush colour set by the caller.
        Canvas->FillRect(g);
      }
    }
    g.Offset(9, 0);
  }
}

}  // namespace

// Draws a progress bar in R for Percent, either as one bar coloured by level or as stacked level
// segments, smooth or in blocks, with a centred label. An empty or inverted rectangle draws
// nothing.
void DrawGauge(TCanvas* Canvas, TRect R, int Percent, const TGaugeSettings& S) {
  if (R.right <= R.left || R.bottom <= R.top) return;
  // The picture under the gauge, for block gaps without a background.
  const TPoint origin = R.TopLeft();
  HDC canvasDC = Canvas->Handle();
  // The area under R is copied before anything is drawn, so that block gaps can restore it. The DC
  // and bitmap are released at the end.
  HDC saved = CreateCompatibleDC(canvasDC);
  HBITMAP savedBmp = CreateCompatibleBitmap(canvasDC, R.Width(), R.Height());
  HGDIOBJ oldBmp = SelectObject(saved, savedBmp);
  BitBlt(saved, 0, 0, R.Width(), R.Height(), canvasDC, R.left, R.top, SRCCOPY);

  int W = R.Width();
  Canvas->Brush()->SetColor(S.BackgroundColor);
  // -1 means S.Text is shown instead of a number.
  int V = S.ShowPercentage ? Percent : -1;
  if (S.ShowBorder) {
    Canvas->Pen()->SetColor(S.BorderColor);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(TPenStyle::psSolid);
    // With a border, the frame sits one pixel inside R, and everything after works in the shrunk
    // R.
    R.Inflate(-1, -1);
  } else {
    Canvas->Pen()->SetColor(S.BackgroundColor);
  }
  if (S.BackgroundColor != clNone) {
    Canvas->Rectangle(R);
  } else if (S.ShowBorder) {
    // Without a background colour, only the border outline is drawn, with a clear brush.
    Canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    Canvas->Rectangle(R);
  }
  // W is the fill width: two pixels less than R, and two more with a border. Example: a 104-pixel
  // gauge with a border has W = 100, so at 37 percent the smooth bar is 37 pixels wide.
  W -= 2;
  if (S.ShowBorder) W -= 2;

  // The bar never reaches past the gauge: above 100 percent it is full.
  const int shown = Min(Percent, 100);
  auto gaps = [&](TRect P) {
    Canvas->Brush()->SetColor(S.BackgroundColor);
    DrawGaugeBlockGaps(Canvas, P, S, saved, origin);
  };
  // Zero or negative Percent draws no bar, only the label.
  if (Percent > 0) {
    if (!S.Stacked) {
      TColor c = S.Level0Color, ct = S.Level0ColorTo;
      // The level comes from Percent, not the capped value: level 3 at 100 or more, else level 2
      // from Level2Perc, level 1 from Level1Perc, and level 0 below that.
      if (Percent >= 100) {
        c = S.Level3Color, ct = S.Level3ColorTo;
      } else if (Percent >= S.Level2Perc) {
        c = S.Level2Color, ct = S.Level2ColorTo;
      } else if (Percent >= S.Level1Perc) {
        c = S.Level1Color, ct = S.Level1ColorTo;
      }
      if (S.CompletionSmooth) {
        TRect P(R.left + 1, R.top + 1, R.left + 1 + static_cast<LONG>(Round(shown / 100.0 * W)), R.bottom - 2);
        FillPart(Canvas, P, c, ct, S);
      } else {
        // Block mode starts one pixel further in and ends shorter at the bottom than smooth mode,
        // then cuts its gaps.
        TRect P(R.left + 2, R.top + 2, R.left + static_cast<LONG>(Round(shown * W / 100.0)), R.bottom - 3);
        FillPart(Canvas, P, c, ct, S);
        gaps(P);
      }
    } else {
      auto part = [&](int Left, int Width) { return TRect(Left, R.top + 1, Left + Width, R.bottom - 2); };
      auto finish = [&](TRect P) {
        // In stacked block mode, gaps are cut one pixel inside the segment at top and bottom.
        if (S.CompletionSmooth) return;
        P.top += 1;
        P.bottom -= 1;
        gaps(P);
      };
      // Segments follow one another: level 0 up to Level1Perc, level 1 from there to Level2Perc,
      // and level 2 beyond. Example: W 100, Level1Perc 50, Level2Perc 80 and 90 percent give
      // widths 50, 30 and 10.
      int w1 = static_cast<int>(Round((shown < S.Level1Perc ? shown : S.Level1Perc) / 100.0 * W));
      TRect p1 = part(R.left + 1, w1);
      FillPart(Canvas, p1, S.Level0Color, S.Level0ColorTo, S);
      finish(p1);
      int w2 = 0;
      if (shown >= S.Level1Perc) {
        w2 = static_cast<int>(Round(((shown < S.Level2Perc ? shown : S.Level2Perc) - S.Level1Perc) / 100.0 * W));
        TRect p2 = part(p1.right, w2);
        FillPart(Canvas, p2, S.Level1Color, S.Level1ColorTo, S);
        finish(p2);
        if (shown >= S.Level2Perc) {
          // At exactly 100 percent, the last segment takes whatever width the first two left, so
          // rounding cannot make the bar short or long.
          int w3 = shown == 100 ? static_cast<int>(Round(static_cast<double>(W - (w1 + w2))))
                                : static_cast<int>(Round((shown - S.Level2Perc) / 100.0 * W));
          TRect p3 = part(p2.right, w3);
          // Without a gradient, the last segment is a flat Level3Color instead of the Level2 pair.
          if (S.ShowGradient)
            FillPart(Canvas, p3, S.Level2Color, S.Level2ColorTo, S);
          else
            FillColorRect(Canvas, p3, S.Level3Color);
          finish(p3);
        }
      }
    }
  }

  // The number or the text, centred.
  String text;
  if (V == -1) {
    text = S.Text;
  } else {
    // Example: with an empty Prefix and Suffix and IsPercent set, V 42 gives "42%". Without
    // IsPercent, S.Position is shown instead.
    text = S.Prefix + (S.IsPercent ? IntToStr(V) + L"%" : IntToStr(S.Position)) + S.Suffix;
  }
  if (!text.empty()) {
    if (S.Font && S.Font != Canvas->Font()) Canvas->Font()->Assign(S.Font);
    Canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    // The label is centred in R, which with a border is the inset rectangle.
    int x = R.left + R.Width() / 2 - Canvas->TextWidth(text) / 2;
    int y = R.top + R.Height() / 2 - Canvas->TextHeight(text) / 2;
    Canvas->TextOut(x, y, text);
  }

  SelectObject(saved, oldBmp);
  DeleteObject(savedBmp);
  DeleteDC(saved);
}

}  // namespace OfficeStatusBar
