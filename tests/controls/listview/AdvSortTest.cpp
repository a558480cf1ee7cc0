// Sorting: the comparison by style, on tables of pairs, and the sort column,
// direction and header clicks.
#include <algorithm>

#include "base/FormatSettings.h"
#include "tests/controls/listview/AdvListViewTest.h"

namespace {

struct AdvSort : AdvFixture {
  TSortStyle Style = TSortStyle::ssAlphabetic;
  String Prefix, Suffix;
  void SetUp() override {
    AdvFixture::SetUp();
    AddColumns({80, 80});
    List->OnGetFormat = [this](TObject*, int, TSortStyle& S, String& P, String& X) {
      S = Style;
      P = Prefix;
      X = Suffix;
    };
  }
  void TearDown() override {
    ResetFormatSettings();
    AdvFixture::TearDown();
  }
  // The sign of the comparison of two rows with these sub-item texts (and
  // the same caption, so no tie-break decides).
  int Compare(const String& A, const String& B) {
    // Clearing first makes each call work on exactly two rows, at indexes 0 and 1, so a raw
    // handler is always given rows 0 and 1.
    List->Items()->Clear();
    TListItem* a = AddRow(L"same", {A});
    TListItem* b = AddRow(L"same", {B});
    // The result of SortCompare is returned as is, and Check matches it against -1, 0 or 1, so any
    // other magnitude fails the tests.
    return List->SortCompare(a, b);
  }
  void HeaderClick(int Column) {
    // HDM_GETITEMRECT fills r in header client coordinates, which are what the mouse messages
    // expect, so press and release land on the centre of the column's header item, as a real click
    // would.
    HWND header = List->HeaderHandle();
    RECT r;
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
  }
  // Captions are read in the list's current item order, which is the order any sort has left.
  std::vector<String> Captions() {
    std::vector<String> v;
    for (int i = 0; i < List->Items()->Count(); ++i) v.push_back(List->Items()->Item(i)->Caption());
    return v;
  }
};

// Sign is the expected result of Compare(A, B): -1, 0 or 1.
struct Pair {
  const wchar_t* A;
  const wchar_t* B;
  int Sign;
};

// Style is set on the fixture, and the OnGetFormat handler reads it at each comparison, so it
// applies to every pair below.
void Check(AdvSort* T, TSortStyle Style, std::initializer_list<Pair> Pairs) {
  T->Style = Style;
  for (const Pair& p : Pairs) {
    EXPECT_EQ(T->Compare(p.A, p.B), p.Sign) << "style " << static_cast<int>(Style) << ": " << WideToAnsi(p.A) << " / "
                                            << WideToAnsi(p.B);
    // The other way round gives the other sign: one answer per pair.
    EXPECT_EQ(T->Compare(p.B, p.A), -p.Sign) << "swapped: " << WideToAnsi(p.A) << " / " << WideToAnsi(p.B);
  }
}

TEST_F(AdvSort, TextStyles) {
  // Column 1 is the first sub-item column, which is where Compare puts the two texts.
  List->SetSortColumn(1);
  // "B" before "a" is plain code-unit order ('B' is 0x42, 'a' is 0x61), and "ab" after "a" because
  // the longer text with the same start comes last.
  Check(this, TSortStyle::ssAlphabetic, {{L"B", L"a", -1}, {L"a", L"a", 0}, {L"ab", L"a", 1}});
  Check(this, TSortStyle::ssAlphaCase, {{L"Z", L"a", -1}});
  // The expected 1 for "[" against "a" fits a fold to upper case, where 'A' (0x41) is below '['
  // (0x5B); a fold to lower case would put "[" first.
  Check(this, TSortStyle::ssAlphaNoCase, {{L"abc", L"ABC", 0}, {L"abd", L"ABC", 1}, {L"[", L"a", 1}});
  // Under the locale order a lower-case letter comes before the same letter in upper case, unlike
  // code-unit order.
  Check(this, TSortStyle::ssAnsiAlphaCase, {{L"a", L"B", -1}, {L"b", L"B", -1}});
  Check(this, TSortStyle::ssAnsiAlphaNoCase, {{L"a", L"A", 0}, {L"a", L"B", -1}});
}

TEST_F(AdvSort, NumbersWithTheLocalesSeparators) {
  List->SetSortColumn(1);
  // These settings are global, and TearDown resets them so other tests see the defaults.
  FormatSettings().DecimalSeparator = L',';
  FormatSettings().ThousandSeparator = L'.';
  // "1,5" reads as one and a half, so it is below "10,25". "{|50" against "{|7" compares 50 with 7
  // by value, where text order ('5' < '7') would give the opposite sign.
  Check(this, TSortStyle::ssNumeric,
        {{L"1,5", L"10,25", -1}, {L"abc", L"5", 0}, {L"", L"3", -1}, {L"{|50", L"{|7", 1}, {L"-2", L"1", -1}});
  // The financial style accepts thousand separators: "1.234,5" is 1234.5, above 999 and equal to
  // "1234,5".
  Check(this, TSortStyle::ssFinancial, {{L"1.234,5", L"999", 1}, {L"1.234,5", L"1234,5", 0}});
  // With prefix and suffix the text between them is compared.
  Prefix = L"EUR";
  Suffix = L"%";
  // Compared as text, "x" comes before "y"; the expected 1 shows that only 12 and 9, between
  // prefix and suffix, decide.
  Check(this, TSortStyle::ssNumeric, {{L"x EUR 12 %", L"y EUR 9 %", 1}});
}

TEST_F(AdvSort, DatesInEveryNotation) {
  List->SetSortColumn(1);
  FormatSettings().DateSeparator = L'.';
  FormatSettings().ShortDateFormat = L"dd/mm/yyyy";
  // Text that is not a date sorts below every valid date, here below 1900.
  Check(this, TSortStyle::ssDate, {{L"31.12.1999", L"01.01.2000", -1}, {L"junk", L"01.01.1900", -1}});
  // The EU style takes '-', '.' and '/' alike. "99" must read as 1999 and "05" as 2005 for
  // 31-12-99 to come first, and "31-02-99", though no real day, still sorts by its year.
  Check(this, TSortStyle::ssShortDateEU,
        {{L"31-12-99", L"01.02.05", -1},
         {L"15/03/2016", L"14/03/2016", 1},
         // Four-digit years stand as they are, and sort among two-digit ones.
         {L"01/02/2016", L"01/02/16", 0},
         {L"01/02/2016", L"01/02/17", -1},
         {L"31-02-99", L"01-01-00", -1}});
  // Month first: 02/01/2005 is the first of February, after the second of January.
  Check(this, TSortStyle::ssShortDateUS, {{L"12/31/99", L"01/01/00", -1}, {L"02/01/2005", L"01/02/2005", 1}});
}

TEST_F(AdvSort, AutomaticAndHandlerlessStylesAnswerConsistently) {
  List->SetSortColumn(1);
  // Without a handler the three styles give the same answers: "10" after "9" by value, and "b"
  // after "a".
  for (TSortStyle s : {TSortStyle::ssAutomatic, TSortStyle::ssCustom, TSortStyle::ssRaw})
    Check(this, s, {{L"10", L"9", 1}, {L"b", L"a", 1}, {L"x", L"x", 0}});
  // A handler decides when there is one.
  List->OnCustomCompare = [](TObject*, int ACol, const String& a, const String& b, int& res) {
    // The sort column is 1, but the handler is given 0, so its column index counts from the first
    // sub-item.
    EXPECT_EQ(ACol, 0);
    // Ordering by length puts "zz" before "aaa", against text order, which shows the handler's
    // answer is used.
    res = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  };
  Check(this, TSortStyle::ssCustom, {{L"zz", L"aaa", -1}});
  std::vector<std::pair<int, int>> rows;
  List->OnRawCompare = [&](TObject*, int, int r1, int r2, int& res) {
    rows.push_back({r1, r2});
    res = r2 - r1;
  };
  Style = TSortStyle::ssRaw;
  // "x" sits at row 0 and "y" at row 1, so the handler sees (0, 1) and answers 1 - 0 = 1.
  EXPECT_EQ(Compare(L"x", L"y"), 1);
  EXPECT_EQ(rows.back(), std::make_pair(0, 1));
}

TEST_F(AdvSort, TheAutomaticStyleIsOneOrderOverMixedTexts) {
  // Numbers, dates and words mixed: whatever order the style picks, it must
  // be one order, or a sort over such a column comes out scrambled.
  const std::vector<String> texts = {L"2",          L"10",  L"1x", L"b",  L"",   L"-3", L"a10",
                                     L"07.10.2016", L"9.5", L"B",  L"2b", L"01", L" 4 "};
  List->SetSortColumn(1);
  Style = TSortStyle::ssAutomatic;
  size_t n = texts.size();
  // 13 texts give 169 comparisons, and each call of Compare rebuilds its two rows.
  std::vector<std::vector<int>> sign(n, std::vector<int>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) sign[i][j] = Compare(texts[i], texts[j]);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(sign[i][i], 0) << WideToAnsi(texts[i]);
    for (size_t j = 0; j < n; ++j) {
      EXPECT_EQ(sign[i][j], -sign[j][i]) << WideToAnsi(texts[i]) << " / " << WideToAnsi(texts[j]);
      for (size_t k = 0; k < n; ++k)
        if (sign[i][j] < 0 && sign[j][k] < 0) {
          EXPECT_LT(sign[i][k], 0) << WideToAnsi(texts[i]) << " < " << WideToAnsi(texts[j]) << " < "
                                   << WideToAnsi(texts[k]);
        }
    }
  }
  // Numbers still go by value.
  EXPECT_EQ(sign[0][1], -1);  // 2 before 10
  EXPECT_EQ(sign[5][0], -1);  // -3 before 2
}

TEST_F(AdvSort, EqualCellsFallBackToTheCaptionsAndDirectionTurnsTheSign) {
  TListItem* a = AddRow(L"b", {L"same"});
  TListItem* b = AddRow(L"A", {L"same"});
  List->SetSortColumn(1);
  // The sub-items tie, so the captions decide: 'A' (0x41) is below 'b' (0x62). A descending
  // direction then negates the answer.
  EXPECT_EQ(List->SortCompare(a, b), 1);
  List->SetSortDirection(TSortDirection::sdDescending);
  EXPECT_EQ(List->SortCompare(a, b), -1);
}

TEST_F(AdvSort, HeaderClicksSortAndToggle) {
  // With no format handler the list uses its default style, which orders captions by code unit
  // below.
  List->OnGetFormat = nullptr;
  AddRow(L"a", {L"2"});
  AddRow(L"B", {L"1"});
  AddRow(L"c", {L"3"});
  List->SetShowColumnHeaders(true);
  Form->Show();
  std::vector<String> events;
  List->OnSortStart = [&](TObject*, int c, bool&) { events.push_back(L"start " + std::to_wstring(c)); };
  List->OnSortDone = [&](TObject*, int c) { events.push_back(L"done " + std::to_wstring(c)); };
  // Nothing is sorted and no events fire; the events list checked later has no entry for this
  // click.
  HeaderClick(0);  // without SortShow: nothing sorts
  EXPECT_EQ(Captions(), (std::vector<String>{L"a", L"B", L"c"}));
  List->SetSortShow(true);
  HeaderClick(0);
  EXPECT_EQ(Captions(), (std::vector<String>{L"B", L"a", L"c"}));  // code units: B before a
  EXPECT_EQ(List->SortDirection(), TSortDirection::sdAscending);
  // A second click on the same column turns the direction to descending.
  HeaderClick(0);
  EXPECT_EQ(Captions(), (std::vector<String>{L"c", L"a", L"B"}));
  EXPECT_EQ(List->SortDirection(), TSortDirection::sdDescending);
  // A click on another column keeps the descending direction: second-column values c=3, a=2 and
  // B=1 give c, a, B.
  HeaderClick(1);
  EXPECT_EQ(Captions(), (std::vector<String>{L"c", L"a", L"B"}));  // descending by the second column
  EXPECT_EQ(List->SortColumn(), 1);
  // Each click after SortShow adds one start and done pair, in that order, with the clicked
  // column.
  EXPECT_EQ(events, (std::vector<String>{L"start 0", L"done 0", L"start 0", L"done 0", L"start 1", L"done 1"}));
  // A refused sort leaves the order, but the direction has turned.
  List->OnSortStart = [](TObject*, int, bool& Enable) { Enable = false; };
  HeaderClick(1);
  EXPECT_EQ(Captions(), (std::vector<String>{L"c", L"a", L"B"}));
  // The direction was descending before the refused click.
  EXPECT_EQ(List->SortDirection(), TSortDirection::sdAscending);
}

TEST_F(AdvSort, TheSortColumnStaysWhenAnotherIsOutOfRange) {
  List->OnGetFormat = nullptr;
  AddRow(L"b", {L"1"});
  AddRow(L"a", {L"2"});
  Form->Show();
  // Setting the sort column sorts at once, without SortShow or a click.
  List->SetSortColumn(0);
  EXPECT_EQ(Captions(), (std::vector<String>{L"a", L"b"}));
  // With two columns, 5 is out of range and is ignored: the column and the order stay as they
  // were.
  List->SetSortColumn(5);
  EXPECT_EQ(List->SortColumn(), 0);
  EXPECT_EQ(Captions(), (std::vector<String>{L"a", L"b"}));
  List->SetSortShow(true);
  List->SetSortShow(false);
  EXPECT_EQ(List->SortColumn(), 3);  // no column counts as sorted
}

}  // namespace

// A sort whose compare handler raises, or that reads rows by index, on a
// list without a window and on one with a window.
struct AdvSortRows : AdvSort {
  // Eight rows whose second column holds a number out of order.
  void AddNumberedRows() {
    // The values are each of 0 to 7 once, so an ascending sort gives r3 (0), r6, r1, r5, r7, r0,
    // r4, r2 (7).
    const int values[] = {5, 2, 7, 0, 6, 3, 1, 4};
    for (int i = 0; i < 8; ++i) AddRow(L"r" + std::to_wstring(i), {std::to_wstring(values[i])});
  }
  void CheckRowsIntact(const std::vector<String>& Before) {
    EXPECT_EQ(Captions(), Before);
    for (int i = 0; i < List->Items()->Count(); ++i) {
      // Each item's own Index and the lookup through IndexOf must both agree with its position.
      EXPECT_EQ(List->Items()->Item(i)->Index(), i);
      EXPECT_EQ(List->Items()->IndexOf(List->Items()->Item(i)), i);
    }
    if (List->HandleAllocated()) {
      for (int i = 0; i < List->Items()->Count(); ++i) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        // LVIF_PARAM reads only the item data, which holds the TListItem pointer that the list
        // stores for each window row.
        SendMessageW(List->Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        EXPECT_EQ(reinterpret_cast<TListItem*>(it.lParam), List->Items()->Item(i)) << "window row " << i;
      }
    }
  }
};

TEST_F(AdvSortRows, AHandlerThatRaisesLeavesEveryRowOnceInItsPlace) {
  // The comparison that raises, by its number; with and without a window.
  for (bool window : {false, true}) {
    // With eight rows, these call numbers cover a raise at the very first comparison and raises
    // later on.
    for (int raiseAt : {1, 2, 5, 9, 14}) {
      SCOPED_TRACE((window ? "window, raise at " : "no window, raise at ") + std::to_string(raiseAt));
      List->Items()->Clear();
      AddNumberedRows();
      // Reading Handle creates the window, and the assert confirms which case runs.
      if (window) List->Handle();
      ASSERT_EQ(List->HandleAllocated(), window);
      std::vector<String> before = Captions();
      Style = TSortStyle::ssCustom;
      int calls = 0;
      List->OnCustomCompare = [&](TObject*, int, const String& a, const String& b, int& res) {
        if (++calls == raiseAt) throw Exception(L"cannot read this cell");
        res = StrToInt(a) - StrToInt(b);
      };
      bool raised = false;
      try {
        // SetSortColumn sorts at once, so the exception from the handler comes out of this call.
        List->SetSortColumn(1);
      } catch (const Exception& e) {
        raised = e.Message() == L"cannot read this cell";
      }
      EXPECT_TRUE(raised);
      // After a raise the rows must be in their order from before the sort, not partly sorted.
      CheckRowsIntact(before);
    }
  }
  // Freeing the form frees each row once (the heap check watches).
}

TEST_F(AdvSortRows, ARawHandlerReadsTheRowsInPlaceAndSortsAlikeWithOrWithoutAWindow) {
  std::vector<std::vector<String>> results;
  for (bool window : {false, true}) {
    List->Items()->Clear();
    AddNumberedRows();
    if (window) List->Handle();
    ASSERT_EQ(List->HandleAllocated(), window);
    std::vector<String> before = Captions();
    Style = TSortStyle::ssRaw;
    bool stable = true;
    List->OnRawCompare = [&](TObject*, int Col, int r1, int r2, int& res) {
      // Each index still names the row it named before the sort.
      TListItem* a = List->Items()->Item(r1);
      TListItem* b = List->Items()->Item(r2);
      stable = stable && a->Caption() == before[static_cast<size_t>(r1)] && b->Caption() == before[static_cast<size_t>(r2)];
      // Col is used as a sub-item index, the same numbering that OnCustomCompare is given.
      res = StrToInt(a->SubItems()->Strings(Col)) - StrToInt(b->SubItems()->Strings(Col));
    };
    List->SetSortColumn(1);
    EXPECT_TRUE(stable) << (window ? "with a window" : "without a window");
    results.push_back(Captions());
    CheckRowsIntact(results.back());
  }
  // This matches the ascending order worked out for AddNumberedRows.
  std::vector<String> expected{L"r3", L"r6", L"r1", L"r5", L"r7", L"r0", L"r4", L"r2"};
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

// The list's own compare handlers (OnCustomCompare, OnRawCompare) are
// trusted no more than any compare: answers that change for the same pair
// still leave every row once; one that takes a row out or puts one in ends
// the sort with an exception, every row once. Several sizes, with and
// without a window.
TEST_F(AdvSort, CompareHandlersThatMisbehaveLeaveEveryRowOnce) {
  enum class TKind { Flips, Deletes, Adds };
  struct Case {
    const char* Name;
    TKind Kind;
    TSortStyle Style;
  } cases[] = {{"custom answers that change", TKind::Flips, TSortStyle::ssCustom},
               {"raw answers that change", TKind::Flips, TSortStyle::ssRaw},
               {"custom deletes a row", TKind::Deletes, TSortStyle::ssCustom},
               {"raw deletes a row", TKind::Deletes, TSortStyle::ssRaw},
               {"custom adds a row", TKind::Adds, TSortStyle::ssCustom}};
  for (const Case& c : cases) {
    for (int n : {2, 7, 33, 200}) {
      for (bool window : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(n) + " rows, " + (window ? "window" : "no window"));
        // Each case builds its own list, owned by Form and freed at the end of the pass.
        auto* list = new TAdvListView(Form);
        list->SetViewStyle(TViewStyle::vsReport);
        list->Columns()->Add();
        list->Columns()->Add();
        if (window) {
          list->SetParent(Form);
          list->Handle();
        }
        for (int i = 0; i < n; ++i) {
          TListItem* item = list->Items()->Add();
          item->SetCaption(L"r" + IntToStr(i));
          item->SubItems()->Add(IntToStr(i % 5));
        }
        // The handler captures the loop's Case by reference, and the case lives for the whole
        // pass.
        list->OnGetFormat = [&c](TObject*, int, TSortStyle& S, String&, String&) { S = c.Style; };
        int calls = 0;
        // The seed depends only on n, so each run repeats the same answers.
        uint32_t seed = 777u + static_cast<uint32_t>(n);
        auto answer = [&](int& res) {
          ++calls;
          switch (c.Kind) {
            case TKind::Flips:
              // Each call steps the seed and takes one bit, so the same pair can get different
              // answers.
              seed = seed * 1103515245u + 12345u;
              res = (seed >> 16) & 1 ? 1 : -1;
              break;
            case TKind::Deletes:
              // Only the first call deletes, removing the last row.
              if (calls == 1) list->Items()->Delete(list->Items()->Count() - 1);
              res = 1;
              break;
            case TKind::Adds:
              if (calls == 1) list->Items()->Add()->SetCaption(L"added");
              res = -1;
              break;
          }
        };
        list->OnCustomCompare = [&](TObject*, int, const String&, const String&, int& res) { answer(res); };
        // Both handlers are set, and the style of the case decides which one the list calls.
        list->OnRawCompare = [&](TObject*, int, int, int, int& res) { answer(res); };
        // The expected row count follows the one change made by the handler: one row more, one
        // less, or none.
        int expected = n + (c.Kind == TKind::Adds ? 1 : c.Kind == TKind::Deletes ? -1 : 0);
        if (c.Kind == TKind::Flips)
          list->SetSortColumn(1);
        else
          EXPECT_THROW(list->SetSortColumn(1), EListError);
        std::vector<String> captions;
        for (int i = 0; i < list->Items()->Count(); ++i) captions.push_back(list->Items()->Item(i)->Caption());
        ASSERT_EQ(static_cast<int>(captions.size()), expected);
        // After sorting the captions, any caption that occurs twice sits next to its copy, where
        // adjacent_find finds it.
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(std::adjacent_find(captions.begin(), captions.end()), captions.end()) << "a row twice";
        if (window) {
          // The window's own item count must agree with the list's.
          EXPECT_EQ(SendMessageW(list->Handle(), LVM_GETITEMCOUNT, 0, 0), expected);
        }
        list->Free();
      }
    }
  }
}

TEST_F(AdvSortRows, AHandlerThatFreesTheListEndsTheSortThere) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "no window");
    // From the second pass on, List was set to null after the free, so a new list is built in its
    // place.
    if (!List) {
      List = new TAdvListView(Form);
      List->SetParent(Form);
      List->SetViewStyle(TViewStyle::vsReport);
      AddColumns({80, 80});
    }
    AddNumberedRows();
    if (window) List->Handle();
    TFreeWatch watch(List);
    // What runs after the free is counted here, outside the list.
    int comparesAfterFree = 0, sortDone = 0;
    bool freed = false;
    List->OnGetFormat = [&](TObject*, int, TSortStyle& S, String&, String&) {
      // Only format requests made after the free are counted.
      if (freed) ++comparesAfterFree;
      S = TSortStyle::ssCustom;
    };
    List->OnCustomCompare = [&](TObject* Sender, int, const String&, const String&, int& res) {
      res = 1;
      if (!freed) {
        freed = true;
        // Sender is the list itself, so the list is freed in the middle of its own sort.
        static_cast<TAdvListView*>(Sender)->Free();
      }
    };
    List->OnSortDone = [&](TObject*, int) { ++sortDone; };
    List->SetSortColumn(1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(comparesAfterFree, 0);
    // OnSortDone must not run for a sort that ended with the freeing of its list.
    EXPECT_EQ(sortDone, 0);
    // The list is already freed, so the fixture and the next pass must not reach it through List.
    List = nullptr;
  }
}
