// Handlers of the advanced list view that take out the row or the column
// they were told of, or one before it: the list goes on with the row or the
// column it held by what it is, where it stands then, writes on no other
// row, tells no handler of another, and meets no index error. Each place is
// driven as a user drives it (the keyboard, the pointer, the header) or by
// the list's own methods.
#include <windowsx.h>

#include <functional>

#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "tests/controls/listview/AdvListViewTest.h"
#include "ui/draw/PictureContainer.h"

namespace {

// The messages of the exceptions that reach the application's handler while
// it lives: an index error inside a message's handling goes there.
class TExceptionsSeen {
 public:
  TExceptionsSeen() : FSaved(Application->OnException) {
    Application->OnException = [this](TObject*, const Exception& E) { Messages.push_back(E.Message()); };
  }
  ~TExceptionsSeen() { Application->OnException = FSaved; }
  TExceptionsSeen(const TExceptionsSeen&) = delete;
  TExceptionsSeen& operator=(const TExceptionsSeen&) = delete;
  std::vector<String> Messages;

 private:
  TExceptionEvent FSaved;
};

// Five rows of three cells, r1|a1|b1 to r5|a5|b5, under three columns.
struct AdvRowsGone : AdvFixture {
  std::vector<String> Opened;
  void SetUp() override {
    AdvFixture::SetUp();
    AddColumns({80, 80, 80});
    ResetRows();
    SetShellExecuteHook([this](HWND, const String&, const String& File, const String&, const String&, int) -> INT_PTR {
      Opened.push_back(File);
      return 33;
    });
  }
  void TearDown() override {
    SetShellExecuteHook(nullptr);
    AdvFixture::TearDown();
  }
  void ResetRows() {
    List->Items()->Clear();
    for (int i = 1; i <= 5; ++i) {
      String n = std::to_wstring(i);
      AddRow(L"r" + n, {L"a" + n, L"b" + n});
    }
  }
  static String Row(int i) {
    String n = std::to_wstring(i + 1);
    return L"r" + n + L"|a" + n + L"|b" + n;
  }
  // Every row as caption|sub-item|sub-item.
  std::vector<String> Rows() {
    std::vector<String> rows;
    for (int i = 0; i < List->Items()->Count(); ++i) {
      TListItem* item = List->Items()->Item(i);
      String s = item->Caption();
      for (int k = 0; k < item->SubItems()->Count(); ++k) s += L"|" + item->SubItems()->Strings(k);
      rows.push_back(s);
    }
    return rows;
  }
  // The five rows as they were, less the one at Gone (-1: none).
  static std::vector<String> Without(int Gone) {
    std::vector<String> rows;
    for (int i = 0; i < 5; ++i)
      if (i != Gone) rows.push_back(Row(i));
    return rows;
  }
  HWND Editor() { return reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0)); }
  static String WindowText(HWND Window) {
    wchar_t buf[64] = {0};
    GetWindowTextW(Window, buf, 64);
    return buf;
  }
  // Closes an editor left open, so that the next case begins without one.
  void CloseEditor() {
    if (HWND e = Editor()) SendMessageW(e, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  // Five rows whose captions are web links, one column wide enough to show
  // them, links shown.
  void LinkRows() {
    List->Items()->Clear();
    for (int i = 1; i <= 5; ++i) AddRow(L"https://example.com/" + std::to_wstring(i), {L"a", L"b"});
    List->Columns()->Items(0)->SetWidth(220);
    List->SetURLShow(true);
  }
};

// The user edits a cell (SubItemEdit): the editor opens on it through the
// list's StartEdit, the user types into it and presses Enter. OnEdited
// takes out the row it is handed (a program that removes a row whose cell
// was emptied, say), and may add one. The text typed and the row's caption
// go to no other row, the last row's edit ends without an index error, and
// a row added meanwhile keeps what the handler gave it.
TEST_F(AdvRowsGone, AnEditWhoseOnEditedTakesOutItsRowWritesOnNoOtherRow) {
  List->SetReadOnly(false);
  List->SetSubItemEdit(true);
  Form->Show();
  struct Case {
    const char* Name;
    int Row, Column;
    bool TakesOut, Adds;
  } cases[] = {
      {"kept: the text goes to the cell", 2, 1, false, false},
      {"a sub-item of a middle row", 2, 1, true, false},
      {"the caption of a middle row", 2, 0, true, false},
      {"a sub-item of the last row", 4, 2, true, false},
      {"the caption of the last row", 4, 0, true, false},
      {"a sub-item, a row added after the taking out", 2, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetRows();
    int handed = -1;
    List->OnEdited = [&](TObject*, TListItem* Item, String&) {
      handed = Item->Index();
      if (!c.TakesOut) return;
      List->Items()->Delete(Item->Index());
      if (c.Adds) AddRow(L"new", {L"x", L"y"});
    };
    TExceptionsSeen seen;
    ASSERT_TRUE(FocusForInput(Form, List));
    List->StartEdit(c.Row, c.Column);
    HWND e = Editor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == e; }));
    SendMessageW(e, EM_SETSEL, 0, -1);
    for (WORD key : {'T', 'Y', 'P', 'E', 'D'}) PressKey(key);
    ASSERT_TRUE(PumpUntil([&] { return WindowText(e) == L"typed"; })) << "the editor holds " << WindowText(e);
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(handed, c.Row);
    std::vector<String> expected = Without(c.TakesOut ? c.Row : -1);
    if (!c.TakesOut) {
      String n = std::to_wstring(c.Row + 1);
      expected[c.Row] = L"r" + n + L"|typed|b" + n;
    }
    if (c.Adds) expected.push_back(L"new|x|y");
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(seen.Messages, std::vector<String>());
  }
}

// The handlers that run as the editor opens (the focus change's OnEnter,
// OnEditing, OnCanEditCell) take out the row to be edited: no editor opens
// on the row that stands at its place then, and no row changes but the
// one taken out.
TEST_F(AdvRowsGone, AnEditWhoseOpeningHandlersTakeOutItsRowOpensNoEditor) {
  List->SetReadOnly(false);
  List->SetSubItemEdit(true);
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(0, 284, 100, 20);
  Form->Show();
  enum class Hook { Enter, Editing, CanEditCell };
  struct Case {
    const char* Name;
    Hook On;
    int Row;
  } cases[] = {
      {"OnEnter", Hook::Enter, 2},
      {"OnEditing", Hook::Editing, 2},
      {"OnCanEditCell", Hook::CanEditCell, 2},
      {"OnCanEditCell, the last row", Hook::CanEditCell, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetRows();
    List->OnEnter = nullptr;
    List->OnEditing = nullptr;
    List->OnCanEditCell = nullptr;
    auto takeOut = [&] { List->Items()->Delete(c.Row); };
    switch (c.On) {
      case Hook::Enter: List->OnEnter = [&](TObject*) { takeOut(); }; break;
      case Hook::Editing: List->OnEditing = [&](TObject*, TListItem*, bool&) { takeOut(); }; break;
      case Hook::CanEditCell: List->OnCanEditCell = [&](TObject*, int, int, bool&) { takeOut(); }; break;
    }
    ASSERT_TRUE(FocusForInput(Form, other));
    TExceptionsSeen seen;
    List->StartEdit(c.Row, 1);
    EXPECT_EQ(Editor(), nullptr);
    CloseEditor();
    EXPECT_EQ(Rows(), Without(c.Row));
    EXPECT_EQ(seen.Messages, std::vector<String>());
  }
}

// A press on a row whose OnMouseDown takes that row out: the check box
// click is told of no other row (the row that moved into the pressed row's
// place is checked, the pressed one was not).
TEST_F(AdvRowsGone, APressWhoseHandlerTakesOutThePressedRowTellsNoCheckOfAnother) {
  List->SetCheckboxes(true);
  Form->Show();
  List->Items()->Item(3)->SetChecked(true);
  std::vector<std::pair<int, bool>> told;
  List->OnCheckboxClick = [&](TObject*, int Item, bool State) { told.push_back({Item, State}); };
  List->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { List->Items()->Delete(2); };
  Click(CellPoint(2, 1));
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{}));
  EXPECT_EQ(Rows(), Without(2));
  EXPECT_TRUE(List->Items()->Item(2)->Checked());
}

// Without selection a press on a check box still reaches the platform,
// which selects the row: the row selected before is selected again, found
// by what it is when the press's handler took a row before it out.
TEST_F(AdvRowsGone, APressWithoutSelectionSelectsTheRowSelectedBeforeWhereItStands) {
  List->SetCheckboxes(true);
  List->SetAllowSelection(false);
  Form->Show();
  List->SetItemIndex(1);
  List->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { List->Items()->Delete(0); };
  Click(CellPoint(3, 0));
  ASSERT_NE(List->Selected(), nullptr);
  EXPECT_EQ(List->Selected()->Caption(), L"r2");
  EXPECT_EQ(List->SelCount(), 1);
}

// A click on a link whose cell's handler takes the clicked row out: the
// link of the row that then stands under the pointer is not followed. Told
// by the platform (OnLeftClickCell), and of a press that the list swallowed
// (no selection: the release is the click; OnMouseUp).
TEST_F(AdvRowsGone, AClickWhoseHandlerTakesOutItsRowFollowsNoOtherRowsLink) {
  Form->Show();
  struct Case {
    const char* Name;
    bool Selection;
  } cases[] = {{"told by the platform", true}, {"a swallowed press", false}};
  int x = 30;  // each press beside the one before: no double click
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkRows();
    List->SetAllowSelection(c.Selection);
    List->OnLeftClickCell = nullptr;
    List->OnMouseUp = nullptr;
    if (c.Selection)
      List->OnLeftClickCell = [&](TObject*, int Item, int) { List->Items()->Delete(Item); };
    else
      List->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { List->Items()->Delete(2); };
    std::vector<String> urls;
    List->OnURLClick = [&](TObject*, int, const String& Url, bool&) { urls.push_back(Url); };
    Opened.clear();
    POINT p = CellPoint(2, 0);
    p.x = x += 20;
    Click(p);
    EXPECT_EQ(List->Items()->Count(), 4);
    EXPECT_EQ(urls, std::vector<String>());
    EXPECT_EQ(Opened, std::vector<String>());
  }
  // The same click, no row taken out, follows its own link.
  LinkRows();
  List->SetAllowSelection(true);
  List->OnLeftClickCell = nullptr;
  List->OnURLClick = nullptr;
  Opened.clear();
  POINT p = CellPoint(2, 0);
  p.x = x += 20;
  Click(p);
  EXPECT_EQ(Opened, std::vector<String>{L"https://example.com/3"});
}

// A row dragged to another place (real drags): a row that a handler takes
// out while it is dragged moves nowhere, and none other moves in its
// place; one taken out at its new place is told to OnRearrange as no move.
TEST_F(AdvRowsGone, ADraggedRowThatAHandlerTakesOutMovesNoOtherRow) {
  Form->Show();
  List->SetReArrangeItems(true);
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  auto drag = [&](POINT From, POINT To) { ASSERT_TRUE(RealDrag(From, To)); };
  // Taken out while it is dragged (the first move that shows the drag).
  bool done = false;
  List->OnMouseMove = [&](TObject*, TShiftState, int, int) {
    if (done || List->Cursor() != crDrag) return;
    done = true;
    List->Items()->Delete(0);
  };
  drag(CellPoint(0, 0), CellPoint(3, 0));
  ASSERT_TRUE(done) << "the drag never showed";
  EXPECT_EQ(Rows(), Without(0));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{}));
  // Taken out where it was put: the selection of the row put there (a new
  // row of the same texts) takes it out.
  ResetRows();
  List->OnMouseMove = nullptr;
  List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    if (Selected && Item->Index() != 0 && Item->Caption() == L"r1") List->Items()->Delete(Item->Index());
  };
  POINT from = CellPoint(0, 0);
  from.x += 12;  // beside the first press: no double click
  drag(from, CellPoint(3, 0));
  EXPECT_EQ(Rows(), Without(0));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{}));
}

// OnEndColumnTrack takes out a column before the one sized: OnColumnSized
// is told of the sized column where it stands then.
TEST_F(AdvRowsGone, ASizedColumnIsToldWhereItStandsAfterTheTracksEnd) {
  List->SetShowColumnHeaders(true);
  Form->Show();
  HWND header = List->HeaderHandle();
  RECT r;
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  TListColumn* sized = List->Columns()->Items(1);
  std::vector<int> told;
  std::vector<TListColumn*> columns;
  List->OnEndColumnTrack = [&](TObject*, int) { List->Columns()->Items(0)->Free(); };
  List->OnColumnSized = [&](TObject*, int c) {
    told.push_back(c);
    columns.push_back(c >= 0 && c < List->Columns()->Count() ? List->Columns()->Items(c) : nullptr);
  };
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, 5));
  SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 30, 5));
  SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 30, 5));
  EXPECT_EQ(told, std::vector<int>{0});
  EXPECT_EQ(columns, std::vector<TListColumn*>{sized});
}

// OnEndColumnTrack or OnColumnSized takes out the column that was sized:
// the tracked width goes to no other column.
TEST_F(AdvRowsGone, ATrackedColumnThatItsHandlersTakeOutGivesItsWidthToNoOtherColumn) {
  List->SetShowColumnHeaders(true);
  Form->Show();
  for (bool bySized : {false, true}) {
    SCOPED_TRACE(bySized ? "OnColumnSized" : "OnEndColumnTrack");
    List->OnEndColumnTrack = nullptr;
    List->OnColumnSized = nullptr;
    while (List->Columns()->Count() < 3) List->Columns()->Add();
    for (int i = 0; i < 3; ++i) List->Columns()->Items(i)->SetWidth(60 + 10 * i);
    HWND header = List->HeaderHandle();
    RECT r;
    SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    TListColumn* sized = List->Columns()->Items(1);
    auto takeOut = [&] {
      for (int i = 0; i < List->Columns()->Count(); ++i)
        if (List->Columns()->Items(i) == sized) return sized->Free();
    };
    if (bySized)
      List->OnColumnSized = [&](TObject*, int) { takeOut(); };
    else
      List->OnEndColumnTrack = [&](TObject*, int) { takeOut(); };
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, 5));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 30, 5));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 30, 5));
    ASSERT_EQ(List->Columns()->Count(), 2);
    EXPECT_EQ(List->Columns()->Items(0)->Width(), 60);
    EXPECT_EQ(List->Columns()->Items(1)->Width(), 80);
  }
}

// A header click sorts by its column: OnSortStart takes out the clicked
// column, or one before it. The rows are sorted by no other column,
// OnSortDone and OnColumnClick are told of the clicked column where it
// stands then, and of none once it went.
TEST_F(AdvRowsGone, AHeaderClickWhoseSortStartTakesOutColumnsSortsByNoOtherColumn) {
  List->SetShowColumnHeaders(true);
  List->SetSortShow(true);
  List->OnGetFormat = [](TObject*, int, TSortStyle& S, String&, String&) { S = TSortStyle::ssAlphabetic; };
  Form->Show();
  struct Case {
    const char* Name;
    int Clicked, TakenOut;
  } cases[] = {{"the clicked column", 2, 2}, {"a column before it", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Rows whose order differs by each place: captions ascending, the
    // first sub-items descending, the second in a third order.
    List->Items()->Clear();
    while (List->Columns()->Count() < 3) List->Columns()->Add()->SetWidth(80);
    AddRow(L"a", {L"z", L"m"});
    AddRow(L"b", {L"y", L"k"});
    AddRow(L"c", {L"x", L"l"});
    TListColumn* clicked = List->Columns()->Items(c.Clicked);
    bool once = false;
    List->OnSortStart = [&](TObject*, int, bool&) {
      if (once) return;
      once = true;
      List->Columns()->Items(c.TakenOut)->Free();
    };
    std::vector<int> done;
    std::vector<TListColumn*> handed;
    List->OnSortDone = [&](TObject*, int Column) { done.push_back(Column); };
    List->OnColumnClick = [&](TObject*, TListColumn* Column) { handed.push_back(Column); };
    HWND header = List->HeaderHandle();
    RECT r;
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(c.Clicked), reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
    std::vector<String> captions;
    for (int i = 0; i < List->Items()->Count(); ++i) captions.push_back(List->Items()->Item(i)->Caption());
    if (c.Clicked == c.TakenOut) {
      // Nothing is sorted, and no handler hears of the column that went.
      EXPECT_EQ(captions, (std::vector<String>{L"a", L"b", L"c"}));
      EXPECT_EQ(done, std::vector<int>());
      EXPECT_EQ(handed, std::vector<TListColumn*>());
    } else {
      // Sorted by the clicked column, which now stands at 1 and shows the
      // first sub-items (x, y, z: the cells stay with their places).
      EXPECT_EQ(captions, (std::vector<String>{L"c", L"b", L"a"}));
      EXPECT_EQ(done, std::vector<int>{1});
      EXPECT_EQ(handed, std::vector<TListColumn*>{clicked});
    }
  }
}

// An owner-drawn row whose OnDrawItemProp takes the row out as its first
// cell is drawn: the rest of the row is not drawn (with the texts of the
// row that takes its place, or of a row that is not there), and the
// drawing of the last row meets no index error.
TEST_F(AdvRowsGone, ADrawnRowThatItsHandlerTakesOutIsDrawnNoFurther) {
  List->SetOwnerDraw(true);
  Form->Show();
  for (int row : {2, 4}) {
    SCOPED_TRACE(row);
    ResetRows();
    bool done = false;
    std::vector<String> told;
    List->OnDrawItemProp = [&](TObject*, int Item, int Sub, TOwnerDrawState, TBrush*, TFont*, const String& Text) {
      if (done) {
        told.push_back(Text);
        return;
      }
      if (Item != row || Sub != -1) return;
      done = true;
      List->Items()->Delete(row);
    };
    std::vector<int> drawn;
    List->OnDrawItem = [&](TObject*, TCanvas*, int Item, const TRect&, TOwnerDrawState) {
      if (done) drawn.push_back(Item);
    };
    TExceptionsSeen seen;
    TBitmap* b = PaintToBitmap(List);
    b->Free();
    ASSERT_TRUE(done);
    EXPECT_EQ(Rows(), Without(row));
    EXPECT_EQ(seen.Messages, std::vector<String>());
    // After the taking out, no cell of the row drawn then is told: the
    // next cells told are a later paint's or a later row's, each whole.
    String n = std::to_wstring(row + 2);
    if (!told.empty()) EXPECT_NE(told.front(), L"a" + n) << "the next row's cell drawn in the row's place";
    EXPECT_TRUE(drawn.empty() || drawn.front() != row) << "the row drawn whole in its place";
  }
}

// The cell hint of a row whose OnInfoTip takes that row out: no hint shows,
// and OnDrawItemProp is told of no row with the hint's text.
TEST_F(AdvRowsGone, ACellHintWhoseOnInfoTipTakesOutItsRowShowsNoHint) {
  List->SetAutoHint(true);
  Form->Show();
  List->OnInfoTip = [&](TObject*, TListItem* Item, String&) { List->Items()->Delete(Item->Index()); };
  std::vector<std::pair<int, String>> told;
  List->OnDrawItemProp = [&](TObject*, int Item, int, TOwnerDrawState, TBrush*, TFont*, const String& Text) {
    told.push_back({Item, Text});
  };
  POINT p = CellPoint(2, 1);
  TPoint pos;
  String hint = List->BuildCellHint(TPoint(p.x, p.y), pos);
  EXPECT_EQ(hint, L"");
  EXPECT_EQ(told, (std::vector<std::pair<int, String>>{}));
  EXPECT_EQ(Rows(), Without(2));
}

// A column sized to its widest cell, whose OnDrawItemProp takes rows or a
// column out: a row that went is not measured, and the width goes to the
// column measured where it stands then, and to no other.
TEST_F(AdvRowsGone, AnAutoSizedColumnMeasuresNoRowThatWentAndSizesNoOtherColumn) {
  Form->Show();
  // The widest cell, by far, is the middle row's.
  List->Items()->Item(2)->SubItems()->SetStrings(0, String(60, L'W'));
  const int wide = List->Canvas()->TextWidth(String(60, L'W'));
  // Taken out as it is measured.
  List->OnDrawItemProp = [&](TObject*, int Item, int, TOwnerDrawState, TBrush*, TFont*, const String& Text) {
    if (Text.size() == 60) List->Items()->Delete(Item);
  };
  List->AutoSizeColumn(1);
  EXPECT_EQ(List->Items()->Count(), 4);
  EXPECT_LT(List->Columns()->Items(1)->Width(), wide);
  // A column before the measured one taken out as the first row is
  // measured: the measured column gets the width, the one now at its old
  // place keeps its own.
  ResetRows();
  TListColumn* measured = List->Columns()->Items(1);
  TListColumn* after = List->Columns()->Items(2);
  after->SetWidth(33);
  bool once = false;
  List->OnDrawItemProp = [&](TObject*, int, int, TOwnerDrawState, TBrush*, TFont*, const String&) {
    if (once) return;
    once = true;
    List->Columns()->Items(0)->Free();
  };
  List->AutoSizeColumn(1);
  EXPECT_EQ(after->Width(), 33);
  EXPECT_NE(measured->Width(), 80);
}

// A list whose protected methods a program overrides (a row's change, the
// report of a selected row), each running a hook of the test's: code of
// the list that goes on after them finds its rows again.
class THookedList : public TAdvListView {
 public:
  using TAdvListView::TAdvListView;
  std::function<void(TListItem*)> Changed;
  std::function<void(int)> Selected;
  std::vector<int> SelectedTold;

 protected:
  void Change(TListItem* Item, int How) override {
    TAdvListView::Change(Item, How);
    if (Changed) Changed(Item);
  }
  void ItemSelected(int Index) override {
    SelectedTold.push_back(Index);
    if (Selected) Selected(Index);
  }
};

// A rich edit whose window's making, overridden by a program, runs a hook.
class THookedRichEdit : public TRichEdit {
 public:
  using TRichEdit::TRichEdit;
  std::function<void()> Made;

 protected:
  void CreateWnd() override {
    TRichEdit::CreateWnd();
    if (Made) Made();
  }
};

struct AdvRowsGoneHooked : AdvRowsGone {
  THookedList* Hooked = nullptr;
  void SetUp() override {
    AdvRowsGone::SetUp();
    List->Hide();
    Hooked = new THookedList(Form);
    Hooked->SetParent(Form);
    Hooked->SetBounds(0, 0, 440, 280);
    Hooked->SetViewStyle(TViewStyle::vsReport);
    for (int k = 0; k < 3; ++k) Hooked->Columns()->Add()->SetWidth(80);
    List = Hooked;  // the rows and cell points of the fixture are this list's
    ResetRows();
  }
};

// The report of a selected row, after the selection's handlers took a row
// before it out: the row is told where it stands then.
TEST_F(AdvRowsGoneHooked, ASelectedRowIsToldWhereItStandsAfterItsHandlers) {
  Form->Show();
  Hooked->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    if (Selected && Item->Caption() == L"r4") Hooked->Items()->Delete(0);
  };
  Hooked->SetItemIndex(3);
  ASSERT_EQ(Hooked->SelectedTold.size(), 1u);
  EXPECT_EQ(Hooked->Items()->Item(Hooked->SelectedTold[0])->Caption(), L"r4");
}

// A press on an owner-drawn check box checks the row; the row's change,
// overridden by a program, takes the row out: the check box click is told
// of no row.
TEST_F(AdvRowsGoneHooked, AnOwnerDrawnCheckBoxWhoseRowsChangeTakesItOutTellsNoClick) {
  Hooked->SetOwnerDraw(true);
  Hooked->SetCheckboxes(true);
  Form->Show();
  std::vector<std::pair<int, bool>> told;
  Hooked->OnCheckboxClick = [&](TObject*, int Item, bool State) { told.push_back({Item, State}); };
  bool done = false;
  Hooked->Changed = [&](TListItem* Item) {
    if (done || Item->Caption() != L"r3") return;
    done = true;
    Hooked->Items()->Delete(Item->Index());
  };
  POINT p = CellPoint(2, 0);
  p.x = 6;
  Click(p);
  Hooked->Changed = nullptr;
  ASSERT_TRUE(done);
  EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{}));
  EXPECT_EQ(Rows(), Without(2));
}

// Two rows swapped, the first one's change (a program's override) taking
// the second out: the second is written no more.
TEST_F(AdvRowsGoneHooked, ASwapWhoseFirstRowsChangeTakesOutTheSecondWritesItNoMore) {
  Hooked->SetCheckboxes(true);
  Form->Show();
  Hooked->Items()->Item(1)->SetChecked(true);
  TListItem* first = Hooked->Items()->Item(0);
  TListItem* second = Hooked->Items()->Item(1);
  bool done = false;
  Hooked->Changed = [&](TListItem* Item) {
    if (done || Item != first) return;
    done = true;
    Hooked->Items()->Delete(second->Index());
  };
  Hooked->SwapItems(0, 1);
  Hooked->Changed = nullptr;
  ASSERT_TRUE(done);
  std::vector<String> expected = Without(1);
  expected[0] = Row(1);  // the first row took the second's texts
  EXPECT_EQ(Rows(), expected);
}

// F2 opens the editor on the focused row, which the list selects anew
// first: a report of that selection (a program's override) that takes the
// row out opens no editor on the row that takes its place.
TEST_F(AdvRowsGoneHooked, F2WhoseSelectionReportTakesOutTheFocusedRowOpensNoEditor) {
  Hooked->SetReadOnly(false);
  Hooked->SetSubItemEdit(true);
  Form->Show();
  Hooked->SetItemIndex(2);
  Hooked->Selected = [&](int Index) {
    if (Index >= 0 && Index < Hooked->Items()->Count() && Hooked->Items()->Item(Index)->Caption() == L"r3")
      Hooked->Items()->Delete(Index);
  };
  SendMessageW(Hooked->Handle(), WM_KEYDOWN, VK_F2, 0);
  Hooked->Selected = nullptr;
  EXPECT_EQ(Editor(), nullptr);
  CloseEditor();
  EXPECT_EQ(Rows(), Without(2));
}

// A rich edit's text put into a cell, the edit's window made for it by a
// program's override that takes the row out: the text goes to no row.
TEST_F(AdvRowsGone, RichTextForARowThatTheEditorsMakingTakesOutGoesToNoRow) {
  Form->Show();
  auto* editor = new THookedRichEdit(Form);
  editor->SetVisible(false);
  editor->SetParent(Form);
  ASSERT_FALSE(editor->HandleAllocated());
  editor->Made = [&] { List->Items()->Delete(2); };
  List->RichToItem(2, 0, editor);
  editor->Made = nullptr;
  EXPECT_EQ(Rows(), Without(2));
}

}  // namespace
