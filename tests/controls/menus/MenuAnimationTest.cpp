// The menu animation is off for every application while a program with the
// menu units runs, and comes back when it ends; read from other processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/SysUtils.h"
#include "tools/wine/StartProgram.h"

namespace {

String Beside(const wchar_t* Exe) { return ExtractFilePath(GetModuleName(nullptr)) + Exe; }

// Runs the probe to its end; its exit code (-1 when it did not end). A
// probe that wine's loader ended before it ran its own code is run once
// more; any other end is the probe's answer.
int RunProbe(const String& Arguments) {
  const String command = L"\"" + Beside(L"AnimationProbe.exe") + L"\"" + Arguments;
  DWORD code = RunProgramToEnd(command, 30000);
  if (LoaderFailed(code)) code = RunProgramToEnd(command, 30000);
  return static_cast<int>(code);
}

int Probe() { return RunProbe(L""); }
// The probe's exit code: 0 when the setting was switched.
int SetAnimation(bool On) { return RunProbe(On ? L" set 1" : L" set 0"); }

// A running program with the menu units. Options go to its command line
// (AnimationHost.cpp: --fail-read, --end=HOW).
class THost {
 public:
  explicit THost(bool FailRead, const wchar_t* Options = L"") {
    FReady = CreateEventA(nullptr, TRUE, FALSE, "VantrelMenuHostReady");
    FQuit = CreateEventA(nullptr, TRUE, FALSE, "VantrelMenuHostQuit");
    const String cmd = L"\"" + Beside(L"AnimationHost.exe") + L"\" VantrelMenuHostReady VantrelMenuHostQuit" +
                       (FailRead ? L" --fail-read" : L"") + L" " + Options;
    // A host that wine's loader ended before it ran its own code is
    // started once more; one that ended otherwise before it was ready (a
    // crash in the menus' start-up) is not: its exit code is kept.
    for (int attempt = 1; attempt <= 2 && !Started; ++attempt) {
      Close();
      if (!StartProgram(cmd, FInfo)) return;
      HANDLE both[] = {FReady, FInfo.hProcess};
      Started = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
      if (Started) break;
      DWORD code = static_cast<DWORD>(-1);
      if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_OBJECT_0) GetExitCodeProcess(FInfo.hProcess, &code);
      EndedBeforeReady = static_cast<int>(code);
      if (!LoaderFailed(code)) break;
    }
  }
  // Why the host did not become ready, for a failed test's message.
  std::string WhyNotReady() const {
    return EndedBeforeReady == -1 ? "it was not ready within 30 s"
                                  : "it ended before it was ready, with exit code " + std::to_string(EndedBeforeReady) +
                                        " (0x" + ToHex(static_cast<DWORD>(EndedBeforeReady)) + ")";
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
    Close();
    CloseHandle(FReady);
    CloseHandle(FQuit);
  }
  bool Started = false;
  // The exit code of a host that ended before it was ready, or -1.
  int EndedBeforeReady = -1;

 private:
  static std::string ToHex(DWORD Value) {
    char text[16];
    snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(Value));
    return text;
  }
  // Tells a host that was started to end, waits (ending it when it does
  // not) and lets go of it.
  void Close() {
    if (!FInfo.hProcess) return;
    SetEvent(FQuit);
    if (WaitForSingleObject(FInfo.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(FInfo.hProcess, 1);
    CloseHandle(FInfo.hThread);
    CloseHandle(FInfo.hProcess);
    FInfo = PROCESS_INFORMATION{};
    ResetEvent(FQuit);
  }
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
  ASSERT_EQ(SetAnimation(true), 0);
  ASSERT_EQ(Probe(), 1);
  {
    THost host(false);
    ASSERT_TRUE(host.Started) << host.WhyNotReady();
    EXPECT_EQ(Probe(), 0);
    EXPECT_EQ(host.End(), 0);
  }
  EXPECT_EQ(Probe(), 1);
  // Off before: off after.
  ASSERT_EQ(SetAnimation(false), 0);
  {
    THost host(false);
    ASSERT_TRUE(host.Started) << host.WhyNotReady();
    EXPECT_EQ(host.End(), 0);
  }
  EXPECT_EQ(Probe(), 0);
}

TEST_F(MenuAnimation, AnUnreadSettingIsNotSwitchedOffAtTheEnd) {
  ASSERT_EQ(SetAnimation(true), 0);
  THost host(true);
  ASSERT_TRUE(host.Started) << host.WhyNotReady();
  EXPECT_EQ(Probe(), 0);  // switched off all the same
  // The user switches it on again while the program runs.
  ASSERT_EQ(SetAnimation(true), 0);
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
    ASSERT_EQ(SetAnimation(true), 0);
    THost host(false, (String(L"--end=") + how).c_str());
    ASSERT_TRUE(host.Started) << host.WhyNotReady();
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
