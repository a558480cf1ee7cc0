/*
 * Exercises the list classes: TList of raw pointers, TStringList with its attached objects,
 * sorting, change notices and text forms, and a TStrings descendant that supplies only the
 * primitives. Small helpers read a list back into a std::vector, so each test compares a whole
 * list with one literal. ExpectIndexError checks both that EListError is raised and which index
 * its message names. Several tests hook OnChanging or OnChange, or override Changed, so that a
 * handler frees or shrinks the list in the middle of a change. Those tests use the freed-memory
 * helpers from tests/support to require one freed list and no use of it afterwards. The last tests
 * check that TMemIniFile's section readers fill a list they are given within a single update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "base/Lists.h"
#include "base/MemIniFile.h"
#include "tests/support/FreedMemory.h"

namespace {

// Turns a small integer into a pointer value, so list items can be compared as numbers; the
// pointer is only stored and compared, never dereferenced.
void* P(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

// Reads every item back in index order as an integer, so EXPECT_EQ can compare the whole list with
// a vector literal such as {9, 1, 2}.
std::vector<intptr_t> Items(const TList& l) {
  std::vector<intptr_t> r;
  for (int i = 0; i < l.Count(); ++i) r.push_back(reinterpret_cast<intptr_t>(l.Items(i)));
  return r;
}

std::vector<String> Lines(const TStrings& s) {
  std::vector<String> r;
  for (int i = 0; i < s.Count(); ++i) r.push_back(s.Strings(i));
  return r;
}

using V = std::vector<String>;

// Expects f to raise EListError naming index.
template <class F>
void ExpectIndexError(F f, int index, const char* what) {
  // If f returns normally, the test fails with the label what. The message must match exactly,
  // e.g. index 2 gives "List index out of bounds (2)". Exceptions other than EListError are not
  // caught and fail the test as errors.
  try {
    f();
    ADD_FAILURE() << what << ": no EListError";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), Format(L"List index out of bounds (%d)", {index})) << what;
  }
}

// ---------------------------------------------------------------------------
// TList

TEST(List, EditsKeepOrder) {
  TList l;
  // Add returns the index the item went to, which for an unsorted list is the old Count.
  EXPECT_EQ(l.Add(P(1)), 0);
  EXPECT_EQ(l.Add(P(2)), 1);
  l.Add(P(3));
  l.Add(P(2));
  l.Insert(0, P(9));
  // Inserting at Count is allowed and appends; the next test shows that Count + 1 raises.
  l.Insert(l.Count(), P(8));
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{9, 1, 2, 3, 2, 8}));
  // Two items equal 2, at indexes 2 and 4; IndexOf gives the first.
  EXPECT_EQ(l.IndexOf(P(2)), 2);
  EXPECT_EQ(l.IndexOf(P(7)), -1);
  EXPECT_EQ(l.Remove(P(2)), 2);  // the first of the two
  EXPECT_EQ(l.Remove(P(7)), -1);
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{9, 1, 3, 2, 8}));
  // Move takes the item out and then inserts it at the new index: {9,1,3,2,8} loses 9 to give
  // {1,3,2,8}, and 9 goes in at 3, giving {1,3,2,9,8}.
  l.Move(0, 3);
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{1, 3, 2, 9, 8}));
  // Moving towards the front works the same way: 8 leaves index 4, leaving {1,3,2,9}, and goes in
  // at 1.
  l.Move(4, 1);
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{1, 8, 3, 2, 9}));
  // Exchange gives {9,8,3,2,1}, Delete(2) gives {9,8,2,1}, and SetItems(1) replaces the 8 with 5.
  l.Exchange(0, 4);
  l.Delete(2);
  l.SetItems(1, P(5));
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{9, 5, 2, 1}));
  EXPECT_EQ(l.First(), P(9));
  EXPECT_EQ(l.Last(), P(1));
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

TEST(List, BadIndexesRaiseListError) {
  TList l;
  // The reported index is the one that was read: First of an empty list names 0, and Last names
  // Count - 1, which is -1.
  ExpectIndexError([&] { l.First(); }, 0, "First of empty");
  ExpectIndexError([&] { l.Last(); }, -1, "Last of empty");
  l.Add(P(1));
  l.Add(P(2));
  ExpectIndexError([&] { l.Items(2); }, 2, "Items(Count)");
  ExpectIndexError([&] { l.Items(-1); }, -1, "Items(-1)");
  ExpectIndexError([&] { l.SetItems(2, nullptr); }, 2, "SetItems");
  ExpectIndexError([&] { l.Delete(2); }, 2, "Delete");
  // Insert accepts indexes 0..Count, so with two items 3 is the first bad one; Move's target index
  // must be below Count.
  ExpectIndexError([&] { l.Insert(3, nullptr); }, 3, "Insert past the end");
  ExpectIndexError([&] { l.Insert(-1, nullptr); }, -1, "Insert(-1)");
  ExpectIndexError([&] { l.Move(0, 2); }, 2, "Move to Count");
  ExpectIndexError([&] { l.Exchange(-1, 0); }, -1, "Exchange");
  // None of the failed calls changed the list.
  EXPECT_EQ(Items(l), (std::vector<intptr_t>{1, 2}));
}

// ---------------------------------------------------------------------------
// TStringList

// Counts how many of its kind are alive.
class TCounted : public TObject {
  VANTREL_CLASS(TCounted)
 public:
  // Shared by every instance; tests that count set it to 0 first, because other tests also create
  // TCounted objects.
  static inline int Alive = 0;
  explicit TCounted(int v = 0) : Value(v) { ++Alive; }
  ~TCounted() override { --Alive; }
  int Value;
};

// Text puts CR LF after every line, the last included. An empty list therefore gives "", while one
// empty line gives "\r\n". Reading the text back with SetText gives the same lines, because a
// final break adds no empty line.
TEST(StringList, TextJoinsWithCrLfAfterEveryLine) {
  struct {
    V lines;
    const wchar_t* text;
  } cases[] = {{{}, L""}, {{L""}, L"\r\n"}, {{L"a"}, L"a\r\n"}, {{L"a", L"", L"b"}, L"a\r\n\r\nb\r\n"}};
  for (auto& c : cases) {
    TStringList l;
    for (auto& s : c.lines) l.Add(s);
    EXPECT_EQ(l.Text(), c.text);
    TStringList back;
    back.SetText(l.Text());
    EXPECT_EQ(Lines(back), c.lines) << l.Text().size();
  }
}

// Each case starts from a list that holds "old", to show that SetText replaces the list rather
// than adding to it.
TEST(StringList, SetTextSplitsOnCrLfCrOrLf) {
  struct {
    const wchar_t* text;
    V lines;
  } cases[] = {{L"", {}},
               {L"a", {L"a"}},
               {L"a\r\nb", {L"a", L"b"}},
               {L"a\rb\nc", {L"a", L"b", L"c"}},
               {L"a\n\nb", {L"a", L"", L"b"}},
               {L"a\r\rb", {L"a", L"", L"b"}},
               {L"a\r\n", {L"a"}},
               {L"\r\n", {L""}},
               {L"\n\r", {L"", L""}},
               {L"a\r\r\nb\n", {L"a", L"", L"b"}},
               {L" x \t", {L" x \t"}}};
  for (auto& c : cases) {
    TStringList l;
    l.Add(L"old");
    l.SetText(c.text);
    EXPECT_EQ(Lines(l), c.lines) << Lines(l).size();
  }
}

// By default IndexOf matches without regard to case and returns the first match, so "Beta" finds
// "beta" at 1 and not "BETA" at 2. It matches whole strings only, so a prefix such as "alp" is not
// found.
TEST(StringList, IndexOfIgnoresCaseUnlessCaseSensitive) {
  TStringList l;
  l.Add(L"Alpha");
  l.Add(L"beta");
  l.Add(L"BETA");
  EXPECT_EQ(l.IndexOf(L"ALPHA"), 0);
  EXPECT_EQ(l.IndexOf(L"Beta"), 1);
  EXPECT_EQ(l.IndexOf(L"alp"), -1);
  EXPECT_EQ(l.IndexOf(L""), -1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(L"BETA"), 2);
  EXPECT_EQ(l.IndexOf(L"Beta"), -1);
}

// Traced: after the adds the list is a(a) b(b) x(c). Exchange(0,2) gives x(c) b(b) a(a), and
// Move(2,1) gives x(c) a(a) b(b), so each object stays with its string.
TEST(StringList, ObjectsFollowTheirStrings) {
  TCounted a(1), b(2), c(3);
  TStringList l;
  l.AddObject(L"a", &a);
  l.Add(L"x");
  l.InsertObject(1, L"b", &b);
  l.SetObjects(2, &c);
  EXPECT_EQ(l.IndexOfObject(&b), 1);
  EXPECT_EQ(l.IndexOfObject(nullptr), -1);
  l.Exchange(0, 2);
  l.Move(2, 1);
  EXPECT_EQ(Lines(l), (V{L"x", L"a", L"b"}));
  EXPECT_EQ(l.Objects(0), &c);
  EXPECT_EQ(l.Objects(1), &a);
  EXPECT_EQ(l.Objects(2), &b);
  // Replacing a string leaves the object at that index as it was.
  l.SetStrings(1, L"A");
  EXPECT_EQ(l.Objects(1), &a);
}

TEST(StringList, OwnedObjectsAreFreedByDeleteClearAndTheList) {
  TCounted::Alive = 0;
  // The true argument makes the list own its objects; it frees them on Delete, on Clear and when
  // it is freed itself.
  auto* l = new TStringList(true);
  for (int i = 0; i < 4; ++i) l->AddObject(IntToStr(i), new TCounted(i));
  l->Add(L"no object");
  // Row 1 holds TCounted(1), so deleting it frees that object: 3 alive, and the row now at index 1
  // is "2". The row with no object is freed without error.
  l->Delete(1);
  EXPECT_EQ(TCounted::Alive, 3);
  EXPECT_EQ(static_cast<TCounted*>(l->Objects(1))->Value, 2);
  l->Clear();
  EXPECT_EQ(TCounted::Alive, 0);
  l->AddObject(L"x", new TCounted);
  l->Free();
  EXPECT_EQ(TCounted::Alive, 0);

  // Without ownership nothing is freed.
  TCounted kept;
  {
    TStringList plain;
    plain.AddObject(L"k", &kept);
    plain.Delete(0);
    plain.AddObject(L"k", &kept);
  }
  // The one object still alive is kept itself; neither Delete nor the end of the plain list freed
  // it.
  EXPECT_EQ(TCounted::Alive, 1);
}

// Logs the change events of a list, each with the count of lines its
// sender had then.
struct TChangeLog {
  // Holds events in the order they fired; each one carries the sender's Count at that moment, so a
  // test can tell whether it fired before or after the change.
  std::vector<String> Events;
  void Attach(TStrings& l) {
    l.OnChanging = [this](TObject* s) {
      Events.push_back(L"changing " + IntToStr(static_cast<TStrings*>(s)->Count()));
    };
    l.OnChange = [this](TObject* s) { Events.push_back(L"change " + IntToStr(static_cast<TStrings*>(s)->Count())); };
  }
};

// Each change tells OnChanging before it (the list as it was) and OnChange
// after it (the list as it is). The list is the program's own, on the
// heap, as a list that a handler could free.
TEST(StringList, ChangeEventsFireOncePerChangeOrOncePerUpdate) {
  // The list is freed through a guard object, so it is still freed when an ASSERT_EQ below returns
  // early from the test.
  auto* owned = new TStringList();
  struct TFreeAtEnd {
    TStringList* List;
    ~TFreeAtEnd() { List->Free(); }
  } freeAtEnd{owned};
  TStringList& l = *owned;
  TChangeLog log;
  log.Attach(l);
  l.Add(L"a");
  EXPECT_EQ(log.Events, (V{L"changing 0", L"change 1"}));

  struct {
    const char* what;
    std::function<void()> action;
  } single[] = {
      {"Add", [&] { l.Add(L"x"); }},
      {"Insert", [&] { l.Insert(0, L"y"); }},
      {"Delete", [&] { l.Delete(0); }},
      {"SetStrings", [&] { l.SetStrings(0, L"z"); }},
      {"SetObjects", [&] { l.SetObjects(0, &l); }},
      {"Exchange", [&] { l.Exchange(0, 1); }},
      {"Move", [&] { l.Move(0, 1); }},
      {"SetText", [&] { l.SetText(L"1\r\n2\r\n3"); }},
      {"Sort", [&] { l.Sort(); }},
      {"Assign",
       [&] {
         TStringList other;
         other.SetText(L"p\nq");
         l.Assign(&other);
       }},
      {"Clear", [&] { l.Clear(); }},
  };
  // Each action must give exactly two events: "changing" with the count from before the action,
  // then "change" with the count from after it.
  for (auto& s : single) {
    log.Events.clear();
    const int before = l.Count();
    s.action();
    ASSERT_EQ(log.Events.size(), 2u) << s.what;
    EXPECT_EQ(log.Events[0], L"changing " + IntToStr(before)) << s.what;
    EXPECT_EQ(log.Events[1], L"change " + IntToStr(l.Count())) << s.what;
  }

  // No change, no event.
  log.Events.clear();
  // The last action in the table was Clear, so this Clear meets an empty list and fires nothing.
  l.Clear();
  EXPECT_TRUE(log.Events.empty());

  // Nested updates: changing when the first opens, change when the last closes.
  l.BeginUpdate();
  // OnChanging fires when the outer BeginUpdate opens, with Count 0.
  EXPECT_EQ(log.Events, (V{L"changing 0"}));
  l.BeginUpdate();
  l.Add(L"1");
  l.Add(L"2");
  l.EndUpdate();
  l.Delete(0);
  // The inner EndUpdate only lowers the count to 1; OnChange waits until the count reaches 0.
  EXPECT_EQ(l.UpdateCount(), 1);
  EXPECT_EQ(log.Events, (V{L"changing 0"}));
  l.EndUpdate();
  // The one OnChange reports the final state: "1" and "2" were added and then "1" was deleted,
  // leaving Count 1.
  EXPECT_EQ(log.Events, (V{L"changing 0", L"change 1"}));
  l.EndUpdate();  // unmatched: ignored
  EXPECT_EQ(l.UpdateCount(), 0);

  // A sorted list's add tells the same around the row put in its place.
  l.SetSorted(true);
  // SetSorted runs before the log is cleared, so its own notices are not checked here.
  log.Events.clear();
  l.Add(L"0");
  EXPECT_EQ(log.Events, (V{L"changing 1", L"change 2"}));
  EXPECT_EQ(Lines(l), (V{L"0", L"2"}));
}

// A list the program made on the heap tells OnChange once at the end of an
// update, with the rows as they are then.
TEST(StringList, AnUpdateTellsOnChangeOnceAtItsEndWithTheRowsItMade) {
  auto* l = new TStringList();
  std::vector<std::pair<TObject*, int>> told;
  // Records the sender together with the row count at the moment it was told, so the check below
  // shows that one notice came after both adds.
  l->OnChange = [&](TObject* Sender) { told.emplace_back(Sender, l->Count()); };
  l->BeginUpdate();
  l->Add(L"a");
  l->Add(L"b");
  EXPECT_TRUE(told.empty());
  l->EndUpdate();
  EXPECT_EQ(told, (std::vector<std::pair<TObject*, int>>{{l, 2}}));
  l->Free();
}

TEST(StringList, SortedListsInsertInOrderAndAcceptDuplicates) {
  TCounted first(1), second(2);
  TStringList l;
  // SetText here splits on bare LF. SetSorted then orders the rows without regard to case, so
  // "Banana" comes before "cherry".
  l.SetText(L"pear\napple\nBanana\ncherry");
  l.SetSorted(true);
  EXPECT_EQ(Lines(l), (V{L"apple", L"Banana", L"cherry", L"pear"}));
  // Strings equal without regard to case are accepted, and each new one goes after the equals
  // already there: BANANA after Banana, and banana after BANANA.
  l.AddObject(L"BANANA", &first);
  l.AddObject(L"banana", &second);
  // The list holds 6 rows at this point and "Zebra" sorts last, so it goes in at 6.
  EXPECT_EQ(l.Add(L"Zebra"), 6);
  EXPECT_EQ(l.Add(L"aardvark"), 0);
  EXPECT_EQ(Lines(l), (V{L"aardvark", L"apple", L"Banana", L"BANANA", L"banana", L"cherry", L"pear", L"Zebra"}));
  EXPECT_EQ(l.Objects(3), &first);
  EXPECT_EQ(l.Objects(4), &second);

  int i = -1;
  EXPECT_TRUE(l.Find(L"banana", i));
  EXPECT_EQ(i, 2);  // the first of the equals
  EXPECT_FALSE(l.Find(L"blueberry", i));
  // On a miss, Find sets i to the insertion point: after the three bananas (indexes 2-4 once
  // aardvark went in at 0), before "cherry".
  EXPECT_EQ(i, 5);  // where it would go
  EXPECT_FALSE(l.Find(L"zz", i));
  EXPECT_EQ(i, l.Count());
  EXPECT_EQ(l.IndexOf(L"CHERRY"), 5);
  EXPECT_EQ(l.IndexOf(L"kiwi"), -1);

  // Edits that name a position would break the order of a sorted list, so each one raises
  // EListError and leaves the first row unchanged.
  for (auto& [what, f] :
       std::vector<std::pair<const char*, std::function<void()>>>{{"Insert", [&] { l.Insert(0, L"x"); }},
                                                                  {"SetStrings", [&] { l.SetStrings(0, L"x"); }},
                                                                  {"Exchange", [&] { l.Exchange(0, 1); }},
                                                                  {"Move", [&] { l.Move(0, 1); }}})
    EXPECT_THROW(f(), EListError) << what;
  EXPECT_EQ(l.Strings(0), L"aardvark");

  // Unsorting keeps the order; later adds go to the end.
  l.SetSorted(false);
  l.Add(L"a");
  EXPECT_EQ(l.Strings(l.Count() - 1), L"a");
}

// With case sensitivity on, the test checks only that Find returns a row whose string is the exact
// spelling asked for, not where each spelling sorts.
TEST(StringList, CaseSensitiveSortedListFindsTheExactString) {
  TStringList l;
  l.SetCaseSensitive(true);
  l.SetSorted(true);
  for (const wchar_t* s : {L"b", L"B", L"a", L"A", L"c"}) l.Add(s);
  for (const wchar_t* s : {L"a", L"A", L"b", L"B", L"c"}) {
    int i;
    ASSERT_TRUE(l.Find(s, i)) << s;
    EXPECT_EQ(l.Strings(i), s);
  }
  int i;
  EXPECT_FALSE(l.Find(L"C", i));
  // Back to case-insensitive: the list re-sorts and finds either spelling.
  l.SetCaseSensitive(false);
  // Turning case sensitivity off re-sorts the list: every neighbouring pair compares as less than
  // or equal under AnsiCompareText.
  for (int k = 1; k < l.Count(); ++k) EXPECT_LE(AnsiCompareText(l.Strings(k - 1), l.Strings(k)), 0);
  EXPECT_TRUE(l.Find(L"C", i));
}

TEST(StringList, CustomSortIsStableAndSeesTheListUnchanged) {
  TStringList l;
  l.SetText(L"ccc\nb\naa\nd\nee\nfff");
  // Each row gets its 1-based original index as a fake object pointer, so the checks below can
  // tell where each row came from.
  for (int i = 0; i < l.Count(); ++i) l.SetObjects(i, reinterpret_cast<TObject*>(static_cast<intptr_t>(i + 1)));
  String seenText;
  // The compare orders by length only, so rows of equal length keep their original order: b before
  // d, aa before ee, ccc before fff.
  l.CustomSort([&](TStringList* list, int a, int b) {
    seenText = list->Text();
    return static_cast<int>(list->Strings(a).size()) - static_cast<int>(list->Strings(b).size());
  });
  EXPECT_EQ(Lines(l), (V{L"b", L"d", L"aa", L"ee", L"ccc", L"fff"}));
  // The text seen by the last compare call still matches the original order, so the rows are not
  // rearranged until the compares are finished.
  EXPECT_EQ(seenText, L"ccc\r\nb\r\naa\r\nd\r\nee\r\nfff\r\n");
  // "b" was row 1 and "fff" was row 5; the objects 2 and 6 moved with them.
  EXPECT_EQ(reinterpret_cast<intptr_t>(l.Objects(0)), 2);
  EXPECT_EQ(reinterpret_cast<intptr_t>(l.Objects(5)), 6);
  l.Sort();
  EXPECT_EQ(Lines(l), (V{L"aa", L"b", L"ccc", L"d", L"ee", L"fff"}));
}

TEST(StringList, AssignCopiesStringsAndObjectsOfAnyStrings) {
  TCounted o;
  TStringList src;
  src.AddObject(L"z", &o);
  src.Add(L"y");
  TStringList dst;
  dst.Add(L"old");
  dst.SetSorted(true);
  // Assign replaces "old". Because dst is sorted, the copied rows land in order, so "z" ends up at
  // index 1 and still carries its object.
  dst.Assign(&src);
  EXPECT_EQ(Lines(dst), (V{L"y", L"z"}));
  EXPECT_EQ(dst.Objects(1), &o);
  // Assigning a list to itself leaves it as it is.
  dst.Assign(&dst);
  EXPECT_EQ(dst.Count(), 2);
  TPersistent other;
  // A source that is not a TStrings raises EConvertError, and the list keeps its rows.
  EXPECT_THROW(dst.Assign(&other), EConvertError);
  EXPECT_EQ(dst.Count(), 2);
}

// A list of a program's class whose change notice, once it holds a row,
// frees another list it was given.
class TFreeingStringList : public TStringList {
 public:
  // The list to free; it is freed at most once, because Changed sets this back to null before
  // freeing it.
  TStrings* Victim = nullptr;

 protected:
  // Frees the victim on the first Changed call made while this list holds at least one row, then
  // calls the base so the usual notice still goes out.
  void Changed() override {
    if (Count() > 0)
      if (TStrings* victim = std::exchange(Victim, nullptr)) victim->Free();
    TStringList::Changed();
  }
};

// A copy whose program's code (the list's override) frees the list it
// copies from copies every row it was asked for and reads nothing of the
// freed list after.
TEST(StringList, AnAssignWhoseListFreesItsSourceCopiesEveryRowAndReadsNothingAfter) {
  auto* src = new TFreedGuarded<TStringList>;
  src->Add(L"a");
  // The middle row carries an explicit null object, so the copy also copies a row with no object.
  src->AddObject(L"b", nullptr);
  src->Add(L"c");
  TFreeingStringList dst;
  dst.Victim = src;
  TFreedAfter after = WatchFreed([&] {
    TReleaseAtOnce once;
    dst.Assign(src);
  });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  // All three rows are present even though the source was freed during the copy.
  EXPECT_EQ(Lines(dst), (V{L"a", L"b", L"c"}));
}

TEST(StringList, BadIndexesRaiseListError) {
  TStringList l;
  l.SetText(L"a\nb");
  ExpectIndexError([&] { l.Strings(2); }, 2, "Strings");
  ExpectIndexError([&] { l.Strings(-1); }, -1, "Strings(-1)");
  ExpectIndexError([&] { l.SetStrings(2, L""); }, 2, "SetStrings");
  ExpectIndexError([&] { l.Objects(2); }, 2, "Objects");
  ExpectIndexError([&] { l.SetObjects(-1, nullptr); }, -1, "SetObjects");
  ExpectIndexError([&] { l.Delete(2); }, 2, "Delete");
  ExpectIndexError([&] { l.Insert(3, L""); }, 3, "Insert");
  ExpectIndexError([&] { l.Exchange(0, 2); }, 2, "Exchange");
  ExpectIndexError([&] { l.Move(2, 0); }, 2, "Move");
  EXPECT_EQ(Lines(l), (V{L"a", L"b"}));
}

// A list kept elsewhere, as a window keeps its lines: only the primitives
// are implemented, everything else comes from TStrings.
class TVectorStrings : public TStrings {
  // Implements only storage, counting and bounds checks; Add, IndexOf, Move, Exchange, Text,
  // Assign and the rest are the TStrings defaults built on these primitives.
  VANTREL_CLASS(TVectorStrings)
 public:
  std::vector<String> Store;
  // Counts how many times an update ended.
  int Redraws = 0;  // redraw switched back on
  void Insert(int Index, const String& S) override {
    // Like TStringList, accepts 0..Count, so inserting at Count appends.
    if (Index < 0 || Index > GetCount()) IndexError(Index);
    Store.insert(Store.begin() + Index, S);
  }
  void Delete(int Index) override {
    Check(Index);
    Store.erase(Store.begin() + Index);
  }
  void Clear() override { Store.clear(); }

 protected:
  String Get(int Index) const override {
    Check(Index);
    return Store[Index];
  }
  int GetCount() const override { return static_cast<int>(Store.size()); }
  // TStrings calls this when an update starts and when it ends; only the end is counted.
  void SetUpdateState(bool Updating) override {
    if (!Updating) ++Redraws;
  }

 private:
  void Check(int Index) const {
    if (Index < 0 || Index >= GetCount()) IndexError(Index);
  }
};

TEST(Strings, DescendantsGetTheRestFromThePrimitives) {
  TVectorStrings w;
  w.SetText(L"one\r\ntwo\nthree");
  EXPECT_EQ(w.Store, (V{L"one", L"two", L"three"}));
  // SetText ran in a single update, giving one redraw for three lines.
  EXPECT_EQ(w.Redraws, 1);
  EXPECT_EQ(w.Add(L"four"), 3);
  EXPECT_EQ(w.IndexOf(L"TWO"), 1);
  w.SetStrings(0, L"ONE");
  // Traced: the store is {ONE,two,three,four}. Exchange(1,3) gives {ONE,four,three,two}; Move(0,2)
  // takes ONE out and puts it back at 2.
  w.Exchange(1, 3);
  w.Move(0, 2);
  EXPECT_EQ(w.Store, (V{L"four", L"three", L"ONE", L"two"}));
  EXPECT_EQ(w.Text(), L"four\r\nthree\r\nONE\r\ntwo\r\n");
  // The descendant stores no objects, and the default Objects gives null.
  EXPECT_EQ(w.Objects(0), nullptr);
  ExpectIndexError([&] { w.Move(0, 4); }, 4, "Move");
  ExpectIndexError([&] { w.Strings(4); }, 4, "Strings");

  TStringList src;
  src.SetText(L"x\ny");
  int before = w.Redraws;
  w.Assign(&src);
  EXPECT_EQ(w.Store, (V{L"x", L"y"}));
  // Assign also runs in a single update, giving exactly one more redraw.
  EXPECT_EQ(w.Redraws, before + 1);
  TStringList back;
  back.Assign(&w);
  EXPECT_EQ(Lines(back), (V{L"x", L"y"}));
}

}  // namespace

// An item is quoted when it holds a comma, blank, tab or quote mark, or when it is empty. Quote
// marks inside an item are doubled, and SetCommaText reads every case back to the same items.
TEST(StringList, CommaTextQuotesWhatWouldSplitAndReadsItBack) {
  const struct {
    std::vector<String> Items;
    const wchar_t* Text;
  } cases[] = {
      {{L"a", L"b"}, L"a,b"},
      {{L"Font.Name=Segoe UI"}, L"\"Font.Name=Segoe UI\""},
      {{L"say \"hi\""}, L"\"say \"\"hi\"\"\""},
      {{L"a,b", L""}, L"\"a,b\",\"\""},
      {{L"tab\there"}, L"\"tab\there\""},
      {{}, L""},
  };
  for (const auto& c : cases) {
    TStringList l;
    for (const String& s : c.Items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.Text);
    TStringList back;
    back.SetCommaText(c.Text);
    ASSERT_EQ(back.Count(), static_cast<int>(c.Items.size())) << WideToAnsi(c.Text);
    for (int i = 0; i < back.Count(); ++i) EXPECT_EQ(back.Strings(i), c.Items[static_cast<size_t>(i)]);
  }
}

// Each case starts from "old", to show that SetCommaText replaces the list. Outside quotes, runs
// of blanks or tabs split items the way a comma does, and a comma with blanks around it is one
// split. Quoted parts join with the text around them ("x\"y z\"w" is one item), and a quote that
// is never closed runs to the end.
TEST(StringList, CommaTextSplitsAtCommasAndRunsOfBlanksOutsideQuotes) {
  const struct {
    const wchar_t* Text;
    std::vector<String> Items;
  } cases[] = {
      {L"Font.Name=Segoe UI", {L"Font.Name=Segoe", L"UI"}},
      {L"  a  ,  b  ", {L"a", L"b"}},
      {L"a b\tc", {L"a", L"b", L"c"}},
      {L"a,", {L"a", L""}},
      {L",a", {L"", L"a"}},
      {L"x\"y z\"w", {L"xy zw"}},
      {L"\"unclosed, still", {L"unclosed, still"}},
      {L"\"\"\"\"", {L"\""}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.Add(L"old");
    l.SetCommaText(c.Text);
    ASSERT_EQ(l.Count(), static_cast<int>(c.Items.size())) << WideToAnsi(c.Text);
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(l.Strings(i), c.Items[static_cast<size_t>(i)]) << WideToAnsi(c.Text);
  }
}

// ---------------------------------------------------------------------------
// Change notices whose handlers free the list, or change it

namespace {

using V2 = std::vector<String>;

std::vector<String> AllLines(const TStrings& s) {
  std::vector<String> r;
  for (int i = 0; i < s.Count(); ++i) r.push_back(s.Strings(i));
  return r;
}

// A change whose notice's handler frees the list: the change stops there,
// and nothing of the list is touched after.
struct TFreedListCase {
  const char* Name;
  bool Before;  // the notice before the change (OnChanging), else OnChange
  // Runs one edit on a list that holds b, a, c; Name also becomes the suffix of the test's name.
  std::function<void(TStringList*)> Change;
};

class StringListFreedByItsNotice : public testing::TestWithParam<TFreedListCase> {};

TEST_P(StringListFreedByItsNotice, TouchesNothingOfTheListAfter) {
  // The list comes from TFreedKept. Each case requires FreedKeptCount() to be 1 and
  // UsesOfFreedKept() to be 0, and calls ReleaseFreedKept() at its end.
  auto* list = new TFreedKept<TStringList>();
  TStringList* l = list;
  l->SetText(L"b\na\nc");
  if (GetParam().Before)
    l->OnChanging = [l](TObject*) { l->Free(); };
  else
    l->OnChange = [l](TObject*) { l->Free(); };
  GetParam().Change(l);
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StringListFreedByItsNotice,
    testing::Values(TFreedListCase{"Add", true, [](TStringList* l) { l->Add(L"d"); }},
                    TFreedListCase{"AddObject", true, [](TStringList* l) { l->AddObject(L"d", nullptr); }},
                    TFreedListCase{"Insert", true, [](TStringList* l) { l->Insert(0, L"d"); }},
                    TFreedListCase{"Delete", true, [](TStringList* l) { l->Delete(1); }},
                    TFreedListCase{"SetStrings", true, [](TStringList* l) { l->SetStrings(1, L"x"); }},
                    TFreedListCase{"SetObjects", true, [](TStringList* l) { l->SetObjects(1, nullptr); }},
                    TFreedListCase{"Clear", true, [](TStringList* l) { l->Clear(); }},
                    TFreedListCase{"Exchange", true, [](TStringList* l) { l->Exchange(0, 2); }},
                    TFreedListCase{"Move", true, [](TStringList* l) { l->Move(0, 2); }},
                    TFreedListCase{"Sort", true, [](TStringList* l) { l->Sort(); }},
                    TFreedListCase{"SetText", true, [](TStringList* l) { l->SetText(L"x\ny"); }},
                    TFreedListCase{"SetCommaText", true, [](TStringList* l) { l->SetCommaText(L"x,y"); }},
                    TFreedListCase{"Assign", true,
                                   [](TStringList* l) {
                                     TStringList other;
                                     other.Add(L"x");
                                     l->Assign(&other);
                                   }},
                    TFreedListCase{"SortedAdd", true,
                                   [](TStringList* l) {
                                     // The freeing handler is set aside while SetSorted runs, so
                                     // the list is first freed by the sorted Add under test and
                                     // not by SetSorted's own notice.
                                     TNotifyEvent freeing = l->OnChanging;
                                     l->OnChanging = nullptr;
                                     l->SetSorted(true);
                                     l->OnChanging = freeing;
                                     l->Add(L"bb");
                                   }},
                    TFreedListCase{"SetSorted", false, [](TStringList* l) { l->SetSorted(true); }},
                    TFreedListCase{"EndUpdate", false,
                                   [](TStringList* l) {
                                     // Inside an update the notice is held back, so OnChange,
                                     // which frees the list, first fires inside EndUpdate.
                                     l->BeginUpdate();
                                     l->Add(L"d");
                                     l->EndUpdate();
                                   }},
                    TFreedListCase{"SetCaseSensitive", false,
                                   [](TStringList* l) {
                                     // With OnChange unhooked, the list becomes sorted A, b, c. It
                                     // is then freed by the OnChange that SetCaseSensitive(true)
                                     // gives.
                                     TNotifyEvent freeing = l->OnChange;
                                     l->OnChange = nullptr;
                                     l->SetSorted(true);
                                     l->Delete(0);
                                     l->Add(L"A");
                                     l->OnChange = freeing;
                                     l->SetCaseSensitive(true);
                                   }}),
    [](const testing::TestParamInfo<TFreedListCase>& Info) { return std::string(Info.param.Name); });

// A routine that fills a list it is given fills it in one update: the
// list's notice comes once, at the end, and a handler of it may free it.
TEST(StringList, AnIniFileFillsAListGivenToItInOneUpdate) {
  TMemIniFile ini;
  ini.SetText(L"[a]\nx=1\ny=2\n[b]\n[c]\n");
  for (bool sections : {true, false}) {
    SCOPED_TRACE(sections ? "ReadSections" : "ReadSection");
    TStringList l;
    // The readers replace the list's rows, so "old" is gone, and the counter must show one
    // OnChange for the whole fill.
    l.Add(L"old");
    int changes = 0;
    l.OnChange = [&](TObject*) { ++changes; };
    if (sections)
      ini.ReadSections(&l);
    else
      ini.ReadSection(L"a", &l);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(AllLines(l), sections ? V2({L"a", L"b", L"c"}) : V2({L"x", L"y"}));
  }
}

TEST(StringList, AnIniFileFillingAListThatItsNoticeFreesTouchesNothingOfItAfter) {
  TMemIniFile ini;
  ini.SetText(L"[a]\nx=1\ny=2\n[b]\n[c]\n");
  for (bool sections : {true, false}) {
    SCOPED_TRACE(sections ? "ReadSections" : "ReadSection");
    auto* list = new TFreedKept<TStringList>();
    TStringList* l = list;
    l->Add(L"old");
    // OnChange frees the list, which here happens at the end of the reader's single update.
    l->OnChange = [l](TObject*) { l->Free(); };
    if (sections)
      ini.ReadSections(l);
    else
      ini.ReadSection(L"a", l);
    EXPECT_EQ(FreedKeptCount(), 1);
    EXPECT_EQ(UsesOfFreedKept(), 0);
    ReleaseFreedKept();
  }
}

TEST(StringList, AChangingHandlerThatTakesRowsAwayLeavesTheChangeWithinTheList) {
  // The index is looked at again once the handler is done: a row that went
  // is an index error, never a write past the list.
  const struct {
    const char* Name;
    std::function<void(TStringList&)> Change;
  } cases[] = {
      {"SetStrings", [](TStringList& l) { l.SetStrings(2, L"x"); }},
      {"SetObjects", [](TStringList& l) { l.SetObjects(2, nullptr); }},
      {"Delete", [](TStringList& l) { l.Delete(2); }},
      {"Insert", [](TStringList& l) { l.Insert(3, L"x"); }},
      {"Exchange", [](TStringList& l) { l.Exchange(0, 2); }},
      {"Move", [](TStringList& l) { l.Move(2, 0); }},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(L"a\nb\nc");
    // On any change the handler first deletes rows 2 and 1, leaving only "a", so the edit then
    // meets a list shorter than the index it was given.
    l.OnChanging = [&l](TObject*) {
      // The handler unhooks itself while it deletes, so its own Delete calls do not run it again;
      // it hooks itself back before returning.
      TNotifyEvent keep = l.OnChanging;
      l.OnChanging = nullptr;
      l.Delete(2);
      l.Delete(1);
      l.OnChanging = keep;
    };
    EXPECT_THROW(c.Change(l), EListError) << c.Name;
    EXPECT_EQ(AllLines(l), V2{L"a"}) << c.Name;
  }
}

TEST(StringList, ASortWhoseCompareChangesOrFreesTheListEndsAndKeepsEveryString) {
  // A compare that puts a string in or takes one out: EListError, every
  // string where it was, each once.
  for (bool add : {true, false}) {
    TStringList l;
    l.SetText(L"d\nb\na\nc\ne");
    int calls = 0;
    EXPECT_THROW(l.CustomSort([&](TStringList* list, int a, int b) {
      // On the third compare the list grows or shrinks, and CustomSort raises EListError. The rows
      // are left in their original order, with "z" added at the end or with "d" (row 0) removed.
      if (++calls == 3) {
        if (add)
          list->Add(L"z");
        else
          list->Delete(0);
      }
      return list->Strings(a).compare(list->Strings(b));
    }),
                 EListError);
    EXPECT_EQ(AllLines(l), add ? (V2{L"d", L"b", L"a", L"c", L"e", L"z"}) : (V2{L"b", L"a", L"c", L"e"}));
  }
  // A compare whose answers change for the same pair still gives every
  // string once.
  {
    TStringList l;
    for (int i = 0; i < 40; ++i) l.Add(IntToStr(i));
    unsigned seed = 7;
    l.CustomSort([&](TStringList*, int, int) {
      // A linear congruential step seeded with 7; each call answers -1, 0 or 1 at random, so the
      // same pair can compare differently.
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % 3) - 1;
    });
    std::vector<String> got = AllLines(l), want;
    for (int i = 0; i < 40; ++i) want.push_back(IntToStr(i));
    // Both sides are sorted before comparing, so only the set of strings is checked: each of the
    // 40 must appear exactly once, in any order.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  // A compare that frees the list: the sort ends there.
  auto* list = new TFreedKept<TStringList>();
  list->SetText(L"c\na\nb");
  TStringList* l = list;
  // The compare frees the list on its first call, and its answer of 1 is never acted on.
  l->CustomSort([l](TStringList*, int, int) {
    l->Free();
    return 1;
  });
  EXPECT_EQ(FreedKeptCount(), 1);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

}  // namespace
