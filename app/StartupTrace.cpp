/*
 * When the environment variable VANTREL_STARTUP_TRACE holds a file path, appends one line per
 * startup stage to that file. Each line gives the milliseconds since the process was created, the
 * window count of the thread that began the trace, committed private memory, the stage name and
 * the heavy libraries already loaded. StartupTraceBegin must run first, on the GUI thread; before
 * that, marks write nothing.
 */
#include "app/StartupTrace.h"

#include "app/CommittedMemory.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool gOn = false;
std::wstring gPath;
DWORD gGuiThread = 0;

double MsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER a{{created.dwLowDateTime, created.dwHighDateTime}};
  ULARGE_INTEGER b{{now.dwLowDateTime, now.dwHighDateTime}};
  // FILETIME counts 100 ns ticks, 10000 to a millisecond: 25,000,000 ticks give 2500.0 ms.
  return static_cast<double>(b.QuadPart - a.QuadPart) / 10000.0;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

struct WindowCount {
  int TopLevel = 0;
  int All = 0;
};

BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<WindowCount*>(data);
  ++count->TopLevel;
  ++count->All;
  // Child windows add to All only: one form with 12 descendants gives TopLevel 1, All 13.
  EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&count->All));
  return TRUE;
}

// The libraries that the program loads at their first use, of those that
// are heavy to load: the ones already in the process.
std::wstring LoadedLibraries() {
  std::wstring names;
  for (const wchar_t* name : {L"comctl32", L"gdiplus", L"riched20", L"ole32", L"wininet"}) {
    if (!GetModuleHandleW((std::wstring(name) + L".dll").c_str())) continue;
    names += names.empty() ? L"  [" : L" ";
    names += name;
  }
  // With comctl32 and ole32 loaded this gives "  [comctl32 ole32]"; with none it gives an empty
  // string.
  return names.empty() ? names : names + L"]";
}

void Write(const wchar_t* Stage) {
  WindowCount windows;
  EnumThreadWindows(gGuiThread, CountTopLevel, reinterpret_cast<LPARAM>(&windows));
  double ms = MsSinceProcessStart();
  double kib = CommittedPrivateKiB(GetCurrentProcess());
  // The file is opened and closed on every write, so each line is on disk before the next stage
  // runs.
  if (FILE* f = _wfopen(gPath.c_str(), L"a")) {
    fwprintf(f, L"%9.1f ms  %3d windows (%2d top-level)  %8.0f KiB private  %ls%ls\n", ms, windows.All,
             windows.TopLevel, kib, Stage, LoadedLibraries().c_str());
    fclose(f);
  }
}

}  // namespace

void StartupTraceBegin() {
  // A second call keeps the first path and thread.
  if (gOn) return;
  wchar_t path[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"VANTREL_STARTUP_TRACE", path, MAX_PATH);
  // Zero means the variable is unset or empty; MAX_PATH or more means the path does not fit the
  // buffer.
  if (n == 0 || n >= MAX_PATH) return;
  gPath.assign(path, n);
  gGuiThread = GetCurrentThreadId();
  gOn = true;
  Write(L"entry");
}

void StartupTraceMark(const wchar_t* Stage) {
  if (gOn) Write(Stage);
}

bool StartupTraceOn() { return gOn; }
