// The main window with the program's five windows in this process, in the
// lab network beside the phone simulator: the dispatcher command by command,
// the link state and its timers (ticked by hand), the tray icon, and the end.
// The simulator stays muted, so that only the test feeds the dispatcher; what
// the program sends is read from the simulator's log.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

#include "app/InBoxForm.h"
#include "app/KeepLimits.h"
#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OutBoxForm.h"
#include "app/OvTools.h"
#include "app/PhoneProtocol.h"
#include "app/Program.h"
#include "base/Clipboard.h"
#include "base/DisplayText.h"
#include "base/Registry.h"
#include "tests/support/Gui.h"
#include "tools/phone/SimControl.h"

namespace {

const wchar_t* const kPhone = L"10.77.0.1";

TSimControl* Sim() {
  static TSimControl sim;
  return &sim;
}

// The datagrams the phone got from us since the last call.
std::vector<std::string> WireLog() {
  std::vector<std::string> lines;
  std::string log = Sim()->Ask("log");
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    if (end > start) lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Lines read from the phone's log but not waited for yet: reading the log
// empties it, so a line that arrives while another is awaited is kept for
// the next wait instead of being lost.
std::vector<std::string>& UnclaimedLines() {
  static std::vector<std::string> lines;
  return lines;
}

bool WaitOnWire(const std::string& line, DWORD ms = 5000) {
  auto& seen = UnclaimedLines();
  return PumpUntil(
      [&] {
        for (auto& l : WireLog()) seen.push_back(l);
        auto it = std::find(seen.begin(), seen.end(), line);
        if (it == seen.end()) return false;
        seen.erase(it);
        return true;
      },
      ms);
}

String Deliver(const String& text, const String& peer = kPhone) {
  String response;
  Form1->OvUDPS1GetPacketUDP(Form1->OvUDPS1, text, L"", peer, L"43000", response);
  return response;
}

class MainWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bool ok = false;
    for (int i = 0; i < 20 && !ok; ++i) Sim()->Ask("ping", &ok, 500, 1);
    Sim()->Ask("mute on");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\test_phone_window");
    // An autostart value from before: the menu shows it and leaves it be.
    SetAutostart(L"Vantrel", L"sentinel");
    CreateProgramForms();
  }
  static void TearDownTestSuite() {
    Application->DestroyComponents();
    Application->ResetMainForm();
    Application->ResetTerminated();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\test_phone_window");
    RemoveAutostart(L"Vantrel");
    Sim()->Ask("mute off");
  }
  void SetUp() override {
    ASSERT_NE(Form1, nullptr);
    for (TTimer* t : {Form1->Timer1, Form1->Timer2, Form1->Timer3, Form1->Timer4}) t->SetEnabled(false);
    PhoneIP.clear();
    RemoteIP.clear();
    Connected = false;
    MissCount = 0;
    PhonebookReceived = false;
    ContactNames->Clear();
    ContactNumbers->Clear();
    frmNewSMS->SetNumberText(L"");
    SetCheckedSilently(frmSmsInBox->CheckBox1, true);
    WireLog();
    UnclaimedLines().clear();
  }
};

TEST_F(MainWindow, TheServiceRunsOnTheLabAddressAndDiscoveryIsBroadcast) {
  EXPECT_EQ(Form1->OvUDPS1->pcIP(), L"10.77.0.2");
  ASSERT_TRUE(PumpUntil([] { return Form1->Panel1->Color() == ServiceActiveColor; }));
  EXPECT_NE(Form1->Memo1->Text().find(L"Local IP: 10.77.0.2"), String::npos);
  EXPECT_EQ(Form1->OvUDPS1->UDPRxPort(), L"43011");
  Form1->Timer2->SetEnabled(true);
  Form1->Timer2->Tick();
  EXPECT_FALSE(Form1->Timer2->Enabled());
  EXPECT_TRUE(WaitOnWire("10.77.0.2:43011 AT+GET_PHONE_IP"));
}

TEST_F(MainWindow, DiscoveryAnswerIsAdoptedOnceAndTheNextHeartbeatMovesTheLink) {
  Deliver(L"AT+PHONE_IP=whatever", L"10.77.0.1");
  EXPECT_EQ(PhoneIP, L"10.77.0.1");
  EXPECT_EQ(RemoteIP, L"10.77.0.1");
  EXPECT_EQ(Form1->OvFormSR1->ReadRegINI(L"last_remote_ip", L""), L"10.77.0.1");
  EXPECT_TRUE(Form1->Timer1->Enabled());
  // The label ends with the bare address after every datagram.
  EXPECT_EQ(Form1->lbPhoneIP->Caption(), L"10.77.0.1");
  Deliver(L"AT+PHONE_IP=", L"10.77.0.5");
  EXPECT_EQ(PhoneIP, L"10.77.0.1");
  EXPECT_EQ(RemoteIP, L"10.77.0.1");
  Deliver(L"+HEART:", L"10.77.0.5");
  EXPECT_EQ(PhoneIP, L"10.77.0.5");
  EXPECT_EQ(RemoteIP, L"10.77.0.5");
}

TEST_F(MainWindow, HeartbeatAnswerLinksAndTheWatchdogCutsAfterFourSilentTicks) {
  EXPECT_EQ(Deliver(L"+HEART:"), L"+HEART:");
  EXPECT_TRUE(Connected);
  EXPECT_TRUE(Form1->Timer4->Enabled());
  EXPECT_EQ(frmNewSMS->SendColor(), LinkSendColor);
  EXPECT_EQ(frmNewSMS->CallColor(), LinkCallColor);
  EXPECT_EQ(frmNewSMS->HangUpColor(), LinkHangUpColor);
  EXPECT_TRUE(frmNewSMS->LinkButtonsEnabled());
  // Any datagram resets the count, so traffic keeps the link.
  for (int i = 0; i < 3; ++i) Form1->Timer4->Tick();
  EXPECT_FALSE(Connected);
  Deliver(L"something else");
  EXPECT_EQ(MissCount, 0);
  for (int i = 0; i < 3; ++i) Form1->Timer4->Tick();
  EXPECT_EQ(frmNewSMS->SendColor(), LinkSendColor);
  EXPECT_TRUE(frmNewSMS->LinkButtonsEnabled());
  Form1->Timer4->Tick();
  EXPECT_EQ(MissCount, 4);
  EXPECT_EQ(frmNewSMS->SendColor(), LinkLostColor);
  EXPECT_EQ(frmNewSMS->CallColor(), LinkLostColor);
  EXPECT_EQ(frmNewSMS->HangUpColor(), LinkLostColor);
  EXPECT_FALSE(frmNewSMS->LinkButtonsEnabled());
  // The next answer brings it back.
  Deliver(L"+HEART:");
  EXPECT_EQ(frmNewSMS->SendColor(), LinkSendColor);
  EXPECT_TRUE(frmNewSMS->LinkButtonsEnabled());
}

TEST_F(MainWindow, HeartbeatTickSendsAndAsksForThePhoneBookUntilItArrives) {
  PhoneIP = kPhone;
  Form1->Timer3->Tick();
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(frmNewSMS->StatusText(1), L"phone querying");
  Form1->Timer1->Tick();
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(frmNewSMS->StatusText(1), L"querying contacts...");
  EXPECT_TRUE(WaitOnWire("10.77.0.2:43011 AT+HEART"));
  EXPECT_TRUE(WaitOnWire("10.77.0.2:43011 AT+GET_CONTACTS"));
  PhonebookReceived = true;
  Form1->Timer3->Tick();
  EXPECT_FALSE(Form1->Timer1->Enabled());
}

TEST_F(MainWindow, PhoneBookIsCollectedAndAContactSelected) {
  ContactNames->Add(L"stale");
  ContactNumbers->Add(L"0");
  Deliver(L"AT+NEW_CONTACTS");
  EXPECT_EQ(ContactNames->Count(), 0);
  Deliver(L"AT+CONTACT=Ann;+4 8 1^Bob;456^");
  Deliver(L"AT+CONTACT=");
  EXPECT_EQ(ContactNames->Text(), L"Ann\r\nBob\r\n");
  EXPECT_EQ(ContactNumbers->Text(), L"+481\r\n456\r\n");
  EXPECT_EQ(frmNewSMS->ContactCount(), 2);
  EXPECT_EQ(RemoteIP, kPhone);
  frmNewSMS->SetNumberText(L"456");
  Deliver(L"AT+CONTACT_END");
  EXPECT_TRUE(PhonebookReceived);
  EXPECT_EQ(frmNewSMS->StatusText(1), L"Phonebook received");
  EXPECT_TRUE(frmNewSMS->ContactListEnabled());
  EXPECT_EQ(frmNewSMS->SelectedContact(), 1);
}

TEST_F(MainWindow, PasscodeIsTypedCopiedShownAndAnnounced) {
  TTypingWindow user;
  ASSERT_TRUE(user.Focus());
  TEdit* edit = user.Edit();
  ASSERT_FALSE(Form1->Visible());
  int balloons = Form1->TrayIcon1->BalloonCount();
  Deliver(L"AT+PASS=  1234 ");
  PumpUntil([&] { return edit->Text().size() >= 4; }, 5000);
  EXPECT_EQ(edit->Text(), L"1234");
  EXPECT_EQ(Clipboard()->AsText(), L"1234");
  EXPECT_EQ(Form1->Edit1->Text(), L"1234");
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), balloons + 1);
  EXPECT_EQ(Form1->TrayIcon1->BalloonTitle(), L"SMS Code ( copied to clipboard )");
  EXPECT_EQ(Form1->TrayIcon1->BalloonHint(), L"1234");
  EXPECT_EQ(Form1->TrayIcon1->BalloonTimeout(), 8000);
  // An empty code does nothing.
  Deliver(L"AT+PASS=   ");
  EXPECT_EQ(Clipboard()->AsText(), L"1234");
  EXPECT_EQ(Form1->TrayIcon1->BalloonCount(), balloons + 1);
}

// Brings the window Top to the foreground with the focus in Control (Top
// or a window in it), handling messages with Pump; whether it has it.
bool FocusWithin(HWND Top, HWND Control, const std::function<void(DWORD)>& Pump) {
  for (int i = 0; i < 20; ++i) {
    SetForegroundWindow(Top);
    SetFocus(Control);
    Pump(20);
    if (GetForegroundWindow() == Top && GetFocus() == Control) return true;
  }
  return false;
}

// A window of the test's own that logs every key event it gets, with the
// modifiers held at that moment: what a passcode presses in the window the
// user works in.
class TKeyLogWindow {
 public:
  struct TEvent {
    UINT Msg;
    WPARAM Key;
    bool Shift, Ctrl, Alt;
  };
  TKeyLogWindow() {
    static const wchar_t* cls = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"VantrelKeyLog";
      RegisterClassW(&wc);
      return L"VantrelKeyLog";
    }();
    FWnd = CreateWindowExW(0, cls, L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 300, 120, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    Log().clear();
  }
  ~TKeyLogWindow() { DestroyWindow(FWnd); }
  HWND Handle() const { return FWnd; }
  bool Focus() { return FocusWithin(FWnd, FWnd, PumpFor); }
  // The events so far; read it while the window's thread is idle.
  static std::vector<TEvent>& Log() {
    static std::vector<TEvent> log;
    return log;
  }
  // The characters the window got (also while its thread runs).
  static String Typed() {
    std::lock_guard<std::mutex> lock(LogLock());
    String s;
    for (const TEvent& e : Log())
      if (e.Msg == WM_CHAR || e.Msg == WM_SYSCHAR) s += static_cast<wchar_t>(e.Key);
    return s;
  }
  // Caps Lock as the window's own thread sees it.
  static constexpr UINT WM_CAPS_LOCK = WM_APP + 1;

 private:
  static std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
  }
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    switch (Msg) {
      case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR: case WM_SYSCHAR: {
        std::lock_guard<std::mutex> lock(LogLock());
        Log().push_back({Msg, W, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0});
        break;
      }
      case WM_CAPS_LOCK:
        return GetKeyState(VK_CAPITAL) & 1;
      default:
        break;
    }
    return DefWindowProcW(Wnd, Msg, W, L);
  }
  HWND FWnd;
};

// The user's window on a thread of its own, as another program's window
// is: its thread reads the keys, with its own key state.
class TKeyLogThread {
 public:
  TKeyLogThread() {
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FThread = std::thread([this, made] {
      TKeyLogWindow window;
      FWnd = window.Handle();
      FThreadId = GetCurrentThreadId();
      SetEvent(made);
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    });
    WaitForSingleObject(made, 5000);
    CloseHandle(made);
  }
  ~TKeyLogThread() {
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    FThread.join();
  }
  HWND Handle() const { return FWnd; }
  // Brings the window to the foreground (it has the focus then).
  bool Focus() {
    for (int i = 0; i < 20; ++i) {
      SetForegroundWindow(FWnd);
      PumpFor(20);
      if (GetForegroundWindow() == FWnd) return true;
    }
    return false;
  }
  bool CapsLock() const { return SendMessageW(FWnd, TKeyLogWindow::WM_CAPS_LOCK, 0, 0) != 0; }

 private:
  std::thread FThread;
  HWND FWnd = nullptr;
  DWORD FThreadId = 0;
};

TEST_F(MainWindow, APasscodeTypesItsOwnCharactersAndPressesNothingElse) {
  TKeyLogWindow user;
  ASSERT_TRUE(user.Focus());
  // A carriage return, Ctrl+V's and Ctrl+W's characters, DEL and a C1
  // character inside the code; capitals that need Shift.
  const String code = L"Ab12\r34\x16\x17\x7F\x85" L"C";
  Deliver(L"AT+PASS= " + code + L" ");
  EXPECT_TRUE(PumpUntil([] { return TKeyLogWindow::Typed().size() >= 7; }, 5000));
  PumpFor(100);  // nothing more arrives
  EXPECT_EQ(TKeyLogWindow::Typed(), L"Ab1234C");
  for (const TKeyLogWindow::TEvent& e : TKeyLogWindow::Log()) {
    bool press = e.Msg == WM_KEYDOWN || e.Msg == WM_SYSKEYDOWN;
    EXPECT_FALSE(press && e.Key == VK_RETURN) << "Enter pressed";
    EXPECT_FALSE(press && (e.Key == VK_CONTROL || e.Key == VK_MENU)) << "Ctrl or Alt pressed";
    EXPECT_FALSE(e.Ctrl || e.Alt) << "key " << e.Key << " with Ctrl or Alt held";
    EXPECT_NE(e.Msg, WM_SYSKEYDOWN) << "key " << e.Key;
    if (press && (e.Key == 'A' || e.Key == 'C')) { EXPECT_TRUE(e.Shift) << "capital without Shift"; }
    if (press && (e.Key == 'B' || (e.Key >= '1' && e.Key <= '4'))) { EXPECT_FALSE(e.Shift) << "key " << e.Key; }
  }
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // The clipboard and the main window keep the code as it came.
  EXPECT_EQ(Clipboard()->AsText(), code);
  EXPECT_EQ(Form1->Edit1->Text(), SafeDisplayText(code, DisplaySingleLine));
}

// The window that gets the code belongs to another thread, whose Caps Lock
// is on: the code is typed as it reads, Caps Lock as that thread sees it
// (capitals without Shift, small letters with it, digits as they are), and
// the thread's Caps Lock stays on.
TEST_F(MainWindow, ACodeIsTypedAsItReadsWithCapsLockOnInTheReceivingThread) {
  TKeyLogThread user;
  ASSERT_TRUE(user.Focus());
  auto press = [](BYTE Key) {
    BYTE scan = static_cast<BYTE>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC));
    keybd_event(Key, scan, 0, 0);
    keybd_event(Key, scan, KEYEVENTF_KEYUP, 0);
  };
  ASSERT_FALSE(user.CapsLock());
  press(VK_CAPITAL);
  struct TCapsOff {
    TKeyLogThread& User;
    std::function<void(BYTE)> Press;
    ~TCapsOff() {
      if (User.CapsLock()) Press(VK_CAPITAL);
      PumpUntil([&] { return !User.CapsLock(); }, 2000);
    }
  } capsOff{user, press};
  ASSERT_TRUE(PumpUntil([&] { return user.CapsLock(); }, 2000));
  PumpFor(50);
  TKeyLogWindow::Log().clear();
  Deliver(L"AT+PASS=Ab1234C");
  EXPECT_TRUE(PumpUntil([] { return TKeyLogWindow::Typed().size() >= 7; }, 5000));
  PumpFor(100);  // nothing more arrives
  EXPECT_EQ(TKeyLogWindow::Typed(), L"Ab1234C");
  EXPECT_TRUE(user.CapsLock());
}

// A key the user holds joins every key pressed meanwhile: a code that
// arrives while a modifier is down is not typed (held Ctrl would make "w"
// close a tab), only copied and shown; once the key is up, codes are typed
// again.
TEST_F(MainWindow, ACodeArrivingWhileTheUserHoldsAModifierIsNotTyped) {
  TKeyLogWindow user;
  ASSERT_TRUE(user.Focus());
  auto key = [](BYTE Key, DWORD Flags) {
    keybd_event(Key, static_cast<BYTE>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC)), Flags, 0);
  };
  for (BYTE held : {BYTE(VK_CONTROL), BYTE(VK_MENU), BYTE(VK_LWIN), BYTE(VK_SHIFT)}) {
    key(held, 0);
    ASSERT_TRUE(PumpUntil([&] { return GetAsyncKeyState(held) < 0; }, 2000)) << int(held);
    TKeyLogWindow::Log().clear();
    Deliver(L"AT+PASS=w1");
    PumpFor(100);
    // Alt let go alone would open the window's menu: a Shift between.
    if (held == VK_MENU) {
      key(VK_SHIFT, 0);
      key(VK_SHIFT, KEYEVENTF_KEYUP);
    }
    key(held, KEYEVENTF_KEYUP);
    ASSERT_TRUE(PumpUntil([&] { return GetAsyncKeyState(held) >= 0; }, 2000)) << int(held);
    PumpFor(50);
    for (const TKeyLogWindow::TEvent& e : TKeyLogWindow::Log())
      EXPECT_FALSE((e.Msg == WM_KEYDOWN || e.Msg == WM_SYSKEYDOWN) && (e.Key == 'W' || e.Key == '1'))
          << "key " << e.Key << " pressed while " << int(held) << " was held";
    EXPECT_EQ(Clipboard()->AsText(), L"w1");
    EXPECT_EQ(Form1->Edit1->Text(), L"w1");
  }
  TKeyLogWindow::Log().clear();
  Deliver(L"AT+PASS=w1");
  EXPECT_TRUE(PumpUntil([] { return TKeyLogWindow::Typed() == L"w1"; }, 5000));
}

// A dialog of the test's own, shown: a push button "&Yes", a check box
// "&Keep" and an edit field, the buttons it hears clicked, and a message
// loop that runs the dialog's keys (mnemonics, Space on a button) as the
// system's own dialogs do.
class TCodeDialog {
 public:
  TCodeDialog() {
    std::vector<WORD>& t = FTemplate;
    auto dword = [&](DWORD v) {
      t.push_back(LOWORD(v));
      t.push_back(HIWORD(v));
    };
    auto text = [&](const wchar_t* s) {
      for (; *s; ++s) t.push_back(*s);
      t.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME);
    dword(0);
    for (WORD w : {WORD(3), WORD(60), WORD(60), WORD(140), WORD(80), WORD(0), WORD(0)}) t.push_back(w);
    text(L"codes");
    auto item = [&](DWORD style, short y, WORD id, WORD kind, const wchar_t* caption) {
      if (t.size() % 2) t.push_back(0);
      dword(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
      dword(0);
      for (WORD w : {WORD(10), WORD(y), WORD(80), WORD(12), id, WORD(0xFFFF), kind}) t.push_back(w);
      text(caption);
      t.push_back(0);
    };
    item(BS_PUSHBUTTON, 8, IDYES, 0x0080, L"&Yes");
    item(BS_AUTOCHECKBOX, 26, kKeep, 0x0080, L"&Keep");
    item(ES_AUTOHSCROLL | WS_BORDER, 44, kEdit, 0x0081, L"");
    Clicks().clear();
    FWnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                      nullptr, Proc, 0);
  }
  ~TCodeDialog() { DestroyWindow(FWnd); }
  HWND Item(int Id) const { return GetDlgItem(FWnd, Id); }
  bool Focus(HWND Control) {
    return FocusWithin(FWnd, Control, [this](DWORD Ms) { Pump(Ms); });
  }
  void Pump(DWORD Ms) {
    DWORD start = GetTickCount();
    do {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageW(FWnd, &m)) {
          TranslateMessage(&m);
          DispatchMessageW(&m);
        }
      Sleep(5);
    } while (GetTickCount() - start < Ms);
  }
  static std::vector<int>& Clicks() {
    static std::vector<int> clicks;
    return clicks;
  }
  static constexpr int kKeep = 1001, kEdit = 1002;

 private:
  static INT_PTR CALLBACK Proc(HWND, UINT Msg, WPARAM W, LPARAM) {
    if (Msg == WM_INITDIALOG) return TRUE;
    if (Msg == WM_COMMAND && HIWORD(W) == BN_CLICKED) Clicks().push_back(LOWORD(W));
    return FALSE;
  }
  std::vector<WORD> FTemplate;
  HWND FWnd;
};

// Typed keys act where the focus takes no text: Space clicks a focused
// button, a letter is a dialog's mnemonic or an open menu's item, and keys
// without a focus go to the active window as Alt keys. A code is typed only
// where the focus takes text; anywhere else it is copied and shown only.
TEST_F(MainWindow, ACodeIsTypedOnlyWhereTheFocusTakesText) {
  {
    TCodeDialog dialog;
    for (int id : {int(IDYES), TCodeDialog::kKeep}) {
      ASSERT_TRUE(dialog.Focus(dialog.Item(id))) << id;
      Deliver(L"AT+PASS=yk 1");
      dialog.Pump(150);
      EXPECT_TRUE(TCodeDialog::Clicks().empty()) << "a code clicked button " << TCodeDialog::Clicks().front();
      EXPECT_EQ(SendMessageW(dialog.Item(TCodeDialog::kKeep), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      EXPECT_EQ(Clipboard()->AsText(), L"yk 1");
      TCodeDialog::Clicks().clear();
    }
    // The dialog's edit field takes the code.
    HWND edit = dialog.Item(TCodeDialog::kEdit);
    ASSERT_TRUE(dialog.Focus(edit));
    Deliver(L"AT+PASS=yk1");
    wchar_t typed[16] = {};
    for (int i = 0; i < 40 && GetWindowTextW(edit, typed, 16) < 3; ++i) dialog.Pump(25);
    EXPECT_STREQ(typed, L"yk1");
    EXPECT_TRUE(TCodeDialog::Clicks().empty());

    // An open menu: "d" would choose its item.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, L"&Delete");
    static int ticks;
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      if (++ticks == 2) Deliver(L"AT+PASS=d");
      if (ticks >= 8) EndMenu();
    });
    RECT r;
    GetWindowRect(edit, &r);
    UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0, edit, nullptr);
    KillTimer(nullptr, timer);
    DestroyMenu(menu);
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(chosen, 0u) << "a code chose a menu item";
    EXPECT_EQ(Clipboard()->AsText(), L"d");
  }
  // An active window without a focus would get the keys as Alt keys.
  TKeyLogWindow user;
  ASSERT_TRUE(user.Focus());
  SetFocus(nullptr);
  PumpFor(20);
  Deliver(L"AT+PASS=f1");
  PumpFor(100);
  EXPECT_TRUE(TKeyLogWindow::Log().empty()) << TKeyLogWindow::Log().size() << " key messages";
}

TEST_F(MainWindow, IncomingSmsGoesToTheInBoxOnlyWhileAccepted) {
  TListItems* rows = frmSmsInBox->ListView1->Items();
  int before = rows->Count();
  Deliver(L"AT+NEWSMS=+48600~Hi ~ there");
  ASSERT_EQ(rows->Count(), before + 1);
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(ibNumber), L"+48600");
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(ibBody), L"Hi ~ there");
  EXPECT_TRUE(frmSmsInBox->Visible());
  EXPECT_EQ(Form1->LastFlashed(), frmSmsInBox->Handle());
  EXPECT_NE(GetForegroundWindow(), frmSmsInBox->Handle());
  frmSmsInBox->Hide();
  SetCheckedSilently(frmSmsInBox->CheckBox1, false);
  Deliver(L"AT+NEWSMS=+48600~not accepted");
  EXPECT_EQ(rows->Count(), before + 1);
  EXPECT_EQ(Form1->Memo1->Text(), L"AT+NEWSMS=+48600~not accepted");
  EXPECT_FALSE(frmSmsInBox->Visible());
}

TEST_F(MainWindow, SentSmsIsFollowedPartByPartInTheOutBox) {
  Deliver(L"AT+SMS_SEND_OK=123~7~2~Hello~again");
  EXPECT_EQ(frmNewSMS->StatusText(1), L"SMS send OK");
  EXPECT_EQ(frmNewSMS->SendColor(), SentColor);
  EXPECT_TRUE(frmSMSOutBox->Visible());
  TListItems* rows = frmSMSOutBox->ListView1->Items();
  ASSERT_GT(rows->Count(), 0);
  TStrings* row = rows->Item(0)->SubItems();
  EXPECT_EQ(row->Strings(obNumber), L"123");
  EXPECT_EQ(row->Strings(obId), L"7");
  EXPECT_EQ(row->Strings(obPartsCnt), L"2");
  EXPECT_EQ(row->Strings(obBody), L"Hello~again");
  Deliver(L"AT+SMS_SEND_STATUS=123,7,1,");
  Deliver(L"AT+SMS_SEND_STATUS=999,7,1,");
  Deliver(L"AT+SMS_DELIVERED_OK=123,7");
  EXPECT_EQ(row->Strings(obStCnt), L"1");
  EXPECT_EQ(row->Strings(obRpCnt), L"1");
  Deliver(L"AT+SMS_SEND_STATUS=123,7,0,no network, try=later");
  EXPECT_EQ(row->Strings(obStatus), L"0");
  EXPECT_EQ(row->Strings(obError), L"no network, try=later");
  frmSMSOutBox->Hide();
}

// Any host can send "AT+SMS_SEND_OK=" too: the out-box keeps its bound,
// dropping its oldest messages, and a row that grows by an error text keeps
// it as well, the row itself staying.
TEST_F(MainWindow, TheOutBoxKeepsItsBoundAndSaysWhatItDropped) {
  struct TRestore {
    ~TRestore() {
      SetBoxLimit(DefaultBoxLimit);
      frmSMSOutBox->ClearClick(nullptr);
      frmSMSOutBox->Hide();
    }
  } restore;
  frmSMSOutBox->ClearClick(nullptr);
  SetBoxLimit({3, 4000});
  Form1->Memo1->Clear();
  TListItems* rows = frmSMSOutBox->ListView1->Items();
  for (int i = 1; i <= 5; ++i) Deliver(L"AT+SMS_SEND_OK=12" + IntToStr(i) + L"~" + IntToStr(i) + L"~1~text");
  ASSERT_EQ(rows->Count(), 3);
  EXPECT_EQ(rows->Item(0)->SubItems()->Strings(obNumber), L"125");
  EXPECT_EQ(rows->Item(2)->SubItems()->Strings(obNumber), L"123");
  EXPECT_EQ(Form1->Memo1->Text(), String(L"Out-box full (3 messages or 3 KB of text): the oldest message was dropped\r\n") +
                                      L"Out-box full (3 messages or 3 KB of text): the oldest message was dropped\r\n");
  // An error text of 1,970 characters on the middle row passes the text
  // bound: the oldest row goes, the failed row stays whole.
  String error(1970, L'e');
  Deliver(L"AT+SMS_SEND_STATUS=124,4,0," + error);
  ASSERT_EQ(rows->Count(), 2);
  EXPECT_EQ(rows->Item(1)->SubItems()->Strings(obNumber), L"124");
  EXPECT_EQ(rows->Item(1)->SubItems()->Strings(obError), error);
}

TEST_F(MainWindow, TheLogKeepsItsLastLines) {
  // With its window, as a shown main window has it (the field is then
  // changed in place).
  Form1->Memo1->HandleNeeded();
  Form1->Memo1->Clear();
  for (int i = 0; i < TForm1::MaxLogLines + 20; ++i) Form1->AddToLog(L"line " + IntToStr(i));
  String log = Form1->Memo1->Text();
  EXPECT_EQ(log.rfind(L"line 20\r\nline 21\r\n", 0), 0u) << WideToAnsi(log.substr(0, 40));
  EXPECT_EQ(log.size() - log.rfind(L"line 119\r\n"), 10u);
  size_t lines = 0;
  for (wchar_t c : log) lines += c == L'\n';
  EXPECT_EQ(lines, static_cast<size_t>(TForm1::MaxLogLines));
  // It shows as an assigned text does: the caret at the start and the
  // first line at the top.
  EXPECT_EQ(Form1->Memo1->SelStart(), 0);
  EXPECT_EQ(Form1->Memo1->SelLength(), 0);
  EXPECT_EQ(SendMessageW(Form1->Memo1->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// An unrecognised datagram replaces the log; a line the program adds after
// it starts on a line of its own, and the log still keeps its last lines.
TEST_F(MainWindow, ALineAfterAnUnknownTextStartsALineOfItsOwn) {
  struct {
    const wchar_t* Datagram;
    const wchar_t* Log;  // after the datagram and the line
  } cases[] = {
      {L"hello phone", L"hello phone\r\nLocal IP: 10.77.0.2\r\n"},
      {L"two\nlines", L"two\r\nlines\r\nLocal IP: 10.77.0.2\r\n"},
      {L"ends with a break\r\n", L"ends with a break\r\nLocal IP: 10.77.0.2\r\n"},
      {L"ends with a CR\r", L"ends with a CR\r\nLocal IP: 10.77.0.2\r\n"},
  };
  // As the field is, then with its window (a shown main window has it).
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) Form1->Memo1->HandleNeeded();
    bool window = Form1->Memo1->HandleAllocated();
    for (auto& c : cases) {
      Deliver(c.Datagram);
      Form1->AddToLog(L"Local IP: 10.77.0.2");
      EXPECT_EQ(Form1->Memo1->Text(), c.Log) << WideToAnsi(c.Datagram) << (window ? " with" : " without") << " window";
    }
  }
  // Three lines of text, then as many lines as the log keeps: only these.
  Deliver(L"one\ntwo\nthree");
  for (int i = 0; i < TForm1::MaxLogLines; ++i) Form1->AddToLog(L"line " + IntToStr(i));
  String log = Form1->Memo1->Text();
  EXPECT_EQ(log.rfind(L"line 0\r\nline 1\r\n", 0), 0u) << WideToAnsi(log.substr(0, 40));
  size_t lines = 0;
  for (wchar_t c : log) lines += c == L'\n';
  EXPECT_EQ(lines, static_cast<size_t>(TForm1::MaxLogLines));
  // One line less: the last line of the text stays, on a line of its own.
  Deliver(L"one\ntwo\nthree");
  for (int i = 0; i < TForm1::MaxLogLines - 1; ++i) Form1->AddToLog(L"line " + IntToStr(i));
  log = Form1->Memo1->Text();
  EXPECT_EQ(log.rfind(L"three\r\nline 0\r\n", 0), 0u) << WideToAnsi(log.substr(0, 40));
  Form1->Memo1->Clear();
}

TEST_F(MainWindow, PartCountAddressRequestAndUnknownText) {
  Deliver(L"AT+SMS_PARTS_CNT=");
  EXPECT_EQ(frmNewSMS->StatusText(0), L"chars: 0 / SMS: ");
  EXPECT_EQ(Deliver(L"AT+GETIP"), L"+GETIP:10.77.0.2," + Form1->OvUDPS1->pcName());
  EXPECT_FALSE(Form1->OvUDPS1->pcName().empty());
  Deliver(L"hello phone");
  EXPECT_EQ(Form1->Memo1->Text(), L"hello phone");
  EXPECT_EQ(Form1->lbPhoneIP->Caption(), L"");
}

// Whatever a datagram holds, the windows show it made safe and short, and
// keep it whole where they keep it: the in-box and out-box rows, the
// passcode on the clipboard.
TEST_F(MainWindow, HostileTextIsShownSafeAndKeptWhole) {
  // The byte 0x98 (a modifier letter in the ANSI code page) once crashed the
  // log's layout when it started a line.
  Deliver(AnsiToWide("\x98"));
  EXPECT_EQ(Form1->Memo1->Text().find(L"<"), 0u) << "shown as its code";
  Deliver(L"a\tb\x01" + String(65000, L'x'));
  String log = Form1->Memo1->Text();
  EXPECT_EQ(log.rfind(L"a<09>b<01>xxx", 0), 0u);
  EXPECT_LE(log.size(), DisplayTextPanel.MaxChars + 200);
  EXPECT_NE(log.find(L" more characters]"), String::npos);

  String body = String(30000, L'\n') + L"\x02DC" + String(35000, L'\t');
  Deliver(L"AT+NEWSMS=+48600~" + body);
  EXPECT_EQ(frmSmsInBox->ListView1->Items()->Item(0)->SubItems()->Strings(ibBody), body);
  EXPECT_LE(frmSmsInBox->Memo1->Text().size(), DisplayTextPanel.MaxChars + 200);
  frmSmsInBox->Hide();

  String tildes(60000, L'~');
  Deliver(L"AT+SMS_SEND_OK=123~8~1~" + tildes);
  EXPECT_EQ(frmSMSOutBox->ListView1->Items()->Item(0)->SubItems()->Strings(obBody), tildes);
  EXPECT_LE(frmSMSOutBox->Memo1->Text().size(), DisplayTextPanel.MaxChars + 200);
  Deliver(L"AT+SMS_SEND_STATUS=123,8,0," + String(5000, L'\r'));
  EXPECT_EQ(frmSMSOutBox->ListView1->Items()->Item(0)->SubItems()->Strings(obError), String(5000, L'\r'));
  EXPECT_LE(frmSMSOutBox->lbStatus->Caption().size(), DisplaySingleLine.MaxChars + 200);
  frmSMSOutBox->Hide();

  String code = L"9" + String(3000, L'\x02DC') + L"9";
  Deliver(L"AT+PASS=" + code);
  EXPECT_EQ(Clipboard()->AsText(), code);
  // Far too long to be typed (typing it would hold the window thread):
  // copied and shown only.
  {
    TTypingWindow user;
    ASSERT_TRUE(user.Focus());
    TEdit* edit = user.Edit();
    String digits(MaxTypedPasscode + 1, L'7');
    Deliver(L"AT+PASS=" + digits);
    PumpFor(100);
    EXPECT_EQ(edit->Text(), L"");
    EXPECT_EQ(Clipboard()->AsText(), digits);
    Deliver(L"AT+PASS=" + String(MaxTypedPasscode, L'7'));
    EXPECT_TRUE(PumpUntil([&] { return edit->Text().size() == MaxTypedPasscode; }, 5000));
  }
  Deliver(L"AT+PASS=" + code);
  EXPECT_EQ(Form1->Edit1->Text().rfind(L"9<U+02DC>", 0), 0u);
  EXPECT_LE(Form1->Edit1->Text().size(), DisplaySingleLine.MaxChars + 200);
}

TEST_F(MainWindow, TrayClickTogglesTheNewSmsWindowAndClosingOnlyHides) {
  ASSERT_FALSE(frmNewSMS->Visible());
  SendMessageW(Form1->TrayIcon1->Handle(), WM_TRAYICON_CALLBACK, 1, WM_LBUTTONUP);
  EXPECT_TRUE(frmNewSMS->Visible());
  EXPECT_EQ(GetForegroundWindow(), frmNewSMS->Handle());
  EXPECT_FALSE(frmNewSMS->CheckBox3->Checked());
  SendMessageW(Form1->TrayIcon1->Handle(), WM_TRAYICON_CALLBACK, 1, WM_LBUTTONUP);
  EXPECT_FALSE(frmNewSMS->Visible());
  // "allways_on_top" keeps it topmost and ticks the hidden box silently.
  Form1->OvFormSR1->SaveRegINI(L"allways_on_top", true);
  SendMessageW(Form1->TrayIcon1->Handle(), WM_TRAYICON_CALLBACK, 1, WM_LBUTTONUP);
  EXPECT_TRUE(GetWindowLongPtrW(frmNewSMS->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(frmNewSMS->CheckBox3->Checked());
  SendMessageW(Form1->TrayIcon1->Handle(), WM_TRAYICON_CALLBACK, 1, WM_LBUTTONUP);
  Form1->OvFormSR1->SaveRegINI(L"allways_on_top", false);
  SetWindowTopmost(frmNewSMS->Handle(), false, false);

  Form1->ShowMainWindow(Form1);
  EXPECT_TRUE(Form1->Visible());
  Form1->Close();
  EXPECT_FALSE(Form1->Visible());
  EXPECT_TRUE(Form1->OvUDPS1->UDPActive());
}

TEST_F(MainWindow, MenuCommandsBringTheWindowsBack) {
  frmSMSOutBox->Show();
  frmSMSOutBox->SetWindowState(TWindowState::wsMinimized);
  PumpFor(50);
  Form1->OutBoxClick(nullptr);
  PumpFor(50);
  EXPECT_TRUE(frmSMSOutBox->Visible());
  EXPECT_FALSE(IsIconic(frmSMSOutBox->Handle()));
  frmSmsInBox->Hide();
  Form1->InBoxClick(nullptr);
  EXPECT_TRUE(frmSmsInBox->Visible());
  Form1->NewSmsClick(nullptr);
  EXPECT_TRUE(frmNewSMS->Visible());
  Form1->ShowMainWindow(nullptr);
  EXPECT_TRUE(Form1->Visible());
  EXPECT_TRUE(Form1->FirstShowDone);
  PumpFor(50);
  EXPECT_TRUE(Form1->Visible()) << "a later show stays";
  Form1->HideMainWindow(nullptr);
  EXPECT_FALSE(Form1->Visible());
  for (TCustomForm* f : {static_cast<TCustomForm*>(frmSMSOutBox), static_cast<TCustomForm*>(frmSmsInBox),
                         static_cast<TCustomForm*>(frmNewSMS)})
    f->Hide();
}

String AutostartValue() {
  TRegistry reg(KEY_READ);
  if (!reg.OpenKey(AutostartRunKey, false) || !reg.ValueExists(L"Vantrel")) return L"<absent>";
  return reg.ReadString(L"Vantrel");
}

TEST_F(MainWindow, TrayMenuHasItsItemsInOrder) {
  struct {
    const wchar_t* Caption;
    int Image;
  } expected[] = {{L"Vantrel info", 4}, {L"-", -1}, {L"NEW SMS", 0}, {L"SMS OUT BOX", 5}, {L"SMS IN BOX", 8},
                  {L"-", -1}, {L"Show main window", 2}, {L"Hide main window", 3}, {L"-", -1},
                  {L"Start with Windows", -1}, {L"-", -1}, {L"EXIT", 1}};
  TMenuItem* items = Form1->PopupMenu1->Items();
  ASSERT_EQ(items->Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < items->Count(); ++i) {
    EXPECT_EQ(items->Items(i)->Caption(), expected[i].Caption) << i;
    EXPECT_EQ(items->Items(i)->ImageIndex(), expected[i].Image) << i;
  }
  // The menu's own popup handler draws its pictures.
  ASSERT_TRUE(Form1->PopupMenu1->OnPopup);
  Form1->PopupMenu1->OnPopup(Form1->PopupMenu1);
  EXPECT_GE(Form1->ImageList1->Count(), 9);
  EXPECT_EQ(Form1->TrayIcon1->PopupMenu(), Form1->PopupMenu1);
  EXPECT_EQ(Form1->PopupMenu1->MenuStyler(), Form1->ofMenuStyler);
  EXPECT_EQ(Form1->ofMenuStyler->Style(), TOfficeStyle::osOffice2003Blue);
  EXPECT_FALSE(Form1->ofMenuStyler->AutoThemeAdapt());
  EXPECT_EQ(Form1->ofMenuStyler->MenuBorderColor(), static_cast<TColor>(0x962D00));
}

TEST_F(MainWindow, RightClickOnTheTrayIconOpensTheMenu) {
  int popups = 0;
  TNotifyEvent own = Form1->PopupMenu1->OnPopup;
  Form1->PopupMenu1->OnPopup = [&](TObject* Sender) {
    ++popups;
    own(Sender);
  };
  // The menu runs modally; a timer closes it.
  UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
  });
  String reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported = e.Message(); };
  SendMessageW(Form1->TrayIcon1->Handle(), WM_TRAYICON_CALLBACK, 1, WM_RBUTTONUP);
  Application->OnException = nullptr;
  EXPECT_EQ(reported, L"");
  KillTimer(nullptr, timer);
  Form1->PopupMenu1->OnPopup = own;
  EXPECT_EQ(popups, 1);
  EXPECT_GE(Form1->ImageList1->Count(), 9);
  EXPECT_EQ(Form1->PopupMenu1->PopupComponent(), Form1->TrayIcon1);
}

TEST_F(MainWindow, StartWithWindowsFollowsItsCheckMark) {
  // Set at start: checked, and the value was not written again.
  EXPECT_TRUE(Form1->miAutostart->Checked());
  EXPECT_EQ(AutostartValue(), L"sentinel");
  Form1->miAutostart->Click();
  EXPECT_FALSE(Form1->miAutostart->Checked());
  EXPECT_EQ(AutostartValue(), L"<absent>");
  Form1->miAutostart->Click();
  EXPECT_TRUE(Form1->miAutostart->Checked());
  EXPECT_EQ(AutostartValue(), Application->ExeName());
  // While the program itself sets the mark, the click changes nothing.
  Form1->miAutostart->SetTag(1);
  Form1->miAutostart->Click();
  EXPECT_FALSE(Form1->miAutostart->Checked());
  EXPECT_EQ(AutostartValue(), Application->ExeName());
  Form1->miAutostart->SetTag(0);
  RemoveAutostart(L"Vantrel");
}

// Last: the exit ends the service and keeps the phone's address.
TEST_F(MainWindow, ZExitSavesTheAddressAndStopsTheService) {
  RemoteIP = kPhone;
  Form1->OvFormSR1->SaveRegINI(L"last_remote_ip", L"10.77.0.99");
  Form1->ExitProgram();
  EXPECT_TRUE(Form1->ExitRequested);
  EXPECT_EQ(Form1->OvFormSR1->ReadRegINI(L"last_remote_ip", L""), kPhone);
  EXPECT_EQ(Form1->OvUDPS1->UDPThread(), nullptr);
  EXPECT_FALSE(Form1->OvUDPS1->UDPActive());
  EXPECT_EQ(Form1->Panel1->Color(), ServiceInactiveColor);
}

}  // namespace
