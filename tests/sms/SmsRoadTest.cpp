// The road of an SMS in the lab network: the program's windows in this
// process, with their phone link, talk to the phone simulator in the phone
// namespace. Input goes to the windows as the user's does (characters and
// clicks through their window procedures); what the program sends is read
// from the simulator's log, and the phone's answers arrive by UDP.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/CommittedMemory.h"
#include "app/InBoxForm.h"
#include "app/KeepLimits.h"
#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OutBoxForm.h"
#include "app/OvTools.h"
#include "app/Program.h"
#include "base/Dialogs.h"
#include "base/Shell.h"
#include "tests/support/Gui.h"
#include "tests/support/Settings.h"
#include "tests/sms/PhoneWire.h"
#include "ui/controls/buttons/AdvGlassButton.h"
#include "ui/controls/statusbar/AdvOfficeStatusBar.h"

namespace {

// Characters typed into a window, one WM_CHAR each, through the message
// loop as the keyboard's would come.
void Type(TWinControl* Control, const String& Text) {
  for (wchar_t c : Text) PostMessageW(Control->Handle(), WM_CHAR, c, 1);
  PumpFor(50);
}

void ClickButton(TWinControl* Button) {
  HWND h = Button->Handle();
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpFor(50);
}

TListItem* OutRow(int i) { return frmSMSOutBox->ListView1->Items()->Item(i); }

class SmsRoad : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bool ok = false;
    for (int i = 0; i < 20 && !ok; ++i) Sim()->Ask("ping", &ok, 500, 1);
    simulatorUp = ok;
    for (const char* c : {"mute off", "silent off", "parts auto", "hold off", "fail 0"}) Sim()->Ask(c);
    DeleteProgramSettings();
    SetMessageBoxHook([](const String& text, const String&, UINT) {
      ADD_FAILURE() << "message box: " << WideToAnsi(text);
      return IDOK;
    });
    CreateProgramForms();
  }
  static void TearDownTestSuite() {
    Application->DestroyComponents();
    Application->ResetMainForm();
    Application->ResetTerminated();
    SetMessageBoxHook(nullptr);
    DeleteProgramSettings();
    for (const char* c : {"parts auto", "hold off", "fail 0"}) Sim()->Ask(c);
  }
  void SetUp() override {
    ASSERT_TRUE(simulatorUp) << "the phone simulator does not answer";
    // Linked: the phone found, its phone book in, the heartbeat answered.
    ASSERT_TRUE(PumpUntil([] { return PhonebookReceived && frmNewSMS->LinkButtonsEnabled(); }, 30000))
        << "no link to the phone";
    for (const char* c : {"parts auto", "hold off", "fail 0"}) Sim()->Ask(c);
    if (!frmNewSMS->Visible()) Form1->TrayIcon1Click(nullptr);
    wire.Poll();
    wire.lines.clear();
  }
  static bool simulatorUp;
  TWire wire;
};
bool SmsRoad::simulatorUp = false;

TEST_F(SmsRoad, TheLinkLightsTheButtonsAndBringsThePhoneBook) {
  EXPECT_EQ(RemoteIP, L"10.77.0.1");
  EXPECT_EQ(frmNewSMS->SendColor(), LinkSendColor);
  EXPECT_EQ(frmNewSMS->CallColor(), LinkCallColor);
  EXPECT_EQ(frmNewSMS->HangUpColor(), LinkHangUpColor);
  EXPECT_TRUE(frmNewSMS->btnSend->Enabled());
  EXPECT_TRUE(frmNewSMS->ContactListEnabled());
  EXPECT_EQ(frmNewSMS->ComboBox1->Items()->Count(), 3);
  EXPECT_EQ(frmNewSMS->ContactCount(), 3);
}

TEST_F(SmsRoad, TypedNumberAndTextGoOutExactlyAndTheAnswersFillTheOutBox) {
  frmNewSMS->Edit1->SetText(L"");
  frmNewSMS->ClearSmsText();
  SetCheckedSilently(frmNewSMS->CheckBox1, true);
  Type(frmNewSMS->Edit1, L"555x123");  // the letter is not taken
  Type(frmNewSMS->Memo1, L"Dzie\u0144 dobry,\rpa\u0144stwu");
  ASSERT_EQ(frmNewSMS->Edit1->Text(), L"555123");
  int rows = frmSMSOutBox->ListView1->Items()->Count();
  ClickButton(frmNewSMS->btnSend);
  EXPECT_EQ(frmNewSMS->StatusText(1) == L"sending..." || frmNewSMS->StatusText(1) == L"SMS send OK", true);
  ASSERT_TRUE(wire.WaitFor("AT+SEND_SMS=555123~Dzien dobry,panstwu"));
  EXPECT_EQ(wire.From("AT+SEND_SMS=").size(), 1u);

  // The phone accepts it, sends it and reports its delivery.
  ASSERT_TRUE(PumpUntil([&] { return frmSMSOutBox->ListView1->Items()->Count() == rows + 1; }));
  EXPECT_TRUE(frmSMSOutBox->Visible());
  EXPECT_EQ(frmNewSMS->StatusText(1), L"SMS send OK");
  EXPECT_EQ(frmNewSMS->Memo1->Text(), L"");
  ASSERT_TRUE(PumpUntil([] { return OutRow(0)->ImageIndex() == DeliveredImage; }));
  TStrings* sub = OutRow(0)->SubItems();
  EXPECT_EQ(sub->Strings(obNumber), L"555123");
  EXPECT_EQ(sub->Strings(obBody), L"Dzien dobry,panstwu");
  EXPECT_EQ(sub->Strings(obPartsCnt), L"1");
  EXPECT_EQ(OutRow(0)->StateIndex(), AllSentStateImage);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED");
  SetCheckedSilently(frmNewSMS->CheckBox1, false);
}

TEST_F(SmsRoad, PartsMoveTheIconsOneByOneAndAFailedPartStays) {
  Sim()->Ask("parts 3");
  Sim()->Ask("fail 2 no network");
  Sim()->Ask("hold on");
  frmNewSMS->Edit1->SetText(L"777");
  frmNewSMS->Memo1->SetText(L"three parts");
  ClickButton(frmNewSMS->btnSend);
  ASSERT_TRUE(PumpUntil([] {
    return frmSMSOutBox->ListView1->Items()->Count() > 0 && OutRow(0)->SubItems()->Strings(obNumber) == L"777";
  }));
  TListItem* row = OutRow(0);
  EXPECT_EQ(row->SubItems()->Strings(obPartsCnt), L"3");
  EXPECT_EQ(row->StateIndex(), 0);
  EXPECT_EQ(row->ImageIndex(), FirstPartsImage);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"---");
  String id = row->SubItems()->Strings(obId);
  // The held answers: part 1 sent, part 2 failed, part 3 sent; two reports.
  Sim()->Ask("release");
  ASSERT_TRUE(PumpUntil([&] { return row->SubItems()->Strings(obRpCnt) == L"2"; }));
  EXPECT_EQ(row->StateIndex(), FailedStateImage);
  EXPECT_EQ(row->SubItems()->Strings(obStatus), L"0");
  EXPECT_EQ(row->SubItems()->Strings(obError), L"no network");
  EXPECT_EQ(row->SubItems()->Strings(obStCnt), L"2");
  EXPECT_EQ(row->ImageIndex(), 10);  // 2 / 3 of 12 is 8, plus 2
  EXPECT_EQ(frmSMSOutBox->lbStat->Caption(), L"SEND ERROR:");
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"no network");
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED (partly)");
  // A late report for the same message fills the delivery image.
  Sim()->Ask("raw AT+SMS_DELIVERED_OK=777," + WideToAnsi(id));
  ASSERT_TRUE(PumpUntil([&] { return row->ImageIndex() == LastPartsImage; }));
  EXPECT_EQ(frmSMSOutBox->lbReport->Caption(), L"DELIVERED");
}

TEST_F(SmsRoad, APartCountOfZeroFromThePhoneCountsAsOne) {
  Sim()->Ask("parts 0");
  frmNewSMS->Edit1->SetText(L"888");
  frmNewSMS->Memo1->SetText(L"zero");
  ClickButton(frmNewSMS->btnSend);
  ASSERT_TRUE(PumpUntil([] {
    return frmSMSOutBox->ListView1->Items()->Count() > 0 && OutRow(0)->SubItems()->Strings(obNumber) == L"888" &&
           OutRow(0)->ImageIndex() == DeliveredImage;
  }));
  EXPECT_EQ(OutRow(0)->SubItems()->Strings(obPartsCnt), L"0");
  EXPECT_EQ(OutRow(0)->StateIndex(), AllSentStateImage);
  EXPECT_EQ(frmSMSOutBox->lbStatus->Caption(), L"Send OK");
}

TEST_F(SmsRoad, ThePartCountFollowsTheTyping) {
  Sim()->Ask("parts 2");
  frmNewSMS->ClearSmsText();
  frmNewSMS->SetStatusText(0, L"");
  Type(frmNewSMS->Memo1, L"count me");
  // Half a second after the last change the text goes to the phone, which
  // answers with the count.
  ASSERT_TRUE(wire.WaitFor("AT+ANALYZE_TEXT~count me"));
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->StatusText(0) == L"chars: 8 / SMS: 2"; }));
  EXPECT_EQ(wire.From("AT+ANALYZE_TEXT~").size(), 1u);
  // A text cleared again counts nothing, without asking the phone.
  frmNewSMS->btnClear->Click();
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->StatusText(0) == L"chars: 0 / SMS: 0"; }));
  EXPECT_EQ(wire.From("AT+ANALYZE_TEXT~").size(), 1u);
}

TEST_F(SmsRoad, CallHangUpAndRefresh) {
  frmNewSMS->Edit1->SetText(L"600");
  frmNewSMS->Edit1->SetText(L"4 56");
  ClickButton(frmNewSMS->btnCallTo);
  EXPECT_TRUE(wire.WaitFor("AT+CALL=4 56"));
  EXPECT_EQ(frmNewSMS->StatusText(1), L"calling: 4 56");
  ClickButton(frmNewSMS->btnHangUp);
  EXPECT_TRUE(wire.WaitFor("AT+STOP_CALL"));
  EXPECT_EQ(frmNewSMS->StatusText(1), L"Hang Up call");
  // Refresh: the number goes, discovery is broadcast and the phone book
  // comes again a second later.
  frmNewSMS->Image2Click(frmNewSMS->Image2);
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"");
  EXPECT_EQ(frmNewSMS->StatusText(1), L"querying contacts...");
  EXPECT_TRUE(wire.WaitFor("AT+GET_PHONE_IP"));
  EXPECT_TRUE(wire.WaitFor("AT+GET_CONTACTS"));
  EXPECT_TRUE(PumpUntil([] { return frmNewSMS->StatusText(1) == L"Phonebook received"; }));
  EXPECT_EQ(ContactNumbers->Count(), 3);
}

TEST_F(SmsRoad, TypedDigitsCompleteToAContactsNumber) {
  frmNewSMS->Edit1->SetText(L"");
  Type(frmNewSMS->Edit1, L"600");
  EXPECT_EQ(frmNewSMS->ComboBox1->Text(), L"Ann Lee");
  // Two seconds later the field holds the whole number.
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->Edit1->Text() == L"+48600100200"; }, 8000));
}

TEST_F(SmsRoad, IncomingSmsLandsInTheInBoxWhileAcceptedAndReplyAddressesTheSender) {
  TListItems* rows = frmSmsInBox->ListView1->Items();
  int before = rows->Count();
  SetCheckedSilently(frmSmsInBox->CheckBox1, true);
  frmNewSMS->Hide();
  Sim()->Ask("sms +48600100200~Hello from Ann");
  ASSERT_TRUE(PumpUntil([&] { return rows->Count() == before + 1; }));
  EXPECT_TRUE(frmSmsInBox->Visible());
  EXPECT_EQ(Form1->LastFlashed(), frmSmsInBox->Handle());
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(ibName), L"Ann Lee");
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(ibBody), L"Hello from Ann");
  EXPECT_EQ(frmSmsInBox->Memo1->Text(), L"Hello from Ann");
  EXPECT_EQ(rows->Item(0)->ImageIndex(), UnreadImage);

  // Reply by double click on the row.
  frmSmsInBox->ListView1->SetItemIndex(0);
  frmSmsInBox->ListView1->DblClick();
  EXPECT_TRUE(frmNewSMS->Visible());
  EXPECT_EQ(frmNewSMS->Edit1->Text(), L"+48600100200");
  EXPECT_EQ(frmNewSMS->ActiveControl(), frmNewSMS->Memo1);
  EXPECT_EQ(rows->Item(0)->ImageIndex(), ReadImage);

  // With the option off the text goes to the main window's log.
  frmSmsInBox->CheckBox1->SetChecked(false);
  Sim()->Ask("sms 456~Not for the in-box");
  ASSERT_TRUE(PumpUntil([] { return Form1->Memo1->Text() == L"AT+NEWSMS=456~Not for the in-box"; }));
  EXPECT_EQ(rows->Count(), before + 1);
  frmSmsInBox->CheckBox1->SetChecked(true);
}

// A program beside this test that leaves a mark when it runs
// (tests/sms/fixtures/MarkProgram.cpp).
String MarkProgram() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  String exe(path, n);
  return exe.substr(0, exe.rfind(L'\\') + 1) + L"vantrel_mark.exe";
}

bool FileExists(const String& Path) { return GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(SmsRoad, ALinkInAReceivedMessageStartsNothingWhenItsRowIsClicked) {
  const String program = MarkProgram(), mark = program + L".mark";
  ASSERT_TRUE(FileExists(program)) << WideToAnsi(program);
  DeleteFileW(mark.c_str());
  // A number that is an anchor on a program: were cells drawn as HTML, an
  // invisible link would lie over the row's number.
  const String text = L"MMMMMMMMMMMM";
  const String number = L"<a href=\"file:///" + StringReplaceAll(program, L"\\", L"/") + L"\">" + text + L"</a>";
  SetCheckedSilently(frmSmsInBox->CheckBox1, true);
  frmSmsInBox->ClearClick(nullptr);
  frmNewSMS->Hide();
  TListItems* rows = frmSmsInBox->ListView1->Items();
  Sim()->Ask("sms " + WideToAnsi(number) + "~Read me");
  ASSERT_TRUE(PumpUntil([&] { return rows->Count() == 1; }, 10000));
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(ibNumber), number);
  EXPECT_EQ(rows->Item(0)->ImageIndex(), UnreadImage);

  // The user reads the message: a real click where the link's text lies.
  TAdvListView* list = frmSmsInBox->ListView1;
  SetForegroundWindow(frmSmsInBox->Handle());
  TRect cell = list->GetItemRect(0, ibNumber + 1);
  TPoint at =
      list->ClientToScreen(TPoint(cell.left + 2 + list->Canvas()->TextWidth(L"MM"), (cell.top + cell.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(at) == list->Handle(); })) << "the in-box is not on top";
  ASSERT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
  ASSERT_TRUE(PumpUntil([&] { return rows->Item(0)->ImageIndex() == ReadImage; })) << "the click did not read it";
  EXPECT_EQ(frmSmsInBox->Memo1->Text(), L"Read me");
  // Nothing started: no mark within a while.
  EXPECT_FALSE(PumpUntil([&] { return FileExists(mark); }, 2500)) << "the link started the program";
  DeleteFileW(mark.c_str());
  frmSmsInBox->ClearClick(nullptr);
  frmSmsInBox->Hide();
}

// The status bar draws its panels as HTML, and a part count comes from any
// host: markup in it is shown as text, so no link lies over the count and a
// click on it opens nothing, not even a web page.
TEST_F(SmsRoad, MarkupInAPartCountIsShownAsTextAndAClickOnItOpensNothing) {
  std::vector<String> opened;
  SetShellExecuteHook([&](HWND, const String&, const String& file, const String&, const String&, int) {
    opened.push_back(file);
    return INT_PTR(33);
  });
  struct TRestore {
    ~TRestore() {
      SetShellExecuteHook(nullptr);
      frmNewSMS->SetStatusText(0, L"chars: 0 / SMS: 0");
    }
  } restore;
  // An anchor needs no "=" (which would end the count's field).
  const std::string link = "<a href \"https://vantrel.invalid/\">MM</a>";
  Sim()->Ask("raw AT+SMS_PARTS_CNT=" + link);
  ASSERT_TRUE(PumpUntil([] { return frmNewSMS->StatusText(0).find(L"vantrel.invalid") != String::npos; }, 10000));

  // No point of the count's panel lies on a link.
  TAdvOfficeStatusBar* bar = frmNewSMS->StatusBar1;
  TRect panel = bar->GetPanelRect(0);
  int y = (panel.top + panel.bottom) / 2, onLink = -1;
  for (int x = panel.left; x < panel.right && onLink < 0; ++x) {
    String anchor, title;
    bar->GetAnchorAt(x, y, anchor, title);
    if (!anchor.empty()) onLink = x;
  }
  EXPECT_EQ(onLink, -1) << "a link lies over the count";

  // The user clicks the count (where the link lay, if there is one).
  SetForegroundWindow(frmNewSMS->Handle());
  TPoint at = bar->ClientToScreen(TPoint(onLink >= 0 ? onLink : (panel.left + panel.right) / 2, y));
  ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(at) == bar->Handle(); })) << "the window is not on top";
  ASSERT_TRUE(PlayInput({{at}, {at, MOUSEEVENTF_LEFTDOWN}, {at, MOUSEEVENTF_LEFTUP}}));
  PumpFor(200);
  EXPECT_TRUE(opened.empty()) << WideToAnsi(opened.empty() ? String() : opened.front());
}

// Asks the simulator for a command that waits on the program's answers (a
// flood) from a thread of its own, while this thread serves the windows.
std::string AskWhileServing(const std::string& Command, int Ms) {
  std::string answer;
  std::atomic<bool> done{false};
  std::thread asker([&] {
    TSimControl own;
    bool ok = false;
    answer = own.Ask(Command, &ok, Ms, 1);
    done = true;
  });
  PumpUntil([&] { return done.load(); }, static_cast<DWORD>(Ms) + 5000);
  asker.join();
  return answer;
}

double CommittedMiB() { return CommittedPrivateKiB(GetCurrentProcess()) / 1024.0; }

// The lines of the main window's log.
std::vector<String> LogLines() {
  TStringList lines;
  lines.SetText(Form1->Memo1->Text());
  std::vector<String> r;
  for (int i = 0; i < lines.Count(); ++i) r.push_back(lines.Strings(i));
  return r;
}

int LogLinesWith(const String& Text) {
  String log = Form1->Memo1->Text();
  int n = 0;
  for (size_t p = log.find(Text); p != String::npos; p = log.find(Text, p + 1)) ++n;
  return n;
}

// Any host can send messages and contacts without end: past their bounds
// the in-box and the phone book drop entries, and say so, and memory stays
// flat. The bounds are made small here so that a short flood goes far past
// them.
TEST_F(SmsRoad, AFloodOfMessagesAndContactsKeepsMemoryFlat) {
  struct TRestore {
    TStringList names, numbers;
    TRestore() {
      names.Assign(ContactNames);
      numbers.Assign(ContactNumbers);
    }
    ~TRestore() {
      SetBoxLimit(DefaultBoxLimit);
      SetPhoneBookLimit(DefaultPhoneBookLimit);
      ContactNames->Assign(&names);
      ContactNumbers->Assign(&numbers);
      frmSmsInBox->ClearClick(nullptr);
      frmSmsInBox->Hide();
    }
  } restore;
  SetCheckedSilently(frmSmsInBox->CheckBox1, true);
  frmSmsInBox->ClearClick(nullptr);
  frmNewSMS->Hide();
  const TKeepLimit box{40, size_t(1) << 20};
  SetBoxLimit(box);
  TListItems* rows = frmSmsInBox->ListView1->Items();

  // An older message the user has read, and a newer one not yet read.
  Sim()->Ask("sms 111~read one");
  ASSERT_TRUE(PumpUntil([&] { return rows->Count() == 1; }));
  rows->Item(0)->SetImageIndex(ReadImage);
  Sim()->Ask("sms 222~unread one");
  ASSERT_TRUE(PumpUntil([&] { return rows->Count() == 2; }));
  Form1->Memo1->Clear();

  // Small messages: the count bound. The read one goes first, then the
  // oldest unread ones.
  EXPECT_EQ(AskWhileServing("flood sms 60 100", 60000), "60 0");
  EXPECT_EQ(rows->Count(), box.Count);
  EXPECT_EQ(rows->Item(box.Count - 1)->SubItems()->Strings(ibBody).substr(0, 6), L"000020");
  const String full = L"In-box full (40 messages or 1 MB of text): ";
  std::vector<String> log = LogLines();
  EXPECT_EQ(log.empty() ? String() : log.front(), full + L"the oldest read message was dropped");
  EXPECT_EQ(LogLinesWith(full + L"the oldest unread message was dropped"), 21);

  // Messages of 30,000 characters: the text bound (a megabyte holds 17 of
  // them). Once it is reached, a flood four times as long leaves memory
  // where it was.
  EXPECT_EQ(AskWhileServing("flood sms 30 30000", 60000), "30 0");
  size_t bytes = 0;
  for (int i = 0; i < rows->Count(); ++i) bytes += TextBytes(rows->Item(i)->SubItems()->Strings(ibBody));
  EXPECT_LE(bytes, box.TextBytes);
  EXPECT_EQ(rows->Count(), 17);
  double before = CommittedMiB();
  EXPECT_EQ(AskWhileServing("flood sms 120 30000", 120000), "120 0");
  double after = CommittedMiB();
  EXPECT_EQ(rows->Count(), 17);
  // The 120 messages hold 7 MB of text as they arrive.
  EXPECT_LT(after - before, 2.0) << before << " MiB before, " << after << " MiB after";
  EXPECT_LE(LogLines().size(), static_cast<size_t>(TForm1::MaxLogLines));

  // The phone book: 500 contacts at most; a flood of 30,000 keeps 500.
  const TKeepLimit book{500, size_t(64) << 10};
  SetPhoneBookLimit(book);
  ContactNames->Clear();
  ContactNumbers->Clear();
  EXPECT_EQ(AskWhileServing("flood contacts 5 1500", 60000), "5 0");
  EXPECT_EQ(ContactNames->Count(), book.Count);
  EXPECT_EQ(ContactNumbers->Count(), book.Count);
  EXPECT_EQ(ContactNames->Strings(book.Count - 1), L"Flood 00000-0499");
  EXPECT_EQ(frmNewSMS->ContactCount(), book.Count);
  before = CommittedMiB();
  EXPECT_EQ(AskWhileServing("flood contacts 20 1500", 60000), "20 0");
  after = CommittedMiB();
  EXPECT_EQ(ContactNames->Count(), book.Count);
  EXPECT_LT(after - before, 2.0) << before << " MiB before, " << after << " MiB after";
  EXPECT_NE(Form1->Memo1->Text().find(L"Phone book full (500 contacts or 64 KB of text): 1500 contacts were dropped"),
            String::npos);
}

}  // namespace
