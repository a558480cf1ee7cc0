// The menu animation is off for every application while a program with the
// menu units runs, and comes back when it ends; read from other processes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SysUtils.h"

namespace {

String Beside(const wchar_t* Exe) { return ExtractFilePath(GetModuleName(nullptr)) + Exe; }

// Runs a program to its end and returns its exit code (-1 when it could not
// start or did not end).
int RunToEnd(const String& CommandLine) {
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  String cmd = CommandLine;
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int Probe() { return RunToEnd(L"\"" + Beside(L"AnimationProbe.exe") + L"\""); }
bool SetAnimation(bool On) {
  return RunToEnd(L"\"" + Beside(L"AnimationProbe.exe") + L"\" set " + (On ? L"1" : L"0")) == 0;
}

// A running program with the menu units. Options go to its command line
// (AnimationHost.cpp: --fail-read, --end=HOW).
class THost {
 public:
  explicit THost(bool FailRead, const wchar_t* Options = L"") {
    FReady = CreateEventA(nullptr, TRUE, FALSE, "VantrelMenuHostReady");
    FQuit = CreateEventA(nullptr, TRUE, FALSE, "VantrelMenuHostQuit");
    STARTUPINFOW si{sizeof(si)};
    String cmd = L"\"" + Beside(L"AnimationHost.exe") + L"\" VantrelMenuHostReady VantrelMenuHostQuit" +
                 (FailRead ? L" --fail-read" : L"") + L" " + Options;
    Started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &FInfo) &&
              WaitForSingleObject(FReady, 30000) == WAIT_OBJECT_0;
  }
  // Tells it to end and waits; returns its exit code.
  int End() {
    SetEvent(FQuit);
    return ExitCode();
  }
  // Waits for it to end; its exit code (-1 when it did not end).
  int ExitCode() {
    DWORD code = static_cast<DWORD>(-1);
    if (FInfo.hProcess && WaitForSingleObject(FInfo.hProcess, 30000) == WAIT_OBJECT_0)
      GetExitCodeProcess(FInfo.hProcess, &code);
    return static_cast<int>(code);
  }
  // Ends its session as the system does: the end is asked and confirmed
  // to each of its top-level windows, then the process is ended. Returns
  // how many windows heard it.
  int EndSession() {
    struct Search {
      DWORD Pid;
      std::vector<HWND> Windows;
    } search{FInfo.dwProcessId, {}};
    EnumWindows(
        [](HWND Wnd, LPARAM Param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(Param);
          DWORD pid = 0;
          GetWindowThreadProcessId(Wnd, &pid);
          if (pid == s->Pid) s->Windows.push_back(Wnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    int heard = 0;
    for (HWND w : search.Windows) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
      heard += SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
    }
    TerminateProcess(FInfo.hProcess, 9);
    return heard;
  }
  ~THost() {
    if (FInfo.hProcess) {
      SetEvent(FQuit);
      if (WaitForSingleObject(FInfo.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(FInfo.hProcess, 1);
      CloseHandle(FInfo.hThread);
      CloseHandle(FInfo.hProcess);
    }
    CloseHandle(FReady);
    CloseHandle(FQuit);
  }
  bool Started = false;

 private:
  HANDLE FReady, FQuit;
  PROCESS_INFORMATION FInfo{};
};

class MenuAnimation : public ::testing::Test {
 protected:
  void SetUp() override { Saved = Probe(); }
  void TearDown() override {
    if (Saved == 0 || Saved == 1) SetAnimation(Saved == 1);
  }
  int Saved = -1;
};

}  // namespace

TEST_F(MenuAnimation, OffWhileTheProgramRunsAndBackAfterItEnds) {
  ASSERT_TRUE(SetAnimation(true));
  ASSERT_EQ(Probe(), 1);
  {
    THost host(false);
    ASSERT_TRUE(host.Started);
    EXPECT_EQ(Probe(), 0);
    EXPECT_EQ(host.End(), 0);
  }
  EXPECT_EQ(Probe(), 1);
  // Off before: off after.
  ASSERT_TRUE(SetAnimation(false));
  {
    THost host(false);
    ASSERT_TRUE(host.Started);
    EXPECT_EQ(host.End(), 0);
  }
  EXPECT_EQ(Probe(), 0);
}

TEST_F(MenuAnimation, AnUnreadSettingIsNotSwitchedOffAtTheEnd) {
  ASSERT_TRUE(SetAnimation(true));
  THost host(true);
  ASSERT_TRUE(host.Started);
  EXPECT_EQ(Probe(), 0);  // switched off all the same
  // The user switches it on again while the program runs.
  ASSERT_TRUE(SetAnimation(true));
  EXPECT_EQ(host.End(), 0);
  EXPECT_EQ(Probe(), 1);
}

// A program that ends abnormally, without its units' finalisation, still
// gives the animation back: an exception nobody handles (C++ or the
// platform's), an abort, a console event (here a Ctrl+C on its console),
// the end of the session (after which the system ends the process).
TEST_F(MenuAnimation, BackAlsoWhenTheProgramEndsAbnormally) {
  for (const wchar_t* how : {L"throw", L"crash", L"abort", L"console", L"session"}) {
    SCOPED_TRACE(WideToAnsi(how));
    ASSERT_TRUE(SetAnimation(true));
    THost host(false, (String(L"--end=") + how).c_str());
    ASSERT_TRUE(host.Started);
    ASSERT_EQ(Probe(), 0);
    int code;
    if (String(how) == L"session") {
      EXPECT_GE(host.EndSession(), 1);
      code = host.ExitCode();
      EXPECT_EQ(code, 9);
    } else {
      // (Whatever the code, the host never ended its units: with --end it
      // does not.)
      code = host.End();
      EXPECT_NE(code, 6) << "the host outlived its end";
      EXPECT_NE(code, -1) << "the host did not end";
    }
    EXPECT_EQ(Probe(), 1) << "exit code " << code;
  }
}
