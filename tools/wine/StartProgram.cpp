#include "tools/wine/StartProgram.h"

bool StartProgram(const std::wstring& CommandLine, PROCESS_INFORMATION& Info, const wchar_t* Folder, DWORD Flags,
                  const wchar_t* Application) {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (attempt > 1) Sleep(1000);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    Info = PROCESS_INFORMATION{};
    std::wstring command = CommandLine;  // CreateProcessW may write to it
    if (CreateProcessW(Application, command.data(), nullptr, nullptr, FALSE, Flags, nullptr, Folder, &si, &Info)) {
      // For a program of the host wine gives no process, and what it leaves
      // as the thread's handle is none: closing it would close whatever
      // handle of this process has that value (a registry root's, say).
      if (!Info.hProcess) Info.hThread = nullptr;
      return true;
    }
  }
  return false;
}

bool LoaderFailed(DWORD ExitCode) {
  switch (ExitCode) {
    case 0xC0000135:  // a DLL not found
    case 0xC0000139:  // an entry point not found
    case 0xC0000142:  // a DLL's start failed
    case 0xC000007B:  // an image that cannot be placed
      return true;
    default:
      return false;
  }
}

DWORD RunProgramToEnd(const std::wstring& CommandLine, DWORD TimeoutMs, const wchar_t* Folder) {
  PROCESS_INFORMATION pi;
  if (!StartProgram(CommandLine, pi, Folder)) return kProgramNotRun;
  DWORD code = kProgramNotRun;
  if (WaitForSingleObject(pi.hProcess, TimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, kProgramNotRun);
    WaitForSingleObject(pi.hProcess, 10000);
  } else if (!GetExitCodeProcess(pi.hProcess, &code)) {
    code = kProgramNotRun;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}
