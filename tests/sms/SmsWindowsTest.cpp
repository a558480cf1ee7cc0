// The SMS windows driven through their own operations, without the main
// window (so without the phone link): the out-box's status rules and icons,
// the in-box, the new-SMS window's text, contact search and patterns, and
// the pattern editor. Timers are ticked by hand.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/InBoxForm.h"
#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OutBoxForm.h"
#include "app/OvTools.h"
#include "app/PatternForm.h"
#include "base/Clipboard.h"
#include "base/Dialogs.h"
#include "base/Shell.h"
#include "tests/support/Gui.h"
#include "tests/support/HeapCheck.h"
#include "tests/sms/SmsForms.h"
#include "tests/support/Settings.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/controls/menus/AdvMenus.h"

namespace {

// A Boolean setting of this program as stored (a 32-bit number), -1 when
// absent.
long BoolSetting(const wchar_t* Name) {
  // The size must start as the buffer's size in bytes, since the call reads it as the room it may
  // fill. RRF_RT_REG_DWORD takes only a 32-bit number, so a value stored under another type fails
  // like a missing one and gives -1.
  DWORD value = 0, size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, ProgramSettingsKey().c_str(), Name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return -1;
  // A setting stored as 0 or 1 comes back unchanged, so callers compare with 0 and 1 and keep -1
  // for a failed read.
  return static_cast<long>(value);
}

// The four SMS windows, made once for the whole run as the program makes
// them (the first form of the application is a stand-in main window).
class SmsWindows : public ::testing::Test {
 protected:
  // The windows are made once and shared by every test in the suite, so anything a test changes
  // outside what SetUp resets carries into later tests. This is why several tests put check boxes,
  // timers and stored options back themselves.
  static void SetUpTestSuite() {
    CreateSmsWindows();
    // The out-box is on the screen whenever the user selects in it.
    frmSMSOutBox->Show();
  }
  // Runs after the last test of the suite. It pairs with the single creation in SetUpTestSuite.
  static void TearDownTestSuite() { DestroySmsWindows(); }
  // Each test starts with an empty phone book and both boxes cleared, so row indices such as 0 for
  // the newest row mean the same thing in every test. Other state, such as timers, check boxes and
  // stored settings, is not reset here.
  void SetUp() override {
    ContactNames->Clear();
    ContactNumbers->Clear();
    frmSMSOutBox->ClearClick(nullptr);
    frmSmsInBox->ClearClick(nullptr);
  }
  // Replaces the phone book. Names and numbers are two parallel lists, where entry i of one
  // belongs to entry i of the other, so both are cleared and filled in the same order.
  static void Book(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries) {
    ContactNames->Clear();
    ContactNumbers->Clear();
    for (auto& e : entries) {
      ContactNames->Add(e.first);
      ContactNumbers->Add(e.second);
    }
  }
};

// ---------------------------------------------------------------------------
// Out-box

using OutBox = SmsWindows;

// Row 0 is the top of the list, where AddSMS puts the newest message.
TListItem* OutRow(int i) { return frmSMSOutBox->ListView1->Items()->Item(i); }
// Sub is one of the ob* column indices. Column obNumber, for example, holds the number the message
// went to.
String OutSub(int i, int sub) { return OutRow(i)->SubItems()->Strings(sub); }

// Two messages are added; the second lands on top. The number "+48600100200" gets the name Ann
// from a book entry stored as "600100200", while "555" finds no name. A part count of "2" gives
// FirstPartsImage and "1" gives NotDeliveredImage. The newest row is selected and its text shown,
// and with no news yet both labels read "---".
TEST_F(OutBox, ANewMessageGoesOnTopWithItsInitialValues) {
  Book({{L"Ann", L"600100200"}});
  frmSMSOutBox->AddSMS(L"+48600100200", L"Hello", L"7", L"2");
  frmSMSOutBox->AddSMS(L"555", L"Second", L"8", L"1");
  ASSERT_EQ(frmSMSOutBox->ListView1->Items()->Count(), 2);
  std::vector<String> top, below;
  // Every sub item is compared, so a change in any column, not only the ones named, fails the
  // test.
  for (int i = 0; i < obSubItemCount; ++i) {
    top.push_back(OutSub(0, i));
    below.push_back(OutSub(1, i));
  }
  EXPECT_EQ(top, (std::vector<String>{L"1", L"555", L"", L"Second", L"", L"0", L"8", L"", L"0", L"0"}));
  EXPECT_EQ(below, (std::vector<String>{L"2", L"+48600100200", L"Ann", L"Hello", L"", L"0", L"7", L"", L"0", L"0"}));
  EXPECT_EQ(OutRow(0)->Caption(), L"");
  EXPECT_EQ(OutRow(0)->ImageIndex(), NotDeliveredImage);
  EXPECT_EQ(OutRow(1)->ImageIndex(), FirstPartsImage);
  EXPECT_EQ(OutRow(0)->StateIndex(), 0);
  EXPECT_EQ(frmSMSOutBox->ListView1->ItemIndex(), 0);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"Second");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"---");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"---");
}

// One part needs one successful status to reach state image 11, the fully sent picture, and one
// report to reach DeliveredImage. The third argument of SetSMSStatus is the success flag and the
// fourth is the error text.
TEST_F(OutBox, OnePartMessageIsSentAndDelivered) {
  frmSMSOutBox->AddSMS(L"123", L"Hi", L"1", L"1");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  EXPECT_EQ(OutRow(0)->StateIndex(), 11);
  EXPECT_EQ(OutSub(0, obStatus), L"1");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxValueColor);
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"Status:");
  frmSMSOutBox->SetSMSReport(L"123", L"1");
  EXPECT_EQ(OutRow(0)->ImageIndex(), DeliveredImage);
  EXPECT_EQ(OutSub(0, obDelivered), L"1");
  EXPECT_EQ(OutSub(0, obRpCnt), L"1");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED");
}

// Each case gives the part count, how many successful statuses and reports arrive, and the images
// and label words expected. For example, three parts with two statuses give state 7, and three
// reports of three give delivery image 14. Eight parts with four statuses give 6. A part count of
// "x" is treated as one part, so one status already reads "Send OK".
TEST_F(OutBox, SeveralPartsMoveTheIconsByTheirShare) {
  struct {
    const wchar_t* parts;
    int statuses, reports, state, image;
    const wchar_t *status, *report;
  } cases[] = {
      {L"3", 2, 1, 7, 6, L"Send (partly)", L"DELIVERED (partly)"},
      {L"3", 3, 3, 11, 14, L"Send OK", L"DELIVERED"},
      {L"2", 1, 1, 6, 8, L"Send (partly)", L"DELIVERED (partly)"},
      {L"8", 4, 3, 6, 6, L"Send (partly)", L"DELIVERED (partly)"},
      {L"x", 1, 1, 11, 1, L"Send OK", L"DELIVERED"},  // not a number: one part
  };
  // Every case adds a fresh row and clears the box at the end, so the row under test is always row
  // 0 and always the selected one.
  for (auto& c : cases) {
    frmSMSOutBox->AddSMS(L"42", L"text", L"9", c.parts);
    for (int i = 0; i < c.statuses; ++i) frmSMSOutBox->SetSMSStatus(L"42", L"9", L"1", L"");
    for (int i = 0; i < c.reports; ++i) frmSMSOutBox->SetSMSReport(L"42", L"9");
    // The part count is printed with a failure to name the case that broke.
    EXPECT_EQ(OutRow(0)->StateIndex(), c.state) << WideToAnsi(c.parts);
    EXPECT_EQ(OutRow(0)->ImageIndex(), c.image) << WideToAnsi(c.parts);
    EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), c.status) << WideToAnsi(c.parts);
    EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), c.report) << WideToAnsi(c.parts);
    frmSMSOutBox->ClearClick(nullptr);
  }
}

// The newer one-part row is selected and shows "Send OK". Then the older two-part row fails: its
// state image, status column and error column change at once, but the labels still describe the
// selected row.
TEST_F(OutBox, AFailedPartShowsInRedWhenTheRowIsSelected) {
  frmSMSOutBox->AddSMS(L"123", L"first", L"1", L"2");
  frmSMSOutBox->AddSMS(L"456", L"second", L"2", L"1");
  frmSMSOutBox->SetSMSStatus(L"456", L"2", L"1", L"");
  ASSERT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"0", L"no network");
  EXPECT_EQ(OutRow(1)->StateIndex(), FailedStateImage);
  EXPECT_EQ(OutSub(1, obStatus), L"0");
  EXPECT_EQ(OutSub(1, obError), L"no network");
  // Not refreshed until the row is selected.
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  // Selecting the failed row refreshes the memo and the labels from its columns. That makes the
  // error text the status, with both labels coloured OutBoxErrorColor.
  frmSMSOutBox->ListView1->SetItemIndex(1);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"first");
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"SEND ERROR:");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"no network");
  EXPECT_EQ(frmSMSOutBox->lbStat->Font()->Color(), OutBoxErrorColor);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxErrorColor);
  // Back to the other row: its own words, in the usual colours.
  frmSMSOutBox->ListView1->SetItemIndex(0);
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"Status:");
  EXPECT_EQ(frmSMSOutBox->lbStat->Font()->Color(), OutBoxCaptionColor);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxValueColor);
}

// Two two-part rows. Row 1, the older one, is selected while it has no news, so its labels read
// "Send (partly)".
TEST_F(OutBox, TheLabelsFollowOnlyTheSelectedRow) {
  frmSMSOutBox->AddSMS(L"123", L"fails", L"1", L"2");
  frmSMSOutBox->AddSMS(L"456", L"goes out", L"2", L"2");
  // The selected row fails: its labels are not refreshed by that; they
  // show the failure once the row is selected again.
  frmSMSOutBox->ListView1->SetItemIndex(1);
  ASSERT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  // A failure of the selected row changes its icon but not the labels, which keep their words and
  // colours.
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"0", L"no network");
  EXPECT_EQ(OutRow(1)->StateIndex(), FailedStateImage);
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"Status:");
  EXPECT_EQ(frmSMSOutBox->lbStat->Font()->Color(), OutBoxCaptionColor);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxValueColor);
  // Moving to row 0 first makes the next line a real change of selection, so row 1's labels are
  // read again.
  frmSMSOutBox->ListView1->SetItemIndex(0);
  frmSMSOutBox->ListView1->SetItemIndex(1);
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"SEND ERROR:");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"no network");
  // News of the other row leave the failure as it is shown.
  frmSMSOutBox->SetSMSStatus(L"456", L"2", L"1", L"");
  frmSMSOutBox->SetSMSReport(L"456", L"2");
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"SEND ERROR:");
  EXPECT_EQ(frmSMSOutBox->lbStat->Font()->Color(), OutBoxErrorColor);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"no network");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxErrorColor);
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED (partly)");
  // The other way round: the failed row's news leave the words of the
  // selected one alone.
  frmSMSOutBox->ListView1->SetItemIndex(0);
  ASSERT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  // A success, a report, then a second failure for the unselected row 1. None of these reaches the
  // labels of row 0, which keep "Send (partly)" and "DELIVERED (partly)" in the usual colours.
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  frmSMSOutBox->SetSMSReport(L"123", L"1");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"0", L"again");
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"Status:");
  EXPECT_EQ(frmSMSOutBox->lbStat->Font()->Color(), OutBoxCaptionColor);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxValueColor);
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED (partly)");
}

// The image lists must hold exactly as many pictures as the highest index the formulas can return,
// plus one.
TEST_F(OutBox, EveryImageTheFormulasGiveHasAPictureOfItsOwn) {
  TImageList* state = frmSMSOutBox->StatImgList;
  TImageList* delivery = frmSMSOutBox->RepImgList;
  ASSERT_EQ(state->Count(), FailedStateImage + 1);
  ASSERT_EQ(delivery->Count(), LastPartsImage + 1);
  // Part counts include -1, 0 and counts above eleven. Each count runs from zero to three past the
  // parts; for 25 parts that is 0 through 28. Every result must stay inside its list.
  for (int parts : {-1, 0, 1, 2, 3, 7, 11, 12, 25})
    for (int count = 0; count <= Max(parts, 1) + 3; ++count) {
      EXPECT_LT(SentStateImage(count, parts), state->Count()) << parts << " " << count;
      EXPECT_LT(DeliveryImage(count, parts), delivery->Count()) << parts << " " << count;
    }
  // Neighbouring images tell their states apart.
  auto picture = [](TImageList* list, int i) {
    // The bitmap of image i is flattened to its pixels, row by row, so two images can be compared
    // as whole vectors.
    TBitmap bmp;
    EXPECT_TRUE(list->GetBitmap(i, &bmp));
    std::vector<TColor> pixels;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) pixels.push_back(PixelAt(&bmp, x, y));
    return pixels;
  };
  // Each image is compared with the one just before it, so no two adjacent indices may show the
  // same picture.
  for (TImageList* list : {state, delivery})
    for (int i = 1; i < list->Count(); ++i) EXPECT_NE(picture(list, i - 1), picture(list, i)) << i;
}

// Success, failure, then success on a three-part row. The failure sticks: the state stays
// FailedStateImage and the status column "0". Meanwhile obStCnt counts the two successes. The row
// is the only one and so is selected, and its labels show the failure.
TEST_F(OutBox, ARowThatFailedStaysFailedWhenLaterPartsGoOut) {
  frmSMSOutBox->AddSMS(L"123", L"three parts", L"1", L"3");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"0", L"part 2 rejected");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  EXPECT_EQ(OutRow(0)->StateIndex(), FailedStateImage);
  EXPECT_EQ(OutSub(0, obStatus), L"0");
  EXPECT_EQ(OutSub(0, obError), L"part 2 rejected");
  // The parts that went out are still counted.
  EXPECT_EQ(OutSub(0, obStCnt), L"2");
  // The selected row shows the failure, not "Send (partly)".
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"SEND ERROR:");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"part 2 rejected");
}

// A part count of "0" is read as one part. The row starts at NotDeliveredImage like a one-part
// message, and one status and one report complete it.
TEST_F(OutBox, APartCountOfZeroCountsAsOnePart) {
  frmSMSOutBox->AddSMS(L"123", L"zero", L"1", L"0");
  EXPECT_EQ(OutRow(0)->ImageIndex(), NotDeliveredImage);
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  frmSMSOutBox->SetSMSReport(L"123", L"1");
  EXPECT_EQ(OutRow(0)->StateIndex(), 11);
  EXPECT_EQ(OutRow(0)->ImageIndex(), DeliveredImage);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED");
}

// Ten parts and ten successes reach 11. Two more repeats push the count past the part count, to
// "12" in obStatus, yet the state image stays 11 rather than turning to the failed picture.
TEST_F(OutBox, RepeatedStatusesOfALongMessageNeverShowTheFailedImage) {
  frmSMSOutBox->AddSMS(L"123", L"long", L"1", L"10");
  for (int i = 0; i < 10; ++i) frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  EXPECT_EQ(OutRow(0)->StateIndex(), 11);
  // The phone repeats a status: still all sent, not failed.
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
  EXPECT_EQ(OutRow(0)->StateIndex(), 11);
  EXPECT_EQ(OutSub(0, obStatus), L"12");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
}

// Two rows share number and id; only the newer one, row 0, takes the status and the report.
TEST_F(OutBox, CommandsFindTheNewestRowByNumberAndIdExactly) {
  frmSMSOutBox->AddSMS(L"123", L"older", L"5", L"1");
  frmSMSOutBox->AddSMS(L"123", L"newer", L"5", L"1");
  frmSMSOutBox->SetSMSStatus(L"123", L"5", L"1", L"");
  frmSMSOutBox->SetSMSReport(L"123", L"5");
  EXPECT_EQ(OutRow(0)->StateIndex(), 11);
  EXPECT_EQ(OutRow(1)->StateIndex(), 0);
  EXPECT_EQ(OutRow(1)->ImageIndex(), NotDeliveredImage);
  // No such number, no such id, or only a part of them: nothing changes.
  frmSMSOutBox->SetSMSStatus(L"124", L"5", L"0", L"x");
  frmSMSOutBox->SetSMSStatus(L"123", L"55", L"0", L"x");
  frmSMSOutBox->SetSMSReport(L"12", L"5");
  EXPECT_EQ(OutSub(1, obStatus), L"");
  EXPECT_EQ(OutSub(0, obStatus), L"1");
  EXPECT_EQ(OutSub(0, obRpCnt), L"1");
  EXPECT_EQ(OutSub(1, obRpCnt), L"0");
}

// Status and delivery datagrams find their row by comparing the rows'
// numbers and ids where the rows keep them: what a datagram allocates does
// not grow with the rows above its message, and one for no message
// allocates nothing.
TEST_F(OutBox, StatusesAndReportsFindTheirRowWithoutCopyingTheRows) {
  // Fill adds Rows two-part rows with numbers +48600100000 upwards and ids 0 upwards. The first
  // added, +48600100000 with id 0, therefore ends at the bottom, at index Rows-1. BeginUpdate and
  // EndUpdate bracket the adds so the list is not redrawn for each one.
  auto fill = [](int Rows) {
    frmSMSOutBox->ClearClick(nullptr);
    TListItems* items = frmSMSOutBox->ListView1->Items();
    items->BeginUpdate();
    for (int i = 0; i < Rows; ++i) frmSMSOutBox->AddSMS(L"+48600" + IntToStr(100000 + i), L"text", IntToStr(i), L"2");
    items->EndUpdate();
    // The oldest row is not the selected one, whatever the fill.
    frmSMSOutBox->ListView1->SetItemIndex(0);
  };
  // Counts the allocations recorded by TAllocationCounter from its construction until Count, that
  // is, only those made while Datagram runs.
  auto allocations = [](const std::function<void()>& Datagram) {
    TAllocationCounter counter;
    Datagram();
    return counter.Count();
  };
  // Both target the oldest row, so the row found is as far down the list as it can be.
  auto status = [] { frmSMSOutBox->SetSMSStatus(L"+48600100000", L"0", L"1", L""); };
  auto report = [] { frmSMSOutBox->SetSMSReport(L"+48600100000", L"0"); };
  // The datagram's own texts are made before the count.
  const String unknown = L"+48600999999", oldest = L"+48600100000";
  auto nobody = [&] {
    frmSMSOutBox->SetSMSStatus(unknown, L"0", L"1", L"");
    frmSMSOutBox->SetSMSReport(oldest, L"77");
  };
  // The counts taken with two rows are the baseline. With 300 rows above the target they must be
  // equal, so the cost does not depend on the rows searched.
  fill(2);
  size_t statusFew = allocations(status), reportFew = allocations(report);
  fill(300);
  EXPECT_EQ(allocations(status), statusFew);
  EXPECT_EQ(allocations(report), reportFew);
  EXPECT_EQ(allocations(nobody), 0u);
  // The oldest row got them, and no other.
  EXPECT_EQ(OutSub(299, obStCnt), L"1");
  EXPECT_EQ(OutSub(299, obRpCnt), L"1");
  EXPECT_EQ(OutSub(298, obStCnt), L"0");
  EXPECT_EQ(OutSub(0, obRpCnt), L"0");
}

// Which row a status or a report reaches: the newest whose number and id
// are the datagram's, both exactly, as text.
TEST_F(OutBox, StatusesAndReportsReachTheNewestExactMatch) {
  // Rows 0 and 3 are equal; rows 1 and 4 differ from them only by a missing country code or a
  // leading zero in the id.
  struct {
    const wchar_t* Number;
    const wchar_t* Id;
  } rows[] = {{L"+48600100200", L"7"}, {L"600100200", L"7"}, {L"abc", L"x"}, {L"+48600100200", L"7"},
              {L"+48600100200", L"07"}};
  for (auto& r : rows) frmSMSOutBox->AddSMS(r.Number, L"text", r.Id, L"1");
  // Row i of the list is rows[4 - i].
  struct {
    const wchar_t* Number;
    const wchar_t* Id;
    int Row;  // the list row that counts it, -1 none
  } cases[] = {
      {L"+48600100200", L"7", 1},   // the newer of two equal rows
      {L"+48600100200", L"07", 0},  // ids are text: "07" is not "7"
      {L"600100200", L"7", 3},      // no country code dropped here
      {L"ABC", L"x", -1},           // case counts
      {L"abc", L"X", -1},           //
      {L"abc", L"x", 2},            //
      {L"+48600100200", L"", -1},   // a missing id is no id
      {L"", L"7", -1},              //
      {L"+48600100200 ", L"7", -1}, // nor are blanks dropped
  };
  for (auto& c : cases) {
    std::vector<String> before;
    // The report count and status count of every row are captured before each case. Afterwards
    // exactly one row, or none for -1, may differ.
    for (int i = 0; i < 5; ++i) before.push_back(OutSub(i, obRpCnt) + L"/" + OutSub(i, obStCnt));
    // A report and a successful status are both sent, so a row that changes has been reached by
    // both commands.
    frmSMSOutBox->SetSMSReport(c.Number, c.Id);
    frmSMSOutBox->SetSMSStatus(c.Number, c.Id, L"1", L"");
    for (int i = 0; i < 5; ++i) {
      String now = OutSub(i, obRpCnt) + L"/" + OutSub(i, obStCnt);
      if (i == c.Row)
        EXPECT_NE(now, before[i]) << WideToAnsi(c.Number) << " " << WideToAnsi(c.Id) << " row " << i;
      else
        EXPECT_EQ(now, before[i]) << WideToAnsi(c.Number) << " " << WideToAnsi(c.Id) << " row " << i;
    }
  }
  // List row 1, the newer of the equal pair, holds one report from the first case. List row 4, the
  // older equal row, holds none.
  EXPECT_EQ(OutSub(1, obRpCnt), L"1");
  EXPECT_EQ(OutSub(4, obRpCnt), L"0");
}

// Row 1 is the one-part message "a" and has had no status or report. Selecting it still reads
// "partly" on both labels, not "---".
TEST_F(OutBox, SelectingARowWithoutNewsReadsPartlyAndClearEmptiesTheList) {
  frmSMSOutBox->AddSMS(L"1", L"a", L"1", L"1");
  frmSMSOutBox->AddSMS(L"2", L"b", L"2", L"1");
  frmSMSOutBox->ListView1->SetItemIndex(1);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"a");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED (partly)");
  // Clear removes every row and empties the memo. A later status for a removed row adds nothing
  // back.
  frmSMSOutBox->ClearClick(nullptr);
  EXPECT_EQ(frmSMSOutBox->ListView1->Items()->Count(), 0);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"");
  // Commands for rows that are gone change nothing.
  frmSMSOutBox->SetSMSStatus(L"1", L"1", L"1", L"");
  EXPECT_EQ(frmSMSOutBox->ListView1->Items()->Count(), 0);
}

// The bytes of text a box's rows hold, counted row by row.
size_t RecountText(TSmsBoxForm* Box) {
  size_t bytes = 0;
  TListItems* rows = Box->ListView1->Items();
  for (int i = 0; i < rows->Count(); ++i) {
    bytes += TextBytes(rows->Item(i)->Caption());
    for (int j = 0; j < rows->Item(i)->SubItems()->Count(); ++j)
      bytes += TextBytes(rows->Item(i)->SubItems()->Strings(j));
  }
  return bytes;
}

// Puts the boxes' bound back at the end of a test.
struct TBoxLimitBack {
  // The destructor restores the bound even when an ASSERT ends the test early. This matters
  // because the windows and their bound are shared with later tests.
  ~TBoxLimitBack() { SetBoxLimit(DefaultBoxLimit); }
};

// The boxes keep the bytes of their text as a running total, which their
// bound reads instead of counting every row for every message: the total
// stays what a recount gives through adds, changes, drops and clears.
TEST_F(OutBox, TheTextTotalsOfBothBoxesStayWhatARecountGives) {
  TBoxLimitBack back;
  // A bound of four rows and 600 text units. The steps below show the in-box never holding more
  // than four rows.
  SetBoxLimit({4, 600});
  // The 100- and 250-character texts are sized so some steps cross the text bound while others
  // stay under it.
  const String hundred(100, L'h'), error(250, L'e');
  // The in-box names a sender found in the book, so the row from "555" holds a name as well and
  // its text total grows by it.
  Book({{L"Ann", L"555"}});
  const struct {
    const char* What;
    std::function<void()> Change;
    int InRows, OutRows;
  } steps[] = {
      {"in: a message", [] { frmSmsInBox->AddSMS(L"111", L"hello"); }, 1, 0},
      {"in: a message from a contact", [&] { frmSmsInBox->AddSMS(L"555", hundred); }, 2, 0},
      {"in: read, then another",
       [&] {
         // Selecting row 0 and clicking marks it read, before a third message arrives.
         frmSmsInBox->ListView1->SetItemIndex(0);
         frmSmsInBox->ListView1Click(nullptr);
         frmSmsInBox->AddSMS(L"333", hundred);
       },
       3, 0},
      {"in: past the text, the read one goes", [&] { frmSmsInBox->AddSMS(L"444", hundred); }, 3, 0},
      {"in: past the count, the oldest goes",
       [] {
         // Two short messages take the box to five rows for a moment. The expected count of four
         // shows the oldest row dropped.
         frmSmsInBox->AddSMS(L"666", L"x");
         frmSmsInBox->AddSMS(L"777", L"y");
       },
       4, 0},
      {"out: a message", [] { frmSMSOutBox->AddSMS(L"123", L"text", L"1", L"1"); }, 4, 1},
      {"out: a failure's error grows the row", [&] { frmSMSOutBox->SetSMSStatus(L"123", L"1", L"0", error); }, 4, 1},
      {"out: statuses and reports count",
       [] {
         // The counters in the row change from "0" to "1". The total must follow text that changes
         // in place, not only rows that are added or removed.
         frmSMSOutBox->SetSMSStatus(L"123", L"1", L"1", L"");
         frmSMSOutBox->SetSMSReport(L"123", L"1");
       },
       4, 1},
      {"out: another", [] { frmSMSOutBox->AddSMS(L"124", L"more", L"2", L"1"); }, 4, 2},
      {"out: past the text, the oldest goes", [&] { frmSMSOutBox->AddSMS(L"555", hundred.substr(0, 30), L"3", L"1"); },
       4, 2},
      {"both cleared",
       [] {
         // Clearing must bring both totals back to what an empty list recounts.
         frmSmsInBox->ClearClick(nullptr);
         frmSMSOutBox->ClearClick(nullptr);
       },
       0, 0},
      {"out: a message after the clear", [] { frmSMSOutBox->AddSMS(L"9", L"again", L"4", L"1"); }, 0, 1},
  };
  // After each step the row counts and both running totals are checked against a full recount.
  // What names the step in any failure.
  for (const auto& step : steps) {
    step.Change();
    EXPECT_EQ(frmSmsInBox->ListView1->Items()->Count(), step.InRows) << step.What;
    EXPECT_EQ(frmSMSOutBox->ListView1->Items()->Count(), step.OutRows) << step.What;
    EXPECT_EQ(frmSmsInBox->TextBytesKept(), RecountText(frmSmsInBox)) << step.What;
    EXPECT_EQ(frmSMSOutBox->TextBytesKept(), RecountText(frmSMSOutBox)) << step.What;
  }
  // The final step leaves one out-box row, so a total that was never updated and stayed at zero
  // would be caught here.
  EXPECT_GT(frmSMSOutBox->TextBytesKept(), 0u);
}

// A selected row that the bound drops (another row grew past it) takes what
// the window shows of it along: its text leaves the panel, and the labels
// describe no row.
TEST_F(OutBox, ASelectedRowThatIsDroppedTakesItsTextAlong) {
  TBoxLimitBack back;
  // At most three rows and 4000 text units, so three short rows fit and only the long error text
  // can push one out.
  SetBoxLimit({3, 4000});
  frmSMSOutBox->AddSMS(L"121", L"oldest text", L"1", L"1");
  frmSMSOutBox->AddSMS(L"122", L"middle", L"2", L"1");
  frmSMSOutBox->AddSMS(L"123", L"newest", L"3", L"1");
  // Index 2 is the oldest row, which is the one the bound will drop.
  frmSMSOutBox->ListView1->SetItemIndex(2);
  ASSERT_EQ(frmSMSOutBox->Memo1->Text(), L"oldest text");
  ASSERT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send (partly)");
  // The middle row's error text passes the text bound by a little: the
  // oldest row goes, the selected one.
  frmSMSOutBox->SetSMSStatus(L"122", L"2", L"0", String(1960, L'e'));
  ASSERT_EQ(frmSMSOutBox->ListView1->Items()->Count(), 2);
  EXPECT_EQ(OutSub(1, obNumber), L"122");
  // The dropped row took the selection along: no row is selected, the memo is empty and the labels
  // are back to "Status:", "---", "Report:" and "---" in the caption colour.
  EXPECT_EQ(frmSMSOutBox->ListView1->ItemIndex(), -1);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"");
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"Status:");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"---");
  EXPECT_EQ(frmSMSOutBox->lbRep->Caption(), L"Report:");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"---");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Font()->Color(), OutBoxCaptionColor);
  // A row that goes while another is selected leaves the panel alone.
  frmSMSOutBox->ListView1->SetItemIndex(0);
  ASSERT_EQ(frmSMSOutBox->Memo1->Text(), L"newest");
  // Now the unselected middle row is dropped by the newest row's error. The selected newest row
  // keeps its index and its text.
  frmSMSOutBox->SetSMSStatus(L"123", L"3", L"0", String(100, L'f'));
  ASSERT_EQ(frmSMSOutBox->ListView1->Items()->Count(), 1);
  EXPECT_EQ(OutSub(0, obNumber), L"123");
  EXPECT_EQ(frmSMSOutBox->ListView1->ItemIndex(), 0);
  EXPECT_EQ(frmSMSOutBox->Memo1->Text(), L"newest");
}

// ---------------------------------------------------------------------------
// In-box

using InBox = SmsWindows;

// As with the out-box, row 0 is the newest message.
TListItem* InRow(int i) { return frmSmsInBox->ListView1->Items()->Item(i); }
String InSub(int i, int sub) { return InRow(i)->SubItems()->Strings(sub); }

// Ann is stored with her country code and Bob without it. Number "600100200" finds no name, yet
// "+48601300400" finds Bob. So a code on the received number can be set aside, but one on the
// stored number cannot.
TEST_F(InBox, NewMessagesGoOnTopWithTheSendersName) {
  Book({{L"Ann", L"+48600100200"}, {L"Bob", L"601300400"}});
  struct {
    const wchar_t* number;
    const wchar_t* name;
  } cases[] = {
      {L"+48600100200", L"Ann"},
      {L"600100200", L""},     // stored with its code, received without
      {L"+48601300400", L"Bob"},
      {L"999", L""},
  };
  // Each message becomes row 0, selected, shown in the memo and marked unread, with an empty
  // caption.
  for (auto& c : cases) {
    frmSmsInBox->AddSMS(c.number, String(L"from ") + c.number);
    EXPECT_EQ(InSub(0, ibNumber), c.number);
    EXPECT_EQ(InSub(0, ibName), c.name) << WideToAnsi(c.number);
    EXPECT_EQ(InSub(0, ibBody), String(L"from ") + c.number);
    EXPECT_EQ(InRow(0)->Caption(), L"");
    EXPECT_EQ(InRow(0)->ImageIndex(), UnreadImage);
    EXPECT_EQ(frmSmsInBox->ListView1->ItemIndex(), 0);
    EXPECT_EQ(frmSmsInBox->Memo1->Text(), String(L"from ") + c.number);
  }
  // Adding never marks older ones read.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(InRow(i)->ImageIndex(), UnreadImage);
}

// Row 1, the older message, is selected and clicked. It is shown and turns ReadImage, while row 0
// stays unread.
TEST_F(InBox, AClickShowsTheSelectedMessageAndMarksItRead) {
  frmSmsInBox->AddSMS(L"1", L"one");
  frmSmsInBox->AddSMS(L"2", L"two");
  frmSmsInBox->ListView1->SetItemIndex(1);
  frmSmsInBox->ListView1Click(frmSmsInBox->ListView1);
  EXPECT_EQ(frmSmsInBox->Memo1->Text(), L"one");
  EXPECT_EQ(InRow(1)->ImageIndex(), ReadImage);
  EXPECT_EQ(InRow(0)->ImageIndex(), UnreadImage);
  // Without a selection a click does nothing.
  frmSmsInBox->ListView1->SetItemIndex(-1);
  frmSmsInBox->ListView1Click(frmSmsInBox->ListView1);
  EXPECT_EQ(frmSmsInBox->Memo1->Text(), L"one");
}

// Memo1 is set to white first, so its later FocusedTextColor can only come from the reply. The
// reply opens the new-SMS window in its normal state, with the sender's number, the focus on the
// text, and the message marked read.
TEST_F(InBox, ReplyOpensTheNewSmsWindowForTheSender) {
  frmSmsInBox->AddSMS(L"48123", L"call me");
  frmNewSMS->Memo1->SetColor(clWhite);
  frmSmsInBox->ReplyToSelected();
  EXPECT_TRUE(frmNewSMS->Visible());
  EXPECT_EQ(frmNewSMS->WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"48123");
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Memo1);
  EXPECT_EQ(frmNewSMS->Memo1->Color(), FocusedTextColor);
  EXPECT_EQ(InRow(0)->ImageIndex(), ReadImage);
  frmNewSMS->Hide();
  // "Reply" is offered only for a selected message.
  frmSmsInBox->PopupMenu1->OnPopup(frmSmsInBox->PopupMenu1);
  EXPECT_TRUE(frmSmsInBox->miReply->Enabled());
  frmSmsInBox->ListView1->SetItemIndex(-1);
  frmSmsInBox->PopupMenu1->OnPopup(frmSmsInBox->PopupMenu1);
  EXPECT_FALSE(frmSmsInBox->miReply->Enabled());
  // The number is emptied first. With no selection, Reply fills nothing and leaves the window
  // hidden.
  frmNewSMS->Edit1->SetText(L"");
  frmSmsInBox->ReplyToSelected();
  EXPECT_FALSE(frmNewSMS->Visible());
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"");
}

// Reply, a separator and Clear, with Reply showing ReplyImage. Clicking Clear empties both the
// list and the memo.
TEST_F(InBox, TheMenuCarriesReplyAndClear) {
  TMenuItem* items = frmSmsInBox->PopupMenu1->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Caption(), L"Reply");
  EXPECT_EQ(items->Items(0)->ImageIndex(), ReplyImage);
  EXPECT_EQ(items->Items(1)->Caption(), L"-");
  EXPECT_EQ(items->Items(2)->Caption(), L"Clear");
  frmSmsInBox->AddSMS(L"1", L"x");
  items->Items(2)->Click();
  EXPECT_EQ(frmSmsInBox->ListView1->Items()->Count(), 0);
  EXPECT_EQ(frmSmsInBox->Memo1->Text(), L"");
}

TEST_F(InBox, SplitHeightAndAcceptOptionAreStored) {
  // The form is shown so the splitter and panel are laid out before they are moved.
  frmSmsInBox->Show();
  // Moving by -30 leaves the panel at 150 pixels.
  frmSmsInBox->Splitter1->MoveBy(-30);
  int height = frmSmsInBox->Panel1->Height();
  EXPECT_EQ(height, 150);
  // The splitter leaves the panel at least 105 pixels.
  frmSmsInBox->Splitter1->MoveBy(200);
  EXPECT_EQ(frmSmsInBox->Panel1->Height(), 105);
  // Closing hides the window and stores both the split height and the window's position.
  frmSmsInBox->Close();
  EXPECT_FALSE(frmSmsInBox->Visible());
  EXPECT_EQ(ReadProgramSetting(L"", L"inbox_split"), L"105");
  EXPECT_NE(ReadProgramSetting(L"\\frmSmsInBox", L"Left"), L"<absent>");
  // Unchecking stores accept_inc_mess as 0. It is checked again afterwards, so later tests find
  // the option on.
  frmSmsInBox->CheckBox1->SetChecked(false);
  EXPECT_EQ(BoolSetting(L"accept_inc_mess"), 0);
  frmSmsInBox->CheckBox1->SetChecked(true);
}

// Three rows go into each box, so rows 0 and 2 are even and row 1 is odd.
TEST_F(InBox, RowsOfBothBoxesAlternateTheirBackgrounds) {
  for (int i = 0; i < 3; ++i) {
    frmSmsInBox->AddSMS(IntToStr(i), L"body");
    frmSMSOutBox->AddSMS(IntToStr(i), L"body", IntToStr(i), L"1");
  }
  struct {
    TForm* form;
    TAdvListView* list;
    TColor odd;
  } cases[] = {{frmSmsInBox, frmSmsInBox->ListView1, 0xC1FFFF}, {frmSMSOutBox, frmSMSOutBox->ListView1, 0xEAFFF4}};
  for (auto& c : cases) {
    // The selection is removed so no highlight covers a row's own background.
    c.list->SetItemIndex(-1);
    c.form->Show();
    // The pixel 10 points in from the row's right edge, at mid-height, should be the background,
    // with no text on it. Odd rows show the box's colour and even rows white.
    std::unique_ptr<TBitmap> bmp(PaintToBitmap(c.list));
    for (int i = 0; i < 3; ++i) {
      TRect r = c.list->Items()->Item(i)->DisplayRect(TDisplayCode::drBounds);
      EXPECT_EQ(PixelAt(bmp.get(), r.right - 10, (r.top + r.bottom) / 2), i % 2 ? c.odd : clWhite)
          << WideToAnsi(c.form->Caption()) << " row " << i;
    }
  }
  // The out-box stays shown, as SetUpTestSuite left it. Only the in-box is hidden again.
  frmSmsInBox->Hide();
}

// ---------------------------------------------------------------------------
// New SMS: text and count

using NewSms = SmsWindows;

// With CheckBox1 off, line breaks are removed: "Hi\r\nthere" becomes "Hithere", 7 characters.
// ShowSmsInfo writes the count it is given as the SMS number in panel 0. With the box on, the
// Polish letters of "Zażółć" become plain ones. The box is unchecked at the end because the window
// is shared.
TEST_F(NewSms, TheTextIsSentWithoutLineBreaksAndPolishLettersOnRequest) {
  frmNewSMS->CheckBox1->SetChecked(false);
  frmNewSMS->Memo1->SetText(L"Hi\r\nthere");
  EXPECT_EQ(frmNewSMS->GetSmsText(), L"Hithere");
  frmNewSMS->ShowSmsInfo(L"1");
  EXPECT_EQ(frmNewSMS->StatusText(0), L"chars: 7 / SMS: 1");
  frmNewSMS->Memo1->SetText(L"Zażółć");
  frmNewSMS->CheckBox1->SetChecked(true);
  EXPECT_EQ(frmNewSMS->GetSmsText(), L"Zazolc");
  frmNewSMS->ShowSmsInfo(L"2");
  EXPECT_EQ(frmNewSMS->StatusText(0), L"chars: 6 / SMS: 2");
  frmNewSMS->CheckBox1->SetChecked(false);
}

TEST_F(NewSms, NoMoreThan1024CharactersCanBeTyped) {
  frmNewSMS->ClearSmsText();
  HWND memo = frmNewSMS->Memo1->Handle();
  // Each WM_CHAR types one letter, as a keystroke would. Of the 1030 sent, only the first 1024 are
  // kept.
  for (int i = 0; i < 1030; ++i) SendMessageW(memo, WM_CHAR, L'a' + i % 26, 1);
  EXPECT_EQ(frmNewSMS->Memo1->Text().size(), 1024u);
  EXPECT_EQ(frmNewSMS->GetSmsText().size(), 1024u);
  frmNewSMS->ClearSmsText();
  // Typing starts Timer4, the text analysis, which is stopped so it cannot fire in a later test.
  frmNewSMS->Timer4->SetEnabled(false);
}

TEST_F(NewSms, EditingRestartsTheAnalysisAndABlankTextCountsNothing) {
  // Timer4 is stopped first, so it can only be enabled by the edit below. The memo's attention
  // colour is cleared to white by the same edit.
  frmNewSMS->Timer4->SetEnabled(false);
  frmNewSMS->Memo1->SetColor(AttentionColor);
  frmNewSMS->Memo1->SetText(L"abc");
  EXPECT_TRUE(frmNewSMS->Timer4->Enabled());
  EXPECT_EQ(frmNewSMS->Memo1->Color(), clWhite);
  frmNewSMS->ShowSmsInfo(L"1");
  frmNewSMS->btnClearClick(frmNewSMS->btnClear);
  EXPECT_EQ(frmNewSMS->Memo1->Text(), L"");
  // One tick runs the analysis and stops the timer. On the empty text it counts 0 characters and 0
  // messages.
  frmNewSMS->Timer4->Tick();
  EXPECT_FALSE(frmNewSMS->Timer4->Enabled());
  EXPECT_EQ(frmNewSMS->StatusText(0), L"chars: 0 / SMS: 0");
  // Ticking the box asks again.
  frmNewSMS->CheckBox1->SetChecked(true);
  EXPECT_TRUE(frmNewSMS->Timer4->Enabled());
  frmNewSMS->Timer4->SetEnabled(false);
  // Unchecking can start the timer as checking did, so it is stopped once more.
  frmNewSMS->CheckBox1->SetChecked(false);
  frmNewSMS->Timer4->SetEnabled(false);
}

TEST_F(NewSms, SendWantsANumberAndAText) {
  // Panel 1 is emptied so that any text there afterwards would show that something was sent.
  frmNewSMS->SetStatusText(1, L"");
  // A number of blanks counts as no number: the field turns AttentionColor and nothing is sent.
  frmNewSMS->Edit1->SetText(L"  ");
  frmNewSMS->Memo1->SetText(L"text");
  frmNewSMS->btnSendClick(nullptr);
  EXPECT_EQ(frmNewSMS->Edit1->Color(), AttentionColor);
  EXPECT_EQ(frmNewSMS->StatusText(1), L"");
  frmNewSMS->Edit1->SetText(L"123");
  // A text of only blanks and a line break counts as no text. This time the memo turns
  // AttentionColor.
  frmNewSMS->Memo1->SetText(L"  \r\n ");
  frmNewSMS->btnSendClick(nullptr);
  EXPECT_EQ(frmNewSMS->Memo1->Color(), AttentionColor);
  EXPECT_EQ(frmNewSMS->StatusText(1), L"");
  // The call wants a number too; hanging up clears the colour.
  frmNewSMS->Edit1->SetText(L"");
  frmNewSMS->btnCallToClick(nullptr);
  EXPECT_EQ(frmNewSMS->Edit1->Color(), AttentionColor);
  // Hanging up clears the number field's colour and writes "Hang Up call" into panel 1.
  frmNewSMS->btnHangUpClick(nullptr);
  EXPECT_EQ(frmNewSMS->Edit1->Color(), clWhite);
  EXPECT_EQ(frmNewSMS->StatusText(1), L"Hang Up call");
}

TEST_F(NewSms, PressingAButtonMovesItByOnePixel) {
  // Shown so the button and the panel have window handles for the messages below.
  frmNewSMS->Show();
  TAdvGlowButton* b = frmNewSMS->btnClear;
  int left = b->Left(), top = b->Top();
  // A press shifts the button one pixel right and down; the release moves it back.
  b->OnMouseDown(b, TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(b->Left(), left + 1);
  EXPECT_EQ(b->Top(), top + 1);
  b->OnMouseUp(b, TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(b->Left(), left);
  EXPECT_EQ(b->Top(), top);
  // The refresh picture, a windowless control, through its parent's mouse.
  TImage* img = frmNewSMS->Image2;
  left = img->Left();
  HWND parent = frmNewSMS->pnlTop->Handle();
  // The image has no window of its own, so the press goes to pnlTop at a point 3 pixels inside the
  // image, in pnlTop's client coordinates.
  SendMessageW(parent, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(img->Left() + 3, img->Top() + 3));
  EXPECT_EQ(img->Left(), left + 1);
  SendMessageW(parent, WM_LBUTTONUP, 0, MAKELPARAM(img->Left() + 3, img->Top() + 3));
  EXPECT_EQ(img->Left(), left);
  frmNewSMS->Hide();
}

TEST_F(NewSms, OptionsAreStoredAndTheWebLinkOpensThePage) {
  // Each check box writes its option as soon as it changes. CheckBox3 also sets or clears
  // WS_EX_TOPMOST on the window.
  frmNewSMS->CheckBox2->SetChecked(true);
  EXPECT_EQ(BoolSetting(L"add_clipboard_text"), 1);
  frmNewSMS->CheckBox2->SetChecked(false);
  EXPECT_EQ(BoolSetting(L"add_clipboard_text"), 0);
  frmNewSMS->CheckBox3->SetChecked(true);
  EXPECT_EQ(BoolSetting(L"allways_on_top"), 1);
  EXPECT_TRUE(GetWindowLongW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  frmNewSMS->CheckBox3->SetChecked(false);
  EXPECT_FALSE(GetWindowLongW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(BoolSetting(L"allways_on_top"), 0);

  // Hovering turns the link 0xFF0000 and underlined; leaving turns it 0xFF8000 without underline.
  frmNewSMS->lbWeb->OnMouseEnter(frmNewSMS->lbWeb);
  EXPECT_EQ(frmNewSMS->lbWeb->Font()->Color(), 0xFF0000);
  EXPECT_TRUE(frmNewSMS->lbWeb->Font()->Style().Contains(TFontStyle::fsUnderline));
  frmNewSMS->lbWeb->OnMouseLeave(frmNewSMS->lbWeb);
  EXPECT_EQ(frmNewSMS->lbWeb->Font()->Color(), 0xFF8000);
  EXPECT_FALSE(frmNewSMS->lbWeb->Font()->Style().Contains(TFontStyle::fsUnderline));
  std::vector<String> opened;
  // The hook records each ShellExecute call instead of running it. It returns 33, a value above
  // 32, which ShellExecute uses to report success.
  SetShellExecuteHook([&](HWND, const String& verb, const String& file, const String&, const String&, int show) {
    opened.push_back(verb + L" " + file + L" " + IntToStr(show));
    return INT_PTR(33);
  });
  frmNewSMS->lbWeb->Click();
  // The hook is removed before any expectation can end the test. The click must have opened
  // ProductWebPage once, with "open" and SW_SHOWNORMAL.
  SetShellExecuteHook(nullptr);
  EXPECT_EQ(opened, std::vector<String>{L"open " + String(ProductWebPage) + L" " + IntToStr(SW_SHOWNORMAL)});
}

TEST_F(NewSms, TheAfterCreateStepRunsOnceAndLeavesTheWindowNotTopmost) {
  // The step was posted at creation.
  PumpUntil([] { return frmNewSMS->UpdateChecked; }, 2000);
  EXPECT_TRUE(frmNewSMS->UpdateChecked);
  EXPECT_FALSE(frmNewSMS->UpdateAvailable);
  EXPECT_FALSE(GetWindowLongW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Still hidden, it has not taken the activation.
  ASSERT_FALSE(IsWindowVisible(frmNewSMS->Handle()));
  EXPECT_NE(GetActiveWindow(), frmNewSMS->Handle());
  // Without a newer version, clicks on the update notice do nothing.
  frmNewSMS->StatusBar1PanelClick(nullptr, 2);
  frmNewSMS->OvFormSR1->SaveRegINI(L"allways_on_top", true);
  // SendMessageW runs the step at once, so its result can be read on the next line. Each run sets
  // or clears topmost from allways_on_top as stored at that moment.
  SendMessageW(frmNewSMS->Handle(), WM_AFTER_CREATE, 0, 0);
  EXPECT_TRUE(GetWindowLongW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  frmNewSMS->OvFormSR1->SaveRegINI(L"allways_on_top", false);
  SendMessageW(frmNewSMS->Handle(), WM_AFTER_CREATE, 0, 0);
  EXPECT_FALSE(GetWindowLongW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// ---------------------------------------------------------------------------
// New SMS: contact search and number completion

using Contacts = SmsWindows;

// Bob's 4567 contains Bobby's 456, and Cyd is stored without a country code. These two cases are
// what the contact tests rely on.
void LoadBook() {
  ContactNames->Clear();
  ContactNumbers->Clear();
  for (auto& e : {std::pair{L"Ann Lee", L"+48600100200"}, std::pair{L"Bob", L"4567"}, std::pair{L"Bobby", L"456"},
                  std::pair{L"Cyd", L"601300400"}}) {
    ContactNames->Add(e.first);
    ContactNumbers->Add(e.second);
  }
  // Fills the contact list from the names. The number fields are emptied and the three timers
  // stopped, so nothing left from an earlier test fires.
  frmNewSMS->LoadContacts(ContactNames, -1);
  frmNewSMS->Edit1->SetText(L"");
  frmNewSMS->Edit2->SetText(L"");
  for (TTimer* t : {frmNewSMS->Timer1, frmNewSMS->Timer2, frmNewSMS->Timer3}) t->SetEnabled(false);
}

TEST_F(Contacts, TypedDigitsSelectAContactAndTwoSecondsLaterCompleteTheNumber) {
  LoadBook();
  EXPECT_TRUE(frmNewSMS->ContactListEnabled());
  frmNewSMS->Edit1->SetColor(AttentionColor);
  // "48" occurs in Ann's number, so she is selected. Timer1's Tag becomes 1, the field's attention
  // colour is cleared, and Timer3 starts the completion.
  frmNewSMS->Edit1->SetText(L"48");
  EXPECT_EQ(frmNewSMS->SelectedContact(), 0);
  EXPECT_EQ(frmNewSMS->Timer1->Tag(), 1);
  EXPECT_EQ(frmNewSMS->Edit1->Color(), clWhite);
  EXPECT_TRUE(frmNewSMS->Timer3->Enabled());
  // The tick writes the full number and selects all 12 characters of it, so typing goes on to
  // replace it.
  frmNewSMS->Timer3->Tick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"+48600100200");
  EXPECT_EQ(frmNewSMS->Edit1->SelLength(), 12);
  EXPECT_EQ(frmNewSMS->SelectedContact(), 0);
  // The completed number finds its contact again; the next tick changes
  // nothing and the completion ends.
  frmNewSMS->Timer3->Tick();
  EXPECT_FALSE(frmNewSMS->Timer3->Enabled());
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"+48600100200");
  // A country code finds a contact stored without it.
  frmNewSMS->Edit1->SetText(L"+48601300");
  EXPECT_EQ(frmNewSMS->SelectedContact(), 3);
  // Nothing found: no contact, no completion.
  frmNewSMS->Edit1->SetText(L"999");
  EXPECT_EQ(frmNewSMS->SelectedContact(), -1);
  EXPECT_EQ(frmNewSMS->ComboBox1->Text(), L"");
  EXPECT_FALSE(frmNewSMS->Timer3->Enabled());
}

TEST_F(Contacts, OnlyDigitsAreTypedButPastedTextIsTaken) {
  LoadBook();
  frmNewSMS->Show();
  HWND edit = frmNewSMS->Edit1->Handle();
  // Only the digits of "4a5+ 6" are taken, giving "456". Character 8, a backspace, then deletes
  // the last digit.
  for (wchar_t c : String(L"4a5+ 6")) SendMessageW(edit, WM_CHAR, c, 1);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"456");
  SendMessageW(edit, WM_CHAR, 8, 1);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"45");
  Clipboard()->SetAsText(L"+48 phone");
  // A double click takes the clipboard text as it is, letters and plus sign included.
  frmNewSMS->Edit1->DblClick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"+48 phone");
  // A click selects the whole number.
  frmNewSMS->Edit1->SetSelStart(3);
  ASSERT_EQ(frmNewSMS->Edit1->SelLength(), 0);
  // A click selects from 0 over all 9 characters of "+48 phone".
  frmNewSMS->Edit1->Click();
  EXPECT_EQ(frmNewSMS->Edit1->SelStart(), 0);
  EXPECT_EQ(frmNewSMS->Edit1->SelLength(), 9);
  // Editing marks the number as the user's until the focus leaves it.
  frmNewSMS->Edit1->SetFocus();
  // A typed digit sets Timer1's Tag to 1. Moving the focus to Edit2 sets it back to 0.
  SendMessageW(edit, WM_CHAR, L'7', 1);
  EXPECT_EQ(frmNewSMS->Timer1->Tag(), 1);
  frmNewSMS->Edit2->SetFocus();
  EXPECT_EQ(frmNewSMS->Timer1->Tag(), 0);
  frmNewSMS->Hide();
}

TEST_F(Contacts, APickedContactKeepsItsOwnNumber) {
  LoadBook();
  frmNewSMS->Show();
  // Bobby's number 456 is contained in Bob's 4567, which comes first.
  frmNewSMS->ComboBox1->SetItemIndex(1);
  SendMessageW(frmNewSMS->ComboBox1->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(frmNewSMS->SelectedContact(), 2);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"456");
  EXPECT_EQ(frmNewSMS->SelectedContact(), 2);
  // The completion tick keeps 456, although Bob's 4567, earlier in the list, contains it.
  frmNewSMS->Timer3->Tick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"456");
  // A double click takes the number too and goes on to the text.
  frmNewSMS->ComboBox1->SetItemIndex(3);
  // A double click on Cyd takes his number and moves the focus to the text.
  frmNewSMS->ComboBox1->DblClick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"601300400");
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Memo1);
  frmNewSMS->Hide();
}

TEST_F(Contacts, AFoundNameFillsTheNumberAndTheSearchClearsLater) {
  LoadBook();
  // "cy" finds Cyd although the name is stored as "Cyd", fills his number and starts Timer2.
  frmNewSMS->Edit2->SetText(L"cy");
  EXPECT_EQ(frmNewSMS->SelectedContact(), 3);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"601300400");
  EXPECT_TRUE(frmNewSMS->Timer2->Enabled());
  // The tick empties the search field but leaves the number it filled.
  frmNewSMS->Timer2->Tick();
  EXPECT_EQ(frmNewSMS->Edit2->Text(), L"");
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"601300400");
}

TEST_F(Contacts, AFailedSearchTurnsTheListRedAndIsUndoneUnlessTheNumberIsEdited) {
  LoadBook();
  frmNewSMS->Edit1->SetText(L"123");
  // "zz" matches no name: the list turns AttentionColor, Tag is 0 and Timer1 starts.
  frmNewSMS->Edit2->SetText(L"zz");
  EXPECT_EQ(frmNewSMS->ComboBox1->Color(), AttentionColor);
  EXPECT_EQ(frmNewSMS->Timer1->Tag(), 0);
  EXPECT_TRUE(frmNewSMS->Timer1->Enabled());
  // With the number not marked as the user's, the tick empties both fields and restores the
  // colour.
  frmNewSMS->Timer1->Tick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"");
  EXPECT_EQ(frmNewSMS->Edit2->Text(), L"");
  EXPECT_EQ(frmNewSMS->ComboBox1->Color(), clWhite);
  // The user edits the number meanwhile: it stays.
  frmNewSMS->Edit2->SetText(L"zz");
  // Setting the number after the failed search protects it. The tick then leaves both the number
  // and the search text.
  frmNewSMS->Edit1->SetText(L"77");
  frmNewSMS->Timer1->Tick();
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"77");
  EXPECT_EQ(frmNewSMS->Edit2->Text(), L"zz");
}

TEST_F(Contacts, AnEmptyPhoneBookLeavesTheListDisabledAndShowDecidesTheFocus) {
  ContactNames->Clear();
  ContactNumbers->Clear();
  // With no contacts the list is disabled, and any search text turns it AttentionColor.
  frmNewSMS->LoadContacts(ContactNames, -1);
  EXPECT_FALSE(frmNewSMS->ContactListEnabled());
  frmNewSMS->Edit2->SetText(L"a");
  EXPECT_EQ(frmNewSMS->ComboBox1->Color(), AttentionColor);
  frmNewSMS->Edit2->SetText(L"");
  // With an empty book, Show focuses the number field. After LoadBook it focuses the search field
  // instead.
  frmNewSMS->Show();
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Edit1);
  frmNewSMS->Hide();
  LoadBook();
  frmNewSMS->Show();
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Edit2);
  frmNewSMS->Hide();
  // The count given is shown as the label's text.
  frmNewSMS->SetContactCount(4);
  EXPECT_EQ(frmNewSMS->lbContactsCount->Caption(), L"4");
}

// ---------------------------------------------------------------------------
// Patterns

using Patterns = SmsWindows;

// Runs the editor as its menu item does, and Act inside its modal loop.
void EditPattern(TMenuItem* Item, std::function<void()> Act) {
  // Item->Click runs the editor modally and returns only once the editor is closed. The 10 ms
  // timer fires inside that modal loop and disables itself first, so Act runs once; Act must close
  // the editor. The timer is disabled again after Click in case it never fired.
  TTimer t(nullptr);
  t.SetInterval(10);
  t.SetOnTimer([&](TObject*) {
    t.SetEnabled(false);
    Act();
  });
  Item->Click();
  t.SetEnabled(false);
}

TEST_F(Patterns, TheEditorStoresTitleAndTextAndCancelStoresNothing) {
  String caption, title, text;
  int nr = 0;
  // Pattern 2 opens with its title "Pattern2" and pat_nr 2. A blank title saved with
  // AdvGlowButton1 leaves the stored title as it was, and the line break in the text is stored as
  // a space.
  EditPattern(frmNewSMS->SetPattern2, [&] {
    caption = frmSetPattern->Caption();
    title = frmSetPattern->Edit1->Text();
    nr = frmSetPattern->pat_nr;
    frmSetPattern->Edit1->SetText(L"   ");
    frmSetPattern->Memo1->SetText(L"Call me\r\nlater");
    frmSetPattern->AdvGlowButton1->Click();
  });
  EXPECT_EQ(caption, L"Set Pattern 2");
  EXPECT_EQ(title, L"Pattern2");
  EXPECT_EQ(nr, 2);
  EXPECT_FALSE(frmSetPattern->Visible());
  EXPECT_EQ(ReadProgramSetting(L"", L"pat2_title"), L"Pattern2");
  EXPECT_EQ(ReadProgramSetting(L"", L"pat2_text"), L"Call me later");
  EXPECT_EQ(frmNewSMS->PatternTitle(2), L"Pattern2");

  // The title " Home " is stored trimmed to "Home" and becomes the pattern button's caption.
  EditPattern(frmNewSMS->SetPattern1, [&] {
    frmSetPattern->Edit1->SetText(L" Home ");
    frmSetPattern->Memo1->SetText(L"On my way");
    frmSetPattern->AdvGlowButton1->Click();
  });
  EXPECT_EQ(ReadProgramSetting(L"", L"pat1_title"), L"Home");
  EXPECT_EQ(frmNewSMS->btnPattern1->Caption(), L"Home");

  // The editor opens showing the stored text. btnClear closes it without storing, so the changed
  // title is lost.
  EditPattern(frmNewSMS->SetPattern1, [&] {
    text = frmSetPattern->Memo1->Text();
    frmSetPattern->Edit1->SetText(L"Changed");
    frmSetPattern->btnClear->Click();
  });
  EXPECT_EQ(text, L"On my way");
  EXPECT_EQ(ReadProgramSetting(L"", L"pat1_title"), L"Home");
  EXPECT_EQ(frmNewSMS->PatternTitle(1), L"Home");
}

TEST_F(Patterns, AClickPutsThePatternAndOptionallyTheClipboardIntoTheText) {
  // Pattern 1 ends in a space, and pattern 2 is empty.
  frmNewSMS->OvFormSR1->SaveRegINI(L"pat1_text", L"Code: ");
  frmNewSMS->OvFormSR1->SaveRegINI(L"pat2_text", L"");
  Clipboard()->SetAsText(L"4711");
  frmNewSMS->Show();
  frmNewSMS->Memo1->SetText(L"old");
  // SetCheckedSilently changes CheckBox2 without the change being stored, unlike a plain
  // SetChecked.
  SetCheckedSilently(frmNewSMS->CheckBox2, false);
  // The pattern replaces "old". The caret goes to position 6, the end of "Code: ", and the focus
  // moves to the text.
  frmNewSMS->btnPattern1->Click();
  EXPECT_EQ(frmNewSMS->Memo1->Text(), L"Code: ");
  EXPECT_EQ(frmNewSMS->Memo1->SelStart(), 6);
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Memo1);
  SetCheckedSilently(frmNewSMS->CheckBox2, true);
  // With CheckBox2 on, the clipboard text is added after the pattern.
  frmNewSMS->btnPattern1->Click();
  EXPECT_EQ(frmNewSMS->Memo1->Text(), L"Code: 4711");
  // An empty pattern does nothing, clipboard or not.
  frmNewSMS->btnPattern2->Click();
  EXPECT_EQ(frmNewSMS->Memo1->Text(), L"Code: 4711");
  SetCheckedSilently(frmNewSMS->CheckBox2, false);
  frmNewSMS->Hide();
}

TEST_F(Patterns, TitlesAndTheClipboardOptionAreReadAtCreation) {
  frmNewSMS->OvFormSR1->SaveRegINI(L"pat1_title", L"Work");
  frmNewSMS->OvFormSR1->SaveRegINI(L"add_clipboard_text", true);
  // A second window, made after the settings are stored, reads the stored title "Work", the second
  // title "Pattern2" and the clipboard option.
  auto* second = new TfrmNewSMS(nullptr);
  EXPECT_EQ(second->PatternTitle(1), L"Work");
  EXPECT_EQ(second->PatternTitle(2), L"Pattern2");
  EXPECT_TRUE(second->CheckBox2->Checked());
  // The menu item's caption and ImageIndex 6, and btnPattern1 opening AdvPopupMenu1, are set up by
  // creation itself.
  EXPECT_EQ(second->SetPattern1->Caption(), L"Set Pattern 1");
  EXPECT_EQ(second->SetPattern1->ImageIndex(), 6);
  EXPECT_EQ(second->btnPattern1->DropDownMenu(), second->AdvPopupMenu1);
  // The extra window is freed and the option put back to false, so the shared window and later
  // tests read the usual settings.
  second->Free();
  frmNewSMS->OvFormSR1->SaveRegINI(L"add_clipboard_text", false);
}

}  // namespace
