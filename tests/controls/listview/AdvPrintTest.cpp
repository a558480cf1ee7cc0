// Printing and preview of the advanced list view: bands of columns across
// pages, fitting, page texts and repeated captions, on pages recorded in
// bitmaps.
#include <richedit.h>

#include "base/Printers.h"
#include "tests/controls/listview/AdvListViewTest.h"
#include "tests/controls/listview/PrintRecorder.h"
#include "tests/support/FreedMemory.h"
#include "ui/draw/PictureContainer.h"

namespace {

// A fixed clock, so that page texts holding the date and time come out the same on each run.
TDateTime FixedNow() { return EncodeDate(2016, 10, 7) + EncodeTime(9, 5, 0, 0); }

struct AdvPrint : AdvFixture {
  TPageRecorder* Pages = nullptr;
  std::vector<std::pair<int, int>> Bands;  // first and last column at each band start
  void SetUp() override {
    AdvFixture::SetUp();
    // The printer takes ownership of the recorder. Pages is a non-owning pointer that stays valid
    // until TearDown replaces the device.
    Pages = new TPageRecorder(265, 400);  // about 70 by 106 mm
    Printer()->SetDevice(std::unique_ptr<TPrinterDevice>(Pages));
    // Each band as its pages start.
    List->OnPrintPage = [this](TObject*, TCanvas*, int, int, int) {
      std::pair<int, int> band{List->PrintColStart(), List->PrintColEnd()};
      if (Bands.empty() || Bands.back() != band) Bands.push_back(band);
    };
  }
  void TearDown() override {
    // The device is detached before the base teardown, which frees the recorder that Pages points
    // to.
    Printer()->SetDevice(nullptr);
    SetNowSource(nullptr);
    AdvFixture::TearDown();
  }
  // Columns are captioned col0, col1, … and rows r0, r1, …, with sub-items v1 up to the last
  // column.
  void Rows(int Columns, int Count) {
    for (int c = 0; c < Columns; ++c) List->Columns()->Add()->SetCaption(L"col" + std::to_wstring(c));
    for (int r = 0; r < Count; ++r) {
      TListItem* item = List->Items()->Add();
      item->SetCaption(L"r" + std::to_wstring(r));
      for (int c = 1; c < Columns; ++c) item->SubItems()->Add(L"v" + std::to_wstring(c));
    }
  }
  // Every column then prints at W, whatever its text.
  void FixedWidth(int W) {
    List->PrintSettings()->SetUseFixedWidth(true);
    List->PrintSettings()->SetFixedWidth(W);
  }
};

// Widths are in tenths of a millimetre. Two 300-wide columns (600) fit on the page of about 700, a
// third would need 900, so column 2 starts a second band.
TEST_F(AdvPrint, ColumnsThatDoNotFitGoToBandsOnNewPages) {
  Rows(3, 2);
  FixedWidth(300);
  List->PrintSettings()->SetJobName(L"list job");
  List->PrintSettings()->SetOrientation(TPrinterOrientation::poLandscape);
  List->Print();
  EXPECT_EQ(Bands, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}}));
  EXPECT_EQ(Pages->Pages.size(), 2u);
  EXPECT_TRUE(Pages->Ended);
  EXPECT_EQ(Pages->Title, L"list job");
  EXPECT_EQ(Pages->Orientation, TPrinterOrientation::poLandscape);
  EXPECT_EQ(List->GetPrintColWidth(1), 300);
  EXPECT_EQ(List->GetPrintColOffset(2), 0);  // the last band starts at the left margin
  // Column numbers outside the list, such as 256 or -1, report a width of 0.
  EXPECT_EQ(List->GetPrintColWidth(256), 0);
  EXPECT_EQ(List->GetPrintColWidth(-1), 0);
}

// At 1000 no column fits beside another, so each column forms a band and a page of its own.
TEST_F(AdvPrint, AColumnWiderThanThePageGetsABandOfItsOwn) {
  Rows(3, 2);
  FixedWidth(1000);
  List->Print();
  EXPECT_EQ(Bands, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(Pages->Pages.size(), 3u);
}

// With every width 0 the fit scales nothing: all widths stay 0 and everything fits on one page.
TEST_F(AdvPrint, ColumnsWithoutWidthHaveNothingToFit) {
  Rows(3, 2);
  FixedWidth(0);
  List->PrintSettings()->SetFitToPage(TFitToPage::fpAlways);
  List->Print();
  for (int c = 0; c < 3; ++c) EXPECT_EQ(List->GetPrintColWidth(c), 0);
  EXPECT_EQ(Pages->Pages.size(), 1u);
}

TEST_F(AdvPrint, FittingToThePage) {
  Rows(2, 2);
  auto* canvas = new TBitmap(265, 400);
  // Each call lays out a preview page and returns the printed widths of both columns, so every fit
  // setting below is measured the same way.
  auto widths = [&] {
    List->Preview(canvas->Canvas(), TRect(0, 0, 265, 400));
    return std::make_pair(List->GetPrintColWidth(0), List->GetPrintColWidth(1));
  };
  auto natural = widths();
  EXPECT_GT(natural.first, 0);
  List->PrintSettings()->SetFitToPage(TFitToPage::fpShrink);
  // fpShrink leaves widths alone when the natural ones already fit.
  EXPECT_EQ(widths(), natural);
  List->PrintSettings()->SetFitToPage(TFitToPage::fpAlways);
  auto grown = widths();
  EXPECT_GT(grown.first, natural.first);
  // Each of the two columns adds a gap of 20 to its width, so the grown widths plus 40 fill the
  // page width within 3.
  EXPECT_NEAR(grown.first + grown.second + 2 * 20, List->PrintPageWidth(), 3);
  List->PrintSettings()->SetFitToPage(TFitToPage::fpCustom);
  // Under fpCustom the handler refuses the fit, so widths stay natural. OnPrintSetColumnWidth then
  // overrides a single column's width after the layout.
  List->OnFitToPage = [](TObject*, double&, bool& Allow) { Allow = false; };
  EXPECT_EQ(widths(), natural);
  List->OnPrintSetColumnWidth = [](TObject*, int Col, int& W) {
    if (Col == 1) W = 123;
  };
  EXPECT_EQ(widths().second, 123);
  canvas->Free();
}

TEST_F(AdvPrint, PageTextsJoinAtTheirPositions) {
  SetNowSource(&FixedNow);
  TPrintsettings* ps = List->PrintSettings();
  ps->SetTime(TPrintPosition::ppTopLeft);
  ps->SetDate(TPrintPosition::ppTopLeft);
  ps->SetDateFormat(L"yyyy-mm-dd");
  ps->SetPageNr(TPrintPosition::ppBottomCenter);
  ps->SetTitle(TPrintPosition::ppTopRight);
  ps->SetTitleText(L"In-box");
  // Time and date placed at the same position join into one text, the date first and then the
  // time, with a trailing space.
  EXPECT_EQ(List->PageText(TPrintPosition::ppTopLeft, 0), L"2016-10-07 09:05 ");
  // Worked example: " " + empty prefix + " " + "1" + " " + empty suffix gives "  1 ". Page index 0
  // prints as page 1.
  EXPECT_EQ(List->PageText(TPrintPosition::ppBottomCenter, 0), L"  1 ");
  EXPECT_EQ(List->PageText(TPrintPosition::ppTopRight, 3), L" In-box");
  ps->SetPagePrefix(L"page");
  ps->SetPageSuffix(L"of n");
  // The same pattern with the prefix and suffix set gives " page 2 of n" for index 1. A position
  // with nothing assigned gives an empty text.
  EXPECT_EQ(List->PageText(TPrintPosition::ppBottomCenter, 1), L" page 2 of n");
  EXPECT_EQ(List->PageText(TPrintPosition::ppBottomLeft, 1), L"");
}

TEST_F(AdvPrint, RepeatedCaptionsOnContinuedPages) {
  // 80 rows need more than two pages.
  Rows(2, 80);
  // Captions print in red, so that each page shows whether it has them.
  List->OnDrawItemProp = [](TObject*, int Row, int, TOwnerDrawState, TBrush*, TFont* Font, const String&) {
    Font->SetColor(Row == -1 ? clRed : clBlack);
  };
  auto pagesWithCaptions = [&] {
    int n = 0;
    // A page counts as having captions when red pixels appear in its top 60 pixel rows.
    for (auto& page : Pages->Pages) n += CountPixels(page.get(), TRect(0, 0, 265, 60), clRed, 60) > 0 ? 1 : 0;
    return n;
  };
  List->Print();
  size_t pages = Pages->Pages.size();
  ASSERT_GT(pages, 2u);
  EXPECT_EQ(pagesWithCaptions(), 1);
  List->PrintSettings()->SetRepeatHeaders(true);
  List->Print();
  EXPECT_EQ(static_cast<size_t>(pagesWithCaptions()), Pages->Pages.size());
}

TEST_F(AdvPrint, APreviewShowsTheFirstPageOnly) {
  Rows(2, 80);
  int lastRow = 0, pageStarts = 0;
  // Next is the index of the row that would start the next page. The largest one seen shows how
  // far the single preview page reached.
  List->OnPrintNewPage = [&](TObject*, int Next, bool&) { lastRow = Max(lastRow, Next); };
  List->OnPrintPage = [&](TObject*, TCanvas*, int, int, int) { ++pageStarts; };
  auto* canvas = new TBitmap(265, 400);
  canvas->Canvas()->Brush()->SetColor(clWhite);
  canvas->Canvas()->FillRect(TRect(0, 0, 265, 400));
  List->Preview(canvas->Canvas(), TRect(0, 0, 265, 400));
  EXPECT_EQ(pageStarts, 1);
  EXPECT_GT(lastRow, 5);
  EXPECT_LT(lastRow, 80);
  // The preview draws only to the given canvas; the recorder receives no page.
  EXPECT_TRUE(Pages->Pages.empty());  // nothing went to the printer
  // Text landed on the preview.
  EXPECT_GT(CountPixels(canvas, TRect(0, 0, 265, 400), clBlack, 120), 50);
  canvas->Free();
  // A handler can force a new page after any row: the captions and each of
  // five rows on a page of their own.
  List->Items()->Clear();
  for (int r = 0; r < 5; ++r) List->Items()->Add()->SetCaption(L"row");
  List->OnPrintNewPage = [](TObject*, int, bool& NewPage) { NewPage = true; };
  List->OnPrintPage = nullptr;
  List->Print();
  EXPECT_EQ(Pages->Pages.size(), 6u);
}

// A page break forced after a band's last row changes nothing: the next
// band starts its page as it would anyway, with the next page number.
TEST_F(AdvPrint, ABreakAfterABandsLastRowSkipsNoPageNumber) {
  Rows(3, 2);
  FixedWidth(300);  // two bands: columns 0 and 1, then column 2
  TPrintsettings* ps = List->PrintSettings();
  ps->SetPageNr(TPrintPosition::ppTopLeft);
  ps->SetPagePrefix(L"page");
  ps->HeaderFont()->SetSize(12);
  List->Print();
  ASSERT_EQ(Pages->Pages.size(), 2u);
  auto natural = std::move(Pages->Pages);
  // NewPage is forced only when Next equals the row count, which happens after the last row of
  // each band.
  List->OnPrintNewPage = [&](TObject*, int Next, bool& NewPage) { NewPage = Next == List->Items()->Count(); };
  List->Print();
  ASSERT_EQ(Pages->Pages.size(), 2u);
  // The same sheets, page numbers included.
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(SamePixels(natural[i].get(), Pages->Pages[i].get())) << "sheet " << i + 1;
}

TEST_F(AdvPrint, TableLinesFollowTheBorderSetting) {
  Rows(2, 3);
  FixedWidth(300);
  // The band ends 600 tenths of a millimetre from the left edge.
  int right = static_cast<int>(600 * 96 / 254);
  struct Case {
    TPrintBorders Borders;
    bool Rows, Columns;
  } cases[] = {
      {TPrintBorders::pbNoborder, false, false}, {TPrintBorders::pbSingle, true, true},
      {TPrintBorders::pbDouble, true, true},     {TPrintBorders::pbVertical, false, true},
      {TPrintBorders::pbHorizontal, true, false},
  };
  for (const Case& c : cases) {
    List->PrintSettings()->SetBorders(c.Borders);
    auto* page = new TBitmap(265, 400);
    page->Canvas()->Brush()->SetColor(clWhite);
    page->Canvas()->FillRect(TRect(0, 0, 265, 400));
    List->Preview(page->Canvas(), TRect(0, 0, 265, 400));
    bool rowLine = false, columnLine = false;
    for (int y = 0; y < 400 && !rowLine; ++y)
      rowLine = CountPixels(page, TRect(3, y, right - 3, y + 1), clBlack, 100) == right - 6;
    for (int x = 0; x < 265 && !columnLine; ++x)
      columnLine = CountPixels(page, TRect(x, 2, x + 1, 30), clBlack, 100) == 28;
    EXPECT_EQ(rowLine, c.Rows) << static_cast<int>(c.Borders);
    EXPECT_EQ(columnLine, c.Columns) << static_cast<int>(c.Borders);
    page->Free();
  }
}

TEST_F(AdvPrint, CenteredBandsSitInTheMiddleOfThePage) {
  Rows(2, 1);
  FixedWidth(200);
  List->PrintSettings()->SetLeftSize(30);
  int pageWidth = 0;
  List->OnPrintPage = [&](TObject*, TCanvas*, int, int Width, int) { pageWidth = Width; };
  auto* page = new TBitmap(265, 400);
  List->Preview(page->Canvas(), TRect(0, 0, 265, 400));
  // Uncentered, the band starts at the left size of 30, and column 1 follows at 30 + 200 = 230.
  EXPECT_EQ(List->GetPrintColOffset(0), 30);
  EXPECT_EQ(List->GetPrintColOffset(1), 230);
  List->PrintSettings()->SetCentered(true);
  List->Preview(page->Canvas(), TRect(0, 0, 265, 400));
  ASSERT_GT(pageWidth, 400);
  // Centered, the 400-wide band starts at half of the free width. Width comes from OnPrintPage in
  // the same units, and the ASSERT above keeps the offset non-negative.
  EXPECT_EQ(List->GetPrintColOffset(0), (pageWidth - 400) / 2);
  EXPECT_EQ(List->GetPrintColOffset(1), (pageWidth - 400) / 2 + 200);
  page->Free();
}

TEST_F(AdvPrint, RichCellsPrintInTheRoomOfTheirText) {
  List->Columns()->Add()->SetCaption(L"c");
  List->Items()->Add()->SetCaption(L"Bold word");
  Form->Show();
  auto* page = new TBitmap(265, 400);
  List->Preview(page->Canvas(), TRect(0, 0, 265, 400));
  int plain = List->GetPrintColWidth(0);
  page->Free();
  List->Items()->Item(0)->SetCaption(L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Bold {\\b word}\\par}");
  // The hidden editor is asked to render the cell on the printer's page.
  HWND re = List->RichEdit()->Handle();
  // These are static because the window procedure is a captureless lambda turned into a plain
  // function pointer by unary '+'. It reaches the list and the previous procedure only through
  // statics.
  static std::vector<FORMATRANGE> ranges;
  static WNDPROC previous;
  ranges.clear();
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      re, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M == EM_FORMATRANGE && LP) ranges.push_back(*reinterpret_cast<FORMATRANGE*>(LP));
        return CallWindowProcW(previous, W, M, WP, LP);
      })));
  List->Print();
  // The previous window procedure is restored before anything else can send messages to the
  // editor.
  SetWindowLongPtrW(re, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  // Measured by its text, the rich cell takes the room the plain text does.
  EXPECT_EQ(List->GetPrintColWidth(0), plain);
  ASSERT_EQ(ranges.size(), 1u);
  ASSERT_EQ(Pages->Pages.size(), 1u);
  EXPECT_EQ(ranges[0].hdc, Pages->Pages[0]->Canvas()->Handle());
  // Its page is the cell: the column's width and gap, in twips.
  EXPECT_NEAR(ranges[0].rc.right - ranges[0].rc.left, (plain + 20) * 1440.0 / 254, 30);
}

// The print handlers run while the list lays its pages out: one that frees
// the list ends the print or the preview there (the job given up), nothing
// of the list touched afterwards.
TEST_F(AdvPrint, AHandlerThatFreesTheListEndsThePrintThere) {
  enum class THandler { FitToPage, ColumnWidth, Page, NewPage, CellProps };
  struct Case {
    const char* Name;
    THandler Handler;
  } cases[] = {{"OnFitToPage", THandler::FitToPage},
               {"OnPrintSetColumnWidth", THandler::ColumnWidth},
               {"OnPrintPage", THandler::Page},
               {"OnPrintNewPage", THandler::NewPage},
               {"OnDrawItemProp", THandler::CellProps}};
  // The fixture's list is hidden so that only each fresh list below is laid out and shown.
  List->Hide();
  for (const Case& c : cases) {
    for (bool preview : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (preview ? ", preview" : ", print"));
      // Each case makes its own list, since its handler frees it. The list's parent is the form.
      auto* list = new TFreedKept<TAdvListView>(Form);
      list->SetParent(Form);
      list->SetViewStyle(TViewStyle::vsReport);
      for (int k = 0; k < 2; ++k) list->Columns()->Add()->SetCaption(L"col" + std::to_wstring(k));
      for (int r = 0; r < 30; ++r) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(L"r" + std::to_wstring(r));
        item->SubItems()->Add(L"v");
      }
      // fpCustom is set so that OnFitToPage is called during the layout.
      list->PrintSettings()->SetFitToPage(TFitToPage::fpCustom);
      int runs = 0;
      // The lambda captures list by value and counts each call, freeing the list only on the
      // first. A runs of 1 afterwards shows that no handler ran after the free.
      auto freeOnce = [list, &runs] {
        if (runs++ == 0) list->Free();
      };
      switch (c.Handler) {
        case THandler::FitToPage:
          list->OnFitToPage = [freeOnce](TObject*, double&, bool&) { freeOnce(); };
          break;
        case THandler::ColumnWidth:
          list->OnPrintSetColumnWidth = [freeOnce](TObject*, int, int&) { freeOnce(); };
          break;
        case THandler::Page:
          list->OnPrintPage = [freeOnce](TObject*, TCanvas*, int, int, int) { freeOnce(); };
          break;
        case THandler::NewPage:
          list->OnPrintNewPage = [freeOnce](TObject*, int, bool&) { freeOnce(); };
          break;
        case THandler::CellProps:
          list->OnDrawItemProp = [freeOnce](TObject*, int, int, TOwnerDrawState, TBrush*, TFont*, const String&) {
            freeOnce();
          };
          break;
      }
      auto* page = new TBitmap(265, 400);
      EXPECT_EQ(WatchFreed([&] {
                  if (preview)
                    list->Preview(page->Canvas(), TRect(0, 0, 265, 400));
                  else
                    list->Print();
                }),
                (TFreedAfter{1, 0, 0}));
      page->Free();
      EXPECT_EQ(runs, 1);
      if (!preview) {
        // A print cut short by the free is aborted, not ended.
        EXPECT_TRUE(Pages->Aborted);
        EXPECT_FALSE(Pages->Ended);
      }
      EXPECT_FALSE(Printer()->Printing());
    }
  }
}

TEST(AdvPrintDevice, WithoutAPrinterPrintingStopsAtTheStart) {
  // The test runs only when no printer is installed. Print must then throw EPrinter and leave the
  // printer not printing.
  if (!Printer()->Printers().empty()) GTEST_SKIP() << "a printer is installed here";
  TForm* form = new TForm(nullptr);
  auto* list = new TAdvListView(form);
  list->SetParent(form);
  list->Columns()->Add();
  list->Items()->Add()->SetCaption(L"x");
  EXPECT_THROW(list->Print(), EPrinter);
  EXPECT_FALSE(Printer()->Printing());
  // Freeing the form also frees the list it owns.
  form->Free();
}

}  // namespace
