// A program that starts and ends the menu units like Vantrel does, for the
// test that reads the menu animation from other processes:
//   AnimationHost READY_EVENT QUIT_EVENT [--fail-read] [--end=HOW]
// It signals READY_EVENT once its units run, handles its window's messages
// until QUIT_EVENT (30 s at most), ends its units and exits with 0. With
// --end=HOW it ends abnormally at QUIT_EVENT instead, without ending its
// units: "throw" (a C++ exception nobody catches), "crash" (an access
// violation), "abort", "console" (a Ctrl+C on a console of its own). Ending
// its session needs nobody's help: the test sends its window the end of the
// session and then kills it, as the system does. A host still alive after
// an abnormal end exits with 6.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/Forms.h"
#include "base/Units.h"
#include "ui/controls/menus/AdvMenuUtil.h"

namespace {
// The read of the setting fails; switching it goes through.
BOOL WINAPI FailingRead(UINT Action, UINT Param, PVOID Value, UINT WinIni) {
  if (Action == SPI_GETMENUANIMATION) return FALSE;
  return SystemParametersInfoW(Action, Param, Value, WinIni);
}

// Handles messages (the end of the session among them) until Quit is set.
bool WaitHandlingMessages(HANDLE Quit, DWORD TimeoutMs) {
  const DWORD until = GetTickCount() + TimeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(until - now) <= 0) return false;
    if (MsgWaitForMultipleObjects(1, &Quit, FALSE, until - now, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
  }
}

int EndAbnormally(const std::string& How) {
  // No crash dialog or debugger waits for a click.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  if (How == "throw") throw std::runtime_error("nobody catches this");
  if (How == "crash") *static_cast<volatile int*>(nullptr) = 1;
  if (How == "abort") std::abort();
  if (How == "console") {
    FreeConsole();
    if (AllocConsole()) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  Sleep(10000);
  return 6;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string end;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fail-read") SetMenuAnimationCall(&FailingRead);
    if (a.rfind("--end=", 0) == 0) end = a.substr(6);
  }
  std::vector<TUnitEntry> units = BaseUnits();
  units.push_back({L"AdvMenuUtil", InitMenuUtilsUnit, nullptr});
  units.push_back({L"AdvMenus", InitAdvMenusUnit, FiniAdvMenusUnit});
  if (!InitializeUnits(units)) return 3;
  // The application's window, as the program has it: it hears the end of
  // the session.
  Application->Initialize();
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
  if (!ready || !quit) return 4;
  SetEvent(ready);
  bool quitSet = WaitHandlingMessages(quit, 30000);
  if (!end.empty()) return EndAbnormally(end);
  FinalizeUnits();
  return quitSet ? 0 : 5;
}
