// Real keys for the menu bar's loops: Alt alone and with a key, and a
// script of steps that runs from a thread timer inside whatever loop is
// running (menu mode, an open menu), one step whenever the state it waits
// for holds. When the budget of ticks runs out, the script ends the menu
// and menu mode itself and reports the step that never came.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "ui/toolbar/bars/AdvToolBar.h"

namespace key_script {

inline void AltTap() {
  keybd_event(VK_MENU, static_cast<BYTE>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC)), 0, 0);
  keybd_event(VK_MENU, static_cast<BYTE>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
}

inline void AltWith(WORD Key) {
  BYTE alt = static_cast<BYTE>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC));
  BYTE scan = static_cast<BYTE>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC));
  keybd_event(VK_MENU, alt, 0, 0);
  keybd_event(static_cast<BYTE>(Key), scan, 0, 0);
  keybd_event(static_cast<BYTE>(Key), scan, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_MENU, alt, KEYEVENTF_KEYUP, 0);
}

class KeyScript {
 public:
  explicit KeyScript(TAdvCustomToolBar* Bar) : FBar(Bar) {}
  void Then(const char* Name, std::function<bool()> Ready, std::function<void()> Act) {
    FSteps.push_back({Name, std::move(Ready), std::move(Act)});
  }
  // Runs the steps; True when every one ran.
  bool Run(int MaxTicks = 1500) {
    FMaxTicks = MaxTicks;
    Current = this;
    UINT_PTR id = SetTimer(nullptr, 0, 10, &Tick);
    PumpUntil([this] { return FNext == FSteps.size() || FAborted; }, 60000);
    // Whatever is still open ends here, so that no loop is left behind.
    if (FBar->InMenuLoop()) FBar->EndMenuMode();
    KillTimer(nullptr, id);
    Current = nullptr;
    PumpFor(20);
    return FNext == FSteps.size();
  }
  std::string Stuck() const { return FNext < FSteps.size() ? FSteps[FNext].Name : ""; }

 private:
  struct Step {
    const char* Name;
    std::function<bool()> Ready;
    std::function<void()> Act;
  };
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    KeyScript* s = Current;
    if (!s || s->FBusy || s->FAborted || s->FNext >= s->FSteps.size()) return;
    s->FBusy = true;
    if (++s->FTicks > s->FMaxTicks) {
      s->FAborted = true;
      EndMenu();
      s->FBar->EndMenuMode();
    } else if (s->FSteps[s->FNext].Ready()) {
      Step& step = s->FSteps[s->FNext++];
      if (step.Act) step.Act();
    }
    s->FBusy = false;
  }
  static inline KeyScript* Current = nullptr;
  TAdvCustomToolBar* FBar;
  std::vector<Step> FSteps;
  size_t FNext = 0;
  int FTicks = 0, FMaxTicks = 0;
  bool FBusy = false, FAborted = false;
};

}  // namespace key_script

using key_script::AltTap;
using key_script::AltWith;
using key_script::KeyScript;
