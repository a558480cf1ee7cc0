// Starting programs from the tests and the benchmarks under wine, which now
// and then fails to start one (its server busy, its loader failing to place
// the program): a failed start is made once more, as tools/wine/test.sh
// does for the test programs themselves.
#pragma once

#include <windows.h>

#include <string>

// Starts a program as CreateProcessW does (no handles inherited, the
// default start-up information); a start that fails is made once more
// after a pause. False when both fail, GetLastError() then saying why of
// the second. Info receives the process and thread handles, to be closed
// by the caller; both are null for a program of the host (a Unix program
// that wine runs), whose end no handle tells.
bool StartProgram(const std::wstring& CommandLine, PROCESS_INFORMATION& Info, const wchar_t* Folder = nullptr,
                  DWORD Flags = 0, const wchar_t* Application = nullptr);

// Whether a program's exit code is one with which wine's loader ends a
// program that never ran its own code (a DLL not found or failing to start,
// an entry point missing, an image it cannot place): such a program may be
// started once more. Any other end is the program's own (a crash, an exit).
bool LoaderFailed(DWORD ExitCode);

// What RunProgramToEnd gives for a program that could not start or did not
// end.
constexpr DWORD kProgramNotRun = 0xFFFFFFFF;

// Runs a program (started as StartProgram does) and waits at most
// TimeoutMs for its end; its exit code. A program still running then is ended, and
// kProgramNotRun is given, as for one that could not start.
DWORD RunProgramToEnd(const std::wstring& CommandLine, DWORD TimeoutMs, const wchar_t* Folder = nullptr);
