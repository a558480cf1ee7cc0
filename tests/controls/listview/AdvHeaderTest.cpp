// Header and column layout of the advanced list view: the end-of-loading
// width rule, stretching, stored widths, display order, the owner-drawn
// header with its sort glyphs, column tracking and the filter bar.
#include <functional>

#include "base/ImgList.h"
#include "base/IniFiles.h"
#include "base/Registry.h"
#include "tests/controls/listview/AdvListViewTest.h"
#include "tests/controls/listview/ShownColumn.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessageCounter.h"
#include "ui/draw/PictureContainer.h"

namespace {

using AdvHeader = AdvFixture;

// Returns a new 8x8 bitmap that the caller owns and must free; every pixel but the white corner
// carries Color, so a painted glyph or header image made from it can be found by counting that
// colour.
TBitmap* Swatch(TColor Color) {
  // The bottom-left pixel is the transparent colour of a glyph.
  auto* b = new TBitmap(8, 8, TPixelFormat::pf24bit);
  b->Canvas()->Brush()->SetColor(Color);
  b->Canvas()->FillRect(TRect(0, 0, 8, 8));
  b->Canvas()->SetPixels(0, 7, clWhite);
  return b;
}

// Pixels of Color in the header's part of a painting of the list.
int HeaderPixels(TAdvListView* List, TColor Color, int Left, int Right) {
  RECT hr;
  GetClientRect(List->HeaderHandle(), &hr);
  TBitmap* bmp = PaintToBitmap(List);
  int n = CountPixels(bmp, TRect(Left, 0, Right, hr.bottom), Color, 40);
  bmp->Free();
  return n;
}

// The list is built between BeginLoading and EndLoading, so the width rule runs once at EndLoading
// over columns whose widths are all known by then.
TEST(AdvLoading, AutoSizeColumnsTakeTheRestAndHiddenOnesStayHidden) {
  TForm* form = new TForm(nullptr);
  form->BeginLoading();
  auto* list = new TAdvListView(form);
  list->SetParent(form);
  list->SetBounds(0, 0, 351, 200);
  list->SetViewStyle(TViewStyle::vsReport);
  // The third column is given width 0 and must still be 0 after loading and after the window
  // exists.
  int widths[] = {25, 120, 0};
  for (int w : widths) list->Columns()->Add()->SetWidth(w);
  TListColumn* name = list->Columns()->Add();
  name->SetCaption(L"Name");
  name->SetAutoSize(true);
  form->EndLoading();
  // Worked numbers: the fixed columns take 25 + 120 + 0 = 145, so the auto-sized column gets 351 -
  // 145 minus twice the vertical scroll bar width.
  EXPECT_EQ(name->Width(), 351 - 145 - 2 * GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(list->Columns()->Items(2)->Width(), 0);
  form->Show();
  // The window is asked as well, so both the hidden column and the auto-sized one are known to
  // have reached the platform list and not only the column objects.
  EXPECT_EQ(SendMessageW(list->Handle(), LVM_GETCOLUMNWIDTH, 2, 0), 0);
  EXPECT_EQ(SendMessageW(list->Handle(), LVM_GETCOLUMNWIDTH, 3, 0), name->Width());
  form->Free();
}

// A change of the header's font (a header not drawn by the list) lays the
// header out again through a change of the list's width and back: the
// list's resize handler may free it at the first, and the change reads it
// no more.
TEST_F(AdvHeader, AListFreedByItsResizeAsItsHeaderFontChangesIsReadNoMore) {
  auto* list = new TFreedGuarded<TAdvListView>(Form);
  list->SetParent(Form);
  list->SetBounds(0, 0, 300, 200);
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetWidth(80);
  // The window is made and pending messages pumped before the handler is set, so only resizes
  // caused by the font change are counted.
  list->HandleNeeded();
  PumpFor(10);
  int resizes = 0;
  // Frees the list on the first resize only; a count of exactly 1 afterwards shows that the second
  // change of width never reached the freed list.
  list->OnResize = [&resizes, list](TObject*) {
    if (resizes++ == 0) list->Free();
  };
  // WatchFreed runs the font change and reports what it saw of the freed list; the result is
  // compared as a whole against the value expected.
  TFreedAfter after = WatchFreed([&] { list->HeaderFont()->SetSize(14); });
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
}

TEST_F(AdvHeader, StretchingGivesTheLastColumnTheRest) {
  AddColumns({100});
  Form->Show();
  List->ColumnSize()->SetStretch(true);
  // With a single column, switching Stretch on gives that column the whole client width.
  EXPECT_EQ(List->Columns()->Items(0)->Width(), List->ClientWidth());
  AddColumns({60});
  List->Columns()->Items(0)->SetWidth(100);
  List->StretchRightColumn();
  // Worked numbers: with a client width of 300 and the first column at 100, the last column gets
  // 300 - 100 - 1 = 199.
  EXPECT_EQ(List->Columns()->Items(1)->Width(), List->ClientWidth() - 100 - 1);
  // No room left: the last column keeps its width.
  List->Columns()->Items(0)->SetWidth(List->ClientWidth() + 20);
  List->Columns()->Items(1)->SetWidth(33);
  List->StretchRightColumn();
  EXPECT_EQ(List->Columns()->Items(1)->Width(), 33);
}

TEST_F(AdvHeader, ColumnWidthsAreKeptInAnIniFileOrTheRegistry) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  String ini = String(dir) + L"vantrel_columns.ini";
  // The file is removed first, so widths left by an earlier run cannot be read back as if the
  // first list had stored them.
  DeleteFileW(ini.c_str());
  const String regKey = L"Software\\VantrelTests\\ListView";
  // Each store is run through the same save-then-load sequence; the key is a file path for the ini
  // store and a registry path for the other.
  struct Store {
    TSizeStorage Storage;
    String Key;
  } stores[] = {{TSizeStorage::stInifile, ini}, {TSizeStorage::stRegistry, regKey}};
  for (const Store& st : stores) {
    // Failures inside the loop are labelled with the store's key.
    SCOPED_TRACE(WideToAnsi(st.Key));
    TForm* form = new TForm(nullptr);
    auto* list = new TAdvListView(form);
    list->SetParent(form);
    for (int w : {70, 80, 90}) list->Columns()->Add()->SetWidth(w);
    TColumnSize* cs = list->ColumnSize();
    cs->SetStorage(st.Storage);
    cs->SetKey(st.Key);
    cs->SetSection(L"inbox");
    // Without Save nothing is written or read.
    list->SaveColumnSizes();
    cs->SetSave(true);
    // Only the second column moves from its first width, so 81 read back later shows the saved
    // values come from the list as it was freed.
    list->Columns()->Items(1)->SetWidth(81);
    form->Free();  // the widths are saved as the list goes
    form = new TForm(nullptr);
    list = new TAdvListView(form);
    list->SetParent(form);
    // Four columns at 11 against three stored widths: the fourth has nothing stored and must keep
    // 11.
    for (int i = 0; i < 4; ++i) list->Columns()->Add()->SetWidth(11);
    cs = list->ColumnSize();
    cs->SetStorage(st.Storage);
    cs->SetKey(st.Key);
    cs->SetSection(L"inbox");
    list->LoadColumnSizes();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 11);  // Save still off
    cs->SetSave(true);
    list->LoadColumnSizes();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 70);
    EXPECT_EQ(list->Columns()->Items(1)->Width(), 81);
    EXPECT_EQ(list->Columns()->Items(2)->Width(), 90);
    EXPECT_EQ(list->Columns()->Items(3)->Width(), 11);  // no stored value
    // With an empty section the load changes nothing, so the width of 5 set just before survives.
    cs->SetSection(L"");
    list->Columns()->Items(0)->SetWidth(5);
    list->LoadColumnSizes();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 5);
    // Save is switched off before the free, so the second list writes nothing and the checks after
    // the loop still see the first list's widths.
    cs->SetSave(false);
    form->Free();
  }
  // The stored values are read straight from each store: the ini keeps widths under col<index> in
  // the section, and the registry key ends in the section name.
  TIniFile file(ini);
  EXPECT_EQ(file.ReadInteger(L"inbox", L"col1", -1), 81);
  TRegistry reg;
  // The leading backslash opens the path from the registry's root key rather than relative to any
  // key already open.
  ASSERT_TRUE(reg.OpenKeyReadOnly(L"\\" + regKey + L"\\inbox"));
  EXPECT_EQ(reg.ReadInteger(L"col2"), 90);
  reg.CloseKey();
  // Removes the whole test key tree and the ini file, so no stored widths outlive the test.
  reg.DeleteKey(L"\\Software\\VantrelTests");
  DeleteFileW(ini.c_str());
}

TEST_F(AdvHeader, AutoSizingTakesTheWidestCellPlusTen) {
  AddColumns({20, 20});
  AddRow(L"a", {L"<b>MMMMMMMMMM</b>"});
  AddRow(L"MMMM", {L"x"});
  Form->Show();
  TCanvas* c = List->Canvas();
  // The canvas takes the list's font, so TextWidth measures cell text the way the list does.
  c->Font()->Assign(List->Font());
  int caption = c->TextWidth(L"MMMM");
  List->AutoSizeColumn(0);
  // Column 0 holds "a" and "MMMM"; the wider wins, so if "MMMM" measures 40 the column becomes 50.
  EXPECT_EQ(List->Columns()->Items(0)->Width(), caption + 10);
  // Markup is measured as drawn: bold text is wider than plain.
  List->AutoSizeColumn(1);
  // The second column's widest cell is bold markup, so its width must exceed the plain width of
  // the same ten letters plus 10.
  EXPECT_GT(List->Columns()->Items(1)->Width(), c->TextWidth(L"MMMMMMMMMM") + 10);
  // Check boxes and images take their room in the first column.
  List->SetCheckboxes(true);
  auto* images = new TImageList(Form);
  images->SetSize(12, 12);
  List->SetSmallImages(images);
  List->Items()->Item(1)->SetImageIndex(0);
  List->AutoSizeColumns();
  // Worked numbers: the text width plus 12 for the image size, plus 16 with check boxes on, plus
  // the usual 10.
  EXPECT_EQ(List->Columns()->Items(0)->Width(), caption + 12 + 16 + 10);
  // Without rows nothing changes.
  List->Items()->Clear();
  List->AutoSizeColumn(0);
  // Clearing the rows leaves nothing to measure, so AutoSizeColumn keeps the width from before.
  EXPECT_EQ(List->Columns()->Items(0)->Width(), caption + 12 + 16 + 10);
  EXPECT_GE(List->ComCtrlVersion() >> 16, 5);
}

TEST_F(AdvHeader, DisplayOrderOperations) {
  AddColumns({40, 50, 60, 70});
  Form->Show();
  // IndexOfColumn takes a display position and returns the column shown there, or -1 for a
  // position outside 0..3.
  EXPECT_EQ(List->IndexOfColumn(0), 0);
  EXPECT_EQ(List->IndexOfColumn(4), -1);
  EXPECT_EQ(List->IndexOfColumn(-1), -1);
  List->SwapColumns(0, 3);
  // Swapping positions 0 and 3 turns {0,1,2,3} into {3,1,2,0}.
  EXPECT_EQ(List->ColumnOrder(), (std::vector<int>{3, 1, 2, 0}));
  List->MoveColumn(3, 1);
  // MoveColumn(3, 1) takes the column at position 3 (column 0) out, leaving {3,1,2}, and puts it
  // back at position 1, giving {3,0,1,2}.
  EXPECT_EQ(List->ColumnOrder(), (std::vector<int>{3, 0, 1, 2}));
  // A target position of 4 is past the last of four positions, so the order must not change;
  // swapping a position with itself changes nothing either.
  List->MoveColumn(0, 4);  // out of range: nothing
  List->SwapColumns(2, 2);
  EXPECT_EQ(List->ColumnOrder(), (std::vector<int>{3, 0, 1, 2}));
  // Position 1 now shows column 0.
  EXPECT_EQ(List->IndexOfColumn(1), 0);
}

TEST_F(AdvHeader, AnOwnerDrawnHeaderTakesItsHeightFromItsFont) {
  AddColumns({80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  List->SetHeaderOwnerDraw(true);
  // The header height is set through the header font: the font the header window reports
  // afterwards has lfHeight 20.
  List->SetHeaderHeight(20);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(List->HeaderHandle(), WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(font, sizeof(lf), &lf));
  EXPECT_EQ(lf.lfHeight, 20);
  HDITEMW hi{};
  hi.mask = HDI_FORMAT;
  SendMessageW(List->HeaderHandle(), HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&hi));
  // An owner-drawn item carries HDF_OWNERDRAW alone, with no string flag.
  EXPECT_EQ(hi.fmt, HDF_OWNERDRAW);
  List->SetHeaderOwnerDraw(false);
  SendMessageW(List->HeaderHandle(), HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&hi));
  // Switching owner drawing off gives the item back its string format.
  EXPECT_TRUE(hi.fmt & HDF_STRING);
  EXPECT_FALSE(hi.fmt & HDF_OWNERDRAW);
}

// A changed header item writes the format of every column again, not only
// its own: another item may have lost its format without a word to the list.
TEST_F(AdvHeader, AChangedHeaderItemFormatsEveryColumn) {
  AddColumns({80, 80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  List->SetHeaderOwnerDraw(true);
  HWND header = List->HeaderHandle();
  // Reads the format of one header item straight from the header window.
  auto format = [header](int Column) {
    HDITEMW hi{};
    hi.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&hi));
    return hi.fmt;
  };
  ASSERT_EQ(format(0), HDF_OWNERDRAW);
  // Column 0 loses its format while the list hears nothing of it.
  static WNDPROC previous;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      List->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        // Swallowing WM_NOTIFY keeps the list from hearing that the header item changed.
        return M == WM_NOTIFY ? 0 : CallWindowProcW(previous, W, M, WP, LP);
      })));
  HDITEMW plain{};
  plain.mask = HDI_FORMAT;
  plain.fmt = HDF_STRING | HDF_LEFT;
  SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&plain));
  // The list's own procedure is put back before the next change, so the width change below is
  // heard as usual.
  SetWindowLongPtrW(List->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  ASSERT_EQ(format(0), HDF_STRING | HDF_LEFT);
  // Then column 2 changes, and the list hears of that.
  HDITEMW wider{};
  wider.mask = HDI_WIDTH;
  wider.cxy = 90;
  // Only column 2 changes, and only its width; column 0 regaining HDF_OWNERDRAW shows the list
  // rewrote every column's format.
  SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&wider));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(format(c), HDF_OWNERDRAW) << c;
}

TEST_F(AdvHeader, OwnerDrawnItemsShowTheirOwnColumnWhereverItIs) {
  AddColumns({90, 90});
  // Each caption paints its own background colour, so the colour found in a band tells which
  // column was drawn there.
  List->Columns()->Items(0)->SetCaption(L"<FONT BGCOLOR=\"#FF0000\">MMMMMM</FONT>");
  List->Columns()->Items(1)->SetCaption(L"<FONT BGCOLOR=\"#0000FF\">MMMMMM</FONT>");
  List->SetShowColumnHeaders(true);
  List->SetHeaderColor(clWhite);
  Form->Show();
  List->SetHeaderOwnerDraw(true);
  // The first 90 pixels show the red caption of column 0 and none of the blue one.
  EXPECT_GT(HeaderPixels(List, clRed, 0, 90), 10);
  EXPECT_EQ(HeaderPixels(List, clBlue, 0, 90), 0);
  // After the order is reversed, the first band must show column 1's blue caption and the second
  // band column 0's red one.
  List->SetColumnOrder({1, 0});
  EXPECT_GT(HeaderPixels(List, clBlue, 0, 90), 10);
  EXPECT_EQ(HeaderPixels(List, clRed, 0, 90), 0);
  EXPECT_GT(HeaderPixels(List, clRed, 90, 180), 10);
}

TEST_F(AdvHeader, TheSortGlyphsOfAnOwnerDrawnHeader) {
  AddColumns({120, 120});
  AddRow(L"b");
  AddRow(L"a");
  List->SetShowColumnHeaders(true);
  List->SetHeaderColor(clWhite);
  Form->Show();
  List->SetHeaderOwnerDraw(true);
  List->SetSortShow(true);
  TBitmap* up = Swatch(clLime);
  TBitmap* down = Swatch(clRed);
  List->SetSortUpGlyph(up);
  List->SetSortDownGlyph(down);
  // Choosing the sort column sorts the rows ascending, so "a" comes before "b".
  List->SetSortColumn(0);
  EXPECT_EQ(List->GetTextAtColRow(0, 0), L"a");
  // In the owner-drawn header the ascending state paints the red down glyph and none of the lime
  // up glyph.
  EXPECT_GT(HeaderPixels(List, clRed, 0, 120), 20);  // ascending shows the down glyph
  EXPECT_EQ(HeaderPixels(List, clLime, 0, 120), 0);
  List->SetSortDirection(TSortDirection::sdDescending);
  List->RepaintHeader();
  EXPECT_GT(HeaderPixels(List, clLime, 0, 120), 20);
  // The second column's band has no red, so only the sort column carries a glyph.
  EXPECT_EQ(HeaderPixels(List, clRed, 120, 240), 0);  // only the sort column
  // With one glyph only, the header images stand in: image 1 descending.
  TBitmap* none = new TBitmap;
  // An empty bitmap as the up glyph leaves one usable glyph, and the header images are then used
  // instead.
  List->SetSortUpGlyph(none);
  none->Free();
  auto* images = new TImageList(Form);
  TBitmap* blue = Swatch(clBlue);
  TBitmap* yellow = Swatch(clYellow);
  images->SetSize(8, 8);
  images->Add(blue, nullptr);
  images->Add(yellow, nullptr);
  // Before header images are set the sort column shows neither swatch colour.
  EXPECT_EQ(HeaderPixels(List, clYellow, 0, 120), 0);  // no header images: no indicator
  List->SetHeaderImages(images);
  // With the sort descending, image 1 (yellow) is drawn and image 0 (blue) is not.
  EXPECT_GT(HeaderPixels(List, clYellow, 0, 120), 20);
  EXPECT_EQ(HeaderPixels(List, clBlue, 0, 120), 0);
  for (TBitmap* b : {up, down, blue, yellow}) b->Free();
}

TEST_F(AdvHeader, ColumnTrackingCanBeRefusedAndReportsItsEnd) {
  AddColumns({80, 80});
  AddRow(L"a", {L"b"});
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  RECT r;
  SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  std::vector<std::wstring> events;
  bool allow = false;
  // The handler records each start and answers with the current value of allow, so the same drag
  // can be refused and then accepted.
  List->OnStartColumnTrack = [&](TObject*, int c, bool& Allow) {
    events.push_back(L"start " + std::to_wstring(c));
    Allow = allow;
  };
  List->OnEndColumnTrack = [&](TObject*, int c) { events.push_back(L"end " + std::to_wstring(c)); };
  List->OnColumnSized = [&](TObject*, int c) { events.push_back(L"sized " + std::to_wstring(c)); };
  // Presses one pixel inside the right edge of column 0, on its divider, moves 30 pixels right and
  // releases there.
  auto drag = [&] {
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, 5));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 30, 5));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 30, 5));
  };
  drag();
  // A refused track reports its start only: no end, no sized event and the width stays at 80.
  EXPECT_EQ(events, (std::vector<std::wstring>{L"start 0"}));
  EXPECT_EQ(List->Columns()->Items(0)->Width(), 80);
  events.clear();
  allow = true;
  drag();
  // An accepted track reports start, end and sized in that order, and the width grows past 100 (80
  // plus the 30 dragged).
  EXPECT_EQ(events, (std::vector<std::wstring>{L"start 0", L"end 0", L"sized 0"}));
  EXPECT_GT(List->Columns()->Items(0)->Width(), 100);
}

TEST_F(AdvHeader, ADraggedWidthSurvivesEveryRewriteOfTheColumn) {
  AddColumns({80, 80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  // Each case rewrites column 1 in another way after a drag; a width lost in the rewrite would
  // show up as a mismatch.
  struct Case {
    const char* Name;
    std::function<void(TListColumn*)> Rewrite;
  } cases[] = {
      {"caption", [](TListColumn* c) { c->SetCaption(L"Renamed"); }},
      {"alignment", [](TListColumn* c) { c->SetAlignment(TAlignment::taRightJustify); }},
      {"image", [](TListColumn* c) { c->SetImageIndex(0); }},
      {"all columns", [this](TListColumn*) {
         List->Columns()->BeginUpdate();
         List->Columns()->EndUpdate();
       }},
      {"update bracket", [this](TListColumn*) {
         List->BeginUpdate();
         List->EndUpdate();
       }},
  };
  // The cases run in turn on the same column, so each drag starts from the width the previous case
  // left.
  for (const Case& c : cases) {
    RECT r;
    SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    int before = r.right - r.left;
    // Drags the divider of column 1 25 pixels to the right.
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, 5));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 25, 5));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 25, 5));
    // The width is read from the window, since the drag happens there and the column object must
    // catch up with it.
    int dragged = static_cast<int>(SendMessageW(List->Handle(), LVM_GETCOLUMNWIDTH, 1, 0));
    ASSERT_GT(dragged, before + 10) << c.Name;
    c.Rewrite(List->Columns()->Items(1));
    // After the rewrite both the window and the column object must still hold the dragged width.
    EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETCOLUMNWIDTH, 1, 0), dragged) << c.Name;
    EXPECT_EQ(List->Columns()->Items(1)->Width(), dragged) << c.Name;
  }
  // The rewrites themselves reached the window, and a width set by the
  // program still does.
  TShownColumn shown = ShownColumn(List->Handle(), 1);
  EXPECT_EQ(shown.Text, L"Renamed");
  EXPECT_EQ(shown.Format & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  List->Columns()->Items(1)->SetWidth(60);
  // A width set by the program after the drags must still reach the window.
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETCOLUMNWIDTH, 1, 0), 60);
}

TEST_F(AdvHeader, TheHeaderKeepsTheColumnsAlignmentWhenItStopsBeingOwnerDrawn) {
  AddColumns({80, 80, 80});
  List->Columns()->Items(1)->SetAlignment(TAlignment::taRightJustify);
  List->Columns()->Items(2)->SetAlignment(TAlignment::taCenter);
  List->SetShowColumnHeaders(true);
  Form->Show();
  // Besides returning the justification bits, each read checks that the item is plain text and not
  // owner drawn.
  auto justify = [this](int Column) {
    HDITEMW hi{};
    hi.mask = HDI_FORMAT;
    SendMessageW(List->HeaderHandle(), HDM_GETITEMW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&hi));
    EXPECT_FALSE(hi.fmt & HDF_OWNERDRAW) << Column;
    EXPECT_TRUE(hi.fmt & HDF_STRING) << Column;
    return hi.fmt & HDF_JUSTIFYMASK;
  };
  struct Case {
    const char* Name;
    std::function<void()> Act;
  } cases[] = {
      {"owner-drawn and back", [this] {
         List->SetHeaderOwnerDraw(true);
         List->SetHeaderOwnerDraw(false);
       }},
      {"not owner-drawn again", [this] { List->SetHeaderOwnerDraw(false); }},
      {"update bracket", [this] {
         List->BeginUpdate();
         List->EndUpdate();
       }},
      {"switched back inside an update bracket", [this] {
         List->SetHeaderOwnerDraw(true);
         List->BeginUpdate();
         List->SetHeaderOwnerDraw(false);
         List->EndUpdate();
       }},
  };
  // The cases run one after another on the same list, each starting from the state the previous
  // one left.
  for (const Case& c : cases) {
    c.Act();
    EXPECT_FALSE(List->HeaderOwnerDraw()) << c.Name;
    // Column 0 has no alignment set and must read as left.
    EXPECT_EQ(justify(0), HDF_LEFT) << c.Name;
    EXPECT_EQ(justify(1), HDF_RIGHT) << c.Name;
    EXPECT_EQ(justify(2), HDF_CENTER) << c.Name;
  }
}

TEST_F(AdvHeader, RightClicksOnTheHeaderNameTheColumn) {
  AddColumns({80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  RECT r;
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // Aims at the middle of the second header item.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  POINT screen = p;
  ClientToScreen(header, &screen);
  // The same point is given both in the message and as the pointer position.
  SetCursorPos(screen.x, screen.y);
  int column = -1;
  List->OnColumnRClick = [&](TObject*, int c) { column = c; };
  SendMessageW(header, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  POINT now;
  GetCursorPos(&now);
  // Where the pointer cannot be put on the point, the result is not judged and the test is
  // skipped.
  if (now.x != screen.x || now.y != screen.y) GTEST_SKIP() << "the pointer cannot be placed on this display";
  EXPECT_EQ(column, 1);
}

TEST_F(AdvHeader, TheFilterBarTakesTheHeaderFromOwnerDrawing) {
  AddColumns({80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  List->SetHeaderOwnerDraw(true);
  List->SetFilterBar(true);
  // Turning the filter bar on switches owner drawing off.
  EXPECT_FALSE(List->HeaderOwnerDraw());
  // The filter bar is the header's HDS_FILTERBAR style, added and removed as the property changes.
  EXPECT_TRUE(GetWindowLongPtrW(List->HeaderHandle(), GWL_STYLE) & HDS_FILTERBAR);
  List->SetFilterBar(false);
  EXPECT_FALSE(GetWindowLongPtrW(List->HeaderHandle(), GWL_STYLE) & HDS_FILTERBAR);
  List->SetFilterBar(true);
  EXPECT_TRUE(GetWindowLongPtrW(List->HeaderHandle(), GWL_STYLE) & HDS_FILTERBAR);
  // What the header keeps is the platform's: read back through it.
  List->SetFilter(1, 1, 12, L"");
  List->SetFilter(0, 0, 0, L"abc");
  String number = List->GetFilter(1, 1), text = List->GetFilter(0, 0);
  // Only when neither value comes back does the platform count as keeping no filters, and then
  // nothing more is judged.
  if (number != L"12" && text.empty())
    GTEST_SKIP() << "this platform's header keeps no filter values (read back \"" << WideToAnsi(number) << "\")";
  EXPECT_EQ(number, L"12");
  EXPECT_EQ(text, L"abc");
}

// The filter messages as the header receives them, answered by the test in
// place of the platform's filter store; and the header's filter events.
struct THeaderFilterSpy {
  // These statics are shared by every call of Proc; the test that installs it resets Log and
  // LaidOut first.
  static inline WNDPROC Previous = nullptr;
  static inline std::vector<std::wstring> Log;
  static inline bool LaidOut = false;
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    auto* hi = reinterpret_cast<HDITEMW*>(L);
    // Only item reads and writes that carry a filter are logged and answered here; all other
    // messages go on to the header.
    if ((Msg == HDM_SETITEMW || Msg == HDM_GETITEMW) && hi && (hi->mask & HDI_FILTER)) {
      std::wstring line = (Msg == HDM_SETITEMW ? L"set " : L"get ") + std::to_wstring(W) + L" type " +
                          std::to_wstring(hi->type);
      // A number filter is logged with its value when set; on a read the spy writes 12 into the
      // caller's int.
      if (hi->type == HDFT_ISNUMBER) {
        int* n = static_cast<int*>(hi->pvFilter);
        if (Msg == HDM_SETITEMW) line += L" " + std::to_wstring(*n);
        else *n = 12;
      } else {
        auto* tf = static_cast<HD_TEXTFILTERW*>(hi->pvFilter);
        line += L" max " + std::to_wstring(tf->cchTextMax);
        if (Msg == HDM_SETITEMW) {
          line += L" '" + std::wstring(tf->pszText) + L"'";
        } else {
          // On a read the text buffer is logged as empty when its first and its 256th character
          // are both zero, which shows whether the caller cleared it before asking.
          line += tf->pszText[0] == 0 && tf->pszText[255] == 0 ? L" empty" : L" dirty";
          wcscpy(tf->pszText, L"abc");
        }
      }
      Log.push_back(line);
      // Returning here keeps the platform's header from seeing the filter message, so the spy
      // alone answers it.
      return TRUE;
    }
    // The lParam of HDM_EDITFILTER asks to throw away changes when nonzero, so keep is logged as
    // its negation.
    if (Msg == HDM_EDITFILTER) Log.push_back(L"edit " + std::to_wstring(W) + L" keep " + std::to_wstring(!L));
    if (Msg == HDM_SETFILTERCHANGETIMEOUT) Log.push_back(L"timeout " + std::to_wstring(L));
    // Only the first layout is logged, so later layouts cannot change the log.
    if (Msg == HDM_LAYOUT && !LaidOut) {  // the first only: the platform lays it out too
      LaidOut = true;
      const RECT* r = reinterpret_cast<HDLAYOUT*>(L)->prc;
      Log.push_back(L"layout " + std::to_wstring(r->right - r->left) + L"x" + std::to_wstring(r->bottom - r->top));
    }
    return CallWindowProcW(Previous, Wnd, Msg, W, L);
  }
};

TEST_F(AdvHeader, FilterValuesAndEventsPassThroughTheHeader) {
  AddColumns({80, 80});
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  THeaderFilterSpy::Log.clear();
  THeaderFilterSpy::LaidOut = false;
  // The spy is installed on the header window itself, after the window exists, and removed again
  // before the log is checked.
  THeaderFilterSpy::Previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&THeaderFilterSpy::Proc)));
  List->SetFilterBar(true);
  // A number filter ignores its text: the log shows only 12.
  List->SetFilter(1, 1, 12, L"ignored");
  // A text filter ignores its number: the log shows the 255-character room and the text alone.
  List->SetFilter(0, 0, 99, L"abc");
  // Type 7 is handled as text, and its 300 characters are cut to 255.
  List->SetFilter(0, 7, 0, String(300, L'x'));  // any other type is text, cut to its room
  // Both values come back from the spy, which answers 12 and "abc".
  String number = List->GetFilter(1, 1), text = List->GetFilter(0, 0);
  List->EditFilter(1);
  List->SetFilterTimeOut(750);
  SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(THeaderFilterSpy::Previous));
  EXPECT_EQ(number, L"12");
  EXPECT_EQ(text, L"abc");
  EXPECT_EQ(THeaderFilterSpy::Log,
            (std::vector<std::wstring>{L"layout " + std::to_wstring(List->Width()) + L"x32", L"set 1 type 1 12",
                                       L"set 0 type 0 max 255 'abc'",
                                       L"set 0 type 7 max 255 '" + std::wstring(255, L'x') + L"'",
                                       L"get 1 type 1", L"get 0 type 0 max 255 empty", L"edit 1 keep 1",
                                       L"timeout 750"}));
  // The header's reports reach the events with the item's index.
  std::vector<std::wstring> events;
  List->OnFilterChange = [&](TObject*, int i) { events.push_back(L"change " + std::to_wstring(i)); };
  List->OnFilterBtnClick = [&](TObject*, int i) { events.push_back(L"button " + std::to_wstring(i)); };
  NMHEADERW change{};
  change.hdr.hwndFrom = header;
  // The notifications are built as the header would send them, naming the header window and its
  // control id.
  change.hdr.idFrom = GetDlgCtrlID(header);
  change.hdr.code = HDN_FILTERCHANGE;
  change.iItem = 1;
  // The header's notifications go to the list window, whose handler must pass the item index on to
  // OnFilterChange.
  SendMessageW(List->Handle(), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
  NMHDFILTERBTNCLICK button{};
  button.hdr = change.hdr;
  button.hdr.code = HDN_FILTERBTNCLICK;
  button.iItem = 0;
  // A filter button click reaches OnFilterBtnClick with its item index, after the change.
  SendMessageW(List->Handle(), WM_NOTIFY, button.hdr.idFrom, reinterpret_cast<LPARAM>(&button));
  EXPECT_EQ(events, (std::vector<std::wstring>{L"change 1", L"button 0"}));
}

}  // namespace

namespace {

// Pairs a list property setter with a reader of the window state it should produce, so one table
// drives the checks below.
struct THeaderSetting {
  const char* Name;
  void (*Set)(TAdvListView*, bool);
  bool (*Shown)(TAdvListView*);
};

// Reads the header window's style bits directly, bypassing the list's own property.
LONG_PTR HeaderStyle(TAdvListView* L) { return GetWindowLongPtrW(L->HeaderHandle(), GWL_STYLE); }
DWORD ExStyle(TAdvListView* L) {
  return static_cast<DWORD>(SendMessageW(L->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

const THeaderSetting kHeaderSettings[] = {
    {"HeaderHotTrack", [](TAdvListView* L, bool V) { L->SetHeaderHotTrack(V); },
     [](TAdvListView* L) { return (HeaderStyle(L) & HDS_HOTTRACK) != 0; }},
    {"HeaderFlatStyle", [](TAdvListView* L, bool V) { L->SetHeaderFlatStyle(V); },
     [](TAdvListView* L) { return (HeaderStyle(L) & HDS_BUTTONS) == 0; }},
    {"HeaderDragDrop", [](TAdvListView* L, bool V) { L->SetHeaderDragDrop(V); },
     [](TAdvListView* L) { return (ExStyle(L) & LVS_EX_HEADERDRAGDROP) != 0; }},
    {"SubImages", [](TAdvListView* L, bool V) { L->SetSubImages(V); },
     [](TAdvListView* L) { return (ExStyle(L) & LVS_EX_SUBITEMIMAGES) != 0; }},
};

}  // namespace

TEST_F(AdvHeader, HeaderStylesSetBeforeOrAfterTheWindowReachIt) {
  AddColumns({80, 80});
  List->SetShowColumnHeaders(true);
  // The settings are made before the window exists, so showing the form has to carry them over to
  // the new windows.
  for (const THeaderSetting& s : kHeaderSettings) s.Set(List, true);
  Form->Show();
  for (const THeaderSetting& s : kHeaderSettings) EXPECT_TRUE(s.Shown(List)) << s.Name << " set before the window";
  // Clearing and setting again act on the live windows, checking both directions after creation.
  for (const THeaderSetting& s : kHeaderSettings) s.Set(List, false);
  for (const THeaderSetting& s : kHeaderSettings) EXPECT_FALSE(s.Shown(List)) << s.Name << " cleared";
  for (const THeaderSetting& s : kHeaderSettings) s.Set(List, true);
  for (const THeaderSetting& s : kHeaderSettings) EXPECT_TRUE(s.Shown(List)) << s.Name << " set on the window";
  // The hover time goes to the platform list.
  List->SetHoverTime(321);
  // The hover time is read back from the platform list and from the property.
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETHOVERTIME, 0, 0), 321);
  EXPECT_EQ(List->HoverTime(), 321);
}

TEST_F(AdvHeader, TheSortIndicatorOfThePlatformsHeader) {
  AddColumns({120, 120});
  AddRow(L"b", {L"1"});
  AddRow(L"a", {L"2"});
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  // Reads an item's format and bitmap handle from the platform header, which is not owner drawn in
  // this test.
  auto item = [&](int i) {
    HDITEMW hi{};
    hi.mask = HDI_FORMAT | HDI_BITMAP;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hi));
    return hi;
  };
  // Both glyphs: the header item shows the glyph of the direction beside its
  // text, on the side the indicator asks for.
  List->SetSortShow(true);
  TBitmap* up = Swatch(clLime);
  TBitmap* down = Swatch(clRed);
  List->SetSortUpGlyph(up);
  List->SetSortDownGlyph(down);
  List->SetSortColumn(0);
  HDITEMW hi = item(0);
  // With both glyphs the sort column shows a bitmap beside its text, on the left by default.
  EXPECT_EQ(hi.fmt & (HDF_BITMAP | HDF_STRING), HDF_BITMAP | HDF_STRING);
  EXPECT_FALSE(hi.fmt & HDF_BITMAP_ON_RIGHT);
  // Ascending uses the up glyph's handle in this header.
  EXPECT_EQ(hi.hbm, List->SortUpGlyph()->Handle());
  EXPECT_FALSE(item(1).fmt & HDF_BITMAP);
  List->SetSortIndicator(TSortIndicator::siRight);
  List->SetSortDirection(TSortDirection::sdDescending);
  // The sort column is set again after the indicator side and the direction change, and the header
  // item then reflects both.
  List->SetSortColumn(0);
  hi = item(0);
  EXPECT_TRUE(hi.fmt & HDF_BITMAP_ON_RIGHT);
  EXPECT_EQ(hi.hbm, List->SortDownGlyph()->Handle());
  // Without both glyphs the header images stand in, on the sort column only.
  TBitmap* none = new TBitmap;
  // An empty up glyph leaves only one glyph, so the header images take over.
  List->SetSortUpGlyph(none);
  none->Free();
  auto* images = new TImageList(Form);
  images->SetSize(8, 8);
  for (TColor c : {clBlue, clYellow}) {
    TBitmap* b = Swatch(c);
    images->Add(b, nullptr);
    b->Free();
  }
  List->SetHeaderImages(images);
  List->SetSortDirection(TSortDirection::sdAscending);
  List->SetSortColumn(1);
  // ColumnImages gives the header image index of a column: 0 for ascending on the sort column, -1
  // for the other column.
  EXPECT_EQ(List->ColumnImages(1), 0);
  EXPECT_EQ(List->ColumnImages(0), -1);
  // Sorting by the second column ascending puts the row with "1" ("b") first.
  EXPECT_EQ(List->GetTextAtColRow(0, 0), L"b");  // sorted by the second column
  List->SetSortDirection(TSortDirection::sdDescending);
  List->SetSortColumn(1);
  // Descending switches the sort column to image 1 and puts the row with "2" ("a") first.
  EXPECT_EQ(List->ColumnImages(1), 1);
  EXPECT_EQ(List->GetTextAtColRow(0, 0), L"a");
  // Switched off, no column keeps the indicator.
  List->SetSortShow(false);
  // With SortShow off the former sort column has no image left.
  EXPECT_EQ(List->ColumnImages(1), -1);
  up->Free();
  down->Free();
}

TEST_F(AdvHeader, AChangedColumnRewritesOnlyItsOwnHeaderItem) {
  // Twelve columns, so a rewrite of every item instead of one would show as a count well above 1.
  AddColumns({40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40});
  AddRow(L"a", {L"1", L"2"});
  Form->Show();
  HWND header = List->HeaderHandle();
  // Counts every HDM_SETITEMW that reaches the header window.
  TMessageCounter writes(header, HDM_SETITEMW);  // the header writes of the list
  List->Columns()->Items(3)->SetCaption(L"Number");
  // Renaming one column must write exactly one header item.
  EXPECT_EQ(writes.Count, 1);
  writes.Count = 0;
  List->BeginUpdate();
  // Fifty rows added inside an update bracket must write no header item at all.
  for (int r = 0; r < 50; ++r) AddRow(L"row", {L"x", L"y"});
  List->EndUpdate();
  EXPECT_EQ(writes.Count, 0);  // rows change no header item
  EXPECT_EQ(List->Columns()->Items(3)->Caption(), L"Number");
  HDITEMW hi{};
  wchar_t text[32] = {0};
  hi.mask = HDI_TEXT | HDI_FORMAT;
  hi.pszText = text;
  hi.cchTextMax = 32;
  // The header item itself still holds the new caption as plain text.
  SendMessageW(header, HDM_GETITEMW, 3, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(String(text), L"Number");
  EXPECT_TRUE(hi.fmt & HDF_STRING);
}
