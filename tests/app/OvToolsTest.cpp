/*
 * Exercises the tools module's helpers against the live system: text rewriting, autostart entries
 * under the current user's Run key, moving a window between the topmost and normal bands, reading
 * file versions, and sending synthetic key strokes. The registry, window and keyboard tests change
 * real system state, so each fixture restores or reuses it. Autostart removes its value in
 * TearDown. Topmost and KeyTarget create their windows once, in function-local statics, and reset
 * them in SetUp. The keyboard test records events through a low-level hook that also swallows
 * them. PumpUntil and PumpFor let posted messages take effect before each check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "app/OvTools.h"
#include "base/Registry.h"
#include "tests/support/Gui.h"

namespace {

using SS = TShiftStateItem;

// Test windows live until the process ends: under wine without a window
// manager, hiding or destroying a window that was once active waits 2 s for
// the window manager.
HWND MakeWindow(const wchar_t* Caption) {
  // The class is registered on the first call through the static initializer, and every later
  // window reuses its atom.
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VantrelToolsTestWindow";
    return RegisterClassW(&wc);
  }();
  // WS_VISIBLE is not passed, so the window starts hidden;
  // AHiddenWindowChangesItsBandButTakesNoActivation relies on that.
  return CreateWindowExW(0, MAKEINTATOM(atom), Caption, WS_POPUP | WS_BORDER, 100, 100, 300, 200, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// ---------------------------------------------------------------------------

TEST(StripPolishDiacritics, ReplacesEachPolishLetterByItsBase) {
  struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"Zażółć gęślą jaźń", L"Zazolc gesla jazn"},
      {L"ĄĆĘŁŃÓŚŻŹąćęłńóśżź", L"ACELNOSZZacelnoszz"},
      {L"Plain text, 123 äöü ß", L"Plain text, 123 äöü ß"},
      {L"", L""},
  };
  // The ANSI form of the input names the failing case in the test output.
  for (auto& c : cases) EXPECT_EQ(StripPolishDiacritics(c.in), c.out) << WideToAnsi(c.in, CP_UTF8);
  // Characters past a text's end are not letters.
  String withNul(L"a\0ż", 3);
  // The explicit length 3 keeps the NUL inside the string, and the expected result shows that the
  // letter after it is still replaced.
  EXPECT_EQ(StripPolishDiacritics(withNul), String(L"a\0z", 3));
}

TEST(ReplaceAllText, ReplacesEveryOccurrenceInOnePass) {
  struct {
    const wchar_t* text;
    const wchar_t* search;
    const wchar_t* replacement;
    const wchar_t* out;
  } cases[] = {
      {L"a\r\nb\r\nc", L"\r", L" ", L"a \nb \nc"},
      {L"a\r\nb\r\n", L"\n", L"", L"a\rb\r"},
      {L"\r\r\r", L"\r", L"", L""},
      {L"no match", L"x", L"y", L"no match"},
      {L"", L"x", L"y", L""},
      {L"aaa", L"aa", L"b", L"ba"},
      // Replacements that contain the searched text are not searched again.
      {L"a.b.c", L".", L"..", L"a..b..c"},
      {L"x", L"x", L"xx", L"xx"},
      {L"cat", L"a", L"bab", L"cbabt"},
      // Nor are neighbours that meet after a removal.
      {L"XXbb", L"Xb", L"", L"Xb"},
  };
  // Each scan resumes after the inserted replacement. For example, "aaa" with "aa" replaced by "b"
  // matches at index 0, continues at index 2 with the lone "a" left, and gives "ba".
  for (auto& c : cases)
    EXPECT_EQ(ReplaceAllText(c.text, c.search, c.replacement), c.out) << WideToAnsi(c.text);
}

// ---------------------------------------------------------------------------

class Autostart : public testing::Test {
 protected:
  const String name_ = L"VantrelTestAutostart";
  // The value is removed even when an assertion ends a test early.
  void TearDown() override { RemoveAutostart(name_); }
  // Reads the value straight from the registry, apart from the code under test, so the stored
  // command can be compared with what SetAutostart was given. RRF_RT_REG_SZ accepts only string
  // values, and the size is in bytes, hence sizeof rather than an element count.
  static bool RawRead(const String& name, String& value) {
    wchar_t buf[512];
    DWORD size = sizeof(buf);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str(),
                     RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
      return false;
    value = buf;
    return true;
  }
};

TEST_F(Autostart, SetTestedAndRemovedUnderTheCurrentUsersRunKey) {
  // Clears any value left from an earlier run before the absent state is checked.
  RemoveAutostart(name_);
  EXPECT_FALSE(IsAutostartSet(name_));
  const String command = L"\"C:\\Program Files\\Vantrel\\Vantrel.exe\" /minimized";
  SetAutostart(name_, command);
  EXPECT_TRUE(IsAutostartSet(name_));
  String stored;
  ASSERT_TRUE(RawRead(name_, stored));
  EXPECT_EQ(stored, command);
  // A longer name with the same prefix must not match, so the lookup is by exact name.
  EXPECT_FALSE(IsAutostartSet(name_ + L"2"));

  // Setting an existing name overwrites its command.
  SetAutostart(name_, L"other");
  ASSERT_TRUE(RawRead(name_, stored));
  EXPECT_EQ(stored, L"other");

  RemoveAutostart(name_);
  EXPECT_FALSE(IsAutostartSet(name_));
  EXPECT_FALSE(RawRead(name_, stored));
  RemoveAutostart(name_);  // nothing left to remove: harmless
  EXPECT_FALSE(IsAutostartSet(name_));
}

TEST_F(Autostart, RunKeyIsCreatedWhenMissing) {
  const wchar_t* run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // Keep what the prefix has there and put it back afterwards.
  TRegistry reg;
  // Only string values are collected, and they are written back once the key exists again.
  std::vector<std::pair<String, String>> saved;
  if (reg.OpenKey(run, false)) {
    for (const String& v : reg.GetValueNames())
      if (reg.GetDataType(v) == TRegDataType::rdString) saved.emplace_back(v, reg.ReadString(v));
    reg.CloseKey();
  }
  // Deletes the whole Run key so that SetAutostart has to create it. The assertion also passes
  // when there was no key to delete.
  ASSERT_TRUE(!reg.KeyExists(run) || reg.DeleteKey(run));
  EXPECT_FALSE(IsAutostartSet(name_));
  EXPECT_FALSE(reg.KeyExists(run));  // testing does not create the key
  SetAutostart(name_, L"cmd");
  EXPECT_TRUE(IsAutostartSet(name_));
  // The recreated key gets the saved entries back beside the test's own value, which TearDown
  // removes.
  ASSERT_TRUE(reg.OpenKey(run, false));
  for (auto& [n, v] : saved) reg.WriteString(n, v);
}

// ---------------------------------------------------------------------------

// A window to move between the bands, below another, normal window that the
// user works in.
class Topmost : public testing::Test {
 protected:
  void SetUp() override {
    // Created once per process because hiding or destroying them can stall, as noted above. Every
    // test reuses the same pair.
    static HWND target = MakeWindow(L"target"), other = MakeWindow(L"other");
    target_ = target;
    other_ = other;
    ASSERT_TRUE(target_ && other_);
    // Each test starts with the target in the normal band, whatever the previous test left.
    SetWindowPos(target_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(target_, SW_SHOWNOACTIVATE);
    ShowWindow(other_, SW_SHOW);
    SetForegroundWindow(other_);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other_; }, 2000));
    // Inserting after other_ places the target directly below it, so a test can watch the target
    // rise above.
    SetWindowPos(target_, other_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(Above(other_, target_));
    // Kept so that tests can check that changing the band neither moves nor resizes the window.
    GetWindowRect(target_, &rect_);
  }
  // True when A comes before B in the z-order.
  static bool Above(HWND a, HWND b) {
    // Walks from A towards the bottom of the z-order. Finding B means A is higher. The result is
    // false when B lies above A or is A itself.
    for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
      if (w == b) return true;
    return false;
  }
  bool IsTopmost() const { return (GetWindowLongPtrW(target_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  void ExpectSameRect() const {
    RECT r;
    GetWindowRect(target_, &r);
    EXPECT_TRUE(TRect(r) == TRect(rect_));
  }
  HWND target_ = nullptr, other_ = nullptr;
  RECT rect_{};
};

TEST_F(Topmost, OnAndOffWithoutActivationLeavesTheWindowOnTopOfNormalOnes) {
  SetWindowTopmost(target_, true, false);
  PumpFor(50);
  EXPECT_TRUE(IsTopmost());
  EXPECT_TRUE(Above(target_, other_));
  EXPECT_EQ(GetForegroundWindow(), other_);
  // Without activation the target takes neither focus nor activation from the window the user
  // works in.
  EXPECT_NE(GetActiveWindow(), target_);

  SetWindowTopmost(target_, false, false);
  PumpFor(50);
  EXPECT_FALSE(IsTopmost());
  // Leaving the topmost band keeps the window above other_ instead of dropping it back below.
  EXPECT_TRUE(Above(target_, other_));
  EXPECT_EQ(GetForegroundWindow(), other_);
  EXPECT_NE(GetActiveWindow(), target_);
  ExpectSameRect();
}

TEST_F(Topmost, ActivatesWhenAsked) {
  SetWindowTopmost(target_, true, true);
  // Activation arrives through messages, so it is awaited rather than checked at once.
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == target_; }, 2000));
  EXPECT_TRUE(IsTopmost());
  ExpectSameRect();
  SetWindowTopmost(target_, false, false);
  PumpFor(20);
  EXPECT_FALSE(IsTopmost());
}

TEST_F(Topmost, AHiddenWindowChangesItsBandButTakesNoActivation) {
  // Never shown, so it stays invisible; it is static like the others so it outlives the test.
  static HWND hidden = MakeWindow(L"hidden");
  ASSERT_TRUE(hidden && !IsWindowVisible(hidden));
  for (bool on : {true, false}) {
    SetWindowTopmost(hidden, on, true);
    PumpFor(50);
    EXPECT_EQ((GetWindowLongPtrW(hidden, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, on);
    EXPECT_EQ(GetForegroundWindow(), other_);
    // other_ keeps the foreground and the activation although activation was requested for the
    // hidden window.
    EXPECT_EQ(GetActiveWindow(), other_);
    EXPECT_FALSE(IsWindowVisible(hidden));
  }
}

// ---------------------------------------------------------------------------

TEST(VersionText, ReadsTheRunningExecutablesFileVersion) { EXPECT_EQ(GetExeVersionText(), L"1.0.0.1"); }

TEST(VersionText, FailuresCarryTheSystemsMessage) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps concurrent runs from sharing one file.
  String text = IncludeTrailingPathDelimiter(temp) + L"vantrel_version_" + IntToStr(GetCurrentProcessId()) + L".txt";
  { std::ofstream(WideToAnsi(text)) << "not a program"; }
  // A file with no version data and a file that does not exist must both raise EOSError.
  for (const String& file : {text, text + L".missing"}) {
    try {
      GetFileVersionText(file);
      ADD_FAILURE() << "no exception for " << WideToAnsi(file);
    } catch (const EOSError& e) {
      EXPECT_NE(e.ErrorCode(), 0u);
      EXPECT_FALSE(SysErrorMessage(e.ErrorCode()).empty());
      // The exception text must contain the system's message for its own error code.
      EXPECT_NE(e.Message().find(SysErrorMessage(e.ErrorCode())), String::npos) << e.what();
    }
  }
  DeleteFileW(text.c_str());
}

// ---------------------------------------------------------------------------

struct KeyRecord {
  DWORD vk, scan;
  bool up, extended;
};
// Filled by the hook, which runs on this thread while messages are pumped; each case clears it
// first.
std::vector<KeyRecord> gKeys;

LRESULT CALLBACK RecordKeys(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    gKeys.push_back({k->vkCode, k->scanCode, (k->flags & LLKHF_UP) != 0, (k->flags & LLKHF_EXTENDED) != 0});
    return 1;  // swallowed: no window and no key state sees the test's keys
  }
  // Codes other than HC_ACTION are passed on unrecorded.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook may report the left or right variant of a modifier. Folding both to the generic code
// lets the expectations name VK_CONTROL, VK_SHIFT and VK_MENU.
DWORD GenericKey(DWORD vk) {
  switch (vk) {
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

TEST(SendKeyStroke, SendsModifiersAroundOneKeyPress) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, RecordKeys, GetModuleHandleW(nullptr), 0);
  ASSERT_NE(hook, nullptr);
  struct Expected {
    DWORD vk;
    bool up, extended;
  };
  // The sequences fix the order. Modifiers go down as Ctrl, Shift, Alt, whatever order the set
  // lists them in. The key then goes down and up, and the modifiers come up in reverse.
  struct {
    WORD key;
    TShiftState shift;
    bool extended;
    std::vector<Expected> events;
  } cases[] = {
      {'A', {}, false, {{'A', false, false}, {'A', true, false}}},
      {VK_RIGHT, {}, true, {{VK_RIGHT, false, true}, {VK_RIGHT, true, true}}},
      {'S', {SS::ssAlt, SS::ssShift, SS::ssCtrl}, false,
       {{VK_CONTROL, false, false}, {VK_SHIFT, false, false}, {VK_MENU, false, false}, {'S', false, false},
        {'S', true, false}, {VK_MENU, true, false}, {VK_SHIFT, true, false}, {VK_CONTROL, true, false}}},
      // Mouse-button and double-click states press nothing.
      {VK_F5, {SS::ssShift, SS::ssLeft, SS::ssDouble}, false,
       {{VK_SHIFT, false, false}, {VK_F5, false, false}, {VK_F5, true, false}, {VK_SHIFT, true, false}}},
  };
  for (auto& c : cases) {
    gKeys.clear();
    SendKeyStroke(c.key, c.shift, c.extended);
    // The wait's result is not checked; a short sequence fails the size assertion below instead.
    PumpUntil([&] { return gKeys.size() >= c.events.size(); }, 2000);
    PumpFor(100);  // nothing more arrives
    ASSERT_EQ(gKeys.size(), c.events.size()) << "key " << c.key;
    for (size_t i = 0; i < gKeys.size(); ++i) {
      const KeyRecord& got = gKeys[i];
      const Expected& want = c.events[i];
      EXPECT_EQ(GenericKey(got.vk), want.vk) << "key " << c.key << " event " << i;
      EXPECT_EQ(got.up, want.up) << "key " << c.key << " event " << i;
      EXPECT_EQ(got.extended, want.extended) << "key " << c.key << " event " << i;
      // The scan code must equal the one the system maps for the generic key, so the sender fills
      // in scan codes as well as virtual keys.
      EXPECT_EQ(got.scan, MapVirtualKeyW(want.vk, MAPVK_VK_TO_VSC)) << "key " << c.key << " event " << i;
    }
  }
  UnhookWindowsHookEx(hook);
}

// A window with an edit control that has the focus.
class KeyTarget : public testing::Test {
 protected:
  void SetUp() override {
    // Window and edit are made once and reused; SetUp clears the text and restores the focus each
    // time.
    static HWND wnd = MakeWindow(L"keys");
    static HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                                       200, 24, wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    wnd_ = wnd;
    edit_ = edit;
    ASSERT_TRUE(wnd_ && edit_);
    SetWindowTextW(edit_, L"");
    ShowWindow(wnd_, SW_SHOW);
    SetForegroundWindow(wnd_);
    SetFocus(edit_);
    // Foreground and focus settle through messages, so both are awaited together.
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == wnd_ && GetFocus() == edit_; }, 2000));
  }
  String Text() const {
    wchar_t buf[256];
    int n = GetWindowTextW(edit_, buf, 256);
    return String(buf, n);
  }
  // Sends the stroke and waits for the edit's whole text to equal the expected text, returning
  // false after 2 s.
  bool TypesAs(WORD key, TShiftState shift, bool extended, const String& expected) {
    SendKeyStroke(key, shift, extended);
    return PumpUntil([&] { return Text() == expected; }, 2000);
  }
  HWND wnd_ = nullptr, edit_ = nullptr;
};

TEST_F(KeyTarget, KeyStrokesArriveInTheFocusedEdit) {
  // Without Shift, 'A' types a lower-case letter because the stroke arrives as a key press rather
  // than as a character.
  EXPECT_TRUE(TypesAs('A', {}, false, L"a")) << WideToAnsi(Text());
  EXPECT_TRUE(TypesAs('B', {SS::ssShift}, false, L"aB")) << WideToAnsi(Text());
  EXPECT_TRUE(TypesAs('7', {}, false, L"aB7")) << WideToAnsi(Text());
  // An extended arrow key moves the caret; the modifiers are up again.
  SendKeyStroke(VK_LEFT, {}, true);
  // After the left arrow the caret stands before '7', so 'c' goes in between: "aB7" becomes
  // "aBc7".
  EXPECT_TRUE(TypesAs('C', {}, false, L"aBc7")) << WideToAnsi(Text());
  // Backspace removes the character left of the caret, which is the 'c' just typed.
  EXPECT_TRUE(TypesAs(VK_BACK, {}, false, L"aB7")) << WideToAnsi(Text());
  // The high bit is set while a key is down, so zero shows that no modifier was left pressed.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

}  // namespace
