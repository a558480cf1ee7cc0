// The advanced list view's printing and preview: a table laid out in tenths
// of a millimetre (MM_LOMETRIC, y growing upwards), in column bands across
// pages, with page headers and footers.
#include "ui/controls/listview/AdvListView.h"

#include <cmath>

#include "base/FormatSettings.h"
#include "ui/draw/HtmlRender.h"

namespace {

// Points are 1/72 inch and lometric units are tenths of a millimetre (254 per inch), so 10 pt
// becomes 10 * 254 / 72 = 35.28, rounded to 35.
int PointsToLometric(int Points) { return static_cast<int>(Round(Points * 254.0 / 72.0)); }

// A copy of Font whose height is its point size in tenths of a millimetre.
VANTREL_LAST_ACT void LometricFont(TFont* Target, TFont* Source) {
  // The height is set negative, which GDI reads as the character height without internal leading,
  // so the font keeps its point size on the lometric canvas.
  ChangeOnce(Target, [&] {
    Target->Assign(Source);
    Target->SetHeight(-PointsToLometric(Source->Size()));
  });
}

// Used to decide whether the header area reserves a line for page texts.
bool AtTop(TPrintPosition P) {
  return P == TPrintPosition::ppTopLeft || P == TPrintPosition::ppTopRight || P == TPrintPosition::ppTopCenter;
}

// Used to decide whether the footer area reserves a second text line.
bool AtBottom(TPrintPosition P) {
  return P == TPrintPosition::ppBottomLeft || P == TPrintPosition::ppBottomRight ||
         P == TPrintPosition::ppBottomCenter;
}

}  // namespace

// The state of one layout run.
struct TPrintRun {
  TCanvas* Canvas;
  bool Preview;
  // Printer pixels per inch over screen pixels per inch; 0 when no screen DC could be had.
  double Ratio = 0;
  // Check-box side: 16 screen pixels scaled by Ratio, or 0 without check boxes.
  int Box = 0;
  // Pad is an eighth of the cell font's text height; AWidth, the width of "a", is added to
  // measured widths and insets cell text.
  int HeaderHeight = 0, FooterHeight = 0, Pad = 0, AWidth = 0, FontSize = 0;
  // PageBottom is negative, because y grows upwards from the page top at 0.
  int PageWidth = 0, PageBottom = 0, Gap = 0;
  int HeaderArea = 0, FooterArea = 0;
  // The current band's columns; Last at -1 means no band yet.
  int First = 0, Last = -1;
  // Set by the preview after its first page, to end the band loop.
  bool Stop = false;
};

// The bound matches the 256-entry width table that PrintLayout fills in its second step.
int TAdvListView::GetPrintColWidth(int Acol) const { return Acol >= 0 && Acol < 256 ? MaxWidths[Acol] : 0; }

// Indents holds each band column's left edge; Indents[c + 1] is column c's right edge.
int TAdvListView::GetPrintColOffset(int Acol) const { return Acol >= 0 && Acol < 256 ? Indents[Acol] : 0; }

void TAdvListView::Print() {
  // The printer is the program's, not the list's: it is named anew at each
  // step, and the job is ended also when the list went.
  Printer()->SetOrientation(FPrintSettings->Orientation());
  Printer()->SetTitle(FPrintSettings->JobName());
  // BeginDoc comes before the layout, so that every exit below ends the job with EndDoc or Abort.
  Printer()->BeginDoc();
  // The layout runs the print handlers: a handler that frees the list ends
  // it there, and the job is given up, as it is when one raises.
  bool printed = false;
  try {
    // A false result means a handler freed the list during the layout.
    printed = InOwnFrame(this, [&] {
      SetMapMode(Printer()->Canvas()->Handle(), MM_LOMETRIC);
      PrintLayout(Printer()->Canvas(), false);
    });
  } catch (...) {
    // The job is abandoned before the exception moves on, so the printer is not left mid-document.
    Printer()->Abort();
    throw;
  }
  if (!printed) {
    Printer()->Abort();
    dispatch_frames::Resume();
    return;
  }
  Printer()->EndDoc();
  dispatch_frames::Resume();
}

void TAdvListView::Preview(TCanvas* Canvas, const TRect& DisplayRect) {
  // As the print: a handler that frees the list ends the preview there.
  InOwnFrame(this, [&] {
    SetMapMode(Canvas->Handle(), MM_LOMETRIC);
    // PrintLayout takes the preview page size from this rectangle.
    PrevRect = DisplayRect;
    PrintLayout(Canvas, true);
  });
  dispatch_frames::Resume();
}

void TAdvListView::PrintLayout(TCanvas* Canvas, bool IsPreview) {
  TPrintRun run{Canvas, IsPreview};
  HDC dc = Canvas->Handle();
  TPrintsettings* ps = FPrintSettings;
  // Capped at 256, the size of the width and indent tables.
  int n = Min(Columns()->Count(), 256);
  int rows = Items()->Count();
  // Step 1: ratio, check-box size, pen, fonts and page.
  {
    // A null window gives the screen DC, used only to read the screen's pixels per inch.
    HDC screen = GetDC(HandleAllocated() ? Handle() : nullptr);
    int screenPpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(HandleAllocated() ? Handle() : nullptr, screen);
    // For example, a 600 dpi printer over a 96 dpi screen gives 6.25, and Box becomes 16 * 6.25 =
    // 100.
    run.Ratio = screenPpi > 0 ? static_cast<double>(GetDeviceCaps(dc, LOGPIXELSX)) / screenPpi : 0;
  }
  run.Box = Checkboxes() ? static_cast<int>(Round(16 * run.Ratio)) : 0;
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetStyle(ps->BorderStyle());
  // 10 units is 1 mm for double borders, 2 units 0.2 mm otherwise.
  Canvas->Pen()->SetWidth(ps->Borders() == TPrintBorders::pbDouble ? 10 : 2);
  TFont savedFont;
  savedFont.Assign(Canvas->Font());
  TFont headerFont;
  TFont footerFont;
  TFont cellFont;
  LometricFont(&headerFont, ps->HeaderFont());
  LometricFont(&footerFont, ps->FooterFont());
  LometricFont(&cellFont, ps->Font());
  Canvas->Font()->Assign(&headerFont);
  // "gh" spans both ascender and descender, so this gives a full line height.
  run.HeaderHeight = Canvas->TextHeight(L"gh");
  Canvas->Font()->Assign(&footerFont);
  run.FooterHeight = Canvas->TextHeight(L"gh");
  Canvas->Font()->Assign(&cellFont);
  run.Pad = Canvas->TextHeight(L"gh") / 8;
  run.AWidth = Canvas->TextWidth(L"a");
  run.FontSize = ps->Font()->Size();
  if (IsPreview) {
    int ppiX = GetDeviceCaps(dc, LOGPIXELSX), ppiY = GetDeviceCaps(dc, LOGPIXELSY);
    // Each display pixel is 254 / ppi tenths of a millimetre; at 96 ppi an 800-pixel-wide
    // rectangle is 2117 units.
    run.PageWidth = static_cast<int>(Round(254.0 / ppiX * PrevRect.Width()));
    run.PageBottom = -static_cast<int>(Round(254.0 / ppiY * PrevRect.Height()));
  } else {
    TRect clip = Canvas->ClipRect();
    // The clip rectangle is in lometric units; its lower edge is the smaller, negative y.
    run.PageWidth = std::abs(clip.Width());
    run.PageBottom = Min(clip.top, clip.bottom);
  }
  // Fixed widths take no spacing; otherwise each column gets ColumnSpacing plus 2 mm.
  run.Gap = ps->UseFixedWidth() ? 0 : ps->ColumnSpacing() + 20;

  // Step 2: column widths.
  for (int c = 0; c < n; ++c) MaxWidths[c] = 0;
  // Row -1 is the header row, so captions count toward each width.
  for (int r = -1; r < rows; ++r)
    for (int c = 0; c < n; ++c) {
      int w = ps->UseFixedWidth() ? ps->FixedWidth() : MeasurePrintCell(run, r, c).cx + run.AWidth;
      MaxWidths[c] = Max(MaxWidths[c], w);
    }

  // Step 3: fit to page. A list whose columns have no width has nothing to
  // scale.
  if (ps->FitToPage() != TFitToPage::fpNever && n > 0) {
    int64_t total = 0;
    for (int c = 0; c < n; ++c) total += MaxWidths[c];
    if (total > 0) {
      // For example, page 2000, margins 100 and 100, four columns with gap 40: (2000 - 200 - 160)
      // / 2050 = 0.8.
      double factor = static_cast<double>(run.PageWidth - ps->RightSize() - ps->LeftSize() - n * run.Gap) /
                      static_cast<double>(total);
      if (ps->FitToPage() == TFitToPage::fpShrink && factor > 1) factor = 1;
      if (ps->FitToPage() == TFitToPage::fpGrow && factor < 1) factor = 1;
      if (ps->FitToPage() == TFitToPage::fpCustom && factor != 1) {
        bool allow = true;
        if (OnFitToPage) OnFitToPage(this, factor, allow);
        if (!allow) factor = 1;
      }
      // A factor of 0 or less (margins and gaps wider than the page) leaves the widths as
      // measured.
      if (factor != 1 && factor > 0)
        for (int c = 0; c < n; ++c) MaxWidths[c] = static_cast<int>(std::trunc(MaxWidths[c] * factor));
    }
  }

  // Step 4.
  if (OnPrintSetColumnWidth)
    for (int c = 0; c < n; ++c) OnPrintSetColumnWidth(this, c, MaxWidths[c]);

  // Step 5: column bands.
  bool anyTop = AtTop(ps->Time()) || AtTop(ps->Date()) || AtTop(ps->PageNr()) || AtTop(ps->Title());
  bool anyBottom = AtBottom(ps->Time()) || AtBottom(ps->Date()) || AtBottom(ps->PageNr()) || AtBottom(ps->Title());
  // For example, HeaderSize 100 with a title at the top, Pad 5 and header height 40 gives 145.
  run.HeaderArea = ps->HeaderSize() + (anyTop ? run.Pad + run.HeaderHeight : 0);
  // One footer line is always reserved, two when any page text sits at the bottom.
  run.FooterArea = ps->FooterSize() + (anyBottom ? 2 : 1) * (run.Pad + run.FooterHeight);
  int page = 0;
  // After NewPage the mapping mode and cell font are set again on the printer's canvas before the
  // page handler runs.
  auto newPage = [&] {
    TPrinter* printer = Printer();
    printer->NewPage();
    SetMapMode(printer->Canvas()->Handle(), MM_LOMETRIC);
    Canvas->Font()->Assign(&cellFont);
    if (OnPrintPage) OnPrintPage(this, Canvas, page, run.PageWidth, run.PageBottom);
  };
  run.First = 0;
  while (run.First < n && !run.Stop) {
    // The band: the columns that fit across; a column wider than the page
    // makes a band of its own.
    int sum = 0;
    run.Last = run.First - 1;
    for (int c = run.First; c < n; ++c) {
      // For example, page 2000, right margin 100, widths 600, 700, 800 and gap 40: 640 and 1380
      // fit, 1380 + 840 > 1900 stops, so the band is columns 0 and 1.
      if (sum + MaxWidths[c] + run.Gap > run.PageWidth - ps->RightSize()) break;
      sum += MaxWidths[c] + run.Gap;
      run.Last = c;
    }
    // No column fitted, so the first one is printed alone and overflows the page.
    if (run.Last < run.First) {
      run.Last = run.First;
      sum = MaxWidths[run.First] + run.Gap;
    }
    FPrintPageWidth = sum;
    FPrintColStart = run.First;
    FPrintColEnd = run.Last;
    // Centred bands start at 0 and are shifted below by half the unused width.
    int x0 = ps->Centered() ? 0 : ps->LeftSize();
    Indents[0] = x0;
    Indents[run.First] = x0;
    for (int c = run.First; c <= run.Last; ++c) Indents[c + 1] = Indents[c] + MaxWidths[c] + run.Gap;
    if (ps->Centered() && sum < run.PageWidth) {
      // For example, page 2000 and band 1380 shift every edge by 310.
      int shift = (run.PageWidth - sum) / 2;
      for (int c = run.First; c <= run.Last + 1; ++c) Indents[c] += shift;
    }
    Canvas->Font()->Assign(&cellFont);
    if (OnPrintPage) OnPrintPage(this, Canvas, 0, run.PageWidth, run.PageBottom);
    int y = 0;
    bool startPage = true;
    bool endedPage = false;
    // Rows start at -1 so the header is printed first in each band.
    for (int row = -1; row < rows;) {
      if (startPage) {
        y = -run.HeaderArea;
        PrintPageTexts(run, page);
        // On a page after the first that starts inside the list, the header row is printed again
        // above the rows.
        if (row > 0 && page > 0 && ps->RepeatHeaders()) y -= PrintRowAt(run, -1, y);
        startPage = false;
      }
      // PrintRowAt returns the height it used; y goes down by that much.
      y -= PrintRowAt(run, row, y);
      int next = row + 1;
      bool forced = false;
      if (OnPrintNewPage) OnPrintNewPage(this, next, forced);
      // The lowest y allowed is PageBottom + FooterArea: with -2800 and 150, y at -2600 and a next
      // row of 80 reaches -2680, below -2650, so the page ends.
      endedPage = forced || (next < rows && y - PrintRowHeight(run, next) < run.PageBottom + run.FooterArea);
      if (endedPage) {
        PrintBandLines(run, y);
        // The preview shows only the first page of the first band.
        if (IsPreview) {
          run.Stop = true;
          break;
        }
        // A break after the band's last row begins no page here: the band's
        // end starts the next one and counts it.
        if (next < rows) {
          newPage();
          ++page;
        }
        startPage = true;
      }
      row = next;
    }
    if (run.Stop) break;
    if (!endedPage) PrintBandLines(run, y);
    run.First = run.Last + 1;
    if (IsPreview) break;
    // A new page is begun only when another band follows, but the page count grows after each band
    // either way.
    if (run.First < n) newPage();
    ++page;
  }
  Canvas->Font()->Assign(&savedFont);
}

// The cell font in tenths of a millimetre and the canvas brush, as the
// cell's handler leaves them: Font and Brush come as the print's font in
// tenths of a millimetre and the canvas's brush.
void TAdvListView::PrintCellStyle(TPrintRun& Run, int Row, int Column, const String& Text, TFont& Font,
                                  TBrush& Brush) {
  // The handler may free the list: the cell's style is read as its frame.
  InOwnFrame(this, [&] {
    // Handlers number the caption column -1 and subitems from 0, as the save routines also do.
    DoDrawItemProp(Row, Column - 1, TOwnerDrawState(), &Brush, &Font, Text);
    // The handler works in points, so its font size is brought back to tenths of a millimetre.
    Font.SetHeight(-PointsToLometric(Font.Size()));
  });
  dispatch_frames::Resume();
}

TSize TAdvListView::MeasurePrintCell(TPrintRun& Run, int Row, int Column) {
  TCanvas* canvas = Run.Canvas;
  String text = GetTextAtColRow(Column, Row);
  // Rich text is measured by its plain text.
  if (Row >= 0 && text.find(L"{\\") != String::npos) text = RichPlainText(Row, Column - 1);
  if (text.find(L"</") == String::npos) {
    TFont font;
    TBrush brush;
    LometricFont(&font, FPrintSettings->Font());
    brush.Assign(canvas->Brush());
    PrintCellStyle(Run, Row, Column, text, font, brush);
    canvas->Font()->Assign(&font);
    TSize ext = canvas->TextExtent(text);
    // Each measured cell width includes the check-box size.
    return TSize(ext.cx + Run.Box, ext.cy);
  }
  HDC dc = canvas->Handle();
  int mode = SetMapMode(dc, MM_TEXT);
  TFont font;
  font.Assign(FPrintSettings->Font());
  // HTML is rendered in device pixels: 10 pt at 600 dpi is 10 * 600 / 72 = 83 pixels high.
  font.SetHeight(-MulDiv(FPrintSettings->Font()->Size(), GetDeviceCaps(dc, LOGPIXELSY), 72));
  canvas->Font()->Assign(&font);
  THtmlRenderParams p = CellHtml(canvas, text, TRect(0, 0, 1000, 1000));
  p.CheckHeight = true;
  THtmlRenderResult r;
  RenderHtml(p, r);
  // The lometric mode is restored before DPtoLP, so the pixel size converts into tenths of a
  // millimetre.
  SetMapMode(dc, mode);
  POINT pts[2] = {{0, 0}, {r.XSize, r.YSize}};
  DPtoLP(dc, pts, 2);
  // The absolute values undo the flipped y axis of the lometric mode.
  return TSize(std::abs(pts[1].x - pts[0].x), std::abs(pts[1].y - pts[0].y));
}

int TAdvListView::PrintRowHeight(TPrintRun& Run, int Row) {
  if (FPrintSettings->UseFixedHeight()) return FPrintSettings->FixedHeight();
  int h = 0;
  // The tallest cell over all columns, not only the band's, so every band gets the same row
  // heights.
  for (int c = 0; c < Min(Columns()->Count(), 256); ++c) h = Max(h, static_cast<int>(MeasurePrintCell(Run, Row, c).cy));
  return h;
}

int TAdvListView::PrintRowAt(TPrintRun& Run, int Row, int Y) {
  TCanvas* canvas = Run.Canvas;
  TPrintsettings* ps = FPrintSettings;
  int measured = PrintRowHeight(Run, Row);
  // For example, a measured height of 40 gives 45, and the row takes 45 + 2 * Pad.
  int rowHeight = measured + measured / 8;
  TFont savedFont;
  savedFont.Assign(canvas->Font());
  TBrush savedBrush;
  savedBrush.Assign(canvas->Brush());
  for (int c = Run.First; c <= Run.Last; ++c) {
    String text = GetTextAtColRow(c, Row);
    TFont font;
    TBrush brush;
    LometricFont(&font, ps->Font());
    brush.Assign(canvas->Brush());
    PrintCellStyle(Run, Row, c, text, font, brush);
    canvas->Brush()->Assign(&brush);
    canvas->Font()->Assign(&font);
    // The cell runs downwards from Y, so its bottom is the lower y.
    TRect cell(Indents[c], Y, Indents[c + 1], Y - rowHeight - 2 * Run.Pad);
    if (text.find(L"{\\") != String::npos && Row >= 0) {
      DrawRichCell(Row, c - 1, cell, canvas);
    } else if (text.find(L"</") != String::npos) {
      HDC dc = canvas->Handle();
      POINT pts[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
      // The corners go to device pixels before the switch to MM_TEXT; min and max put them in
      // order again, since y flips.
      LPtoDP(dc, pts, 2);
      int mode = SetMapMode(dc, MM_TEXT);
      TFont html;
      html.Assign(&font);
      html.SetHeight(-MulDiv(ps->Font()->Size(), GetDeviceCaps(dc, LOGPIXELSY), 72));
      canvas->Font()->Assign(&html);
      THtmlRenderParams p = CellHtml(
          canvas, text,
          TRect(Min(pts[0].x, pts[1].x), Min(pts[0].y, pts[1].y), Max(pts[0].x, pts[1].x), Max(pts[0].y, pts[1].y)));
      p.Print = true;
      p.ResFactor = Run.Ratio;
      THtmlRenderResult r;
      RenderHtml(p, r);
      SetMapMode(dc, mode);
    } else {
      int left = cell.left;
      if (c == 0 && Checkboxes() && Row >= 0) {
        HDC dc = canvas->Handle();
        // The check box is drawn in device pixels, from the cell's top-left corner one Pad down.
        POINT pts[2] = {{left, Y - Run.Pad}, {left + Run.Box, Y - Run.Pad - Run.Box}};
        LPtoDP(dc, pts, 2);
        int mode = SetMapMode(dc, MM_TEXT);
        RECT box{Min(pts[0].x, pts[1].x), Min(pts[0].y, pts[1].y), Max(pts[0].x, pts[1].x), Max(pts[0].y, pts[1].y)};
        DrawFrameControl(dc, &box, DFC_BUTTON,
                         DFCS_BUTTONCHECK | DFCS_FLAT | (Items()->Item(Row)->Checked() ? DFCS_CHECKED : 0));
        SetMapMode(dc, mode);
        left += Run.Box;
        cell.left += Run.Box;
      }
      int tw = canvas->TextWidth(text);
      int x = left + Run.AWidth;
      TAlignment a = ColumnAlignment(c);
      // Right-aligned text ends AWidth before the cell's right edge.
      if (a == TAlignment::taRightJustify) x = cell.right - Run.AWidth - tw;
      if (a == TAlignment::taCenter) x = left + (cell.right - left - tw) / 2;
      canvas->TextRect(cell, x, Y - Run.Pad, text);
    }
    // Restored per cell, so one cell's handler style does not carry into the next.
    canvas->Font()->Assign(&savedFont);
    canvas->Brush()->Assign(&savedBrush);
  }
  TPrintBorders b = ps->Borders();
  if (b == TPrintBorders::pbSingle || b == TPrintBorders::pbDouble || b == TPrintBorders::pbHorizontal) {
    // A horizontal rule is drawn at the top of each row.
    canvas->MoveTo(Indents[Run.First], Y);
    canvas->LineTo(Indents[Run.Last + 1], Y);
  }
  return rowHeight + 2 * Run.Pad;
}

void TAdvListView::PrintBandLines(TPrintRun& Run, int Y) {
  TCanvas* canvas = Run.Canvas;
  TPrintBorders b = FPrintSettings->Borders();
  // The closing rule sits half a Pad below the last row.
  int y = Y + Run.Pad / 2;
  if (b == TPrintBorders::pbSingle || b == TPrintBorders::pbDouble || b == TPrintBorders::pbHorizontal) {
    canvas->MoveTo(Indents[Run.First], y);
    canvas->LineTo(Indents[Run.Last + 1], y);
  }
  if (b == TPrintBorders::pbSingle || b == TPrintBorders::pbDouble || b == TPrintBorders::pbVertical) {
    // Vertical rules run from the header area down to the closing rule, at every edge including
    // the band's right end.
    for (int c = Run.First; c <= Run.Last + 1; ++c) {
      canvas->MoveTo(Indents[c], -Run.HeaderArea);
      canvas->LineTo(Indents[c], y);
    }
  }
}

void TAdvListView::PrintPageTexts(TPrintRun& Run, int Page) {
  TPrintsettings* ps = FPrintSettings;
  TCanvas* canvas = Run.Canvas;
  String texts[7];  // by TPrintPosition
  // Texts are indexed by TPrintPosition value; slot 0 is left empty.
  for (int k = 1; k < 7; ++k) texts[k] = PageText(static_cast<TPrintPosition>(k), Page);
  TFont saved;
  saved.Assign(canvas->Font());
  TFont font;
  auto place = [&](TPrintPosition left, TPrintPosition right, TPrintPosition centre, int y) {
    const String& l = texts[static_cast<int>(left)];
    const String& r = texts[static_cast<int>(right)];
    const String& c = texts[static_cast<int>(centre)];
    // A clear brush keeps the texts from painting a background over the page.
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    if (!l.empty()) canvas->TextOut(ps->LeftSize(), y, l);
    // Right texts end 2 mm inside the right margin.
    if (!r.empty()) canvas->TextOut(Run.PageWidth - canvas->TextWidth(r) - ps->RightSize() - 20, y, r);
    if (!c.empty()) canvas->TextOut((Run.PageWidth - canvas->TextWidth(c)) / 2, y, c);
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  };
  LometricFont(&font, ps->HeaderFont());
  canvas->Font()->Assign(&font);
  place(TPrintPosition::ppTopLeft, TPrintPosition::ppTopRight, TPrintPosition::ppTopCenter, -ps->HeaderSize());
  LometricFont(&font, ps->FooterFont());
  canvas->Font()->Assign(&font);
  place(TPrintPosition::ppBottomLeft, TPrintPosition::ppBottomRight, TPrintPosition::ppBottomCenter,
        Run.PageBottom + Run.FooterHeight + Run.Pad + ps->FooterSize());
  canvas->Font()->Assign(&saved);
}

String TAdvListView::PageText(TPrintPosition Position, int Page) {
  TPrintsettings* ps = FPrintSettings;
  String text;
  // Several items may share a position: on the left each new one goes in front, elsewhere behind,
  // joined by a space.
  auto add = [&](TPrintPosition pos, const String& s) {
    if (pos != Position) return;
    if (pos == TPrintPosition::ppTopLeft || pos == TPrintPosition::ppBottomLeft)
      text = s + L" " + text;
    else
      text = text + L" " + s;
  };
  // One reading of the clock, so time and date agree.
  TDateTime now = Now();
  add(ps->Time(), FormatDateTime(L"hh:nn", now));
  add(ps->Date(), FormatDateTime(ps->DateFormat(), now));
  // Pages are counted from 0, so the printed number is one higher.
  add(ps->PageNr(), ps->PagePrefix() + L" " + IntToStr(Page + 1) + L" " + ps->PageSuffix());
  add(ps->Title(), ps->TitleText());
  return text;
}
