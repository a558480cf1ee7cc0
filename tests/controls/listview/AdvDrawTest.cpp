// The advanced list view's own drawing of owner-drawn rows, painted into
// bitmaps and probed.
#include <richedit.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "base/ImgList.h"
#include "tests/controls/listview/AdvListViewTest.h"
#include "tests/controls/listview/InfoTipCheck.h"
#include "tests/controls/listview/ListRows.h"
#include "ui/draw/PictureContainer.h"

namespace {

struct AdvDraw : AdvFixture {
  void SetUp() override {
    AdvFixture::SetUp();
    List->SetOwnerDraw(true);
    List->SetItemHeight(20);
    List->SetHideSelection(false);
  }
  // A painting of the list; the caller frees it.
  TBitmap* Paint() { return PaintToBitmap(List); }
  TRect Row(int i) { return List->Items()->Item(i)->DisplayRect(TDisplayCode::drBounds); }
  // Left edge of a column as shown.
  int ColumnLeft(int Column) {
    int x = Row(0).left;
    for (int k : List->ColumnOrder()) {
      if (k == Column) break;
      x += List->Columns()->Items(k)->Width();
    }
    return x;
  }
};

TBitmap* Solid(TColor Color, int W = 16, int H = 16) {
  auto* b = new TBitmap(W, H, TPixelFormat::pf24bit);
  b->Canvas()->Brush()->SetColor(Color);
  b->Canvas()->FillRect(TRect(0, 0, W, H));
  return b;
}

TEST_F(AdvDraw, RowsTakeTheItemHeight) {
  AddColumns({80});
  AddRow(L"a");
  AddRow(L"b");
  Form->Show();
  EXPECT_EQ(Row(0).Height(), 20);
  List->SetItemHeight(0);  // ignored
  List->SetItemHeight(26);
  EXPECT_EQ(Row(1).Height(), 26);
  EXPECT_EQ(List->ItemHeight(), 26);
}

TEST_F(AdvDraw, SelectionColoursFollowTheSelectionMode) {
  AddColumns({80, 80, 80});
  AddRow(L"", {L"", L""});
  AddRow(L"", {L"", L""});
  List->SetSelectionColor(clRed);
  Form->Show();
  List->SetItemIndex(0);
  struct Case {
    bool RowSelect, SubItemSelect, HideSelection;
    int ColumnIndex;
    bool Red[3];
  } cases[] = {
      {false, false, false, 0, {true, false, false}},
      {false, true, false, 2, {false, false, true}},
      {true, false, false, 0, {true, true, true}},
      {true, false, true, 0, {false, false, false}},  // hidden while the list has no focus
  };
  SetFocus(nullptr);
  for (const Case& c : cases) {
    List->SetRowSelect(c.RowSelect);
    List->SetSubItemSelect(c.SubItemSelect);
    List->SetHideSelection(c.HideSelection);
    List->SetColumnIndex(c.ColumnIndex);
    TBitmap* bmp = Paint();
    for (int col = 0; col < 3; ++col) {
      int x = ColumnLeft(col) + 70, y = (Row(0).top + Row(0).bottom) / 2;
      EXPECT_EQ(PixelAt(bmp, x, y) == clRed, c.Red[col]) << "row select " << c.RowSelect << " column " << col;
      EXPECT_EQ(PixelAt(bmp, x, (Row(1).top + Row(1).bottom) / 2), clWhite);
    }
    bmp->Free();
  }
}

TEST_F(AdvDraw, ProgressCellsFillTheirShareOfTheBar) {
  AddColumns({60, 104});
  AddRow(L"p", {L"{|50"});
  AddRow(L"q", {L"x{|50"});  // not a progress cell
  TProgressSettings* ps = List->ProgressSettings();
  ps->SetColorFrom(clRed);
  ps->SetColorTo(clBlue);
  ps->SetShowValue(false);
  Form->Show();
  TBitmap* bmp = Paint();
  int left = ColumnLeft(1), y = (Row(0).top + Row(0).bottom) / 2;
  // The grey frame one pixel inside the cell, the bar inside it: half red,
  // half blue.
  int frame = -1;
  for (int x = left - 4; x < left + 8 && frame < 0; ++x)
    if (PixelAt(bmp, x, y) == clGray) frame = x;
  ASSERT_GE(frame, 0);
  EXPECT_EQ(CountPixels(bmp, TRect(frame + 1, y, frame + 101, y + 1), clRed), 50);
  EXPECT_EQ(CountPixels(bmp, TRect(frame + 1, y, frame + 101, y + 1), clBlue), 50);
  EXPECT_EQ(PixelAt(bmp, frame + 101, y), clGray);
  EXPECT_EQ(PixelAt(bmp, frame + 1, y), clRed);
  EXPECT_EQ(PixelAt(bmp, frame + 51, y), clBlue);
  int y1 = (Row(1).top + Row(1).bottom) / 2;
  EXPECT_EQ(CountPixels(bmp, TRect(left, y1 - 5, left + 104, y1 + 5), clRed), 0);
  bmp->Free();
  // The value text sits over the middle of the bar.
  ps->SetShowValue(true);
  ps->SetFontColorFrom(clYellow);
  ps->SetFontColorTo(clLime);
  bmp = Paint();
  TRect middle(left + 30, Row(0).top, left + 74, Row(0).bottom);
  EXPECT_GT(CountPixels(bmp, middle, clYellow, 60), 0);
  EXPECT_GT(CountPixels(bmp, middle, clLime, 60), 0);
  bmp->Free();
}

TEST_F(AdvDraw, LinksShowUnderlinedWithoutTheirScheme) {
  AddColumns({240});
  AddRow(L"mailto:ann@example.com");
  AddRow(L"plain text");
  List->SetURLShow(true);
  List->SetURLColor(clLime);
  Form->Show();
  TBitmap* bmp = Paint();
  TRect r0 = Row(0);
  int first = -1, last = -1;
  for (int x = r0.left; x < r0.left + 240; ++x)
    if (CountPixels(bmp, TRect(x, r0.top, x + 1, r0.bottom), clLime, 80) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_GE(first, 0);
  int shown = List->Canvas()->TextWidth(L"ann@example.com");
  EXPECT_NEAR(last - first, shown, 4);
  EXPECT_EQ(CountPixels(bmp, Row(1), clLime, 80), 0);
  bmp->Free();
  // A selected row in row-select mode keeps the selection colours.
  List->SetRowSelect(true);
  List->SetItemIndex(0);
  bmp = Paint();
  EXPECT_EQ(CountPixels(bmp, Row(0), clLime, 80), 0);
  bmp->Free();
}

TEST_F(AdvDraw, ImagesOfRowsAndSubItems) {
  AddColumns({80, 80});
  auto* images = new TImageList(Form);
  TBitmap* red = Solid(clRed);
  images->Add(red, nullptr);
  red->Free();
  List->SetSmallImages(images);
  AddRow(L"", {L""})->SetImageIndex(0);
  AddRow(L"", {L""})->SetImageIndex(65535);
  AddRow(L"", {L""});
  List->SetSubImages(true);
  List->Items()->Item(2)->SetSubItemImages(0, 0);
  Form->Show();
  TBitmap* bmp = Paint();
  auto redIn = [&](int row, int col) {
    TRect r = Row(row);
    return CountPixels(bmp, TRect(ColumnLeft(col), r.top, ColumnLeft(col) + 80, r.bottom), clRed);
  };
  EXPECT_GT(redIn(0, 0), 100);
  EXPECT_EQ(redIn(1, 0), 0);
  EXPECT_EQ(redIn(2, 0), 0);
  EXPECT_GT(redIn(2, 1), 100);
  EXPECT_EQ(redIn(0, 1), 0);
  bmp->Free();
}

TEST_F(AdvDraw, AWallpaperShowsThroughUnselectedCells) {
  AddColumns({100});
  AddRow(L"");
  AddRow(L"");
  Form->Show();
  TBitmap* bmp = Paint();
  EXPECT_EQ(PixelAt(bmp, 50, (Row(0).top + Row(0).bottom) / 2), clWhite);
  bmp->Free();
  TBitmap* paper = Solid(clLime, 8, 8);
  List->SetWallpaper(paper);
  paper->Free();
  List->SetSelectionColor(clRed);
  List->SetItemIndex(1);
  bmp = Paint();
  EXPECT_EQ(PixelAt(bmp, 50, (Row(0).top + Row(0).bottom) / 2), clLime);
  EXPECT_EQ(PixelAt(bmp, 90, (Row(1).top + Row(1).bottom) / 2), clRed);
  bmp->Free();
  // Taken away, the list is its colour again.
  auto* none = new TBitmap;
  List->SetWallpaper(none);
  none->Free();
  bmp = Paint();
  EXPECT_EQ(PixelAt(bmp, 50, (Row(0).top + Row(0).bottom) / 2), clWhite);
  EXPECT_EQ(PixelAt(bmp, 50, List->ClientHeight() - 5), clWhite);
  bmp->Free();
}

TEST_F(AdvDraw, CheckBoxesAreTheSystemsUnlessBothGlyphsAreSet) {
  AddColumns({100});
  List->SetCheckboxes(true);
  AddRow(L"");
  AddRow(L"");
  Form->Show();
  List->Items()->Item(0)->SetChecked(true);
  TBitmap* t = Solid(clRed, 12, 12);
  t->Canvas()->SetPixels(0, 11, clWhite);
  TBitmap* f = Solid(clBlue, 12, 12);
  f->Canvas()->SetPixels(0, 11, clWhite);
  List->SetCheckTrueGlyph(t);
  TBitmap* bmp = Paint();
  TRect box0(2, Row(0).top, 18, Row(0).bottom);
  EXPECT_EQ(CountPixels(bmp, box0, clRed), 0);
  EXPECT_GT(CountPixels(bmp, box0, clBlack, 100) + CountPixels(bmp, box0, clGray, 60), 8);  // the system box
  bmp->Free();
  List->SetCheckFalseGlyph(f);
  bmp = Paint();
  EXPECT_GT(CountPixels(bmp, box0, clRed), 50);
  EXPECT_GT(CountPixels(bmp, TRect(2, Row(1).top, 18, Row(1).bottom), clBlue), 50);
  bmp->Free();
  t->Free();
  f->Free();
}

TEST_F(AdvDraw, CellAndDetailPropertiesComeFromTheHandlers) {
  AddColumns({80, 80});
  AddRow(L"", {L"detail text"});
  List->SetItemHeight(40);
  List->DetailView()->SetVisible(true);
  List->DetailView()->SetColumn(2);
  List->DetailView()->SetHeight(16);
  std::vector<int> drawn;
  List->OnDrawItemProp = [](TObject*, int, int Sub, TOwnerDrawState, TBrush* Brush, TFont*, const String&) {
    if (Sub == 0) Brush->SetColor(clAqua);
  };
  List->OnDrawDetailProp = [](TObject*, int, TOwnerDrawState, TBrush* Brush, TFont*, const String& Text) {
    Brush->SetColor(Text.empty() ? clYellow : clFuchsia);
  };
  List->OnDrawItem = [&](TObject*, TCanvas*, int Index, const TRect&, TOwnerDrawState) { drawn.push_back(Index); };
  Form->Show();
  TBitmap* bmp = Paint();
  TRect r = Row(0);
  // The cell of sub-item 0 (column 1) in the handler's colour, above the
  // detail line; the detail line (sub-item 1 is missing: empty) in its own.
  EXPECT_EQ(PixelAt(bmp, ColumnLeft(1) + 70, r.top + 5), clAqua);
  EXPECT_EQ(PixelAt(bmp, ColumnLeft(0) + 70, r.top + 5), clWhite);
  EXPECT_EQ(PixelAt(bmp, ColumnLeft(0) + 70, r.bottom - 4), clYellow);
  EXPECT_EQ(PixelAt(bmp, ColumnLeft(1) + 70, r.bottom - 4), clYellow);
  EXPECT_FALSE(drawn.empty());
  bmp->Free();
  List->DetailView()->SetColumn(1);
  bmp = Paint();
  EXPECT_EQ(PixelAt(bmp, ColumnLeft(0) + 70, r.bottom - 4), clFuchsia);
  bmp->Free();
}

// A list that records the window rows that its drawing of rows and its
// selection hook were handed and that were no item's then (at or past the
// items' count).
class TNoItemRowsList : public TAdvListView {
 public:
  using TAdvListView::TAdvListView;
  std::vector<int> NoItemRows;
  void DrawListItem(int Index, const TRect& Rect, TOwnerDrawState State) override {
    if (Index >= Items()->Count()) NoItemRows.push_back(Index);
    TAdvListView::DrawListItem(Index, Rect, State);
  }

 protected:
  void ItemSelected(int Index) override {
    if (Index >= Items()->Count()) NoItemRows.push_back(Index);
  }
};

// A drawing handler that takes out the row it draws leaves a stand-in row
// (lParam 0, no item's) at the window's end until the paint has ended.
// The advanced list view meets it as no item: its sort by a column and by
// a header click orders the rows and leaves the stand-in after them, its
// drawing of rows and its selection hook are never handed the stand-in,
// the space key on the selection that the End key moved onto it clicks no
// check box, and a tip request, a hit test and a click on it find no row.
// No access violation, no exception, no frame left on the stack once the
// paint has ended, and the window then holds the list's rows in order.
TEST_F(AdvDraw, WhatADrawingHandlerDoesAfterTakingOutItsRowMeetsTheStandInAsNoItem) {
  List->Hide();
  Form->Show();
  TNoItemRowsList* lv = nullptr;
  auto standIn = [&] { return static_cast<int>(SendMessageW(lv->Handle(), LVM_GETITEMCOUNT, 0, 0)) - 1; };
  auto standInPoint = [&] {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(lv->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(standIn()), reinterpret_cast<LPARAM>(&r));
    return POINT{30, (r.top + r.bottom) / 2};
  };
  std::vector<String> asked;
  struct Case {
    const char* Name;
    // Run by the handler right after it took out its row: what it saw.
    std::function<std::vector<String>()> Act;
    std::vector<String> Seen;
    int Sorted;  // 1 ascending, -1 descending, 0 as they stood
  } cases[] = {
      {"a sort by a column",
       [&] {
         lv->SetSortDirection(TSortDirection::sdDescending);
         lv->SetSortColumn(0);
         return std::vector<String>{};
       },
       {},
       -1},
      {"a header click",
       [&] {
         lv->SetSortShow(true);
         RECT r;
         SendMessageW(lv->HeaderHandle(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
         LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         SendMessageW(lv->HeaderHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
         SendMessageW(lv->HeaderHandle(), WM_LBUTTONUP, 0, at);
         return std::vector<String>{};
       },
       {},
       1},
      {"the End and space keys",
       [&] {
         SendMessageW(lv->Handle(), WM_KEYDOWN, VK_END, 0);
         const bool onStandIn =
             SendMessageW(lv->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == standIn();
         SendMessageW(lv->Handle(), WM_KEYDOWN, VK_SPACE, 0);
         return std::vector<String>{onStandIn ? L"the window selected the stand-in" : L"not moved",
                                    IntToStr(lv->ItemIndex())};
       },
       {L"the window selected the stand-in", L"-1"},
       0},
      {"the stand-in's tip",
       [&] {
         wchar_t tip[32] = L"unchanged";
         RequestRowTip(Form, lv->Handle(), standIn(), tip, 32);
         return std::vector<String>{tip};
       },
       {L""},
       0},
      {"a hit test on the stand-in",
       [&] {
         POINT p = standInPoint();
         int item = -1, column = -1;
         bool hit = lv->GetIndexAtPoint(p.x, p.y, item, column);
         return std::vector<String>{hit ? L"a cell" : L"no cell", lv->GetTextAtPoint(p.x, p.y)};
       },
       {L"no cell", L""},
       0},
      {"a click on the stand-in",
       [&] {
         POINT p = standInPoint();
         SendMessageW(lv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
         SendMessageW(lv->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
         return std::vector<String>{};
       },
       {},
       0},
  };
  std::vector<String> reported;
  TReportedExceptions told(reported);
  for (const Case& c : cases)
    for (bool ownerDraw : {false, true})
      for (bool intoBitmap : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + (ownerDraw ? ", owner-drawn" : ", custom-drawn") +
                     (intoBitmap ? ", into a bitmap" : ""));
        lv = new TNoItemRowsList(Form);
        lv->SetParent(Form);
        lv->SetBounds(0, 0, 440, 280);
        lv->SetViewStyle(TViewStyle::vsReport);
        lv->SetColor(clWhite);
        lv->SetCheckboxes(true);
        lv->SetOwnerDraw(ownerDraw);
        lv->SetItemHeight(20);
        TListColumn* column = lv->Columns()->Add();
        column->SetWidth(100);
        column->SetCaption(L"c0");
        for (const wchar_t* caption : {L"c", L"a", L"d", L"b"}) lv->Items()->Add()->SetCaption(caption);
        PumpFor(20);
        asked.clear();
        reported.clear();
        lv->OnInfoTip = [&](TObject*, TListItem* Item, String& Tip) {
          asked.push_back(Item ? Item->Caption() : String(L"no row"));
          Tip = L"a tip";
        };
        lv->OnCheckboxClick = [&](TObject*, int Row, bool) { asked.push_back(L"check box of " + IntToStr(Row)); };
        lv->OnLeftClickCell = [&](TObject*, int Row, int) {
          if (Row >= lv->Items()->Count()) asked.push_back(L"click on " + IntToStr(Row));
        };
        std::vector<String> rows, seen;
        int taken = 0;
        auto takeOutAndAct = [&](int Row) {
          if (taken++ > 0) return;
          lv->Items()->Delete(Row);
          rows = Captions(lv);
          seen = c.Act();
        };
        if (ownerDraw)
          lv->OnDrawItem = [&](TObject*, TCanvas*, int Row, const TRect&, TOwnerDrawState) { takeOutAndAct(Row); };
        else
          lv->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem* Item, TCustomDrawState, TCustomDrawStage,
                                             bool&) { takeOutAndAct(Item->Index()); };
        PaintWithoutFault(lv, intoBitmap, reported);
        ASSERT_GT(taken, 0);
        EXPECT_EQ(seen, c.Seen);
        EXPECT_EQ(asked, std::vector<String>{});
        EXPECT_EQ(lv->NoItemRows, std::vector<int>{});
        if (c.Sorted > 0) std::sort(rows.begin(), rows.end());
        if (c.Sorted < 0) std::sort(rows.rbegin(), rows.rend());
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(Captions(lv), rows);
        EXPECT_EQ(WindowCaptions(lv), rows);
        lv->Free();
      }
}

// An owner-drawn row's cell handler (OnDrawItemProp) that takes out its
// row ends that row's drawing: no further cell of it is drawn, neither with
// the texts of the row that then stands at its index nor past the rows;
// the next cell drawn is the first of the row drawn next.
TEST_F(AdvDraw, ACellHandlerThatTakesOutItsRowEndsThatRowsDrawing) {
  AddColumns({60, 60, 60});
  Form->Show();
  std::vector<String> reported;
  TReportedExceptions told(reported);
  for (int takenRow : {0, 3}) {
    SCOPED_TRACE(takenRow);
    List->OnDrawItemProp = nullptr;
    List->Items()->Clear();
    for (const wchar_t* caption : {L"a", L"b", L"c", L"d"})
      AddRow(caption, {String(caption) + L"1", String(caption) + L"2"});
    PumpFor(20);
    reported.clear();
    std::vector<std::pair<int, int>> cells;  // (row, sub-item) as handed
    size_t takenAt = 0;
    List->OnDrawItemProp = [&](TObject*, int Row, int Sub, TOwnerDrawState, TBrush*, TFont*, const String&) {
      cells.emplace_back(Row, Sub);
      if (takenAt > 0 || Row != takenRow || Sub != -1) return;
      takenAt = cells.size();
      List->Items()->Delete(Row);
    };
    PaintWithoutFault(List, false, reported);
    ASSERT_GT(takenAt, 0u);
    if (takenAt < cells.size()) EXPECT_EQ(cells[takenAt].second, -1) << "row " << cells[takenAt].first;
    EXPECT_EQ(List->Items()->Count(), 3);
    EXPECT_EQ(WindowCaptions(List), Captions(List));
  }
}

TEST_F(AdvDraw, HtmlCellsDrawThroughTheEngineInTheirAlignment) {
  AddColumns({60, 160});
  List->Columns()->Items(1)->SetAlignment(TAlignment::taRightJustify);
  AddRow(L"", {L"<FONT BGCOLOR=\"#FF0000\">MM</FONT>"});
  Form->Show();
  TBitmap* bmp = Paint();
  TRect r = Row(0);
  int left = ColumnLeft(1);
  EXPECT_GT(CountPixels(bmp, TRect(left + 100, r.top, left + 160, r.bottom), clRed), 20);
  EXPECT_EQ(CountPixels(bmp, TRect(left, r.top, left + 80, r.bottom), clRed), 0);
  bmp->Free();
}

// First and last row of a rectangle with dark (text) pixels; -1 when none.
std::pair<int, int> InkRows(TBitmap* Bmp, const TRect& R) {
  int first = -1, last = -1;
  for (int y = R.top; y < R.bottom; ++y)
    if (CountPixels(Bmp, TRect(R.left, y, R.right, y + 1), clBlack, 120) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

// First column of a rectangle with dark pixels; -1 when none.
int InkLeft(TBitmap* Bmp, const TRect& R) {
  for (int x = R.left; x < R.right; ++x)
    if (CountPixels(Bmp, TRect(x, R.top, x + 1, R.bottom), clBlack, 120) > 0) return x;
  return -1;
}

TEST_F(AdvDraw, VerticalAlignmentAndIndentPlaceTheText) {
  AddColumns({200});
  List->SetItemHeight(40);
  AddRow(L"MMMM");
  AddRow(L"MMMM");
  Form->Show();
  List->SetItemIndents(1, 0, 2);
  EXPECT_EQ(List->ItemIndents(1, 0), 2);
  struct Case {
    TVAlignment A;
    const char* Name;
  } cases[] = {{TVAlignment::vtaTop, "top"}, {TVAlignment::vtaCenter, "center"}, {TVAlignment::vtaBottom, "bottom"}};
  for (const Case& c : cases) {
    List->SetVAlignment(c.A);
    TBitmap* bmp = Paint();
    TRect r = Row(0);
    auto [top, bottom] = InkRows(bmp, r);
    ASSERT_GE(top, 0) << c.Name;
    int above = top - r.top, below = r.bottom - 1 - bottom;
    if (c.A == TVAlignment::vtaTop) { EXPECT_LT(above, below - 10) << c.Name; }
    if (c.A == TVAlignment::vtaBottom) { EXPECT_LT(below, above - 10) << c.Name; }
    if (c.A == TVAlignment::vtaCenter) { EXPECT_NEAR(above, below, 4) << c.Name; }
    // The caption moves right by 16 pixels per indent step.
    EXPECT_EQ(InkLeft(bmp, Row(1)) - InkLeft(bmp, Row(0)), 32) << c.Name;
    bmp->Free();
  }
}

TEST_F(AdvDraw, TheDetailLineSplitsAndIndents) {
  AddColumns({100, 100});
  List->SetItemHeight(40);
  AddRow(L"", {L"MM"});
  List->DetailView()->SetVisible(true);
  List->DetailView()->SetColumn(1);
  List->DetailView()->SetHeight(16);
  List->DetailView()->Font()->SetColor(clBlack);
  Form->Show();
  TRect r = Row(0);
  int line = r.top + 40 - 16;
  TBitmap* bmp = Paint();
  EXPECT_LT(CountPixels(bmp, TRect(r.left + 2, line, r.left + 198, line + 1), clBlack, 40), 100);
  int plainLeft = InkLeft(bmp, TRect(r.left, line, r.left + 200, r.bottom));
  bmp->Free();
  List->DetailView()->SetSplitLine(true);
  List->DetailView()->SetIndent(50);
  bmp = Paint();
  // A black line along the top of the detail line, over both columns.
  EXPECT_EQ(CountPixels(bmp, TRect(r.left + 2, line, r.left + 198, line + 1), clBlack, 40), 196);
  // The text starts Indent pixels further right.
  EXPECT_EQ(InkLeft(bmp, TRect(r.left, line + 2, r.left + 200, r.bottom)), plainLeft + 50);
  bmp->Free();
}

TEST_F(AdvDraw, ListsOfMoreThan256ColumnsDrawEveryColumn) {
  // A file or the clipboard may bring any number of columns.
  List->BeginUpdate();
  for (int c = 0; c < 260; ++c) List->Columns()->Add()->SetWidth(1);
  List->EndUpdate();
  List->SetItemHeight(40);
  AddRow(L"");
  List->DetailView()->SetVisible(true);
  List->DetailView()->SetSplitLine(true);
  Form->Show();
  TRect r = Row(0);
  int line = r.top + 40 - 16;
  TBitmap* bmp = Paint();
  // The split line runs under all 260 columns.
  EXPECT_EQ(CountPixels(bmp, TRect(0, line, 400, line + 1), clBlack, 40), 260);
  bmp->Free();
}

// The hidden editor's messages while rich cells are drawn: the pages it is
// asked to render and the release of its formatting.
struct TRichEditSpy {
  static inline WNDPROC Previous = nullptr;
  static inline std::vector<FORMATRANGE> Ranges;
  static inline std::vector<std::wstring> Texts;
  static inline int Releases = 0;
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == EM_FORMATRANGE && L) {
      Ranges.push_back(*reinterpret_cast<FORMATRANGE*>(L));
      wchar_t buf[64] = {0};
      GetWindowTextW(Wnd, buf, 64);
      Texts.push_back(buf);
    } else if (Msg == EM_FORMATRANGE) {
      ++Releases;
    }
    return CallWindowProcW(Previous, Wnd, Msg, W, L);
  }
  static void Attach(HWND Wnd) {
    Ranges.clear();
    Texts.clear();
    Releases = 0;
    Previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  static void Detach(HWND Wnd) { SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Previous)); }
};

TEST_F(AdvDraw, RichCellsAreRenderedIntoTheirCellInTheirColours) {
  AddColumns({60, 160});
  AddRow(L"x", {L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue255;}\\f0\\cf1 MMMM\\par}"});
  AddRow(L"y", {L"plain"});
  List->SetSelectionColor(clRed);
  List->SetSelectionTextColor(clYellow);
  Form->Show();
  TAdvRichEdit* re = List->RichEdit();
  HWND reWnd = re->Handle();
  // The row as the platform hands it to the list for drawing.
  TRect drawn;
  List->OnDrawItem = [&](TObject*, TCanvas*, int Index, const TRect& R, TOwnerDrawState) {
    if (Index == 0) drawn = R;
  };
  TRichEditSpy::Attach(reWnd);
  TBitmap* bmp = Paint();
  bmp->Free();
  TRichEditSpy::Detach(reWnd);
  List->OnDrawItem = nullptr;
  // One page for the one rich cell, of its own document, then released.
  ASSERT_EQ(TRichEditSpy::Ranges.size(), 1u);
  EXPECT_EQ(TRichEditSpy::Releases, 1);
  EXPECT_NE(TRichEditSpy::Texts[0].find(L"MMMM"), std::wstring::npos);
  const FORMATRANGE& fr = TRichEditSpy::Ranges[0];
  EXPECT_EQ(fr.hdc, fr.hdcTarget);
  EXPECT_EQ(fr.chrg.cpMin, 0);
  EXPECT_EQ(fr.chrg.cpMax, -1);
  // The cell in twips, two pixels in from its corner.
  HDC screen = GetDC(nullptr);
  double dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  TRect r = drawn;
  double off = 2 * dpiX / 96;
  LONG left = static_cast<LONG>(std::nearbyint((r.left + 60 + off) / dpiX * 1440));
  LONG top = static_cast<LONG>(std::nearbyint((r.top + off) / dpiY * 1440));
  EXPECT_EQ(fr.rc.left, left);
  EXPECT_EQ(fr.rc.top, top);
  EXPECT_EQ(fr.rc.right, left + static_cast<LONG>(std::nearbyint(160 / dpiX * 1440)));
  EXPECT_EQ(fr.rc.bottom, top + static_cast<LONG>(std::nearbyint(r.Height() / dpiY * 1440)));
  EXPECT_EQ(fr.rcPage.left, fr.rc.left);
  EXPECT_EQ(fr.rcPage.bottom, fr.rc.bottom);
  // Selected, the document takes the selection colours, unless it keeps
  // its own.
  auto background = [&] {
    COLORREF previous = static_cast<COLORREF>(SendMessageW(reWnd, EM_SETBKGNDCOLOR, 0, 0));
    SendMessageW(reWnd, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(previous));
    return previous;
  };
  auto firstLetter = [&] {
    re->SetSelStart(0);
    re->SetSelLength(1);
    return re->SelAttributes()->Color();
  };
  List->SetItemIndex(0);
  bmp = Paint();
  bmp->Free();
  EXPECT_EQ(background(), static_cast<COLORREF>(ColorToRGB(clRed)));
  EXPECT_EQ(ColorToRGB(firstLetter()), ColorToRGB(clYellow));
  List->SetSelectionRTFKeep(true);
  bmp = Paint();
  bmp->Free();
  EXPECT_EQ(background(), static_cast<COLORREF>(ColorToRGB(clWhite)));
  EXPECT_EQ(ColorToRGB(firstLetter()), ColorToRGB(clBlue));
}

TEST_F(AdvDraw, RichTextCellsRenderTheirDocument) {
  AddColumns({60, 160});
  AddRow(L"x", {L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs28\\cf1 MMMM\\par}"});
  Form->Show();
  // The platform renders pages of a rich edit through EM_FORMATRANGE.
  TAdvRichEdit* re = List->RichEdit();
  re->SetText(L"probe");
  auto* probe = new TBitmap(100, 40);
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = probe->Canvas()->Handle();
  fr.rc = fr.rcPage = RECT{0, 0, 1440, 600};
  fr.chrg.cpMax = -1;
  LRESULT done = SendMessageW(re->Handle(), EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr));
  SendMessageW(re->Handle(), EM_FORMATRANGE, FALSE, 0);
  probe->Free();
  TBitmap* bmp = Paint();
  TRect r = Row(0);
  // The text around the rich cell is drawn either way.
  EXPECT_GT(CountPixels(bmp, TRect(0, r.top, 60, r.bottom), clBlack, 120), 0);
  int red = CountPixels(bmp, TRect(ColumnLeft(1), r.top, ColumnLeft(1) + 160, r.bottom), clRed, 80);
  bmp->Free();
  if (done == 0) GTEST_SKIP() << "this platform's rich edit renders no pages (EM_FORMATRANGE does nothing)";
  EXPECT_GT(red, 10);
}

}  // namespace
