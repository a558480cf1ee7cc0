#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/controls/listview/InfoTipCheck.h"
#include "tests/controls/listview/ListRows.h"
#include "base/ExtCtrls.h"
#include "base/ImgList.h"
#include "base/ListView.h"
#include "base/StdCtrls.h"
#include "base/Threads.h"
#include "tests/controls/listview/ShownColumn.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/MessageCounter.h"

namespace {

struct ListFixture : ::testing::Test {
  TForm* Form = nullptr;
  TListView* List = nullptr;
  std::vector<std::wstring> Events;

  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(40, 40, 420, 300);
    List = new TListView(Form);
    List->SetParent(Form);
    List->SetBounds(0, 0, 400, 260);
    List->SetViewStyle(TViewStyle::vsReport);
    List->SetReadOnly(true);
    List->SetRowSelect(true);
    const wchar_t* captions[] = {L"Name", L"Number", L"Body"};
    int widths[] = {120, 100, 0};
    for (int i = 0; i < 3; ++i) {
      TListColumn* c = List->Columns()->Add();
      c->SetCaption(captions[i]);
      c->SetWidth(widths[i]);
    }
    List->OnSelectItem = [this](TObject*, TListItem* Item, bool Selected) {
      Events.push_back((Selected ? L"+" : L"-") + Item->Caption());
    };
  }
  void TearDown() override { Form->Free(); }

  TListItem* AddRow(const String& Caption, std::initializer_list<const wchar_t*> Subs) {
    TListItem* item = List->Items()->Add();
    item->SetCaption(Caption);
    for (const wchar_t* s : Subs) item->SubItems()->Add(s);
    return item;
  }
  // A list view of the report style on the form, one column and Rows rows
  // (r0, r1, ...), whose memory is kept when it is freed (TFreedKept).
  template <class T = TListView>
  T* KeptList(int Rows) {
    auto* lv = new TFreedKept<T>(Form);
    lv->SetParent(Form);
    lv->SetBounds(0, 0, 300, 200);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->Columns()->Add()->SetWidth(100);
    for (int i = 0; i < Rows; ++i) lv->Items()->Add()->SetCaption(L"r" + IntToStr(i));
    return lv;
  }
  LPARAM RowPoint(TListItem* Item, int X = 10) {
    TRect r = Item->DisplayRect(TDisplayCode::drBounds);
    return MAKELPARAM(X, (r.top + r.bottom) / 2);
  }
  void Click(TListItem* Item) {
    SendMessageW(List->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(Item));
    SendMessageW(List->Handle(), WM_LBUTTONUP, 0, RowPoint(Item));
  }
};

using ListItems = ListFixture;
using ListSelection = ListFixture;
using ListDrawing = ListFixture;

// A row's sub-items whose OnChanging or OnChange handler takes the row out
// of the list (the sub-items go with it): the change ends there, nothing
// of the freed sub-items is touched afterwards (the heap check finds a
// write into them), and AddObject answers -1.
TEST_F(ListItems, SubItemsFreedByTheHandlerOfTheirChangeAreLeftAlone) {
  enum class TChange { Add, Insert, Delete, Exchange, Move };
  for (bool before : {true, false})
    for (TChange change : {TChange::Add, TChange::Insert, TChange::Delete, TChange::Exchange, TChange::Move}) {
      SCOPED_TRACE(std::string(before ? "OnChanging, " : "OnChange, ") + std::to_string(static_cast<int>(change)));
      TListItem* row = AddRow(L"Ann", {L"+48 111", L"body", L"more"});
      row->SubItems()->SetImage(1, 2);
      TSubItems* subs = row->SubItems();
      int told = 0;
      (before ? subs->OnChanging : subs->OnChange) = [&](TObject*) {
        if (++told == 1) row->Delete();
      };
      int at = 0;
      switch (change) {
        case TChange::Add: at = subs->AddObject(L"added", nullptr); break;
        case TChange::Insert: subs->Insert(0, L"put in"); break;
        case TChange::Delete: subs->Delete(0); break;
        case TChange::Exchange: subs->Exchange(0, 1); break;
        case TChange::Move: subs->Move(0, 2); break;
      }
      EXPECT_EQ(told, 1);
      if (change == TChange::Add) EXPECT_EQ(at, -1);
      EXPECT_EQ(List->Items()->Count(), 0);
      EXPECT_EQ(CheckHeapNow(), 0);
    }
}

TEST_F(ListItems, TheWindowShowsCaptionsAndSubItemsAsTheyChange) {
  AddRow(L"Ann", {L"+48 111", L"hello"});
  Form->Show();
  TListItem* top = List->Items()->Insert(0);  // the in-box puts new rows on top
  top->SetCaption(L"Bob");
  top->SubItems()->Add(L"+48 222");
  ASSERT_EQ(List->Items()->Count(), 2);
  EXPECT_EQ(List->Items()->Item(1)->Index(), 1);
  EXPECT_EQ(WindowText(List, 0, 0), L"Bob");
  EXPECT_EQ(WindowText(List, 0, 1), L"+48 222");
  EXPECT_EQ(WindowText(List, 0, 2), L"");  // no such sub-item yet
  EXPECT_EQ(WindowText(List, 1, 2), L"hello");
  List->Items()->Item(1)->SubItems()->SetStrings(0, L"+48 999");
  EXPECT_EQ(WindowText(List, 1, 1), L"+48 999");
  // A column added later shows what the items already hold.
  List->Items()->Item(1)->SubItems()->Add(L"extra");
  List->Columns()->Add()->SetCaption(L"Extra");
  EXPECT_EQ(WindowText(List, 1, 3), L"extra");
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(List->Columns()->Items(2)->Width(), 0);  // hidden data column
  EXPECT_THROW(List->Items()->Item(2), EListError);
  EXPECT_THROW(List->Items()->Insert(5), EListError);
  List->Items()->Delete(0);
  EXPECT_EQ(List->Items()->Item(0)->Caption(), L"Ann");
  EXPECT_EQ(List->Items()->Item(0)->Index(), 0);
  List->Items()->Clear();
  EXPECT_EQ(List->Items()->Count(), 0);
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

// A row's text and image of a cell change together and are told after
// both: a handler of the sub-items' notice that frees the list leaves
// them untouched, whichever change it was.
TEST_F(ListItems, ASubItemsNoticeThatFreesTheListTouchesNothingOfThemAfter) {
  const char* names[] = {"Add", "Insert", "Delete", "Exchange", "Move"};
  for (int which = 0; which < 5; ++which) {
    SCOPED_TRACE(names[which]);
    auto* list = new TFreedKept<TListView>(Form);
    list->SetParent(Form);
    list->SetViewStyle(TViewStyle::vsReport);
    TListItem* item = list->Items()->Add();
    TStrings* subs = item->SubItems();
    subs->Add(L"a");
    subs->Add(L"b");
    subs->OnChange = [list](TObject*) { list->Free(); };
    EXPECT_EQ(WatchFreed([&] {
                switch (which) {
                  case 0: subs->Add(L"c"); break;
                  case 1: subs->Insert(0, L"c"); break;
                  case 2: subs->Delete(0); break;
                  case 3: subs->Exchange(0, 1); break;
                  default: subs->Move(0, 1); break;
                }
              }),
              (TFreedAfter{1, 0, 0}));
  }
}

TEST_F(ListItems, ColumnsPutInMovedAndTakenOutKeepEveryCellInItsPlace) {
  AddRow(L"Ann", {L"1", L"a", L"x", L"p"});
  AddRow(L"Bob", {L"2", L"b", L"y", L"q"});
  Form->Show();
  auto expectCells = [&](const char* When) {
    SCOPED_TRACE(When);
    ASSERT_EQ(SendMessageW(List->HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), List->Columns()->Count());
    for (int r = 0; r < 2; ++r) {
      TListItem* item = List->Items()->Item(r);
      for (int c = 0; c < List->Columns()->Count(); ++c)
        EXPECT_EQ(WindowText(List, r, c), c == 0 ? item->Caption() : item->SubItems()->Strings(c - 1));
    }
  };
  List->Columns()->Add()->SetCaption(L"D");
  static_cast<TListColumn*>(List->Columns()->Insert(1))->SetCaption(L"B2");
  expectCells("put in");
  List->Columns()->Items(4)->SetIndex(2);
  expectCells("moved");
  List->Columns()->Delete(2);
  expectCells("taken out");
  List->Columns()->BeginUpdate();
  List->Columns()->Add();
  List->Columns()->Delete(1);
  List->Columns()->Insert(2);
  List->Columns()->EndUpdate();
  expectCells("in one bracket");
}

TEST_F(ListItems, AColumnIsWrittenToTheWindowOnlyWhenWhatItShowsChanged) {
  AddRow(L"Ann", {L"1", L"a"});
  Form->Show();
  HWND header = List->HeaderHandle();
  TMessageCounter writes(header, HDM_SETITEMW);  // the header writes of the list
  for (int i = 0; i < 20; ++i) List->Columns()->Add()->SetCaption(L"c" + std::to_wstring(i));
  int perColumn = writes.Count;
  writes.Count = 0;
  List->Columns()->Items(1)->SetCaption(L"Phone");
  EXPECT_EQ(writes.Count, 1);
  List->Columns()->Items(1)->SetAlignment(TAlignment::taRightJustify);
  EXPECT_EQ(writes.Count, 2);
  writes.Count = 0;
  List->Columns()->BeginUpdate();
  List->Columns()->EndUpdate();  // nothing changed: nothing written
  EXPECT_EQ(writes.Count, 0);
  EXPECT_LE(perColumn, 20);  // one write per new caption, none for the others
  // What the window shows is what the columns hold.
  TShownColumn shown = ShownColumn(List->Handle(), 1);
  EXPECT_EQ(shown.Text, L"Phone");
  EXPECT_EQ(shown.Format & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
}

TEST_F(ListItems, ChangesWhileTheWindowDoesNotRedrawAskForNoRowAndShowAfterwards) {
  TListItem* a = AddRow(L"Ann", {L"1"});
  Form->Show();
  TMessageCounter redraws(List->Handle(), LVM_REDRAWITEMS);
  struct TCase {
    const char* Name;
    void (*Begin)(TListView*);
    void (*End)(TListView*);
  };
  const TCase cases[] = {
      {"items bracket", [](TListView* l) { l->Items()->BeginUpdate(); }, [](TListView* l) { l->Items()->EndUpdate(); }},
      {"nested bracket",
       [](TListView* l) {
         l->Items()->BeginUpdate();
         l->Items()->BeginUpdate();
       },
       [](TListView* l) {
         l->Items()->EndUpdate();
         l->Items()->EndUpdate();
       }},
      {"redraw message", [](TListView* l) { SendMessageW(l->Handle(), WM_SETREDRAW, FALSE, 0); },
       [](TListView* l) {
         SendMessageW(l->Handle(), WM_SETREDRAW, TRUE, 0);
         InvalidateRect(l->Handle(), nullptr, TRUE);
       }},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    String tag = std::to_wstring(++n);
    UpdateWindow(List->Handle());
    redraws.Count = 0;
    c.Begin(List);
    a->SetCaption(L"Ann" + tag);
    a->SubItems()->SetStrings(0, L"one" + tag);
    a->SubItems()->Add(L"body" + tag);
    EXPECT_EQ(redraws.Count, 0);  // no row is measured while nothing is drawn
    c.End(List);
    EXPECT_TRUE(GetUpdateRect(List->Handle(), nullptr, FALSE));  // the whole list paints again
    EXPECT_EQ(WindowText(List, 0, 0), L"Ann" + tag);
    EXPECT_EQ(WindowText(List, 0, 1), L"one" + tag);
    EXPECT_EQ(WindowText(List, 0, 2), L"body" + tag);
    a->SubItems()->Delete(1);
    // Drawing again, every change redraws its row at once.
    UpdateWindow(List->Handle());
    redraws.Count = 0;
    a->SetCaption(L"Bob" + tag);
    EXPECT_EQ(redraws.Count, 1);
    EXPECT_TRUE(GetUpdateRect(List->Handle(), nullptr, FALSE));
  }
}

TEST_F(ListItems, AColumnDraggedWiderKeepsItsWidthWhenMovedInABracket) {
  AddRow(L"Ann", {L"1", L"a"});
  Form->Show();
  // The user drags the third column to 93 pixels.
  SendMessageW(List->Handle(), LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(93, 0));
  TListColumn* body = List->Columns()->Items(2);
  List->Columns()->BeginUpdate();
  body->SetIndex(0);
  EXPECT_EQ(body->Width(), 93);  // read where the window still has it
  EXPECT_EQ(List->Columns()->Items(1)->Width(), 120);
  List->Columns()->EndUpdate();
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETCOLUMNWIDTH, 0, 0), 93);
  EXPECT_EQ(body->Width(), 93);
  EXPECT_EQ(SendMessageW(List->Handle(), LVM_GETCOLUMNWIDTH, 1, 0), 120);
}

TEST_F(ListItems, ARecreatedWindowKeepsItemsStatesWidthsAndOrder) {
  List->SetCheckboxes(true);
  TListItem* a = AddRow(L"Ann", {L"1"});
  TListItem* b = AddRow(L"Bob", {L"2", L"body"});
  AddRow(L"Cid", {L"3"});
  Form->Show();
  b->SetChecked(true);
  List->SetItemIndex(1);
  a->SetStateIndex(3);  // ignored by the window while check boxes are on
  List->Columns()->Items(1)->SetWidth(77);
  List->SetColumnOrder({1, 0, 2});
  HWND before = List->Handle();
  Events.clear();

  List->SetOwnerDraw(true);  // a new window with the owner-draw style

  EXPECT_NE(List->Handle(), before);
  EXPECT_TRUE(GetWindowLongPtrW(List->Handle(), GWL_STYLE) & LVS_OWNERDRAWFIXED);
  EXPECT_TRUE(Events.empty());  // restoring is no selection change
  ASSERT_EQ(SendMessageW(List->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(WindowText(List, 1, 2), L"body");
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_TRUE(List->Items()->Item(1)->Checked());
  EXPECT_FALSE(List->Items()->Item(0)->Checked());
  EXPECT_EQ(List->Columns()->Items(1)->Width(), 77);
  EXPECT_EQ(List->ColumnOrder(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(a->StateIndex(), 3);
}

TEST_F(ListSelection, CodeAndClicksReportTheRowLosingThenTheRowGaining) {
  TListItem* a = AddRow(L"Ann", {});
  TListItem* b = AddRow(L"Bob", {});
  Form->Show();
  List->SetItemIndex(0);
  EXPECT_EQ(Events, (std::vector<std::wstring>{L"+Ann"}));
  Events.clear();
  List->SetItemIndex(1);
  EXPECT_EQ(Events, (std::vector<std::wstring>{L"-Ann", L"+Bob"}));
  EXPECT_EQ(List->Selected(), b);
  EXPECT_EQ(List->SelCount(), 1);

  int clicks = 0;
  List->OnClick = [&](TObject*) { ++clicks; };
  Events.clear();
  Click(a);
  EXPECT_EQ(Events, (std::vector<std::wstring>{L"-Bob", L"+Ann"}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(List->ItemIndex(), 0);

  int doubles = 0;
  List->OnDblClick = [&](TObject*) { ++doubles; };
  SendMessageW(List->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, RowPoint(b));
  SendMessageW(List->Handle(), WM_LBUTTONUP, 0, RowPoint(b));
  EXPECT_EQ(doubles, 1);

  Events.clear();
  List->SetItemIndex(-1);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->Selected(), nullptr);
  EXPECT_EQ(Events.size(), 1u);
}

// The platform's list tells its click from the middle of its own handling
// of the release, and its double click from that of the second press: a
// handler that frees the list there leaves it untouched afterwards. Real
// input; the list's memory is kept to show any use.
TEST_F(ListSelection, AListFreedByItsClickOrDoubleClickIsNotTouchedAfterwards) {
  TPointerKeeper pointer;
  List->Hide();  // the kept lists take its place
  Form->Show();
  int x = 20;
  for (bool dbl : {false, true}) {
    SCOPED_TRACE(dbl ? "OnDblClick" : "OnClick");
    auto* list = new TFreedKept<TListView>(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 400, 260);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetWidth(300);
    list->Items()->Add()->SetCaption(L"Ann");
    (dbl ? list->OnDblClick : list->OnClick) = [list](TObject*) { list->Free(); };
    PumpFor(20);
    TRect row = list->Items()->Item(0)->DisplayRect(TDisplayCode::drBounds);
    TPoint at = list->ClientToScreen(TPoint(x += 40, (row.top + row.bottom) / 2));
    EXPECT_EQ(WatchFreed([&] { EXPECT_TRUE(PlayInput(ClickInput(at, dbl ? 2 : 1))); }), (TFreedAfter{1, 0, 0}));
  }
}

TEST_F(ListSelection, HeaderClicksNameTheirColumn) {
  AddRow(L"Ann", {L"1"});
  Form->Show();
  TListColumn* clicked = nullptr;
  List->OnColumnClick = [&](TObject*, TListColumn* c) { clicked = c; };
  HWND header = List->HeaderHandle();
  ASSERT_NE(header, nullptr);
  RECT r;
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(header, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(clicked, List->Columns()->Items(1));
}

TEST_F(ListItems, CustomSortOrdersTheWindowAndTheItemsAlike) {
  AddRow(L"b", {L"2"});
  AddRow(L"c", {L"1"});
  AddRow(L"a", {L"3"});
  Form->Show();
  List->CustomSort([](TListItem* x, TListItem* y, LPARAM) { return x->SubItems()->Strings(0).compare(y->SubItems()->Strings(0)); }, 0);
  EXPECT_EQ(List->Items()->Item(0)->Caption(), L"c");
  EXPECT_EQ(List->Items()->Item(2)->Caption(), L"a");
  EXPECT_EQ(List->Items()->Item(2)->Index(), 2);
  EXPECT_EQ(WindowText(List, 0, 0), L"c");
  EXPECT_EQ(WindowText(List, 2, 1), L"3");
  // A comparison that raises ends the sort with its exception.
  EXPECT_THROW(List->CustomSort([](TListItem*, TListItem*, LPARAM) -> int { throw Exception(L"no"); }, 0), Exception);
  EXPECT_EQ(List->Items()->Count(), 3);
}

// Whatever a compare handler does, the sort hands it only rows of the list
// and leaves every row in the list once, the window showing the same rows:
// answers that change for the same pair still give a permutation of the
// rows; a handler that takes a row out or puts one in ends the sort with
// an exception, the rows in their order. Lists of several sizes, with and
// without a window.
TEST_F(ListItems, TheSortStaysWithinItsRowsWhateverTheCompareHandlerDoes) {
  enum class TKind { Flips, Deletes, Adds };
  struct Case {
    const char* Name;
    TKind Kind;
  } cases[] = {{"answers that change", TKind::Flips}, {"deletes a row", TKind::Deletes}, {"adds a row", TKind::Adds}};
  for (const Case& c : cases) {
    for (int n : {2, 7, 33, 200}) {
      for (bool window : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(n) + " rows, " + (window ? "window" : "no window"));
        auto* lv = new TListView(Form);
        lv->SetViewStyle(TViewStyle::vsReport);
        lv->Columns()->Add()->SetWidth(80);
        if (window) {
          lv->SetParent(Form);
          lv->SetBounds(0, 0, 300, 200);
          lv->Handle();
        }
        std::vector<TListItem*> live;
        for (int i = 0; i < n; ++i) {
          TListItem* item = lv->Items()->Add();
          item->SetCaption(L"r" + IntToStr(i));
          live.push_back(item);
        }
        ASSERT_EQ(lv->HandleAllocated(), window);
        auto isLive = [&](TListItem* p) { return std::find(live.begin(), live.end(), p) != live.end(); };
        int calls = 0, strangers = 0;
        uint32_t seed = 12345u + static_cast<uint32_t>(n);
        auto compare = [&](TListItem* a, TListItem* b, LPARAM) -> int {
          // Only the pointers are looked at: one that is no row is counted.
          if (!isLive(a) || !isLive(b)) {
            ++strangers;
            return 0;
          }
          ++calls;
          switch (c.Kind) {
            case TKind::Flips:
              seed = seed * 1103515245u + 12345u;
              return (seed >> 16) & 1 ? 1 : -1;
            case TKind::Deletes:
              if (calls == 1) {
                TListItem* last = lv->Items()->Item(lv->Items()->Count() - 1);
                live.erase(std::find(live.begin(), live.end(), last));
                lv->Items()->Delete(lv->Items()->Count() - 1);
              }
              return 1;
            case TKind::Adds:
              if (calls == 1) {
                TListItem* added = lv->Items()->Add();
                added->SetCaption(L"added");
                live.push_back(added);
              }
              return -1;
          }
          return 0;
        };
        if (c.Kind == TKind::Flips) {
          EXPECT_TRUE(lv->CustomSort(compare, 0));
        } else {
          EXPECT_THROW(lv->CustomSort(compare, 0), EListError);
          EXPECT_EQ(calls, 1);
        }
        EXPECT_EQ(strangers, 0);
        // Each row once, and the window's rows are the items.
        TListItems* items = lv->Items();
        ASSERT_EQ(items->Count(), static_cast<int>(live.size()));
        std::vector<TListItem*> held;
        for (int i = 0; i < items->Count(); ++i) {
          held.push_back(items->Item(i));
          EXPECT_EQ(items->Item(i)->Index(), i);
        }
        std::vector<TListItem*> sortedHeld = held, sortedLive = live;
        std::sort(sortedHeld.begin(), sortedHeld.end());
        std::sort(sortedLive.begin(), sortedLive.end());
        EXPECT_EQ(sortedHeld, sortedLive);
        if (c.Kind != TKind::Flips) {
          // The rows stay in their order.
          for (int i = 0; i + 1 < items->Count() && i < n - 1; ++i)
            EXPECT_EQ(items->Item(i)->Caption(), L"r" + IntToStr(i));
        }
        if (window) {
          ASSERT_EQ(SendMessageW(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), items->Count());
          for (int i = 0; i < items->Count(); ++i) {
            LVITEMW it{};
            it.mask = LVIF_PARAM;
            it.iItem = i;
            SendMessageW(lv->Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
            EXPECT_EQ(reinterpret_cast<TListItem*>(it.lParam), items->Item(i)) << "window row " << i;
          }
        }
        lv->Free();
      }
    }
  }
}

// A plain compare function (no event of the list) that frees the list ends
// the sort there: no comparison after it, and nothing of the list touched.
TEST_F(ListItems, ACompareFunctionThatFreesTheListEndsTheSort) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "no window");
    auto* lv = new TFreedKept<TListView>(Form);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->Columns()->Add()->SetWidth(80);
    if (window) {
      lv->SetParent(Form);
      lv->Handle();
    }
    for (int i = 0; i < 20; ++i) lv->Items()->Add()->SetCaption(L"r" + IntToStr(i));
    int afterFree = 0;
    bool freed = false, sorted = true;
    EXPECT_EQ(WatchFreed([&] {
                sorted = lv->CustomSort(
                    [&](TListItem*, TListItem*, LPARAM) {
                      if (freed) {
                        ++afterFree;
                        return 0;
                      }
                      freed = true;
                      lv->Free();
                      return 1;
                    },
                    0);
              }),
              (TFreedAfter{1, 0, 0}));
    EXPECT_FALSE(sorted);
    EXPECT_EQ(afterFree, 0);
  }
}

// The program's calls that change the selection run OnSelectItem while the
// window takes the change: a handler that frees the list there leaves the
// rest of the call alone, nothing of the list touched afterwards.
TEST_F(ListSelection, SelectionCallsLeaveAListFreedByOnSelectItemAlone) {
  enum class TWay { ItemIndex, SelectAll, SetSelected, DeleteSelected, ClearSelection, Selected };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {{"SetItemIndex", TWay::ItemIndex},
               {"SelectAll", TWay::SelectAll},
               {"TListItem::SetSelected", TWay::SetSelected},
               {"Items()->Delete of the selected row", TWay::DeleteSelected},
               {"ClearSelection", TWay::ClearSelection},
               {"SetSelected(item)", TWay::Selected}};
  List->Hide();
  Form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* lv = new TFreedKept<TListView>(Form);
    lv->SetParent(Form);
    lv->SetBounds(0, 0, 300, 200);
    lv->SetViewStyle(TViewStyle::vsReport);
    // Two selected rows in a list of several selections: the rest of the
    // change has more rows to visit after the handler.
    const bool multi = c.Way == TWay::SelectAll || c.Way == TWay::ClearSelection;
    lv->SetMultiSelect(multi);
    lv->Columns()->Add()->SetWidth(100);
    for (int i = 0; i < 4; ++i) lv->Items()->Add()->SetCaption(L"r" + IntToStr(i));
    lv->Items()->Item(1)->SetSelected(true);
    if (multi) lv->Items()->Item(2)->SetSelected(true);
    PumpFor(20);
    int calls = 0;
    lv->OnSelectItem = [lv, &calls](TObject*, TListItem*, bool) {
      if (calls++ == 0) lv->Free();
    };
    EXPECT_EQ(WatchFreed([&] {
                switch (c.Way) {
                  case TWay::ItemIndex:
                    lv->SetItemIndex(3);
                    break;
                  case TWay::SelectAll:
                    lv->SelectAll();
                    break;
                  case TWay::SetSelected:
                    lv->Items()->Item(3)->SetSelected(true);
                    break;
                  case TWay::DeleteSelected:
                    lv->Items()->Delete(1);
                    break;
                  case TWay::ClearSelection:
                    lv->ClearSelection();
                    break;
                  case TWay::Selected:
                    lv->SetSelected(lv->Items()->Item(2));
                    break;
                }
                PumpFor(20);
              }),
              (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(calls, 1);
  }
}

// Items come and go at the top, at the end and in the middle, are sorted,
// emptied and filled again, without a window and with one: each item's
// index is its place in the list, the window's row at that index shows it,
// and selecting it selects that row.
TEST_F(ListItems, EveryItemsIndexIsItsPlaceAfterItemsComeAndGo) {
  enum TAt { Top, Second, Middle, BeforeEnd, End };
  struct TStep {
    bool Insert;
    TAt At;
  };
  const TStep steps[] = {{true, End},    {true, End},      {true, End},   {true, Top},       {true, Top},
                         {true, Middle}, {true, Second},   {true, BeforeEnd}, {false, End},  {false, Top},
                         {false, Middle}, {false, Second}, {false, BeforeEnd}, {true, Top},  {true, End}};
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "with a window" : "without a window");
    if (shown) Form->Show();
    TListItems* items = List->Items();
    std::vector<String> names;
    int next = 0;
    auto check = [&] {
      ASSERT_EQ(items->Count(), static_cast<int>(names.size()));
      for (int i = 0; i < items->Count(); ++i) {
        TListItem* item = items->Item(i);
        EXPECT_EQ(item->Caption(), names[i]);
        EXPECT_EQ(item->Index(), i);
        EXPECT_EQ(items->IndexOf(item), i);
        if (shown) {
          EXPECT_EQ(WindowText(List, i, 0), names[i]);
        }
      }
      if (names.empty() || !shown) return;
      int last = items->Count() - 1;
      items->Item(last)->SetSelected(true);
      EXPECT_EQ(List->ItemIndex(), last);
      items->Item(0)->SetSelected(true);
      EXPECT_EQ(List->ItemIndex(), 0);
      EXPECT_EQ(List->SelCount(), 1);
    };
    for (int round = 0; round < 2; ++round) {
      for (const TStep& step : steps) {
        int n = static_cast<int>(names.size()), end = step.Insert ? n : n - 1;
        int at = step.At == Top ? 0 : step.At == Second ? 1 : step.At == Middle ? n / 2 : step.At == BeforeEnd ? end - 1 : end;
        SCOPED_TRACE((step.Insert ? "insert at " : "delete at ") + std::to_string(at));
        if (step.Insert) {
          String name = L"r" + IntToStr(next++);
          items->Insert(at)->SetCaption(name);
          names.insert(names.begin() + at, name);
        } else {
          items->Delete(at);
          names.erase(names.begin() + at);
        }
        check();
      }
      {
        SCOPED_TRACE("sorted");
        List->CustomSort([](TListItem* x, TListItem* y, LPARAM) { return y->Caption().compare(x->Caption()); }, 0);
        std::sort(names.begin(), names.end(), std::greater<String>());
        check();
      }
      SCOPED_TRACE("emptied");
      List->Clear();
      names.clear();
      check();
    }
  }
}

TEST_F(ListItems, EditedCaptionPassesThroughTheHandler) {
  List->SetReadOnly(false);
  AddRow(L"Ann", {});
  Form->Show();
  List->OnEdited = [](TObject*, TListItem*, String& S) { S += L"!"; };
  List->EditCaption(List->Items()->Item(0));
  HWND edit = reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(List->IsEditing());
  SetWindowTextW(edit, L"Anna");
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(List->Items()->Item(0)->Caption(), L"Anna!");
  // A refusal keeps the editor shut.
  List->OnEditing = [](TObject*, TListItem*, bool& Allow) { Allow = false; };
  List->EditCaption(List->Items()->Item(0));
  EXPECT_FALSE(List->IsEditing());
}

// The rows' captions, in the list and in the window.

// A handler that takes out the row it was handed and makes rows of its own,
// as a program's rename-then-reload does: the list's code that held the
// edited row finds it gone afterwards, never one of the program's new rows
// in its place (a new row may take the freed row's memory, as the
// program's allocator hands a freed block out again: the run of these tests
// the program's way shows it). The edited text goes to no row.
TEST_F(ListItems, AnEditedRowThatTheHandlerReplacesLeavesTheProgramsRowsAsItMadeThem) {
  struct TCase {
    const char* Name;
    std::function<void(ListFixture&, TListItem*)> Replace;
    std::vector<String> Rows;
  };
  const TCase cases[] = {
      {"the row taken out and one added",
       [](ListFixture& F, TListItem* Item) {
         F.List->Items()->Delete(Item->Index());
         F.AddRow(L"New", {});
       },
       {L"Ann", L"New"}},
      {"the list filled anew",
       [](ListFixture& F, TListItem*) {
         F.List->Items()->Clear();
         for (const wchar_t* s : {L"One", L"Two", L"Three"}) F.AddRow(s, {});
       },
       {L"One", L"Two", L"Three"}},
  };
  List->SetReadOnly(false);
  Form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    List->OnEdited = nullptr;
    List->Items()->Clear();
    AddRow(L"Ann", {});
    AddRow(L"Bob", {});
    int edits = 0;
    List->OnEdited = [&](TObject*, TListItem* Item, String&) {
      ++edits;
      c.Replace(*this, Item);
    };
    List->EditCaption(List->Items()->Item(1));
    HWND edit = reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"Edited");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(Captions(List), c.Rows);
    EXPECT_EQ(WindowCaptions(List), c.Rows);
  }
}

// The row being selected, taken out by the handler of its neighbour's
// deselection, which adds a row of its own: the selection goes to no row,
// the new one least of all.
TEST_F(ListSelection, ARowThatItsNeighboursDeselectionReplacesLeavesTheNewRowUnselected) {
  TListItem* ann = AddRow(L"Ann", {});
  TListItem* bob = AddRow(L"Bob", {});
  Form->Show();
  ann->SetSelected(true);
  TListItem* added = nullptr;
  List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    if (Selected || Item != ann || added) return;
    List->Items()->Delete(bob->Index());
    added = AddRow(L"New", {});
  };
  bob->SetSelected(true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Captions(List), (std::vector<String>{L"Ann", L"New"}));
  EXPECT_FALSE(added->Selected());
  EXPECT_EQ(List->SelCount(), 0);
}

// A selected row being deleted tells of its lost selection; a handler
// that takes that row out itself and adds one leaves the new row in the
// list and in the window: the deletion takes out no other row.
TEST_F(ListSelection, DeletingARowWhoseDeselectionReplacesItTakesOutNoOtherRow) {
  AddRow(L"Ann", {});
  TListItem* bob = AddRow(L"Bob", {});
  Form->Show();
  bob->SetSelected(true);
  TListItem* added = nullptr;
  List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    if (Selected || Item != bob || added) return;
    List->Items()->Delete(bob->Index());
    added = AddRow(L"New", {});
  };
  List->Items()->Delete(bob->Index());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Captions(List), (std::vector<String>{L"Ann", L"New"}));
  EXPECT_EQ(WindowCaptions(List), (std::vector<String>{L"Ann", L"New"}));
  EXPECT_EQ(List->Items()->IndexOf(added), 1);
}

// The window's request for a row's tip reaches OnInfoTip with that row;
// the tip it answers goes back into the window's buffer, cut to its size.
TEST_F(ListItems, ATipRequestAsksOnInfoTipForTheRow) {
  AddRow(L"Ann", {});
  AddRow(L"Bob", {});
  Form->Show();
  ExpectTipRequestsAskOnInfoTip(Form, List);
}

TEST_F(ListDrawing, TheCustomDrawHandlerColoursEachRow) {
  for (int i = 0; i < 4; ++i) AddRow(L"row" + std::to_wstring(i), {L"x"});
  List->SetColor(clWhite);
  List->OnAdvancedCustomDrawItem = [](TCustomListView* Sender, TListItem* Item, TCustomDrawState, TCustomDrawStage,
                                      bool&) {
    Sender->Canvas()->Brush()->SetColor(Item->Index() % 2 ? TColor(0x00E0FFE0) : clWhite);
  };
  Form->Show();
  TBitmap* bmp = PaintToBitmap(List);
  for (int i = 0; i < 4; ++i) {
    TRect r = List->Items()->Item(i)->DisplayRect(TDisplayCode::drBounds);
    TColor want = i % 2 ? TColor(0x00E0FFE0) : clWhite;
    // Past the text of the row, in the second column.
    EXPECT_EQ(PixelAt(bmp, 200, r.bottom - 2), want) << "row " << i;
  }
  bmp->Free();
}

// A drawing handler that takes out the row it draws, while the platform's
// list paints the rows it counted as its paint began: the paint goes on to
// its end with the window's count held, and the window then holds the
// list's rows, each once and in order.
TEST_F(ListDrawing, ADrawingHandlerThatTakesOutItsRowLeavesTheWindowWithTheListsRows) {
  Form->Show();
  struct TCase {
    const char* Name;
    std::function<void(TListItem*)> TakeOut;  // what the handler does, once
    std::vector<String> Rows;                 // the list's rows after the paint
  } cases[] = {
      {"its row deleted", [](TListItem* Item) { Item->Delete(); }, {L"row1", L"row2", L"row3"}},
      {"the list cleared", [this](TListItem*) { List->Items()->Clear(); }, {}},
      {"the list cleared and a row added",
       [this](TListItem*) {
         List->Items()->Clear();
         AddRow(L"new", {L"y"});
       },
       {L"new"}},
  };
  std::vector<String> reported;
  TReportedExceptions told(reported);
  for (const TCase& c : cases)
    for (bool ownerDraw : {false, true})
      for (bool intoBitmap : {true, false}) {
        SCOPED_TRACE(std::string(c.Name) + (ownerDraw ? ", owner-drawn" : ", custom-drawn") +
                     (intoBitmap ? ", into a bitmap" : ""));
        List->OnAdvancedCustomDrawItem = nullptr;
        List->OnDrawItem = nullptr;
        List->SetOwnerDraw(ownerDraw);
        List->Items()->Clear();
        for (int i = 0; i < 4; ++i) AddRow(L"row" + std::to_wstring(i), {L"x"});
        PumpFor(20);
        reported.clear();
        int taken = 0;
        auto takeOut = [&](TListItem* Item) {
          if (taken++ == 0) c.TakeOut(Item);
        };
        if (ownerDraw)
          List->OnDrawItem = [&](TCustomListView*, TListItem* Item, const TRect&, TOwnerDrawState) { takeOut(Item); };
        else
          List->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem* Item, TCustomDrawState, TCustomDrawStage,
                                               bool&) { takeOut(Item); };
        PaintWithoutFault(List, intoBitmap, reported);
        EXPECT_GT(taken, 0);
        EXPECT_EQ(Captions(List), c.Rows);
        EXPECT_EQ(WindowCaptions(List), c.Rows);
      }
}

// A drawing handler that takes out the row it draws leaves a stand-in row
// (lParam 0, no item's) at the window's end until the paint has ended.
// What the handler then does with the list meets that row as no item: a
// sort orders the rows and leaves the stand-in after them (its lParam is
// never taken for an item), the selection that a key moved onto it is
// none, and a hit test, a tip request and an edit request on it find no
// item. No access violation (the platform's list would swallow one), no
// exception, no frame left on the stack once the paint has ended, and the
// window then holds the list's rows, each once and in order.
TEST_F(ListDrawing, WhatADrawingHandlerDoesAfterTakingOutItsRowMeetsTheStandInAsNoItem) {
  auto standIn = [this] { return static_cast<int>(SendMessageW(List->Handle(), LVM_GETITEMCOUNT, 0, 0)) - 1; };
  auto name = [](TListItem* Item) { return Item ? Item->Caption() : String(L"none"); };
  std::vector<TListItem*> tipsAsked, editsAsked;
  List->OnInfoTip = [&](TObject*, TListItem* Item, String& Tip) {
    tipsAsked.push_back(Item);
    Tip = L"a tip";
  };
  List->OnEditing = [&](TObject*, TListItem* Item, bool&) { editsAsked.push_back(Item); };
  struct Case {
    const char* Name;
    // Run by the handler right after it took out its row: what it saw.
    std::function<std::vector<String>()> Act;
    std::vector<String> Seen;
    bool Sorted;  // the rows end sorted, last first
  } cases[] = {
      {"CustomSort",
       [&] {
         bool sorted = List->CustomSort(
             [](TListItem* A, TListItem* B, LPARAM) { return B->Caption().compare(A->Caption()); }, 0);
         return std::vector<String>{sorted ? L"sorted" : L"not sorted"};
       },
       {L"sorted"},
       true},
      {"the End key moves the selection onto the stand-in",
       [&] {
         SendMessageW(List->Handle(), WM_KEYDOWN, VK_END, 0);
         const bool onStandIn =
             SendMessageW(List->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == standIn();
         return std::vector<String>{onStandIn ? L"the window selected the stand-in" : L"not moved",
                                    IntToStr(List->ItemIndex()), name(List->Selected()), name(List->ItemFocused()),
                                    IntToStr(List->SelCount())};
       },
       {L"the window selected the stand-in", L"-1", L"none", L"none", L"0"},
       false},
      {"a hit test on the stand-in",
       [&] {
         RECT r{LVIR_BOUNDS, 0, 0, 0};
         SendMessageW(List->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(standIn()), reinterpret_cast<LPARAM>(&r));
         return std::vector<String>{name(List->GetItemAt(10, (r.top + r.bottom) / 2))};
       },
       {L"none"},
       false},
      {"the stand-in's tip",
       [&] {
         wchar_t tip[32] = L"unchanged";
         RequestRowTip(Form, List->Handle(), standIn(), tip, 32);
         return std::vector<String>{IntToStr(static_cast<int>(tipsAsked.size())), tip};
       },
       {L"0", L""},
       false},
      {"an edit of the stand-in",
       [&] {
         NMLVDISPINFOW nm{};
         nm.hdr.hwndFrom = List->Handle();
         nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(List->Handle()));
         nm.hdr.code = LVN_BEGINLABELEDITW;
         nm.item.iItem = standIn();
         LRESULT refused = SendMessageW(Form->Handle(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
         return std::vector<String>{refused ? L"refused" : L"allowed", IntToStr(static_cast<int>(editsAsked.size()))};
       },
       {L"refused", L"0"},
       false},
  };
  std::vector<String> reported;
  TReportedExceptions told(reported);
  Form->Show();
  for (const Case& c : cases)
    for (bool ownerDraw : {false, true})
      for (bool intoBitmap : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + (ownerDraw ? ", owner-drawn" : ", custom-drawn") +
                     (intoBitmap ? ", into a bitmap" : ""));
        List->OnAdvancedCustomDrawItem = nullptr;
        List->OnDrawItem = nullptr;
        List->SetOwnerDraw(ownerDraw);
        List->Items()->Clear();
        for (const wchar_t* caption : {L"c", L"a", L"d", L"b"}) AddRow(caption, {L"x"});
        PumpFor(20);
        tipsAsked.clear();
        editsAsked.clear();
        reported.clear();
        std::vector<String> rows, seen;
        int taken = 0;
        auto takeOutAndAct = [&](TListItem* Item) {
          if (taken++ > 0) return;
          Item->Delete();
          rows = Captions(List);
          seen = c.Act();
        };
        if (ownerDraw)
          List->OnDrawItem = [&](TCustomListView*, TListItem* Item, const TRect&, TOwnerDrawState) {
            takeOutAndAct(Item);
          };
        else
          List->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem* Item, TCustomDrawState, TCustomDrawStage,
                                               bool&) { takeOutAndAct(Item); };
        PaintWithoutFault(List, intoBitmap, reported);
        ASSERT_GT(taken, 0);
        EXPECT_EQ(seen, c.Seen);
        if (c.Sorted) std::sort(rows.rbegin(), rows.rend());
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(Captions(List), rows);
        EXPECT_EQ(WindowCaptions(List), rows);
      }
}

TEST_F(ListDrawing, OwnerDrawnRowsAreDrawnByTheHandler) {
  for (int i = 0; i < 3; ++i) AddRow(L"row" + std::to_wstring(i), {});
  List->SetOwnerDraw(true);
  std::vector<int> drawn;
  List->OnDrawItem = [&](TCustomListView* Sender, TListItem* Item, const TRect& Rect, TOwnerDrawState) {
    drawn.push_back(Item->Index());
    Sender->Canvas()->Brush()->SetColor(Item->Index() == 1 ? clRed : clBlue);
    Sender->Canvas()->FillRect(Rect);
  };
  Form->Show();
  TBitmap* bmp = PaintToBitmap(List);
  EXPECT_GE(drawn.size(), 3u);
  TRect r1 = List->Items()->Item(1)->DisplayRect(TDisplayCode::drBounds);
  TRect r2 = List->Items()->Item(2)->DisplayRect(TDisplayCode::drBounds);
  EXPECT_EQ(PixelAt(bmp, 50, (r1.top + r1.bottom) / 2), clRed);
  EXPECT_EQ(PixelAt(bmp, 50, (r2.top + r2.bottom) / 2), clBlue);
  bmp->Free();
}

// An owner-drawn row's handler that frees the list leaves the list's canvas
// alone as the drawing unwinds (the canvas goes with the list).
TEST_F(ListDrawing, AnOwnerDrawnRowsHandlerThatFreesTheListLeavesItsCanvasAlone) {
  List->Hide();
  Form->Show();
  auto* lv = KeptList(3);
  lv->SetOwnerDraw(true);
  PumpFor(20);
  int runs = 0;
  lv->OnDrawItem = [lv, &runs](TCustomListView*, TListItem*, const TRect&, TOwnerDrawState) {
    if (runs++ == 0) lv->Free();
  };
  EXPECT_EQ(WatchFreed([&] {
              lv->Invalidate();
              PumpFor(50);
            }),
            (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(runs, 1);
}

// The platform's list sends its custom-draw notice from inside its own
// paint and goes on with the window afterwards: a handler that frees the
// list, its parent or its form leaves the window alive under that paint,
// hidden, out of its parent and no longer the freed list's, and the window
// goes once the paint has ended. No message reaches the freed list.
TEST_F(ListDrawing, ACustomDrawHandlerThatFreesTheListItsParentOrFormLeavesTheWindowUntilThePaintEnds) {
  List->Hide();
  enum class TFree { List, Parent, Form };
  for (TFree what : {TFree::List, TFree::Parent, TFree::Form}) {
    SCOPED_TRACE(static_cast<int>(what));
    auto* form = new TForm(nullptr);
    form->SetBounds(60, 60, 420, 300);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 410, 270);
    auto* lv = new TFreedKept<TListView>(form);
    lv->SetParent(panel);
    lv->SetBounds(0, 0, 400, 260);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->Columns()->Add()->SetWidth(100);
    for (int i = 0; i < 4; ++i) lv->Items()->Add()->SetCaption(L"r" + IntToStr(i));
    form->Show();
    PumpFor(20);
    HWND window = lv->Handle();
    HWND panelWindow = panel->Handle();
    int runs = 0;
    bool alive = false, hidden = false, outside = false, detached = false;
    lv->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem*, TCustomDrawState, TCustomDrawStage, bool&) {
      if (runs++ > 0) return;
      switch (what) {
        case TFree::List: lv->Free(); break;
        case TFree::Parent: panel->Free(); break;
        case TFree::Form: form->Free(); break;
      }
      alive = IsWindow(window) != FALSE;
      hidden = !IsWindowVisible(window);
      outside = GetAncestor(window, GA_PARENT) != panelWindow;
      detached = FindControl(window) == nullptr;
    };
    TFreedAfter after = WatchFreed([&] {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    });
    EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(outside);
    EXPECT_TRUE(detached);
    if (what != TFree::Form) form->Free();
  }
}

// A list view that shows the handle of its custom-draw font.
class TDrawFontList : public TListView {
 public:
  using TListView::TListView;
  HFONT DrawFont() { return FCustomDrawFont->Handle(); }
};

// CustomDraw selects the custom-draw font into the paint's DC for the
// platform's drawing of a row (a DC of the test's own here, the stages told
// as the platform tells them): the font leaves the DC, which gets its own
// font back, when the row's paint ends, when the next row's drawing begins
// without that end told (the font is made anew there) and its handler frees
// the list, and when the list is freed before the row's paint ended. The
// font is never ended while the DC holds it.
TEST_F(ListDrawing, TheCustomDrawFontLeavesThePaintsDCBeforeItChangesOrEnds) {
  enum class TThen { RowEnds, NextRowsHandlerFrees, ListFreed };
  struct Case {
    const char* Name;
    TThen Then;
  } cases[] = {{"the row's paint ends", TThen::RowEnds},
               {"the next row's handler frees the list", TThen::NextRowsHandlerFrees},
               {"the list is freed", TThen::ListFreed}};
  List->Hide();
  Form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* lv = KeptList<TDrawFontList>(2);
    bool armed = false;  // the window's own paints draw too
    lv->OnAdvancedCustomDrawItem = [&](TCustomListView*, TListItem*, TCustomDrawState, TCustomDrawStage, bool&) {
      if (armed) lv->Free();
    };
    PumpFor(20);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ own = GetCurrentObject(dc, OBJ_FONT);
    auto tell = [&](DWORD Stage, int Row) {
      NMLVCUSTOMDRAW cd{};
      cd.nmcd.hdr.hwndFrom = lv->Handle();
      cd.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(lv->Handle()));
      cd.nmcd.hdr.code = NM_CUSTOMDRAW;
      cd.nmcd.dwDrawStage = Stage;
      cd.nmcd.hdc = dc;
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(Row);
      cd.nmcd.lItemlParam = reinterpret_cast<LPARAM>(lv->Items()->Item(Row));
      return SendMessageW(Form->Handle(), WM_NOTIFY, cd.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd));
    };
    EXPECT_EQ(tell(CDDS_ITEMPREPAINT, 0) & CDRF_NEWFONT, CDRF_NEWFONT);
    const HFONT ours = lv->DrawFont();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), ours);  // the platform draws the row in it
    HGDIOBJ after = nullptr;
    EXPECT_EQ(WatchFreed([&] {
                switch (c.Then) {
                  case TThen::RowEnds: tell(CDDS_ITEMPOSTPAINT, 0); break;
                  case TThen::NextRowsHandlerFrees:
                    armed = true;
                    tell(CDDS_ITEMPREPAINT, 1);
                    break;
                  case TThen::ListFreed: lv->Free(); break;
                }
                after = GetCurrentObject(dc, OBJ_FONT);
                if (c.Then == TThen::RowEnds) lv->Free();
              }),
              (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(after, own);
    DeleteDC(dc);
  }
}

// Editing a caption takes the focus first: the focus change's handlers
// (OnExit of the control losing it, OnEnter of the list) and OnEditing may
// free the list, and the edit then goes no further.
TEST_F(ListSelection, EditCaptionLeavesAListFreedByTheFocusChangeAlone) {
  enum class TWay { ListEnter, EditExit, Editing };
  struct Case {
    const char* Name;
    TWay Way;
  } cases[] = {{"the list's OnEnter", TWay::ListEnter},
               {"the other control's OnExit", TWay::EditExit},
               {"OnEditing", TWay::Editing}};
  List->Hide();
  Form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* lv = KeptList(3);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(0, 210, 100, 20);
    PumpFor(20);
    edit->SetFocus();
    PumpFor(10);
    int runs = 0;
    auto freeOnce = [lv, &runs] {
      if (runs++ == 0) lv->Free();
    };
    switch (c.Way) {
      case TWay::ListEnter:
        lv->OnEnter = [freeOnce](TObject*) { freeOnce(); };
        break;
      case TWay::EditExit:
        edit->OnExit = [freeOnce](TObject*) { freeOnce(); };
        break;
      case TWay::Editing:
        lv->OnEditing = [freeOnce](TObject*, TListItem*, bool&) { freeOnce(); };
        break;
    }
    EXPECT_EQ(WatchFreed([&] {
                lv->EditCaption(lv->Items()->Item(1));
                PumpFor(20);
              }),
              (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(runs, 1);
    edit->OnExit = nullptr;
    edit->Free();
  }
}

// Editing a caption takes the focus first: OnExit of the control losing
// it, then OnEnter of the list, then OnEditing with the item, each once;
// the editor then opens on it.
TEST_F(ListSelection, EditCaptionTellsTheFocusChangeThenOnEditingOnce) {
  List->SetReadOnly(false);
  List->SetHeight(200);
  for (int i = 0; i < 3; ++i) AddRow(L"r" + IntToStr(i), {});
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(0, 210, 100, 20);
  Form->Show();
  PumpFor(20);
  edit->SetFocus();
  PumpFor(10);
  std::vector<std::pair<String, TObject*>> told;
  edit->OnExit = [&](TObject* Sender) { told.emplace_back(L"OnExit", Sender); };
  List->OnEnter = [&](TObject* Sender) { told.emplace_back(L"OnEnter", Sender); };
  List->OnEditing = [&](TObject* Sender, TListItem* Item, bool& Allow) {
    told.emplace_back(L"OnEditing " + Item->Caption() + (Allow ? L", allowed" : L""), Sender);
  };
  List->EditCaption(List->Items()->Item(1));
  PumpFor(20);
  EXPECT_EQ(told, (std::vector<std::pair<String, TObject*>>{
                      {L"OnExit", edit}, {L"OnEnter", List}, {L"OnEditing r1, allowed", List}}));
  EXPECT_TRUE(List->IsEditing());
  HWND editor = reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(editor, nullptr);
  SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
  edit->OnExit = nullptr;
}

TEST_F(ListItems, StateImagesAndImageListsReachTheWindow) {
  auto* images = new TImageList(Form);
  List->SetSmallImages(images);
  List->SetStateImages(images);
  TListItem* a = AddRow(L"a", {});
  a->SetStateIndex(3);
  TListItem* b = AddRow(L"b", {});
  b->SetStateIndex(15);  // beyond what the window shows
  Form->Show();
  HWND h = List->Handle();
  EXPECT_EQ(SendMessageW(h, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(4));
  EXPECT_EQ(SendMessageW(h, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), 0);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(h, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), images->Handle());
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(h, LVM_GETIMAGELIST, LVSIL_STATE, 0)), images->Handle());
  // A list that goes is let go of.
  images->Free();
  EXPECT_EQ(List->SmallImages(), nullptr);
  EXPECT_EQ(List->StateImages(), nullptr);
  EXPECT_EQ(SendMessageW(h, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
}

TEST_F(ListItems, ItemsBeforeTheWindowKeepTheirSelection) {
  AddRow(L"Ann", {});
  AddRow(L"Bob", {});
  List->SetItemIndex(1);
  EXPECT_EQ(List->ItemIndex(), 1);
  Form->Show();
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(List->ItemFocused(), List->Items()->Item(1));
  EXPECT_EQ(List->TopItem(), List->Items()->Item(0));
  EXPECT_GT(List->VisibleRowCount(), 2);
}

// A row asked to be selected, while the deselection of the row selected
// before runs a handler that takes that row out (and may add one at the
// end): the row asked for is selected where it stands then, and no other.
TEST_F(ListSelection, TheRowAskedForIsSelectedWhereItStandsAfterTheDeselectionsHandlers) {
  struct Case {
    const char* Name;
    bool Adds;
  } cases[] = {{"the row selected before taken out", false}, {"taken out, and a row added at the end", true}};
  Form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    List->OnSelectItem = nullptr;
    List->Items()->Clear();
    TListItem* ann = AddRow(L"Ann", {});
    AddRow(L"Bob", {});
    AddRow(L"Cid", {});
    List->SetItemIndex(0);
    bool done = false;
    List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
      if (done || Selected || Item != ann) return;
      done = true;
      List->Items()->Delete(ann->Index());
      if (c.Adds) AddRow(L"New", {});
    };
    List->SetItemIndex(2);
    ASSERT_TRUE(done);
    ASSERT_NE(List->Selected(), nullptr);
    EXPECT_EQ(List->Selected()->Caption(), L"Cid");
    EXPECT_EQ(List->SelCount(), 1);
  }
}

// A list whose row change (Change) a program overrides.
class TChangeHookedList : public TListView {
 public:
  using TListView::TListView;
  std::function<void(TListItem*)> Hook;

 protected:
  void Change(TListItem* Item, int How) override {
    TListView::Change(Item, How);
    if (Hook) Hook(Item);
  }
};

// The row's change, a program's override, takes out the row whose
// selection changes: OnSelectItem is handed no row that the list no longer
// holds.
TEST_F(ListSelection, ARowThatItsChangeTakesOutIsHandedToNoSelectionHandler) {
  auto* list = new TChangeHookedList(Form);
  list->SetParent(Form);
  list->SetBounds(0, 0, 400, 260);
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetWidth(120);
  List->Hide();
  Form->Show();
  for (const wchar_t* s : {L"Ann", L"Bob", L"Cid"}) list->Items()->Add()->SetCaption(s);
  TListItem* bob = list->Items()->Item(1);
  int handed = 0, gone = 0;
  list->OnSelectItem = [&](TObject*, TListItem* Item, bool) {
    ++handed;
    if (list->Items()->IndexOf(Item) < 0) ++gone;
  };
  bool done = false;
  list->Hook = [&](TListItem* Item) {
    if (done || Item != bob) return;
    done = true;
    list->Items()->Delete(bob->Index());
  };
  bob->SetSelected(true);
  list->Hook = nullptr;
  ASSERT_TRUE(done);
  EXPECT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(gone, 0) << "a row handed to OnSelectItem after it went (of " << handed << " handed)";
}

// A handler takes out the row whose caption is to be edited: OnEditing
// itself, or OnSelectItem as the window selects the row before its edit.
// No editor opens, on that row's place or elsewhere, and OnEditing is asked
// of no other row.
TEST_F(ListItems, AnEditWhoseHandlerTakesOutItsRowOpensNoEditor) {
  List->SetReadOnly(false);
  Form->Show();
  for (bool bySelection : {false, true}) {
    SCOPED_TRACE(bySelection ? "OnSelectItem" : "OnEditing");
    List->OnEditing = nullptr;
    List->OnSelectItem = nullptr;
    List->Items()->Clear();
    AddRow(L"Ann", {});
    TListItem* bob = AddRow(L"Bob", {});
    AddRow(L"Cid", {});
    std::vector<String> asked;
    auto takeOut = [&](TListItem* Item) {
      if (Item == bob && List->Items()->IndexOf(bob) >= 0) List->Items()->Delete(bob->Index());
    };
    List->OnEditing = [&](TObject*, TListItem* Item, bool&) {
      asked.push_back(Item->Caption());
      if (!bySelection) takeOut(Item);
    };
    if (bySelection)
      List->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
        if (Selected) takeOut(Item);
      };
    List->EditCaption(bob);
    HWND edit = reinterpret_cast<HWND>(SendMessageW(List->Handle(), LVM_GETEDITCONTROL, 0, 0));
    EXPECT_EQ(edit, nullptr);
    if (edit) SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(asked, bySelection ? std::vector<String>{} : std::vector<String>{L"Bob"});
    EXPECT_EQ(Captions(List), (std::vector<String>{L"Ann", L"Cid"}));
  }
}

// ---------------------------------------------------------------------------
// The doors by which a program's code runs inside the list's own work
// besides its events: an override of a virtual method, a replaced window
// procedure, a method that a worker passes to Synchronize. Whichever door
// it came in by, what the program frees keeps its address out of use
// while the list's code that held it goes on (run the program's way, a
// new row would otherwise take a freed row's memory), and the list looks
// its rows up again before it goes on with them.

// A list whose program takes part through overrides: Change is told each
// change of a row before the list's own handling goes on.
class TTakingPartList : public TListView {
  VANTREL_CLASS(TTakingPartList)
 public:
  using TListView::TListView;
  std::function<void(TListItem* Item)> OnRowChange;

 protected:
  void Change(TListItem* Item, int Change) override {
    if (OnRowChange) OnRowChange(Item);
  }
};

// A worker that passes one method to Synchronize and ends.
class TSyncOnce : public TThread {
  VANTREL_CLASS(TSyncOnce)
 public:
  TSyncOnce(std::function<void()> Method) : TThread(true), FMethod(std::move(Method)) {}

 protected:
  void Execute() override { Synchronize(FMethod); }

 private:
  std::function<void()> FMethod;
};

struct ProgramDoors : ::testing::Test {
  TForm* Form = nullptr;
  TTakingPartList* List = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Form->SetBounds(40, 40, 420, 300);
    List = new TTakingPartList(Form);
    List->SetParent(Form);
    List->SetBounds(0, 0, 400, 260);
    List->SetViewStyle(TViewStyle::vsReport);
    List->SetReadOnly(true);
    List->SetRowSelect(true);
    List->Columns()->Add()->SetWidth(120);
  }
  void TearDown() override { Form->Free(); }
  TListItem* AddRow(const String& Caption) {
    TListItem* item = List->Items()->Add();
    item->SetCaption(Caption);
    return item;
  }
};

// An override of Change that takes out the row that lost its selection:
// the list's selection goes on without that row, and OnSelectItem is
// handed only rows of the list.
TEST_F(ProgramDoors, AnOverrideThatTakesOutADeselectedRowLeavesItOutOfTheSelectionsNews) {
  AddRow(L"Ann");
  TListItem* bob = AddRow(L"Bob");
  AddRow(L"Cid");
  Form->Show();
  bob->SetSelected(true);
  List->OnRowChange = [&](TListItem* Item) {
    if (Item == bob && !Item->Selected()) List->Items()->Delete(Item->Index());
  };
  std::vector<bool> handedRowsInList;
  List->OnSelectItem = [&](TObject*, TListItem* Item, bool) {
    handedRowsInList.push_back(List->Items()->IndexOf(Item) >= 0);
  };
  List->ClearSelection();
  for (bool inList : handedRowsInList) EXPECT_TRUE(inList);
  EXPECT_EQ(Captions(List), (std::vector<String>{L"Ann", L"Cid"}));
  EXPECT_EQ(WindowCaptions(List), (std::vector<String>{L"Ann", L"Cid"}));
  EXPECT_EQ(List->SelCount(), 0);
}

// The program deletes its selected row; told of the row's lost selection
// through one door or another, its code takes that row out itself and
// adds one. The deletion then takes out no other row: the new row is in
// the list and in the window, wherever its memory came from.
TEST_F(ProgramDoors, DeletingARowThatTheProgramReplacesThroughAnyDoorTakesOutNoOtherRow) {
  enum class TDoor { Override, WindowProc, Synchronized };
  for (TDoor door : {TDoor::Override, TDoor::WindowProc, TDoor::Synchronized}) {
    SCOPED_TRACE(door == TDoor::Override ? "an override" : door == TDoor::WindowProc ? "a window procedure"
                                                                                      : "a synchronized method");
    List->Items()->Clear();
    List->OnRowChange = nullptr;
    const auto ownProc = List->WindowProc;
    AddRow(L"Ann");
    TListItem* bob = AddRow(L"Bob");
    Form->Show();
    bob->SetSelected(true);
    TListItem* added = nullptr;
    // The program's work: once, when Bob has lost its selection.
    auto replace = [&] {
      if (added || List->Items()->IndexOf(bob) < 0 || bob->Selected()) return;
      List->Items()->Delete(bob->Index());
      added = AddRow(L"New");
    };
    TSyncOnce* worker = nullptr;
    switch (door) {
      case TDoor::Override:
        List->OnRowChange = [&](TListItem* Item) {
          if (Item == bob) replace();
        };
        break;
      case TDoor::WindowProc:
        List->WindowProc = [&, ownProc](TMessage& Message) {
          const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
          if (Message.Msg == CN_NOTIFY && hdr->code == LVN_ITEMCHANGED &&
              reinterpret_cast<const NMLISTVIEW*>(hdr)->lParam == reinterpret_cast<LPARAM>(bob))
            replace();
          ownProc(Message);
        };
        break;
      case TDoor::Synchronized:
        // The row's change waits for a worker, whose synchronized method
        // does the program's work.
        worker = new TSyncOnce(replace);
        List->OnRowChange = [&](TListItem* Item) {
          if (Item != bob || bob->Selected() || worker->Started()) return;
          worker->Start();
          worker->WaitFor();
        };
        break;
    }
    List->Items()->Delete(bob->Index());
    List->WindowProc = ownProc;
    List->OnRowChange = nullptr;
    if (worker) worker->Free();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Captions(List), (std::vector<String>{L"Ann", L"New"}));
    EXPECT_EQ(WindowCaptions(List), (std::vector<String>{L"Ann", L"New"}));
    EXPECT_EQ(List->Items()->IndexOf(added), 1);
  }
}

}  // namespace
