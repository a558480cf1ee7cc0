// The advanced list view's own drawing of its rows (owner-drawn lists):
// cells in display order with their kinds (plain, link, HTML, progress,
// rich text), check boxes, images, the detail line and the focus rectangle.
#include "ui/controls/listview/AdvListView.h"

#include <commctrl.h>
#include <richedit.h>

#include "base/ImgList.h"
#include "ui/controls/listview/AlvUtil.h"
#include "ui/draw/HtmlRender.h"

namespace {

// Any alignment other than right or center falls to DT_LEFT.
UINT AlignFlags(TAlignment A) {
  return A == TAlignment::taRightJustify ? DT_RIGHT : A == TAlignment::taCenter ? DT_CENTER : DT_LEFT;
}

// Cell text is classed by substrings: "</" marks HTML, "://" or "mailto:" marks a link, and a
// carriage return turns off the end ellipsis.
bool Has(const String& Text, const wchar_t* Sub) { return Text.find(Sub) != String::npos; }

// Draws Text with DrawText flags inside Rect less two pixels on each side.
void DrawCellText(TCanvas* Canvas, TRect Rect, const String& Text, UINT Flags) {
  // The inset keeps text off the cell's edges: a cell from 0 to 100 draws its text in 2 to 98.
  Rect.left += 2;
  Rect.right -= 2;
  Canvas->TextRect(Rect, Text, Flags);
}

}  // namespace

void TAdvListView::CNMeasureItem(TMessage& Message) {
  TCustomListView::CNMeasureItem(Message);
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  // A zero or negative FItemHeight keeps the height the base handler set; a positive one, say 40,
  // makes every row 40 pixels, leaving room for the detail line that is drawn at top + FItemHeight
  // - detail height.
  if (FItemHeight > 0) mis->itemHeight = static_cast<UINT>(FItemHeight);
}

void TAdvListView::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  // The message is reported as handled even when nothing is drawn.
  Message.Result = 1;
  // A list being freed draws nothing: its canvas could not be given back
  // safely after handlers that run on it.
  if (IsDestroying()) return;
  // The canvas drops any handle it held before it is put on this message's DC.
  FDrawCanvas->FreeHandle();
  TCanvasOnDC onDC(this, FDrawCanvas, dis->hDC);
  int index = static_cast<int>(dis->itemID);
  // Each row starts from the list's own font and a plain brush, so what an earlier row's handlers
  // set does not carry over.
  FDrawCanvas->Font()->Assign(Font());
  FDrawCanvas->Brush()->Assign(Brush());
  FDrawCanvas->Brush()->SetBitmap(nullptr);
  // itemID is checked against the item count before Item() is asked for.
  if (index >= 0 && index < Items()->Count() && Items()->Item(index)->Selected()) {
    FDrawCanvas->Brush()->SetColor(FSelectionColor);
    FDrawCanvas->Font()->SetColor(FSelectionTextColor);
  }
  // A window row that is no item's (a stand-in row, after every real row,
  // while the window paints) is only filled.
  if (index < 0 || index >= Items()->Count())
    FDrawCanvas->FillRect(TRect(dis->rcItem));
  else
    DrawListItem(index, TRect(dis->rcItem), OwnerDrawStateFromItemState(dis->itemState));
}

void TAdvListView::DrawListItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // The row's handlers (OnDrawItemProp, OnDrawDetailProp, OnDrawItem) run
  // inside: one that frees the list ends the drawing there, also when the
  // program asks for a row's drawing itself. One that takes rows out ends
  // the row's drawing once its row went; each part of it is drawn with the
  // row's index where it stands then (the row is kept by what it is).
  const bool lives = InOwnFrame(this, [&] {
    // Checked again because the program may call this for a row itself; without a canvas handle
    // there is nothing to draw on.
    if (Index < 0 || Index >= Items()->Count() || !FDrawCanvas->HandleAllocated()) return;
    // row holds the item so that RowIndex can find it again after a handler moved or removed rows.
    TObjectRef<TListItem> row(Items()->Item(Index));
    if (SmallImages()) SmallImages()->SetDrawingStyle(TDrawingStyle::dsTransparent);
    std::vector<int> order = OrderArray();
    TRect itemRect = Rect;
    // With grid lines the row shrinks one pixel on each side so the cells do not paint over the
    // lines.
    if (GridLines()) itemRect.Inflate(-1, -1);
    // The font and brush are saved once and put back after every cell, since DrawCell and its
    // handler change them.
    TFont savedFont;
    savedFont.Assign(FDrawCanvas->Font());
    TBrush savedBrush;
    savedBrush.Assign(FDrawCanvas->Brush());
    // The cells end above the detail area: top 100, FItemHeight 40 and detail height 16 give cells
    // down to 124 and the detail from 124 to 140.
    int contentBottom = FDetailView->Visible() ? itemRect.top + FItemHeight - FDetailView->Height() : itemRect.bottom;
    int count = Columns()->Count();
    for (int k = 0; k < count && k < 256; ++k) {
      // Looked up for every cell, since the previous cell's handler may have moved or removed the
      // row; a negative index ends the drawing.
      const int at = RowIndex(row, Index);
      if (at < 0) return;
      DrawCell(at, k, order, itemRect, contentBottom, State);
      FDrawCanvas->Font()->Assign(&savedFont);
      FDrawCanvas->Brush()->Assign(&savedBrush);
    }
    bool selected = State.Contains(TOwnerDrawStateItem::odSelected);
    if (FDetailView->Visible()) {
      const int at = RowIndex(row, Index);
      if (at < 0) return;
      DrawDetail(at, itemRect, order, State);
    }
    FDrawCanvas->Font()->Assign(FOldfont);
    // The focus rectangle needs a focused, selected row in a focused list: it spans the row with
    // RowSelect, otherwise only FColumnIndex's cell.
    if (State.Contains(TOwnerDrawStateItem::odFocused) && selected && Focused()) {
      if (RowSelect()) {
        FDrawCanvas->DrawFocusRect(itemRect);
      } else {
        int left = itemRect.left;
        // Widths of the columns shown before FColumnIndex are summed: with order [2,0,1], widths
        // 50 for column 2 and 80 for column 0, and FColumnIndex 1, left is 130 and the rectangle
        // ends at 130 plus column 1's width.
        for (int k = 0; k < count && order[k] != FColumnIndex; ++k) left += ColumnWidthAt(order[k]);
        FDrawCanvas->DrawFocusRect(TRect(left, itemRect.top, left + ColumnWidthAt(FColumnIndex), itemRect.bottom));
      }
    }
    // OnDrawItem gets the row's current index and is skipped when the row has gone.
    const int at = RowIndex(row);
    if (at >= 0 && OnDrawItem) OnDrawItem(this, FDrawCanvas, at, itemRect, State);
  });
  // The list was freed inside the frame: nothing more may touch it.
  if (!lives) return;
  ProgramDoor({this});
}

void TAdvListView::DrawCell(int Index, int k, const std::vector<int>& Order, TRect ItemRect, int ContentBottom,
                            TOwnerDrawState State) {
  TListItem* item = Items()->Item(Index);
  TCanvas* canvas = FDrawCanvas;
  int col = Order[k];
  // Column 0 is the caption (sub -1); column n is sub-item n-1.
  int sub = col - 1;
  String text = CellText(item, col);
  bool selected = State.Contains(TOwnerDrawStateItem::odSelected);
  canvas->Font()->Assign(Font());
  // The brush is reset to the list colour before DoDrawItemProp, so the handler sees that colour
  // and may change it along with the font and text.
  canvas->Brush()->SetColor(Color());
  TObjectRef<TListItem> row(item);
  DoDrawItemProp(Index, sub, State, canvas->Brush(), canvas->Font(), text);
  // The handler may take rows out: the cell is drawn only while its row is
  // still held, with the row's index where it stands now.
  Index = RowIndex(row, Index);
  if (Index < 0) return;
  // Selection colours: the current cell, the whole row, or the first column.
  bool selColoured = false;
  // In the sub-item modes only the FColumnIndex cell is coloured; with RowSelect every cell;
  // otherwise only the first displayed column. An unfocused list colours it only when
  // HideSelection is off.
  if (selected &&
      (((FSubItemSelect || FSubItemEdit) && col == FColumnIndex) || RowSelect() || (k == 0 && !FSubItemSelect)) &&
      (Focused() || !HideSelection())) {
    canvas->Brush()->SetColor(FSelectionColor);
    canvas->Font()->SetColor(FSelectionTextColor);
    selColoured = true;
  }
  bool html = Has(text, L"</");
  // Links are underlined, in the selection text colour when the cell is selected, except in a
  // selected row under RowSelect; HTML text is never treated as a link.
  if (FURLShow && (!selected || !RowSelect()) && (Has(text, L"://") || Has(text, L"mailto:")) && !html) {
    canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{TFontStyle::fsUnderline});
    canvas->Font()->SetColor(selected ? FSelectionTextColor : FURLColor);
  }
  if (FURLShow && !FURLFull && !html) {
    size_t p = text.find(L"://");
    if (p != String::npos) text.erase(0, p + 3);
    p = text.find(L"mailto:");
    if (p != String::npos) text.erase(0, p + 7);
  }
  // The cell's slice of the row.
  TRect cell;
  cell.left = ItemRect.left;
  // The cell's left edge is the sum of the widths of the columns displayed before it.
  for (int i = 0; i < k; ++i) cell.left += ColumnWidthAt(Order[i]);
  cell.right = cell.left + ColumnWidthAt(col);
  cell.top = ItemRect.top;
  cell.bottom = ContentBottom;
  // The pen takes the fill colour, so the rectangle shows no outline. It spans the full row
  // height, including the detail area, and stops one pixel short on the right when there are grid
  // lines.
  canvas->Pen()->SetColor(canvas->Brush()->Color());
  // Without a wallpaper, or on a selection-coloured cell, the background is painted; otherwise the
  // brush goes clear so the wallpaper shows through.
  bool opaque = FWallpaper->Empty() || selColoured;
  if (opaque) {
    canvas->Rectangle(cell.left, ItemRect.top, cell.right - (GridLines() ? 1 : 0), ItemRect.bottom);
  } else {
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  }
  int textStart = cell.left;
  if (k == 0 && Checkboxes()) {
    bool checked = item->Checked();
    // If either glyph is empty, the system check box is drawn, 14 pixels square, at 2 to 16, and
    // the text moves 18 pixels.
    if (FCheckTrueGlyph->Empty() || FCheckFalseGlyph->Empty()) {
      int top = cell.top;
      if (cell.Height() > 14) {
        // A 30-pixel cell, centred, puts the box 8 pixels down; bottom alignment puts it 14 pixels
        // above the bottom; any other alignment keeps the top.
        if (FVAlignment == TVAlignment::vtaCenter) top += (cell.Height() - 14) / 2;
        if (FVAlignment == TVAlignment::vtaBottom) top = cell.bottom - 14;
      }
      RECT box{cell.left + 2, top, cell.left + 16, top + 14};
      DrawFrameControl(canvas->Handle(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
      textStart += 18;
    } else {
      TBitmap* glyph = checked ? FCheckTrueGlyph : FCheckFalseGlyph;
      FCheckTrueGlyph->SetTransparent(true);
      FCheckFalseGlyph->SetTransparent(true);
      int top = cell.top;
      if (cell.Height() > glyph->Height()) {
        if (FVAlignment == TVAlignment::vtaCenter) top += (cell.Height() - glyph->Height()) / 2;
        if (FVAlignment == TVAlignment::vtaBottom) top = cell.bottom - glyph->Height();
      }
      canvas->Draw(cell.left + 2, top, glyph);
      textStart += glyph->Width() + 4;
    }
  }
  TCustomImageList* images = SmallImages();
  // An image is drawn for the caption or for an existing sub-item, and for sub-items only when
  // FSubImages is on.
  if (images && (sub < 0 || item->SubItems()->Count() > sub)) {
    int idx = sub < 0 ? item->ImageIndex() : (FSubImages ? item->SubItemImages(sub) : -1);
    if (idx >= 0 && idx <= 65534) {
      int iw = images->Width(), ih = images->Height();
      int top = cell.top;
      if (cell.Height() > ih) {
        if (FVAlignment == TVAlignment::vtaCenter) top += (cell.Height() - ih) / 2;
        if (FVAlignment == TVAlignment::vtaBottom) top = cell.bottom - ih;
      }
      int colWidth = ColumnWidthAt(col);
      int tw = canvas->TextWidth(text);
      int left = cell.left;
      TAlignment align = ColumnAlignment(col);
      // The image sits just before the text: colWidth 100, iw 16 and tw 40 give left 42 when
      // right-aligned and 22 when centred.
      if (align == TAlignment::taRightJustify) left = cell.left + colWidth - iw - tw - 2;
      if (align == TAlignment::taCenter) left = cell.left + (colWidth - iw - tw) / 2;
      // A top outside the row falls back to the cell's top.
      if (top < cell.top || top > cell.top + FItemHeight) top = cell.top;
      images->Draw(canvas, left + (k == 0 && Checkboxes() ? 18 : 2), top, idx);
      // The text moves by the image width plus 2, whatever the alignment.
      textStart += iw + 2;
    }
  }
  TRect textRect(textStart, cell.top, cell.right, cell.bottom);
  // Only the caption column is indented, 16 pixels per indent level; the rich and progress kinds
  // use kindRect, which has no indent.
  if (col == 0) textRect.left += 16 * item->Indent();
  TRect kindRect(textStart, cell.top, cell.right, cell.bottom);
  // The kind comes from the first two characters: "{\" is rich text, "{|" a progress bar whose
  // number follows ("{|75" draws 75); after those, HTML, then plain text.
  if (text.compare(0, 2, L"{\\") == 0) {
    DrawRichCell(Index, sub, kindRect, canvas);
  } else if (text.compare(0, 2, L"{|") == 0) {
    int value = 0;
    TryStrToInt(text.substr(2), value);
    DrawProgressBar(canvas, kindRect, FProgressSettings->ColorFrom(), FProgressSettings->FontColorFrom(),
                    FProgressSettings->ColorTo(), FProgressSettings->FontColorTo(), value,
                    FProgressSettings->ValueFormat(), FProgressSettings->ShowValue());
  } else if (html) {
    textRect.left += 2;
    THtmlRenderParams p = CellHtml(canvas, text, textRect);
    THtmlRenderResult r;
    TAlignment align = ColumnAlignment(col);
    // A non-left HTML cell is first measured with CheckHeight: with textRect 10 to 110 and XSize
    // 40, right alignment starts at 70 and centring at 40; the result is cleared before the real
    // render.
    if (align != TAlignment::taLeftJustify) {
      p.CheckHeight = true;
      RenderHtml(p, r);
      p.CheckHeight = false;
      if (align == TAlignment::taRightJustify)
        p.R.left = textRect.right - r.XSize;
      else
        p.R.left = textRect.left + (textRect.Width() - r.XSize) / 2;
      r = THtmlRenderResult();
    }
    RenderHtml(p, r);
  } else {
    UINT flags = AlignFlags(ColumnAlignment(col)) | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE) |
                 (Has(text, L"\r") ? 0 : DT_END_ELLIPSIS) | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL |
                 static_cast<UINT>(FVAlign);
    DrawCellText(canvas, textRect, text, flags);
  }
}

// ItemRect is widened to the sum of all column widths; DrawListItem then uses that width for the
// RowSelect focus rectangle.
void TAdvListView::DrawDetail(int Index, TRect& ItemRect, const std::vector<int>& Order, TOwnerDrawState State) {
  TListItem* item = Items()->Item(Index);
  TCanvas* canvas = FDrawCanvas;
  canvas->Font()->Assign(FDetailView->Font());
  if (State.Contains(TOwnerDrawStateItem::odSelected)) canvas->Font()->SetColor(FSelectionTextColor);
  int right = ItemRect.left;
  for (int k = 0; k < Columns()->Count(); ++k) right += ColumnWidthAt(Order[k]);
  ItemRect.right = right;
  TRect r = ItemRect;
  // Matches the contentBottom that DrawListItem gave the cells.
  r.top = ItemRect.top + FItemHeight - FDetailView->Height();
  // The split line takes the detail area's top pixel; the text starts below it.
  if (FDetailView->SplitLine()) {
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(r.left, r.top);
    canvas->LineTo(r.right, r.top);
    r.top += 1;
  }
  r.left += FDetailView->Indent();
  int column = FDetailView->Column();
  // Column 0 shows the caption and column n sub-item n-1; a missing sub-item leaves the text
  // empty.
  String text;
  if (column == 0)
    text = item->Caption();
  else if (item->SubItems()->Count() >= column)
    text = item->SubItems()->Strings(column - 1);
  canvas->Brush()->SetColor(Color());
  TObjectRef<TListItem> row(item);
  if (OnDrawDetailProp) OnDrawDetailProp(this, Index, State, canvas->Brush(), canvas->Font(), text);
  // The handler may take rows out: the detail is drawn only while its row
  // is still held, with the row's index where it stands now.
  Index = RowIndex(row, Index);
  if (Index < 0) return;
  // The area is filled only when the handler changed the brush from the list colour.
  if (canvas->Brush()->Color() != Color()) {
    canvas->Pen()->SetColor(canvas->Brush()->Color());
    canvas->FillRect(r);
  }
  if (Has(text, L"</")) {
    THtmlRenderResult res;
    RenderHtml(CellHtml(canvas, text, r), res);
  } else if (text.compare(0, 2, L"{\\") == 0) {
    DrawRichCell(Index, column - 1, r, canvas);
  } else {
    // Plain detail text is drawn with a clear brush over whatever lies beneath.
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->TextRect(r, text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);
  }
}

void TAdvListView::DrawRichCell(int Index, int SubItemIndex, const TRect& Rect, TCanvas* Canvas) {
  // Loading the editor tells its change: a handler that frees the list
  // ends the drawing there.
  InOwnFrame(this, [&] {
    TAdvRichEdit* re = RichEdit();
    ItemToRich(Index, SubItemIndex, re);
    // The editor's colour change runs its handlers, which may free it.
    TFreeWatch editor(re);
    // The selection colours apply only when drawing on the list's own canvas.
    if (Canvas == FDrawCanvas) {
      if (Items()->Item(Index)->Selected() && !FSelectionRTFKeep) {
        re->SetSelStart(0);
        // Each step runs only while the editor lives, since the step before may have freed it.
        if (!editor.Freed()) re->SetSelLength(255);
        if (!editor.Freed()) re->SelAttributes()->SetColor(FSelectionTextColor);
        if (!editor.Freed()) re->SetColor(FSelectionColor);
      } else {
        re->SetColor(Color());
      }
    }
    if (editor.Freed()) return;
    HDC dc = Canvas->Handle();
    POINT corners[2] = {{Rect.left, Rect.top}, {Rect.right, Rect.bottom}};
    // The corners go to device pixels; the 2-unit offset is converted the same way, then scaled by
    // dpi/96.
    LPtoDP(dc, corners, 2);
    POINT offset[2] = {{0, 0}, {2, 0}};
    LPtoDP(dc, offset, 2);
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0) return;
    double off = std::abs(offset[1].x - offset[0].x) * dpiX / 96.0;
    double width = std::abs(corners[1].x - corners[0].x), height = std::abs(corners[1].y - corners[0].y);
    FORMATRANGE fr{};
    fr.hdc = dc;
    fr.hdcTarget = dc;
    // EM_FORMATRANGE takes twips: pixels / dpi × 1440, so 96 pixels at 96 dpi are 1440 twips and a
    // 200-pixel-wide rect is 3000.
    fr.rc.left = static_cast<LONG>(Round((Min(corners[0].x, corners[1].x) + off) / dpiX * 1440));
    fr.rc.top = static_cast<LONG>(Round((Min(corners[0].y, corners[1].y) + off) / dpiY * 1440));
    fr.rc.right = fr.rc.left + static_cast<LONG>(Round(width / dpiX * 1440));
    fr.rc.bottom = fr.rc.top + static_cast<LONG>(Round(height / dpiY * 1440));
    fr.rcPage = fr.rc;
    fr.chrg.cpMin = 0;
    // cpMin 0 and cpMax -1 format the editor's whole text.
    fr.chrg.cpMax = -1;
    // The DC is put in MM_TEXT while the editor renders; the earlier mode is restored afterwards.
    int mode = SetMapMode(dc, MM_TEXT);
    SendMessageW(re->Handle(), EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr));
    // A null range frees the editor's cached formatting information.
    SendMessageW(re->Handle(), EM_FORMATRANGE, FALSE, 0);
    SetMapMode(dc, mode);
  });
  dispatch_frames::Resume();
}
