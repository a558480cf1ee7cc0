// The SMS windows' rules that need no window: the text as sent, contact
// lookups, the pattern texts, the out-box's icon formulas and words, and
// how much the boxes and the phone book keep.
#include <gtest/gtest.h>

#include <functional>

#include "app/ContactSearch.h"
#include "app/KeepLimits.h"
#include "app/OutBoxStatus.h"
#include "app/SmsText.h"
#include "app/TextPatterns.h"
#include "tests/support/HeapCheck.h"

namespace {


TEST(SmsText, LineBreaksGoAndPolishLettersOnlyWhenAsked) {
  struct {
    const wchar_t* field;
    bool onlyEnglish;
    const wchar_t* sent;
  } cases[] = {
      {L"Hi\r\nthere", false, L"Hithere"},
      {L"a\rb\nc\r\n\r\nd", false, L"abcd"},
      {L"Zażółć", true, L"Zazolc"},
      {L"Zażółć", false, L"Zażółć"},
      {L"Zaż\r\nółć", true, L"Zazolc"},
      {L"   ", true, L"   "},
      {L"", true, L""},
  };
  for (auto& c : cases) EXPECT_EQ(SmsTextForSending(c.field, c.onlyEnglish), c.sent) << WideToAnsi(c.field, CP_UTF8);
}

TEST(SmsText, InfoCountsCharactersAndShowsThePartsAsGiven) {
  EXPECT_EQ(SmsInfoText(7, L"1"), L"chars: 7 / SMS: 1");
  EXPECT_EQ(SmsInfoText(0, L"0"), L"chars: 0 / SMS: 0");
  // A count the phone left out shows as nothing.
  EXPECT_EQ(SmsInfoText(12, L""), L"chars: 12 / SMS: ");
}

// ---------------------------------------------------------------------------

struct Book {
  TStringList names, numbers;
  Book(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries) {
    for (auto& e : entries) {
      names.Add(e.first);
      numbers.Add(e.second);
    }
  }
};

TEST(ContactSearch, FindContainingIgnoresCaseAndFindsTheFirst) {
  Book b{{L"Ann Lee", L"+48600100200"}, {L"Bob", L"456"}, {L"Żaneta Łoś", L"600100"}, {L"bobby", L"4567"}};
  struct {
    const wchar_t* text;
    int index;
  } cases[] = {
      {L"bob", 1},     {L"BOBB", 3},        {L"lee", 0},   {L"żANETA", 2}, {L"łoś", 2},
      {L"nobody", -1}, {L"", -1},           {L" ", 0},     {L"Ann Lee", 0},
  };
  for (auto& c : cases) EXPECT_EQ(FindContaining(b.names, c.text), c.index) << WideToAnsi(c.text, CP_UTF8);
  TStringList empty;
  EXPECT_EQ(FindContaining(empty, L"a"), -1);
}

TEST(ContactSearch, TypedNumbersFindContactsWithOrWithoutCountryCode) {
  Book b{{L"Ann", L"+48600100200"}, {L"Bob", L"601300400"}, {L"Cyd", L"48111"}};
  struct {
    const wchar_t* typed;
    int index;
  } cases[] = {
      {L"48", 0},             // the first number that contains it
      {L"600", 0},            //
      {L"+48601300", 1},      // the code dropped on the second try
      {L"+4860010", 0},       // found as it stands: no second try
      {L"+49601300400", 1},   // any two-digit code
      {L"+1", -1},            // nothing left after the code
      {L"999", -1},           //
      {L"", -1},              //
  };
  for (auto& c : cases) EXPECT_EQ(FindNumberContaining(b.numbers, c.typed), c.index) << WideToAnsi(c.typed);
}

TEST(ContactSearch, ReceivedNumbersFindNamesByWholeNumber) {
  Book b{{L"Ann", L"+48600100200"}, {L"Bob", L"601300400"}, {L"Nameless", L""}, {L"Cat", L"abc"}};
  struct {
    const wchar_t* number;
    const wchar_t* name;
  } cases[] = {
      {L"+48600100200", L"Ann"},
      {L"600100200", L""},          // stored with its code, received without
      {L"+48601300400", L"Bob"},    // received with a code, stored without
      {L"60130040", L""},           // a part is not the number
      {L"ABC", L"Cat"},             // without regard to case
      {L"", L""},                   // no number is no one's
      {L"+48", L""},                //
  };
  for (auto& c : cases)
    EXPECT_EQ(ContactNameOf(b.names, b.numbers, c.number), c.name) << WideToAnsi(c.number);
}

// Which contact names a sender when several numbers fit, and which number
// forms find one.
TEST(ContactSearch, ASendersNameIsTheFirstWholeMatchOfTheFirstTry) {
  Book b{{L"Ann", L"600100200"},     {L"Bob", L"+48600100200"}, {L"Cyd", L"+48600100200"},
         {L"Dan", L"601300400"},     {L"Eve", L"601300400"},    {L"Fay", L"żółw"},
         {L"Gus", L"+4 8600"},       {L"Hal", L"48600"}};
  struct {
    const wchar_t* number;
    const wchar_t* name;
  } cases[] = {
      {L"+48600100200", L"Bob"},   // whole as received, before the try without the code
      {L"+49600100200", L"Ann"},   // any code dropped on the second try
      {L"600100200", L"Ann"},      //
      {L"+48601300400", L"Dan"},   // the first of two on the second try
      {L"601300400", L"Dan"},      // the first of two
      {L"ŻÓŁW", L"Fay"},           // case by the locale's rules
      {L"+4 8600", L"Gus"},        // blanks are not dropped from a received number
      {L"+4 600100200", L"Ann"},   // the first three characters go, whatever they are
      {L"+48600", L""},            // "600" is no one's whole number
      {L"4860", L""},              // a part is not the number
      {L"+48", L""},               // nothing left after the code
      {L"555", L""},               //
  };
  for (auto& c : cases)
    EXPECT_EQ(ContactNameOf(b.names, b.numbers, c.number), c.name) << WideToAnsi(c.number, CP_UTF8);
  TStringList none;
  EXPECT_EQ(ContactNameOf(none, none, L"600100200"), L"");
}

// A sender's name is looked up for every SMS: the phone book's numbers are
// compared where the book keeps them, so what the lookup allocates does not
// grow with the book.
TEST(ContactSearch, ASendersNameIsLookedUpWithoutCopyingTheBook) {
  auto allocations = [](int Contacts, const String& Sender) {
    TStringList names, numbers;
    for (int i = 0; i < Contacts; ++i) {
      names.Add(L"Contact " + IntToStr(i));
      numbers.Add(L"+48601" + IntToStr(100000 + i));
    }
    TAllocationCounter counter;
    String name = ContactNameOf(names, numbers, Sender);
    return counter.Count();
  };
  // In no contact: both tries look at every number.
  EXPECT_EQ(allocations(300, L"+48700123456"), allocations(1, L"+48700123456"));
  EXPECT_EQ(allocations(300, L"700123456"), allocations(1, L"700123456"));
  // The last contact's, found on the first try.
  EXPECT_EQ(allocations(300, L"+48601100299"), allocations(1, L"+48601100000"));
}

// ---------------------------------------------------------------------------

TEST(TextPatterns, KeysAndDefaultTitles) {
  EXPECT_EQ(PatternTitleKey(1), L"pat1_title");
  EXPECT_EQ(PatternTextKey(2), L"pat2_text");
  EXPECT_EQ(DefaultPatternTitle(1), L"Pattern1");
  EXPECT_EQ(DefaultPatternTitle(2), L"Pattern2");
}

TEST(TextPatterns, EditorTitleAndText) {
  EXPECT_EQ(PatternTitleFromEditor(L"  Home  ", 1), L"Home");
  EXPECT_EQ(PatternTitleFromEditor(L"   ", 2), L"Pattern2");
  EXPECT_EQ(PatternTitleFromEditor(L"", 1), L"Pattern1");
  EXPECT_EQ(PatternTextFromEditor(L"first\r\nsecond"), L"first second");
  EXPECT_EQ(PatternTextFromEditor(L"a\r\n\r\nb\n"), L"a  b");
  EXPECT_EQ(PatternTextFromEditor(L"one line"), L"one line");
}

TEST(TextPatterns, InsertionAppendsTheClipboardOnlyToAText) {
  EXPECT_EQ(PatternInsertion(L"Code: ", true, L"4711"), L"Code: 4711");
  EXPECT_EQ(PatternInsertion(L"Code: ", false, L"4711"), L"Code: ");
  EXPECT_EQ(PatternInsertion(L"", true, L"4711"), L"");
  EXPECT_EQ(PatternInsertion(L"x", true, L""), L"x");
}

// ---------------------------------------------------------------------------

TEST(OutBoxStatus, PartCountsReadAsAtLeastOne) {
  struct {
    const wchar_t* text;
    int parts;
  } cases[] = {{L"3", 3}, {L"1", 1}, {L"", 1}, {L"x", 1}, {L"0", 1}, {L"-2", 1}, {L"12", 12}};
  for (auto& c : cases) EXPECT_EQ(PartCountOf(c.text), c.parts) << WideToAnsi(c.text);
}

TEST(OutBoxStatus, SentStateImageIsTheSentFractionOfElevenHalvesToEven) {
  struct {
    int sent, parts, image;
  } cases[] = {
      {0, 1, 0},  {1, 1, 11},              // one part
      {1, 3, 4},  {2, 3, 7},  {3, 3, 11},  // 3.67 and 7.33
      {1, 2, 6},                           // 5.5 goes to 6
      {3, 2, 11},                          // beyond the count: held at 11
      {5, 10, 6},                          // 5.5 goes to 6
      {1, 22, 0},                          // 0.5 goes to 0
      {3, 22, 2},                          // 1.5 goes to 2
      {5, 22, 2},                          // 2.5 goes to 2
      {1, 4, 3},                           // 2.75
  };
  for (auto& c : cases) EXPECT_EQ(SentStateImage(c.sent, c.parts), c.image) << c.sent << "/" << c.parts;
}

TEST(OutBoxStatus, RepeatedStatusesOnLongMessagesNeverReachTheFailedImage) {
  // Ten parts of eleven already give 10; a repeated status would give 12,
  // the failed image, and more would give images that do not exist.
  for (int parts = 9; parts <= 11; ++parts)
    for (int sent = parts; sent <= parts + 5; ++sent) EXPECT_EQ(SentStateImage(sent, parts), AllSentStateImage);
  EXPECT_EQ(SentStateImage(100, 1), AllSentStateImage);
}

TEST(OutBoxStatus, PartCountsOfZeroOrLessCountAsOne) {
  for (int parts : {0, -1, -7}) {
    EXPECT_EQ(SentStateImage(0, parts), 0);
    EXPECT_EQ(SentStateImage(1, parts), 11);
    EXPECT_EQ(DeliveryImage(1, parts), DeliveredImage);
    EXPECT_EQ(InitialDeliveryImage(parts), NotDeliveredImage);
    EXPECT_EQ(SendStatusWords(1, parts), L"Send OK");
    EXPECT_EQ(DeliveryWords(1, parts), L"DELIVERED");
  }
}

TEST(OutBoxStatus, DeliveryImageIsTheDeliveredFractionOfTwelvePlusTwo) {
  struct {
    int delivered, parts, image;
  } cases[] = {
      {1, 1, 1},  {5, 1, 1},                // one part: delivered
      {0, 2, 2},  {1, 2, 8},  {2, 2, 14},   // 0.5 × 12 = 6, + 2
      {1, 3, 6},  {2, 3, 10}, {3, 3, 14},   // 4 + 2
      {1, 8, 4},                            // 1.5 goes to 2, + 2
      {3, 8, 6},                            // 4.5 goes to 4, + 2
      {5, 8, 10},                           // 7.5 goes to 8, + 2
      {9, 3, 14},                           // beyond the count: held at 14
  };
  for (auto& c : cases) EXPECT_EQ(DeliveryImage(c.delivered, c.parts), c.image) << c.delivered << "/" << c.parts;
  EXPECT_EQ(InitialDeliveryImage(1), NotDeliveredImage);
  EXPECT_EQ(InitialDeliveryImage(2), FirstPartsImage);
}

TEST(OutBoxStatus, WordsSayWhetherEveryPartGotThrough) {
  EXPECT_EQ(SendStatusWords(0, 1), L"Send (partly)");
  EXPECT_EQ(SendStatusWords(1, 1), L"Send OK");
  EXPECT_EQ(SendStatusWords(2, 3), L"Send (partly)");
  EXPECT_EQ(SendStatusWords(4, 3), L"Send OK");
  EXPECT_EQ(DeliveryWords(0, 1), L"DELIVERED (partly)");
  EXPECT_EQ(DeliveryWords(2, 3), L"DELIVERED (partly)");
  EXPECT_EQ(DeliveryWords(3, 3), L"DELIVERED");
}

// ---------------------------------------------------------------------------

TEST(KeepLimits, TheFiguresInForce) {
  EXPECT_EQ(DefaultBoxLimit.Count, 2000);
  EXPECT_EQ(DefaultBoxLimit.TextBytes, size_t(32) << 20);
  EXPECT_EQ(DefaultPhoneBookLimit.Count, 10000);
  EXPECT_EQ(DefaultPhoneBookLimit.TextBytes, size_t(4) << 20);
  EXPECT_EQ(LimitText(DefaultBoxLimit, L"messages"), L"2000 messages or 32 MB of text");
  EXPECT_EQ(LimitText({50, 300 << 10}, L"contacts"), L"50 contacts or 300 KB of text");
}

// One row of a message list: the bytes of its text, and whether it was
// read.
struct TKeptRow {
  size_t Bytes;
  bool Read;
};

TEST(KeepLimits, RowsGoReadFromTheOldestFirstThenUnreadNeverTheKeptOne) {
  struct Case {
    const char* What;
    std::vector<TKeptRow> Rows;  // newest first
    TKeepLimit Limit;
    int Keep;
    std::vector<int> Drop;
  } cases[] = {
      {"within both bounds", {{10, false}, {10, true}}, {2, 100}, 0, {}},
      {"one past the count: the oldest read", {{10, false}, {10, true}, {10, false}, {10, true}}, {3, 100}, 0, {3}},
      {"the read one before an older unread one", {{10, false}, {10, true}, {10, false}}, {2, 100}, 0, {1}},
      {"every row unread: the oldest", {{10, false}, {10, false}, {10, false}}, {2, 100}, 0, {2}},
      {"past the text: read ones, then unread, oldest first",
       {{40, false}, {30, false}, {30, true}, {30, false}, {30, true}}, {10, 90}, 0, {4, 2, 3}},
      {"the kept row stays, even alone past the text", {{500, false}, {10, true}, {10, false}}, {10, 100}, 0, {1, 2}},
      {"a grown row in the middle stays", {{10, true}, {90, true}, {10, true}}, {10, 100}, 1, {2}},
      {"no kept row", {{60, true}, {60, true}}, {10, 100}, -1, {1}},
      {"empty", {}, {0, 0}, -1, {}},
  };
  for (const Case& c : cases) {
    size_t bytes = 0;
    for (const TKeptRow& r : c.Rows) bytes += r.Bytes;
    // Only the rows that go are asked for their text.
    std::vector<int> asked;
    TKeptRows rows{static_cast<int>(c.Rows.size()), bytes, [&](int i) { return c.Rows[size_t(i)].Read; },
                   [&](int i) {
                     asked.push_back(i);
                     return c.Rows[size_t(i)].Bytes;
                   }};
    EXPECT_EQ(RowsToDrop(rows, c.Limit, c.Keep), c.Drop) << c.What;
    EXPECT_EQ(asked, c.Drop) << c.What;
  }
}

// The phone book's lists keep the bytes of their text as a running total,
// whichever way strings come, change and go.
TEST(KeepLimits, ATallyListKeepsTheBytesOfItsTextThroughEveryChange) {
  TTextTallyList l;
  TStringList other;
  other.Add(L"seven 7");
  other.Add(L"");
  auto recount = [&] {
    size_t bytes = 0;
    for (int i = 0; i < l.Count(); ++i) bytes += TextBytes(l.Strings(i));
    return bytes;
  };
  const struct {
    const char* What;
    std::function<void()> Change;
  } steps[] = {
      {"add", [&] { l.Add(L"Ann"); }},
      {"add with an object", [&] { l.AddObject(L"Bob Smith", nullptr); }},
      {"insert", [&] { l.Insert(0, L"first"); }},
      {"insert with an object", [&] { l.InsertObject(2, L"", nullptr); }},
      {"change", [&] { l.SetStrings(1, L"a longer name than before"); }},
      {"change to shorter", [&] { l.SetStrings(1, L"x"); }},
      {"exchange", [&] { l.Exchange(0, 3); }},
      {"move", [&] { l.Move(0, 2); }},
      {"sort", [&] { l.Sort(); }},
      {"delete", [&] { l.Delete(1); }},
      {"text", [&] { l.SetText(L"one\r\ntwo two\r\n"); }},
      {"clear", [&] { l.Clear(); }},
      {"assign", [&] { l.Assign(&other); }},
      {"delete the last", [&] { l.Delete(l.Count() - 1); }},
  };
  for (const auto& step : steps) {
    step.Change();
    EXPECT_EQ(l.TextBytes(), recount()) << step.What;
  }
  EXPECT_EQ(l.TextBytes(), TextBytes(L"seven 7"));
}

// A contact datagram is weighed against the running totals of the book.
TEST(KeepLimits, ContactsAreTakenIntoTheBookUntilItsBound) {
  TTextTallyList names, numbers;
  std::vector<TPhoneContact> three = {{L"Ann", L"1"}, {L"Bob", L"22"}, {L"Cy", L"3"}};  // 8, 10 and 6 bytes
  EXPECT_EQ(TakeContacts(&names, &numbers, three, {10, 30}), 0u);
  EXPECT_EQ(names.Count(), 3);
  EXPECT_EQ(names.TextBytes() + numbers.TextBytes(), 24u);
  // 6 bytes left: "Ann" does not fit, and nothing after it is taken.
  EXPECT_EQ(TakeContacts(&names, &numbers, three, {10, 30}), 3u);
  EXPECT_EQ(names.Count(), 3);
  // A new phone book empties the lists, and their totals with them.
  names.Clear();
  numbers.Clear();
  EXPECT_EQ(TakeContacts(&names, &numbers, three, {2, 1000}), 1u);
  EXPECT_EQ(names.Strings(1), L"Bob");
  EXPECT_EQ(numbers.Strings(1), L"22");
  EXPECT_EQ(numbers.TextBytes(), 6u);
}

TEST(KeepLimits, ThePhoneBookTakesNewContactsUntilABoundInOrder) {
  std::vector<TPhoneContact> three = {{L"Ann", L"1"}, {L"Bob", L"22"}, {L"Cy", L"3"}};  // 8, 10 and 6 bytes
  EXPECT_EQ(ContactsToTake(0, 0, three, {10, 1000}), 3u);
  EXPECT_EQ(ContactsToTake(8, 0, three, {10, 1000}), 2u);
  EXPECT_EQ(ContactsToTake(10, 0, three, {10, 1000}), 0u);
  EXPECT_EQ(ContactsToTake(0, 0, three, {10, 18}), 2u);
  // A contact that does not fit stops the taking: no later one jumps in.
  EXPECT_EQ(ContactsToTake(0, 0, three, {10, 17}), 1u);
  EXPECT_EQ(ContactsToTake(0, 100, three, {10, 100}), 0u);
  EXPECT_EQ(ContactsToTake(0, 0, {}, {0, 0}), 0u);
}

}  // namespace
