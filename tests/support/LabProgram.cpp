/*
 * Starts a copy of the program under test and reads its state for end-to-end tests. TProgramCopy
 * puts a copy of the executable named by --vantrel into its own temp folder, clears the copy's
 * registry key, and reads and writes settings there. TLabProcess starts that copy, waits for it or
 * ends it, and closes its handles. The window helpers find a process's top-level window and its
 * children by class and text.
 */
#include "tests/support/LabProgram.h"

#include <shellapi.h>

#include <cwchar>
#include <iterator>

#include "base/Registry.h"
#include "base/SysUtils.h"
#include "tests/support/Gui.h"
#include "tools/wine/StartProgram.h"

// Takes the last --vantrel= argument's value. A Unix-style value becomes a drive path, e.g.
// "/tmp/v.exe" gives "Z:\tmp\v.exe"; with no such argument the result is empty.
String VantrelPathFromCommandLine() {
  String path;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; ++i) {
    String a = argv[i];
    // Matches only at position 0, so it is a prefix test; 10 is the length of "--vantrel=".
    if (a.rfind(L"--vantrel=", 0) == 0) path = a.substr(10);
  }
  if (argv) LocalFree(argv);
  if (!path.empty() && path[0] == L'/') path = L"Z:" + StringReplaceAll(path, L"/", L"\\");
  return path;
}

bool TLabProcess::Start(const String& Exe, bool Suspended) {
  // The path is quoted so a folder with spaces stays one argument, and the program runs in its own
  // folder.
  return StartProgram(L"\"" + Exe + L"\"", pi, ExtractFilePath(Exe).c_str(), Suspended ? CREATE_SUSPENDED : 0,
                      Exe.c_str());
}

// False with no handle yet; a zero timeout makes this a poll that never blocks.
bool TLabProcess::Running() const { return pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }

long TLabProcess::WaitExit(DWORD Ms) {
  PumpUntil([&] { return !Running(); }, Ms);
  DWORD code = 0;
  // -1 when the process still runs after PumpUntil returns, or when its exit code can't be read.
  if (Running() || !GetExitCodeProcess(pi.hProcess, &code)) return -1;
  return static_cast<long>(code);
}

void TLabProcess::Kill() {
  if (Running()) {
    TerminateProcess(pi.hProcess, 1);
    // Waits up to 5 s for the end, so the handles closed after this belong to a finished process.
    WaitForSingleObject(pi.hProcess, 5000);
  }
}

TLabProcess::~TLabProcess() {
  // Kill runs first because Running needs hProcess, which is closed below.
  Kill();
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
}

TProgramCopy::TProgramCopy(const String& Name, const String& Folder) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // An empty Folder gives "vantrel-e2e-<Name>" under the temp folder.
  Dir = IncludeTrailingPathDelimiter(tmp) + (Folder.empty() ? L"vantrel-e2e-" + Name : Folder);
  CreateDirectoryW(Dir.c_str(), nullptr);
  Exe = Dir + L"\\" + Name + L".exe";
  // FALSE lets the copy overwrite an executable left from an earlier run.
  CopyFileW(VantrelPathFromCommandLine().c_str(), Exe.c_str(), FALSE);
  Key = L"Software\\" + Name;
  // The copy starts with no settings under HKCU\Software\<Name>.
  RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str());
}

TProgramCopy::~TProgramCopy() {
  DeleteFileW(Exe.c_str());
  // Succeeds only once the folder is empty, so it follows the executable's deletion.
  RemoveDirectoryW(Dir.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str());
}

// Sub is appended to Key as is, so it starts with a backslash (e.g. "\\Options") or is empty.
// Returns "<absent>" for a missing key or value and for types other than REG_DWORD and REG_SZ.
String TProgramCopy::Setting(const String& Sub, const String& Name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (Key + Sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"<absent>";
  DWORD type = 0, size = 0;
  String result = L"<absent>";
  if (RegQueryValueExW(key, Name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // One zeroed wchar_t more than the value's size ends a REG_SZ stored without its terminator.
    std::vector<BYTE> data(size + sizeof(wchar_t), 0);
    if (RegQueryValueExW(key, Name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      if (type == REG_DWORD)
        result = IntToStr(*reinterpret_cast<const DWORD*>(data.data()));
      else if (type == REG_SZ)
        result = reinterpret_cast<const wchar_t*>(data.data());
    }
  }
  RegCloseKey(key);
  return result;
}

bool TProgramCopy::SetSetting(const String& Sub, const String& Name, const String& Value) const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (Key + Sub).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size includes the terminator: "abc" is stored as 8 bytes.
  LONG rc = RegSetValueExW(key, Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                           static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

namespace {

struct TFindArgs {
  DWORD Pid;
  const wchar_t* Class;
  const wchar_t* Text;
  std::vector<HWND> Found;
};

bool Matches(HWND h, const TFindArgs& a) {
  wchar_t cls[64] = L"";
  GetClassNameW(h, cls, 64);
  // A null Text matches any text; class names are compared from a 64-character buffer.
  return wcscmp(cls, a.Class) == 0 && (!a.Text || WindowText(h) == a.Text);
}

BOOL CALLBACK FindTopLevel(HWND h, LPARAM l) {
  auto* a = reinterpret_cast<TFindArgs*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == a->Pid && Matches(h, *a)) {
    a->Found.push_back(h);
    // FALSE ends EnumWindows, so only the first matching top-level window is kept.
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindChild(HWND h, LPARAM l) {
  auto* a = reinterpret_cast<TFindArgs*>(l);
  if (Matches(h, *a)) a->Found.push_back(h);
  // TRUE goes on through every descendant, so all matches are collected in enumeration order.
  return TRUE;
}

}  // namespace

HWND FindProcessWindow(DWORD Pid, const wchar_t* ClassName) {
  TFindArgs a{Pid, ClassName, nullptr, {}};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&a));
  return a.Found.empty() ? nullptr : a.Found.front();
}

std::vector<HWND> FindChildren(HWND Parent, const wchar_t* ClassName, const wchar_t* Text) {
  TFindArgs a{0, ClassName, Text, {}};
  EnumChildWindows(Parent, FindChild, reinterpret_cast<LPARAM>(&a));
  return a.Found;
}

String WindowText(HWND Window) {
  wchar_t buf[4096] = L"";
  // SMTO_ABORTIFHUNG with 2 s keeps a hung window from blocking; the text then stays empty. Longer
  // texts are cut to 4095 characters.
  SendMessageTimeoutW(Window, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  return buf;
}
