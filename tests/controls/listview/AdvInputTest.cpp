// Input of the advanced list view: clicks, selection, check boxes, links and
// anchors, row dragging, keys, scroll hints, cell hints and in-place editing,
// sent as messages or, where the platform's list must take part (its click
// and drag notifications), as real input.
#include <windowsx.h>

#include <tuple>

#include "tests/controls/listview/InfoTipCheck.h"
#include "base/Clipboard.h"
#include "base/ImgList.h"
#include "base/Hints.h"
#include "base/Shell.h"
#include "base/StdCtrls.h"
#include "tests/controls/listview/AdvListViewTest.h"
#include "tests/support/FreedMemory.h"
#include "ui/draw/PictureContainer.h"

namespace {

struct TOpened {
  HWND Wnd;
  String Verb, File;
  int Show;
};

struct AdvInput : AdvFixture {
  std::vector<TOpened> Opened;
  void SetUp() override {
    AdvFixture::SetUp();
    SetShellExecuteHook([this](HWND Wnd, const String& Verb, const String& File, const String&, const String&,
                               int Show) -> INT_PTR {
      Opened.push_back({Wnd, Verb, File, Show});
      return 33;
    });
  }
  void TearDown() override {
    SetShellExecuteHook(nullptr);
    AdvFixture::TearDown();
  }
  void Key(WORD VirtualKey) { SendMessageW(List->Handle(), WM_KEYDOWN, VirtualKey, 0); }
  // A report list of one row, Caption, whose memory is kept when it is
  // freed (tests/support/FreedMemory.h), shown in the fixture list's place.
  TAdvListView* KeptList(const String& Caption) {
    auto* list = new TFreedKept<TAdvListView>(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 440, 280);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetWidth(300);
    list->Items()->Add()->SetCaption(Caption);
    List->Hide();
    Form->Show();
    return list;
  }
  // The text of the anchors below, and the middle of it at the start of a
  // row's first cell.
  static constexpr const wchar_t* kAnchorText = L"MMMMMMMM";
  POINT OnAnchor(int Row) {
    TRect label = List->GetItemRect(Row, 0);
    return POINT{label.left + 2 + List->Canvas()->TextWidth(kAnchorText) / 2, (label.top + label.bottom) / 2};
  }
  // A web link, an anchor to the web and an anchor without a scheme, one a
  // row.
  void AddLinkAndAnchorRows() {
    AddRow(L"https://example.com/link");
    AddRow(L"<a href=\"https://example.com/anchor\">" + String(kAnchorText) + L"</a>");
    AddRow(L"<a href=\"name\">" + String(kAnchorText) + L"</a>");
  }
};

// A click of the real pointer at a client point of the list.
void RealClick(TAdvListView* List, POINT P) {
  TPoint at = List->ClientToScreen(TPoint(P.x, P.y));
  ASSERT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
}

TEST_F(AdvInput, WithoutSelectionClicksSelectNothingButCheckBoxesStillToggle) {
  AddColumns({100, 100});
  AddRow(L"a", {L"1"});
  AddRow(L"b", {L"2"});
  Form->Show();
  List->SetAllowSelection(false);
  Click(CellPoint(1, 1));
  EXPECT_EQ(List->ItemIndex(), -1);
  List->SetCheckboxes(true);
  List->SetItemIndex(0);
  TRect icon = List->Items()->Item(1)->DisplayRect(TDisplayCode::drIcon);
  TRect bounds = List->Items()->Item(1)->DisplayRect(TDisplayCode::drBounds);
  POINT box{bounds.left + 8, (bounds.top + bounds.bottom) / 2};
  (void)icon;
  Click(box);
  EXPECT_TRUE(List->Items()->Item(1)->Checked());
  EXPECT_EQ(List->ItemIndex(), 0);
  Click(CellPoint(1, 0));
  EXPECT_EQ(List->ItemIndex(), 0);
}

TEST_F(AdvInput, OwnerDrawnCheckBoxesToggleUpToFourteenPixels) {
  AddColumns({100, 100});
  List->SetOwnerDraw(true);
  List->SetCheckboxes(true);
  AddRow(L"a");
  AddRow(L"b");
  Form->Show();
  List->SetItemIndex(0);
  std::vector<std::pair<int, bool>> clicks;
  List->OnCheckboxClick = [&](TObject*, int i, bool State) { clicks.push_back({i, State}); };
  TRect r = List->Items()->Item(1)->DisplayRect(TDisplayCode::drBounds);
  int y = (r.top + r.bottom) / 2;
  Click(POINT{14, y});
  EXPECT_TRUE(List->Items()->Item(1)->Checked());
  EXPECT_EQ(List->ItemIndex(), 0);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(1, true));
  // Past the box the click selects as usual (the platform's own state-icon
  // zone reaches a few pixels further).
  Click(POINT{40, y});
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_TRUE(List->Items()->Item(1)->Checked());
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(AdvInput, ClicksReportTheirCell) {
  AddColumns({100, 100, 100});
  AddRow(L"a", {L"1", L"2"});
  Form->Show();
  List->SetColumnOrder({2, 1, 0});
  std::vector<std::pair<int, int>> left, right;
  List->OnLeftClickCell = [&](TObject*, int i, int s) { left.push_back({i, s}); };
  List->OnRightClickCell = [&](TObject*, int i, int s) { right.push_back({i, s}); };
  Click(CellPoint(0, 2));
  POINT p = CellPoint(0, 1);
  // The platform list follows a right press in a loop of its own until the
  // release, which is waiting in the queue.
  PostMessageW(List->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  Send(WM_RBUTTONDOWN, MK_RBUTTON, p);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], std::make_pair(0, 2));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0], std::make_pair(0, 1));
}

TEST_F(AdvInput, LinksOpenThroughTheShellUnlessHandled) {
  AddColumns({240});
  AddRow(L"https://example.com/a");
  AddRow(L"mailto:ann@example.com");
  Form->Show();
  List->SetURLShow(true);
  bool handle = true;
  std::vector<String> urls;
  List->OnURLClick = [&](TObject*, int, const String& Url, bool& Handled) {
    urls.push_back(Url);
    Handled = handle;
  };
  Click(CellPoint(0, 0));
  EXPECT_EQ(urls, (std::vector<String>{L"https://example.com/a"}));
  EXPECT_TRUE(Opened.empty());
  handle = false;
  Click(CellPoint(1, 0));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].Verb, L"open");
  EXPECT_EQ(Opened[0].File, L"mailto:ann@example.com");  // the whole text, scheme and all
  EXPECT_EQ(Opened[0].Show, SW_SHOWNORMAL);
}

TEST_F(AdvInput, AnchorsClickEnterAndExit) {
  AddColumns({300});
  List->SetOwnerDraw(true);  // cells drawn as HTML
  const String one = L"MMMMMM", two = L"WWWWWW";
  AddRow(L"<a href=\"one\">" + one + L"</a><a href=\"two\">" + two + L"</a>");
  AddRow(L"go <a href=\"https://example.com/\">" + one + L"</a>");
  Form->Show();
  std::vector<String> events;
  List->OnAnchorEnter = [&](TObject*, const String& a) { events.push_back(L"enter " + a); };
  List->OnAnchorExit = [&](TObject*, const String& a) { events.push_back(L"exit " + a); };
  List->OnAnchorClick = [&](TObject*, const String& a) { events.push_back(L"click " + a); };
  TRect label = List->GetItemRect(0, 0);
  int y = (label.top + label.bottom) / 2;
  int w1 = List->Canvas()->TextWidth(one), w2 = List->Canvas()->TextWidth(two);
  POINT onOne{label.left + 2 + w1 / 2, y}, onTwo{label.left + 2 + w1 + w2 / 2, y}, past{label.left + 2 + w1 + w2 + 40, y};
  Send(WM_MOUSEMOVE, 0, onOne);
  EXPECT_EQ(List->Cursor(), 8019);
  Send(WM_MOUSEMOVE, 0, onTwo);
  Send(WM_MOUSEMOVE, 0, past);
  EXPECT_EQ(events, (std::vector<String>{L"enter one", L"exit one"}));
  EXPECT_NE(List->Cursor(), 8019);
  events.clear();
  Click(onTwo);
  EXPECT_EQ(events, (std::vector<String>{L"click two"}));
  EXPECT_TRUE(Opened.empty());  // an anchor without a scheme opens nothing
  TRect second = List->GetItemRect(1, 0);
  int go = List->Canvas()->TextWidth(L"go ");
  Click(POINT{second.left + 2 + go + w1 / 2, (second.top + second.bottom) / 2});
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/");
}

TEST_F(AdvInput, DraggedRowsMoveToWhereTheyAreDropped) {
  AddColumns({100});
  for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) AddRow(s);
  Form->Show();
  List->SetReArrangeItems(true);
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  // Real drags.
  auto drag = [&](POINT From, POINT To) { ASSERT_TRUE(RealDrag(From, To)); };
  drag(CellPoint(0, 0), CellPoint(2, 0));
  EXPECT_EQ(List->GetTextAtColRow(0, 2), L"a");
  EXPECT_EQ(List->GetTextAtColRow(0, 0), L"b");
  // (Pressed a little beside the first press, or the two would make a
  // double click.)
  POINT second = CellPoint(0, 0);
  second.x += 12;
  drag(second, POINT{20, 250});  // below every row
  EXPECT_EQ(List->GetTextAtColRow(0, 3), L"b");
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}, {0, -1}}));
  // A press let go without a drag is a click: nothing moves, also when no
  // click is told.
  Click(CellPoint(0, 0));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(1, 0));
  Send(WM_LBUTTONUP, 0, CellPoint(3, 0));
  EXPECT_EQ(moves.size(), 2u);
  EXPECT_EQ(List->GetTextAtColRow(0, 0), L"c");
}

// A row drag is the platform's to tell: a press, and a move too short for a
// drag, show no drag cursor and scroll nothing; once the drag is told, the
// pointer near an edge scrolls the list a line a tick, and the drop ends it.
TEST_F(AdvInput, ADraggedRowScrollsTheListNearItsEdge) {
  AddColumns({100});
  for (int i = 0; i < 60; ++i) AddRow(L"row " + std::to_wstring(i));
  Form->Show();
  List->SetReArrangeItems(true);
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  TPointerKeeper pointer;
  auto screen = [&](int X, int Y) { return List->ClientToScreen(TPoint(X, Y)); };
  auto top = [&] { return List->TopItem()->Index(); };
  auto tick = [&] { SendMessageW(List->Handle(), WM_TIMER, 1222, 0); };
  // Pressed on the row at the bottom edge, within a line of it.
  int edge = List->ClientHeight() - 3;
  int firstTop = List->TopItem()->DisplayRect(TDisplayCode::drBounds).top;
  TPoint press = screen(20, edge), nudged = screen(21, edge), bottom = screen(20, edge - 1);
  TPoint away = screen(20, edge - 60), nearTop = screen(20, firstTop + 3);
  int before = -1;
  ASSERT_TRUE(PlayInput({{press},
                         {press, MOUSEEVENTF_LEFTDOWN},
                         {nudged,
                          0,
                          [&] {
                            EXPECT_NE(List->Cursor(), crDrag) << "a press is no drag";
                            before = top();
                            tick();
                            EXPECT_EQ(top(), before) << "a press scrolls nothing";
                          }},
                         {away},
                         {bottom,
                          0,
                          [&] {
                            EXPECT_EQ(List->Cursor(), crDrag);
                            before = top();
                            tick();
                            EXPECT_EQ(top(), before + 1);
                            tick();
                            EXPECT_EQ(top(), before + 2);
                          }},
                         {nearTop,
                          0,
                          [&] {
                            before = top();
                            tick();
                            EXPECT_EQ(top(), before - 1);
                          }},
                         {nearTop, MOUSEEVENTF_LEFTUP}}));
  // Dropped: the drag is over, its cursor gone, the timer scrolls nothing.
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_NE(List->Cursor(), crDrag);
  SetCursorPos(bottom.x, bottom.y);
  before = top();
  tick();
  EXPECT_EQ(top(), before);
}

// The row that moves is the one the platform tells is dragged, also when a
// cell's editor was open at the press (the press then finds no cell of its
// own).
TEST_F(AdvInput, TheDraggedRowIsTheOneThatMoves) {
  AddColumns({100, 100});
  for (const wchar_t* s : {L"a", L"b", L"c", L"d", L"e"}) AddRow(s, {String(s) + L"1"});
  List->SetReadOnly(false);
  List->SetSubItemEdit(true);
  List->SetReArrangeItems(true);
  Form->Show();
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  TPointerKeeper pointer;
  List->StartEdit(4, 1);
  ASSERT_NE(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0), 0);
  TPoint from = List->ClientToScreen(TPoint(CellPoint(1, 0).x, CellPoint(1, 0).y));
  TPoint to = List->ClientToScreen(TPoint(CellPoint(3, 0).x, CellPoint(3, 0).y));
  ASSERT_TRUE(PlayInput(DragInput(from, {TPoint(from.x, from.y + 8), to})));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(List->GetTextAtColRow(0, 3), L"b");
  EXPECT_EQ(List->GetTextAtColRow(0, 4), L"e");
}

// Leaving the list ends a drag that began, without a move, and takes the
// drag cursor along; the next click is a click again.
TEST_F(AdvInput, LeavingTheListEndsARowDrag) {
  AddColumns({300});
  for (int i = 0; i < 6; ++i) AddRow(L"row " + std::to_wstring(i));
  AddRow(L"https://example.com/after");
  Form->Show();
  List->SetReArrangeItems(true);
  List->SetURLShow(true);
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  TPointerKeeper pointer;
  TPoint from = List->ClientToScreen(TPoint(CellPoint(1, 0).x, CellPoint(1, 0).y));
  TPoint over = List->ClientToScreen(TPoint(CellPoint(3, 0).x, CellPoint(3, 0).y));
  TPoint outside(Form->Left() + Form->Width() + 40, over.y);
  bool dragging = false;
  ASSERT_TRUE(PlayInput({{from},
                         {from, MOUSEEVENTF_LEFTDOWN},
                         {TPoint(from.x, from.y + 10)},
                         {over, 0, [&] { dragging = List->Cursor() == crDrag; }},
                         {outside},
                         {outside, MOUSEEVENTF_LEFTUP}}));
  EXPECT_TRUE(dragging) << "no drag began";
  EXPECT_TRUE(PumpUntil([&] { return List->Cursor() != crDrag; }, 3000)) << "the drag cursor stayed";
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(List->GetTextAtColRow(0, 1), L"row 1");
  // The pointer back near the bottom edge: nothing scrolls.
  TPoint bottom = List->ClientToScreen(TPoint(20, List->ClientHeight() - 3));
  SetCursorPos(bottom.x, bottom.y);
  SendMessageW(List->Handle(), WM_TIMER, 1222, 0);
  EXPECT_EQ(List->TopItem()->Index(), 0);
  RealClick(List, CellPoint(6, 0));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/after");
  EXPECT_TRUE(moves.empty());
}

TEST_F(AdvInput, OnlyWebAndMailLinksAreOpened) {
  AddColumns({300});
  AddRow(L"file:///C:/Windows/System32/calc.exe");
  AddRow(L"\\\\host\\share\\x.exe://");
  AddRow(L"HTTPS://example.com/b");
  Form->Show();
  List->SetURLShow(true);
  std::vector<String> urls;
  List->OnURLClick = [&](TObject*, int, const String& Url, bool&) { urls.push_back(Url); };
  for (int row = 0; row < 3; ++row) Click(CellPoint(row, 0));
  // The handler hears every link; the shell gets the web one only.
  EXPECT_EQ(urls.size(), 3u);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, L"HTTPS://example.com/b");
}

TEST_F(AdvInput, AnchorsAreFollowedOnlyWhereCellsAreDrawnAsHtmlAndOnlyToTheWeb) {
  AddColumns({300});
  const String text = kAnchorText;
  AddRow(L"<a href=\"file:///C:/Windows/System32/calc.exe\">" + text + L"</a>");
  AddRow(L"<a href=\"https://example.com/\">" + text + L"</a>");
  Form->Show();
  std::vector<String> clicked;
  List->OnURLClick = [&](TObject*, int, const String& Url, bool&) { clicked.push_back(Url); };
  // Shown as plain text, the markup holds no link: no link cursor, no
  // click on an anchor.
  Send(WM_MOUSEMOVE, 0, OnAnchor(1));
  EXPECT_NE(List->Cursor(), 8019);
  Click(OnAnchor(0));
  Click(OnAnchor(1));
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(Opened.empty());
  // Drawn as HTML: both anchors are links; the shell opens the web one.
  List->SetOwnerDraw(true);
  Send(WM_MOUSEMOVE, 0, OnAnchor(1));
  EXPECT_EQ(List->Cursor(), 8019);
  Click(OnAnchor(0));
  Click(OnAnchor(1));
  EXPECT_EQ(clicked, (std::vector<String>{L"file:///C:/Windows/System32/calc.exe", L"https://example.com/"}));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/");
}

// As on Windows: the platform's list follows a press in a loop of its own
// and keeps the release of a plain click to itself, telling the click by
// its notification; the control never sees that button-up. (Under wine the
// release reaches the control.) Here the release goes to the platform's
// list procedure alone.
class TPlatformKeepsRelease {
 public:
  explicit TPlatformKeepsRelease(HWND List) : FList(List) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    GetClassInfoExW(nullptr, WC_LISTVIEWW, &wc);
    Platform() = wc.lpfnWndProc;
    Previous() = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(List, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~TPlatformKeepsRelease() { SetWindowLongPtrW(FList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Previous())); }
  bool Ready() const { return Platform() && Previous(); }
  static int& Releases() {
    static int n = 0;
    return n;
  }

 private:
  static WNDPROC& Platform() {
    static WNDPROC p = nullptr;
    return p;
  }
  static WNDPROC& Previous() {
    static WNDPROC p = nullptr;
    return p;
  }
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == WM_LBUTTONUP) {
      ++Releases();
      return CallWindowProcW(Platform(), Wnd, Msg, W, L);
    }
    return CallWindowProcW(Previous(), Wnd, Msg, W, L);
  }
  HWND FList;
};

TEST_F(AdvInput, ClicksFollowLinksAndAnchorsWhenThePlatformKeepsTheRelease) {
  AddColumns({300});
  AddLinkAndAnchorRows();
  List->SetOwnerDraw(true);
  List->SetURLShow(true);
  Form->Show();
  std::vector<String> anchors;
  List->OnAnchorClick = [&](TObject*, const String& a) { anchors.push_back(a); };
  // Without the platform's loop, as under wine: each link opens once.
  RealClick(List, CellPoint(0, 0));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/link");
  Opened.clear();
  {
    TPlatformKeepsRelease windows(List->Handle());
    ASSERT_TRUE(windows.Ready());
    TPlatformKeepsRelease::Releases() = 0;
    POINT beside = CellPoint(0, 0);
    beside.x += 40;  // no double click with the click before
    RealClick(List, beside);
    RealClick(List, OnAnchor(1));
    RealClick(List, OnAnchor(2));
    EXPECT_EQ(TPlatformKeepsRelease::Releases(), 3) << "the releases went to the platform's list alone";
  }
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/link");
  EXPECT_EQ(Opened[1].File, L"https://example.com/anchor");
  EXPECT_EQ(anchors, (std::vector<String>{L"name"}));
  EXPECT_EQ(List->ItemIndex(), 2);
}

// Without selection the list swallows a press, so the platform's list
// never hears of it and tells no click: the release follows the link or the
// anchor under it, once, and only when it comes on the pressed cell.
TEST_F(AdvInput, WithoutSelectionRealClicksFollowLinksAndAnchors) {
  AddColumns({300});
  AddLinkAndAnchorRows();
  AddRow(L"mailto:ann@example.com");
  List->SetOwnerDraw(true);
  List->SetURLShow(true);
  List->SetAllowSelection(false);
  Form->Show();
  TPointerKeeper pointer;
  std::vector<std::pair<int, String>> urls;
  std::vector<String> anchors;
  List->OnURLClick = [&](TObject*, int Row, const String& Url, bool&) { urls.push_back({Row, Url}); };
  List->OnAnchorClick = [&](TObject*, const String& a) { anchors.push_back(a); };
  RealClick(List, CellPoint(0, 0));
  RealClick(List, OnAnchor(1));
  RealClick(List, OnAnchor(2));
  EXPECT_EQ(urls, (std::vector<std::pair<int, String>>{{0, L"https://example.com/link"},
                                                        {1, L"https://example.com/anchor"}}));
  EXPECT_EQ(anchors, (std::vector<String>{L"name"}));
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0].File, L"https://example.com/link");
  EXPECT_EQ(Opened[1].File, L"https://example.com/anchor");
  EXPECT_EQ(List->ItemIndex(), -1);
  // Pressed on one link and let go on another: no click.
  TPoint from = List->ClientToScreen(TPoint(CellPoint(3, 0).x, CellPoint(3, 0).y));
  TPoint to = List->ClientToScreen(TPoint(CellPoint(0, 0).x + 20, CellPoint(0, 0).y));
  ASSERT_TRUE(PlayInput({{from}, {from, MOUSEEVENTF_LEFTDOWN}, {to}, {to, MOUSEEVENTF_LEFTUP}}));
  EXPECT_EQ(urls.size(), 2u);
  EXPECT_EQ(Opened.size(), 2u);
  // With check boxes the platform hears a press in the first column and
  // tells the click: the link opens once, not once more on the release.
  List->SetCheckboxes(true);
  POINT beside = CellPoint(3, 0);
  beside.x += 40;  // no double click with the press before
  RealClick(List, beside);
  ASSERT_EQ(Opened.size(), 3u);
  EXPECT_EQ(Opened[2].File, L"mailto:ann@example.com");
  EXPECT_EQ(urls.back(), (std::pair<int, String>{3, L"mailto:ann@example.com"}));
}

// A handler of a click may free the list: the list is not touched after
// it. The release that ends a press (without selection it does the click's
// work), and the click notification (the platform's list sends it from the
// middle of its own handling of the release). Real clicks; the list's
// memory is kept to show any use.
// The handlers of a list that a test lets free the list.
enum class Hook { MouseDown, MouseUp, CheckboxClick, Click, LeftClickCell, URLClick, AnchorClick };

// Sets List's handler On to free the list.
void FreeListOn(TAdvListView* List, Hook On) {
  auto freeIt = [List] { List->Free(); };
  switch (On) {
    case Hook::MouseDown:
      List->OnMouseDown = [freeIt](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
      break;
    case Hook::MouseUp:
      List->OnMouseUp = [freeIt](TObject*, TMouseButton, TShiftState, int, int) { freeIt(); };
      break;
    case Hook::CheckboxClick:
      List->OnCheckboxClick = [freeIt](TObject*, int, bool) { freeIt(); };
      break;
    case Hook::Click:
      List->OnClick = [freeIt](TObject*) { freeIt(); };
      break;
    case Hook::LeftClickCell:
      List->OnLeftClickCell = [freeIt](TObject*, int, int) { freeIt(); };
      break;
    case Hook::URLClick:
      List->OnURLClick = [freeIt](TObject*, int, const String&, bool&) { freeIt(); };
      break;
    case Hook::AnchorClick:
      List->OnAnchorClick = [freeIt](TObject*, const String&) { freeIt(); };
      break;
  }
}

struct AdvFreedByClick : AdvInput {
  TAdvListView* Kept(bool Selection, Hook On) {
    TAdvListView* list = KeptList(L"https://example.com/free");
    list->SetURLShow(true);
    list->SetReArrangeItems(true);
    list->SetAllowSelection(Selection);
    FreeListOn(list, On);
    return list;
  }
  POINT OnRow(TAdvListView* L, int X) {
    TRect r = L->Items()->Item(0)->DisplayRect(TDisplayCode::drBounds);
    return POINT{X, (r.top + r.bottom) / 2};
  }
  // A real click at X on the row of a list whose On handler frees it.
  void ExpectAClickFreesItUntouched(bool Selection, Hook On, int X) {
    TAdvListView* list = Kept(Selection, On);
    POINT at = OnRow(list, X);
    EXPECT_EQ(WatchFreed([&] { RealClick(list, at); }), (TFreedAfter{1, 0, 0}));
  }
};

TEST_F(AdvFreedByClick, TheReleaseLeavesAFreedListAlone) {
  struct Case {
    bool Selection;
    Hook On;
  } cases[] = {{true, Hook::MouseUp}, {false, Hook::MouseUp}, {false, Hook::URLClick}};
  int x = 40;  // each press beside the one before: no double click
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selection " << c.Selection << ", hook " << static_cast<int>(c.On));
    ExpectAClickFreesItUntouched(c.Selection, c.On, x += 20);
  }
}

TEST_F(AdvFreedByClick, TheClickNotificationLeavesAFreedListAlone) {
  int x = 40;  // each press beside the one before: no double click
  for (Hook on : {Hook::Click, Hook::LeftClickCell, Hook::URLClick}) {
    SCOPED_TRACE(static_cast<int>(on));
    ExpectAClickFreesItUntouched(true, on, x += 20);
  }
}

// A list whose platform tells of a plain click from inside the press, as
// Windows does (its list follows a press in a loop of its own and sends
// the click notification before the press's handling ends; wine's sends it
// on the release): after the platform's own handling of a press, the press
// tells the parent of a click at its point.
class TPressClicksList : public TAdvListView {
 public:
  using TAdvListView::TAdvListView;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TAdvListView::CreateParams(Params);
    Platform() = Params.WindowClass.lpfnWndProc;
    Params.WindowClass.lpfnWndProc = &Proc;
  }

 private:
  static WNDPROC& Platform() {
    static WNDPROC p = nullptr;
    return p;
  }
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    LRESULT r = CallWindowProcW(Platform(), Wnd, Msg, W, L);
    if (Msg == WM_LBUTTONDOWN && IsWindow(Wnd)) {
      LVHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(L), GET_Y_LPARAM(L)};
      SendMessageW(Wnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      NMITEMACTIVATE nm{};
      nm.hdr.hwndFrom = Wnd;
      nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Wnd));
      nm.hdr.code = NM_CLICK;
      nm.iItem = hit.iItem;
      nm.iSubItem = hit.iSubItem;
      nm.ptAction = hit.pt;
      SendMessageW(GetParent(Wnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    return r;
  }
};

// A handler run by a press may free the list: OnMouseDown, the check box's
// OnCheckboxClick, and, where the platform tells of the click inside the
// press, OnClick, OnLeftClickCell, OnURLClick and OnAnchorClick. The list
// is not touched after it. Real clicks; the list's memory is kept to show
// any use.
TEST_F(AdvInput, APressLeavesAListFreedByItsHandlersAlone) {
  struct Case {
    const char* Name;
    Hook On;
    bool ClickInPress;  // the platform tells of the click inside the press
    // Really freed unless kept: a write into it then shows to the heap
    // check, a read of a pointer of it as a fault.
    bool Kept = true;
  } cases[] = {
      {"OnMouseDown", Hook::MouseDown, false},
      {"OnCheckboxClick", Hook::CheckboxClick, false},
      {"OnCheckboxClick, memory freed", Hook::CheckboxClick, false, false},
      {"OnClick", Hook::Click, true},
      {"OnLeftClickCell", Hook::LeftClickCell, true},
      {"OnURLClick", Hook::URLClick, true},
      {"OnAnchorClick", Hook::AnchorClick, true},
  };
  List->Hide();
  Form->Show();
  int x = 40;  // each press beside the one before: no double click
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvListView* list = c.ClickInPress ? static_cast<TAdvListView*>(new TFreedKept<TPressClicksList>(Form))
                         : c.Kept       ? static_cast<TAdvListView*>(new TFreedKept<TAdvListView>(Form))
                                        : new TAdvListView(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 440, 280);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetWidth(300);
    list->SetOwnerDraw(true);  // cells drawn as HTML
    list->SetURLShow(true);
    list->Items()->Add()->SetCaption(c.On == Hook::AnchorClick
                                         ? L"<a href=\"name\">" + String(kAnchorText) + L"</a>"
                                         : String(L"https://example.com/free"));
    POINT at{x += 20, 0};
    if (c.On == Hook::CheckboxClick) {
      list->SetOwnerDraw(false);
      list->SetCheckboxes(true);
      at.x = 8;  // the check box, at the row's start
    } else if (c.On == Hook::AnchorClick) {
      at.x = 2 + list->Canvas()->TextWidth(kAnchorText) / 2;
    }
    FreeListOn(list, c.On);
    TRect row = list->Items()->Item(0)->DisplayRect(TDisplayCode::drBounds);
    at.x += row.left;
    at.y = (row.top + row.bottom) / 2;
    PumpFor(20);
    EXPECT_EQ(WatchFreed([&] {
                RealClick(list, at);
                PumpFor(30);
              }),
              (TFreedAfter{c.Kept ? 1 : 0, 0, 0}));
  }
}

TEST_F(AdvInput, APlainClickLeavesNoRowDragBehind) {
  AddColumns({100});
  for (int i = 0; i < 60; ++i) AddRow(L"row " + std::to_wstring(i));
  Form->Show();
  List->SetReArrangeItems(true);
  std::vector<std::pair<int, int>> moves;
  List->OnRearrange = [&](TObject*, int From, int To) { moves.push_back({From, To}); };
  TPlatformKeepsRelease windows(List->Handle());
  ASSERT_TRUE(windows.Ready());
  RealClick(List, CellPoint(1, 0));
  EXPECT_EQ(List->ItemIndex(), 1);
  // The pointer moves on near the list's bottom edge: no drag cursor, and
  // the list timer scrolls nothing.
  TPoint bottom = List->ClientToScreen(TPoint(20, List->ClientHeight() - 3));
  ASSERT_TRUE(PlayInput({{TPoint(bottom.x, bottom.y - 20)}, {bottom}}));
  POINT now;
  GetCursorPos(&now);
  if (now.x != bottom.x || now.y != bottom.y) GTEST_SKIP() << "the pointer cannot be placed on this display";
  EXPECT_NE(List->Cursor(), crDrag);
  SendMessageW(List->Handle(), WM_TIMER, 1222, 0);
  SendMessageW(List->Handle(), WM_TIMER, 1222, 0);
  EXPECT_EQ(List->TopItem()->Index(), 0);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(List->GetTextAtColRow(0, 1), L"row 1");
}

TEST_F(AdvInput, CellKeysStayWithinTheColumns) {
  AddColumns({80, 80, 80});
  AddRow(L"a", {L"1", L"2"});
  Form->Show();
  List->SetSubItemSelect(true);
  List->SetItemIndex(0);
  Key(VK_LEFT);
  EXPECT_EQ(List->ColumnIndex(), 0);
  Key(VK_RIGHT);
  EXPECT_EQ(List->ColumnIndex(), 1);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(List->ColumnIndex(), 2);
  EXPECT_EQ(List->ItemIndex(), 0);
}

TEST_F(AdvInput, ClipboardKeysOnlyWhenEnabled) {
  AddColumns({80});
  AddRow(L"a");
  Form->Show();
  List->SetItemIndex(0);
  Clipboard()->SetAsText(L"untouched");
  WithKeys({VK_CONTROL}, [&] { Key('C'); });
  EXPECT_EQ(Clipboard()->AsText(), L"untouched");
  List->SetClipboardEnable(true);
  WithKeys({VK_CONTROL}, [&] { Key('C'); });
  EXPECT_EQ(Clipboard()->AsText(), L"a\r\n");
  Clipboard()->SetAsText(L"b");
  WithKeys({VK_SHIFT}, [&] { Key(VK_INSERT); });
  EXPECT_EQ(List->Items()->Count(), 2);
}

TEST_F(AdvInput, SpaceReportsTheCheckStateAboutToBeSet) {
  AddColumns({80});
  List->SetCheckboxes(true);
  AddRow(L"a");
  Form->Show();
  List->SetItemIndex(0);
  std::vector<bool> states;
  List->OnCheckboxClick = [&](TObject*, int, bool State) { states.push_back(State); };
  Key(VK_SPACE);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0]);
}

TEST_F(AdvInput, TheScrollHintShowsTheTopRow) {
  AddColumns({80});
  for (int i = 0; i < 60; ++i) AddRow(L"row " + std::to_wstring(i));
  Form->Show();
  List->SetScrollHint(true);
  List->Scroll(0, 200);
  TColor savedColor = Application->HintColor();
  Application->SetHintColor(clYellow);
  SendMessageW(List->Handle(), WM_VSCROLL, SB_THUMBTRACK, 0);
  Application->SetHintColor(savedColor);
  EXPECT_TRUE(List->ScrollHintShowing());
  EXPECT_EQ(List->ScrollHintText(), List->TopItem()->Caption());
  EXPECT_NE(List->ScrollHintText(), L"row 0");
  // In the application's hint colour.
  HWND hint = List->ScrollHintWindow();
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(hint, TTM_GETTIPBKCOLOR, 0, 0)), ColorToRGB(clYellow));
  SendMessageW(List->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_FALSE(List->ScrollHintShowing());
  // The hint window goes with the list's window, also when the list makes
  // its window again.
  List->SetOwnerDraw(true);
  EXPECT_FALSE(IsWindow(hint));
  EXPECT_EQ(List->ScrollHintWindow(), nullptr);
}

TEST_F(AdvInput, CellHints) {
  AddColumns({60, 200});
  AddRow(L"a very long caption that cannot fit", {L"short"});
  AddRow(L"x", {L"see <a href=\"https://example.com/\" title=\"Example\">MMMM</a>"});
  Form->Show();
  TPoint pos;
  EXPECT_EQ(List->BuildCellHint(TPoint(CellPoint(0, 0)), pos), L"");  // AutoHint off
  List->SetAutoHint(true);
  EXPECT_EQ(List->BuildCellHint(TPoint(CellPoint(0, 1)), pos), L"short");
  List->SetHintLargeText(true);
  EXPECT_EQ(List->BuildCellHint(TPoint(CellPoint(0, 1)), pos), L"");
  EXPECT_EQ(List->BuildCellHint(TPoint(CellPoint(0, 0)), pos), L"a very long caption that cannot fit");
  TRect cell = List->GetItemRect(0, 0);
  EXPECT_EQ(pos, List->ClientToScreen(TPoint(0, cell.top)));
  // Markup: the title of the link under the pointer, else the plain text.
  TRect r = List->GetItemRect(1, 1);
  int see = List->Canvas()->TextWidth(L"see ");
  TPoint onLink(r.left + 2 + see + List->Canvas()->TextWidth(L"MMMM") / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(List->BuildCellHint(onLink, pos), L"Example");
  EXPECT_EQ(List->BuildCellHint(TPoint(r.left + 4, (r.top + r.bottom) / 2), pos), L"see MMMM");
  List->SetHintLargeText(false);
  List->OnInfoTip = [](TObject*, TListItem*, String& Tip) { Tip = L"  from the handler  "; };
  EXPECT_EQ(List->BuildCellHint(TPoint(CellPoint(0, 1)), pos), L"from the handler");
  // The hint request of the application: the cell's text at the cell, or
  // no hint at all.
  List->OnInfoTip = nullptr;
  THintInfo info;
  info.HintControl = List;
  info.CursorPos = TPoint(CellPoint(0, 1));
  info.HintStr = L"the control's own hint";
  EXPECT_EQ(List->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.HintStr, L"short");
  EXPECT_EQ(info.HintPos, List->ClientToScreen(TPoint(List->GetItemRect(0, 1).left, List->GetItemRect(0, 1).top)));
  info.CursorPos = TPoint(10, 260);  // no cell
  EXPECT_EQ(List->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 1);
  List->SetAutoHint(false);
  info.HintStr = L"the control's own hint";
  EXPECT_EQ(List->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.HintStr, L"the control's own hint");
}

// The window's request for a row's tip reaches OnInfoTip with that row;
// the tip it answers goes back into the window's buffer, cut to its size.
TEST_F(AdvInput, ATipRequestAsksOnInfoTipForTheRow) {
  AddColumns({100});
  AddRow(L"Ann");
  AddRow(L"Bob");
  Form->Show();
  ExpectTipRequestsAskOnInfoTip(Form, List);
}

struct AdvEdit : AdvFixture {
  HWND Editor() { return reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0)); }
  void SetUp() override {
    AdvFixture::SetUp();
    AddColumns({80, 80, 80});
    for (int i = 0; i < 6; ++i) AddRow(L"r" + std::to_wstring(i), {L"a" + std::to_wstring(i), L"b" + std::to_wstring(i)});
    List->SetReadOnly(false);
    List->SetSubItemEdit(true);
    Form->Show();
  }
  void Edit(int Row, int Col, const String& Text, WORD EndKey) {
    List->StartEdit(Row, Col);
    HWND e = Editor();
    ASSERT_NE(e, nullptr);
    SetWindowTextW(e, Text.c_str());
    SendMessageW(e, WM_KEYDOWN, EndKey, 0);
    EXPECT_EQ(Editor(), nullptr);
  }
};

TEST_F(AdvEdit, EnterStoresTheCellAndKeepsTheCaption) {
  EXPECT_TRUE(List->OwnerDraw());
  List->StartEdit(5, 2);
  HWND e = Editor();
  ASSERT_NE(e, nullptr);
  wchar_t buf[64];
  GetWindowTextW(e, buf, 64);
  EXPECT_EQ(String(buf), L"b5");
  // The editor sits on the cell.
  RECT er;
  GetWindowRect(e, &er);
  MapWindowPoints(HWND_DESKTOP, List->Handle(), reinterpret_cast<POINT*>(&er), 2);
  TRect cell = List->GetItemRect(5, 2);
  EXPECT_EQ(er.left, cell.left);
  EXPECT_EQ(er.top, cell.top);
  List->SetEditText(L"new");
  SendMessageW(e, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(List->GetTextAtColRow(2, 5), L"new");
  EXPECT_EQ(List->GetTextAtColRow(0, 5), L"r5");
  EXPECT_EQ(List->GetTextAtColRow(1, 5), L"a5");
}

TEST_F(AdvEdit, EscapeKeepsTheOldTextAndLongTextsStayWhole) {
  Edit(2, 1, L"discarded", VK_ESCAPE);
  EXPECT_EQ(List->GetTextAtColRow(1, 2), L"a2");
  String longText(2000, L'x');
  longText += L"end";
  Edit(2, 1, longText, VK_RETURN);
  EXPECT_EQ(List->GetTextAtColRow(1, 2), longText);
}

TEST_F(AdvEdit, HandlersChangeOrRefuseTheEdit) {
  List->OnEdited = [](TObject*, TListItem*, String& S) { S = L"[" + S + L"]"; };
  Edit(1, 0, L"cap", VK_RETURN);
  EXPECT_EQ(List->GetTextAtColRow(0, 1), L"[cap]");
  std::vector<std::pair<int, int>> asked;
  List->OnCanEditCell = [&](TObject*, int i, int s, bool& Allow) {
    asked.push_back({i, s});
    Allow = false;
  };
  List->StartEdit(3, 2);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(List->GetTextAtColRow(2, 3), L"b3");
}

TEST_F(AdvEdit, TheEditorCoversTheEmptyImageSlot) {
  auto* images = new TImageList(Form);
  images->SetSize(16, 16);
  List->SetSmallImages(images);
  List->StartEdit(4, 0);
  HWND e = Editor();
  ASSERT_NE(e, nullptr);
  RECT er;
  GetWindowRect(e, &er);
  MapWindowPoints(HWND_DESKTOP, List->Handle(), reinterpret_cast<POINT*>(&er), 2);
  EXPECT_EQ(er.left, List->GetItemRect(4, 0).left - 16);
  SendMessageW(e, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The list's own selection of a row whose handler takes that row out and
// adds one (a new row may take the freed row's memory, as the program's
// allocator hands a freed block out again): the rest of the selection
// (the focus, the scroll) goes to no row, the new one least of all.
TEST_F(AdvInput, ARowThatItsSelectionReplacesLeavesTheNewRowUnfocusedAndUnselected) {
  AddColumns({120, 120});
  Form->Show();
  AddRow(L"Ann");
  TListItem* bob = AddRow(L"Bob");
  TListItem* added = nullptr;
  List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    if (!Selected || Item != bob || added) return;
    List->Items()->Delete(bob->Index());
    added = AddRow(L"New");
  };
  List->SelectItem(1);
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(List->Items()->Count(), 2);
  EXPECT_EQ(List->Items()->Item(1), added);
  EXPECT_EQ(added->Caption(), L"New");
  EXPECT_FALSE(added->Focused());
  EXPECT_FALSE(added->Selected());
}

// The platform's list runs its right click (a loop of its own until the
// release) inside its handling of the right press: an OnRightClickCell that
// frees the list leaves it untouched afterwards. Real input; the list's
// memory is kept to show any use.
TEST_F(AdvInput, AListFreedByItsRightClickIsNotTouchedAfterwards) {
  TPointerKeeper pointer;
  TAdvListView* list = KeptList(L"Ann");
  list->OnRightClickCell = [list](TObject*, int, int) { list->Free(); };
  PumpFor(20);
  TRect row = list->Items()->Item(0)->DisplayRect(TDisplayCode::drBounds);
  TPoint at = list->ClientToScreen(TPoint(60, (row.top + row.bottom) / 2));
  EXPECT_EQ(WatchFreed([&] { EXPECT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_RIGHTDOWN}, {at, MOUSEEVENTF_RIGHTUP}})); }),
            (TFreedAfter{1, 0, 0}));
}

}  // namespace

namespace {

// A list of four rows in the fixture list's place whose memory is kept when
// it is freed, with its clipboard keys, row moves and editing on.
TAdvListView* KeptRowsList(TForm* Form, TAdvListView* Hidden) {
  auto* list = new TFreedKept<TAdvListView>(Form);
  list->SetParent(Form);
  list->SetBounds(0, 0, 440, 280);
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetWidth(200);
  for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) list->Items()->Add()->SetCaption(s);
  list->SetClipboardEnable(true);
  list->SetReArrangeItems(true);
  list->SetReadOnly(false);
  Hidden->Hide();
  Form->Show();
  return list;
}

}  // namespace

// The list's own sends to its window run its handlers: a paste's selection
// (Ctrl+V), a row's move on a drop, the edit's start (F2, or by the
// program). A handler that frees the list there leaves the rest of that
// work alone: nothing of the list is touched afterwards.
TEST_F(AdvInput, TheListsOwnSendsLeaveAListFreedByTheirHandlersAlone) {
  enum class TWay { Paste, Drop, F2, StartEdit };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {{"Ctrl+V, OnSelectItem", TWay::Paste},
               {"a row dropped, OnSelectItem", TWay::Drop},
               {"F2, OnCanEditCell", TWay::F2},
               {"StartEdit, OnEditing", TWay::StartEdit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvListView* list = KeptRowsList(Form, List);
    auto freeIt = [list] { list->Free(); };
    PumpFor(20);
    TFreedAfter freed = WatchFreed([&] {
      switch (c.Way) {
        case TWay::Paste:
          Clipboard()->SetAsText(L"x\r\ny");
          list->OnSelectItem = [freeIt](TObject*, TListItem*, bool Selected) {
            if (Selected) freeIt();
          };
          WithKeys({VK_CONTROL}, [&] { SendMessageW(list->Handle(), WM_KEYDOWN, 'V', 0); });
          break;
        case TWay::Drop: {
          TRect r0 = list->Items()->Item(0)->DisplayRect(TDisplayCode::drBounds);
          TRect r2 = list->Items()->Item(2)->DisplayRect(TDisplayCode::drBounds);
          TPoint from = list->ClientToScreen(TPoint(40, (r0.top + r0.bottom) / 2));
          TPoint to = list->ClientToScreen(TPoint(40, (r2.top + r2.bottom) / 2));
          std::vector<TInputStep> steps = DragInput(from, {TPoint(from.x, from.y + 8), to});
          // Once the drag runs, the move's selection frees the list.
          steps[steps.size() - 2].Then = [list, freeIt] {
            list->OnSelectItem = [freeIt](TObject*, TListItem*, bool) { freeIt(); };
          };
          EXPECT_TRUE(PlayInput(steps));
          break;
        }
        case TWay::F2:
          list->SetSubItemEdit(true);
          list->SetItemIndex(1);
          list->OnCanEditCell = [freeIt](TObject*, int, int, bool&) { freeIt(); };
          SendMessageW(list->Handle(), WM_KEYDOWN, VK_F2, 0);
          break;
        case TWay::StartEdit:
          list->SetSubItemEdit(true);
          list->OnEditing = [freeIt](TObject*, TListItem*, bool&) { freeIt(); };
          list->StartEdit(1, 0);
          break;
      }
      PumpFor(30);
    });
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    ReleaseFreedKept();
  }
}

// A row's drawing properties asked while the list's canvas is on a device
// context (a cell's hint, a column's automatic width, an owner-drawn row):
// a handler that frees the list there leaves the canvas and the list alone
// as its work unwinds.
TEST_F(AdvInput, ACanvasInUseIsLeftAloneWhenItsListIsFreed) {
  enum class TWay { Hint, AutoSize, Draw };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {{"a cell's hint", TWay::Hint}, {"AutoSizeColumn", TWay::AutoSize}, {"an owner-drawn row", TWay::Draw}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvListView* list = KeptList(L"a caption");
    list->SetAutoHint(true);
    list->SetOwnerDraw(c.Way == TWay::Draw);
    PumpFor(20);
    int runs = 0;
    list->OnDrawItemProp = [&runs, list](TObject*, int, int, TOwnerDrawState, TBrush*, TFont*, const String&) {
      if (runs++ == 0) list->Free();
    };
    TFreedAfter freed = WatchFreed([&] {
      switch (c.Way) {
        case TWay::Hint: {
          THintInfo info;
          info.HintControl = list;
          TRect r = list->GetItemRect(0, 0);
          info.CursorPos = TPoint(r.left + 4, (r.top + r.bottom) / 2);
          list->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
          break;
        }
        case TWay::AutoSize:
          list->AutoSizeColumn(0);
          break;
        case TWay::Draw:
          list->Invalidate();
          break;
      }
      PumpFor(50);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    ReleaseFreedKept();
  }
}

// The program's calls of the list's methods that run handlers and go on:
// a handler that frees the list there leaves the rest of the call alone,
// nothing of the list touched afterwards.
// MoveItem's selection handlers that take out the row being moved, as it
// loses its selection before the move or gains it at its new place: the
// move ends there, nothing of the row is touched afterwards (a freed row
// read would crash on its poisoned parts), and the other rows stay in
// their order.
TEST_F(AdvInput, MoveItemLeavesARowThatItsSelectionHandlerTookOutAlone) {
  for (bool atItsNewPlace : {false, true}) {
    SCOPED_TRACE(atItsNewPlace ? "gaining the selection at its new place" : "losing the selection before the move");
    auto* list = new TAdvListView(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 440, 280);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetWidth(200);
    for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) list->Items()->Add()->SetCaption(s);
    List->Hide();
    Form->Show();
    list->Items()->Item(1)->SetSelected(true);
    PumpFor(20);
    int taken = 0;
    list->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
      if (Selected != atItsNewPlace || Item->Caption() != L"b" || taken++) return;
      Item->Delete();
    };
    list->MoveItem(1, 3);
    EXPECT_EQ(taken, 1);
    ASSERT_EQ(list->Items()->Count(), 3);
    EXPECT_EQ(list->Items()->Item(0)->Caption(), L"a");
    EXPECT_EQ(list->Items()->Item(1)->Caption(), L"c");
    EXPECT_EQ(list->Items()->Item(2)->Caption(), L"d");
    list->Free();
  }
}

TEST_F(AdvInput, TheProgramsCallsLeaveAListFreedByTheirHandlersAlone) {
  enum class TWay {
    SelectItem, CutSelection, MoveItem, StartEditOnEnter, StartEditOnExit, SortCompare, CellHint, SaveToFile, SaveToCSV
  };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {{"SelectItem, OnSelectItem", TWay::SelectItem},
               {"CutSelectionToClipboard, OnSelectItem", TWay::CutSelection},
               {"MoveItem, OnSelectItem of the moved row", TWay::MoveItem},
               {"StartEdit, the list's OnEnter", TWay::StartEditOnEnter},
               {"StartEdit, another control's OnExit", TWay::StartEditOnExit},
               {"SortCompare, OnGetFormat", TWay::SortCompare},
               {"BuildCellHint, OnInfoTip", TWay::CellHint},
               {"SaveToFile, OnSaveValue", TWay::SaveToFile},
               {"SaveToCSV, OnSaveValue", TWay::SaveToCSV}};
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  String file = String(dir) + L"freedsave.lst";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvListView* list = KeptRowsList(Form, List);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(0, 290, 100, 20);
    list->Items()->Item(1)->SetSelected(true);
    PumpFor(20);
    int runs = 0;
    auto freeOnce = [list, &runs] {
      if (runs++ == 0) list->Free();
    };
    TFreedAfter freed = WatchFreed([&] {
      switch (c.Way) {
        case TWay::SelectItem:
          list->OnSelectItem = [freeOnce](TObject*, TListItem*, bool) { freeOnce(); };
          list->SelectItem(2);
          break;
        case TWay::CutSelection:
          list->OnSelectItem = [freeOnce](TObject*, TListItem*, bool) { freeOnce(); };
          list->CutSelectionToClipboard();
          break;
        case TWay::MoveItem:
          list->OnSelectItem = [freeOnce](TObject*, TListItem*, bool Selected) {
            if (Selected) freeOnce();
          };
          list->MoveItem(1, 3);
          break;
        case TWay::StartEditOnEnter:
        case TWay::StartEditOnExit:
          edit->SetFocus();
          PumpFor(10);
          list->SetSubItemEdit(true);
          if (c.Way == TWay::StartEditOnEnter)
            list->OnEnter = [freeOnce](TObject*) { freeOnce(); };
          else
            edit->OnExit = [freeOnce](TObject*) { freeOnce(); };
          list->StartEdit(1, 0);
          break;
        case TWay::SortCompare:
          list->OnGetFormat = [freeOnce](TObject*, int, TSortStyle&, String&, String&) { freeOnce(); };
          list->SortCompare(list->Items()->Item(0), list->Items()->Item(1));
          break;
        case TWay::CellHint: {
          list->SetAutoHint(true);
          list->OnInfoTip = [freeOnce](TObject*, TListItem*, String&) { freeOnce(); };
          TRect r = list->GetItemRect(0, 0);
          TPoint pos;
          list->BuildCellHint(TPoint(r.left + 4, (r.top + r.bottom) / 2), pos);
          break;
        }
        case TWay::SaveToFile:
          list->OnSaveValue = [freeOnce](TObject*, int, int, String&) { freeOnce(); };
          list->SaveToFile(file);
          break;
        case TWay::SaveToCSV:
          list->OnSaveValue = [freeOnce](TObject*, int, int, String&) { freeOnce(); };
          list->SaveToCSV(file);
          break;
      }
      PumpFor(30);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, (TFreedAfter{1, 0, 0}));
    ReleaseFreedKept();
    edit->Free();
  }
  DeleteFileW(file.c_str());
}

// The same handlers where they free nothing. A real release on a row tells
// OnMouseUp once, with the left button at the release's point, whether the
// list selects or swallows presses.
TEST_F(AdvInput, AReleaseTellsOnMouseUpOnceAtItsPointWithOrWithoutSelection) {
  AddColumns({200});
  AddRow(L"a");
  AddRow(L"b");
  Form->Show();
  List->SetReArrangeItems(true);
  int x = 40;  // each press beside the one before: no double click
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "with selection" : "without selection");
    List->SetAllowSelection(selection);
    std::vector<String> told;
    List->OnMouseUp = [&](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
      told.push_back(String(Sender == List ? L"list" : L"another") +
                     (Button == TMouseButton::mbLeft ? L" left " : L" other ") + IntToStr(X) + L"," + IntToStr(Y));
    };
    TRect r = List->Items()->Item(1)->DisplayRect(TDisplayCode::drBounds);
    POINT at{x += 20, (r.top + r.bottom) / 2};
    RealClick(List, at);
    PumpFor(20);
    EXPECT_EQ(told, std::vector<String>{L"list left " + IntToStr(at.x) + L"," + IntToStr(at.y)});
    EXPECT_EQ(List->ItemIndex(), selection ? 1 : -1);
    List->OnMouseUp = nullptr;
  }
}

// A real click on the platform's own check box of a row toggles it and
// tells OnCheckboxClick once, with the row and its new state.
TEST_F(AdvInput, ARealClickOnAPlatformCheckBoxTellsOnCheckboxClickOnceWithTheNewState) {
  AddColumns({200});
  List->SetCheckboxes(true);
  AddRow(L"a");
  AddRow(L"b");
  Form->Show();
  std::vector<std::tuple<TObject*, int, bool>> clicks;
  List->OnCheckboxClick = [&](TObject* Sender, int Index, bool State) { clicks.emplace_back(Sender, Index, State); };
  PumpFor(20);
  TRect r = List->Items()->Item(1)->DisplayRect(TDisplayCode::drBounds);
  RealClick(List, POINT{r.left + 8, (r.top + r.bottom) / 2});  // the box, at the row's start
  PumpFor(20);
  EXPECT_TRUE(List->Items()->Item(1)->Checked());
  EXPECT_FALSE(List->Items()->Item(0)->Checked());
  EXPECT_EQ(clicks, (std::vector<std::tuple<TObject*, int, bool>>{{List, 1, true}}));
}

// StartEdit takes the focus for the list first: OnExit of the control that
// had it, then OnEnter of the list, each once; then the editor opens on the
// cell.
TEST_F(AdvInput, StartEditTellsOnExitThenOnEnterOnceAndThenOpensTheEditor) {
  AddColumns({200});
  for (const wchar_t* s : {L"a", L"b", L"c"}) AddRow(s);
  List->SetReadOnly(false);
  List->SetSubItemEdit(true);
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(0, 290, 100, 20);
  Form->Show();
  PumpFor(20);
  edit->SetFocus();
  PumpFor(10);
  std::vector<std::pair<String, TObject*>> told;
  auto editor = [&] { return reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0)); };
  edit->OnExit = [&](TObject* Sender) { told.emplace_back(editor() ? L"OnExit, editing" : L"OnExit", Sender); };
  List->OnEnter = [&](TObject* Sender) { told.emplace_back(editor() ? L"OnEnter, editing" : L"OnEnter", Sender); };
  List->StartEdit(1, 0);
  PumpFor(10);
  EXPECT_EQ(told, (std::vector<std::pair<String, TObject*>>{{L"OnExit", edit}, {L"OnEnter", List}}));
  HWND e = editor();
  ASSERT_NE(e, nullptr);
  wchar_t text[16] = {};
  GetWindowTextW(e, text, 16);
  EXPECT_EQ(String(text), L"b");
  SendMessageW(e, WM_KEYDOWN, VK_ESCAPE, 0);
  edit->OnExit = nullptr;
}
